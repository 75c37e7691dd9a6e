// The roundings, the texel and level runs, a row's four planes of texels
// and of levels, the row copy and text's runs of the platform interface
// (pc.h) for the targets whose stores go to the software adapter (the
// host and the page): the plain
// loops of their formulas, through Poke8, Poke16 and Out16, which their
// pc_target.h defines before it includes this.
#ifndef PLATFORM_HOST_PC_TEXELS_H
#define PLATFORM_HOST_PC_TEXELS_H

#include <stdint.h>

namespace pc {

// Doubles are the hardware's own here: the conversions are C++'s own.
inline int32_t Truncate(double v) { return static_cast<int32_t>(v); }
inline void Truncate(double a, double b, int32_t *A, int32_t *B) {
  *A = static_cast<int32_t>(a);
  *B = static_cast<int32_t>(b);
}
inline int32_t Ceiling(double v) {
  const int32_t Whole = static_cast<int32_t>(v);
  return Whole < v ? Whole + 1 : Whole;
}

inline double Crossing(const int16_t &Whole, const int32_t &Numerator, const int32_t &Denominator) {
  return Whole + static_cast<double>(Numerator) / Denominator;
}

inline void TexelStarts(int32_t First, int32_t End, const double &From, const double &UAcross,
                        const double &VAcross, const double &UHalf, const double &VHalf,
                        int32_t U, int32_t V, int32_t *Starts, int32_t *Us, int32_t *Vs,
                        int32_t *UStep, int32_t *VStep) {
  *UStep = Truncate(4 * UAcross + UHalf);
  *VStep = Truncate(4 * VAcross + VHalf);
  for (int32_t x = First; x < First + 4; ++x) {
    Starts[x & 3] = x;
    if (x >= End) continue;
    const double Across = x - From;
    Us[x & 3] = U + Truncate(Across * UAcross + UHalf);
    Vs[x & 3] = V + Truncate(Across * VAcross + VHalf);
  }
}
inline void LevelStarts(int32_t First, const int32_t &End, const double &From,
                        const double &UAcross, const double &UHalf, const int32_t &U,
                        int32_t *Starts, int32_t *Us, int32_t *UStep) {
  *UStep = Truncate(4 * UAcross + UHalf);
  for (int32_t x = First; x < First + 4; ++x) {
    Starts[x & 3] = x;
    if (x < End) Us[x & 3] = U + Truncate((x - From) * UAcross + UHalf);
  }
}

struct TEXELSTEPS {
  int32_t DU, DV, Width;
  uint8_t Shade;
  const uint8_t *Map;
};
inline TEXELSTEPS TexelRun;

inline void TexelSteps(int32_t DU, int32_t DV, int32_t Width, uint8_t Shade) {
  TexelRun.DU = DU;
  TexelRun.DV = DV;
  TexelRun.Width = Width;
  TexelRun.Shade = Shade;
}
inline void TexelMoves(int32_t DU, int32_t DV) {
  TexelRun.DU = DU;
  TexelRun.DV = DV;
}

inline void FarTexels(uint16_t Segment, uint16_t Offset, int32_t Count, int32_t U, int32_t V,
                      const uint8_t *Texels) {
  const int32_t DU = TexelRun.DU, DV = TexelRun.DV, Width = TexelRun.Width;
  const uint8_t Shade = TexelRun.Shade;
  for (; Count >= 2; Count -= 2, Offset = static_cast<uint16_t>(Offset + 2)) {
    const uint8_t First = static_cast<uint8_t>(Texels[(V >> 16) * Width + (U >> 16)] + Shade);
    U += DU;
    V += DV;
    const uint8_t Second = static_cast<uint8_t>(Texels[(V >> 16) * Width + (U >> 16)] + Shade);
    U += DU;
    V += DV;
    Poke16(Segment, Offset, static_cast<uint16_t>(First | Second << 8));
  }
  if (Count > 0)
    Poke8(Segment, Offset, static_cast<uint8_t>(Texels[(V >> 16) * Width + (U >> 16)] + Shade));
}

// The row's four planes: the steps of the polygon's part, then each
// plane's check, its port write and its run in turn, as pc.h says; the
// sums as unsigned values, as the 386 makes them.
inline TEXELPLANES TexelPlanesOf;
inline TEXELPLANES &TexelPlanes() { return TexelPlanesOf; }
inline int32_t FarTexelPlanes(uint16_t Segment, uint16_t Offset, int32_t End, int32_t DU,
                              int32_t DV, int32_t First) {
  const TEXELPLANES &Row = TexelPlanesOf;
  TexelSteps(DU, DV, Row.Width, Row.Shade);
  for (int32_t k = First; k < 4; ++k) {
    if (Row.Start[k] >= End) continue;
    const int32_t Count = ((End - 1 - Row.Start[k]) >> 2) + 1;
    const uint32_t U = static_cast<uint32_t>(Row.U[k]) + static_cast<uint32_t>(Row.Bias);
    const uint32_t V = static_cast<uint32_t>(Row.V[k]) + static_cast<uint32_t>(Row.Bias);
    const uint32_t Steps = static_cast<uint32_t>(Count - 1);
    if (U >= Row.UHigh || U + Steps * static_cast<uint32_t>(DU) >= Row.UHigh ||
        V >= Row.VHigh || V + Steps * static_cast<uint32_t>(DV) >= Row.VHigh)
      return k;
    Out16(Row.Port, Row.Words[k]);
    FarTexels(Segment, static_cast<uint16_t>(Offset + (Row.Start[k] >> 2)), Count,
              static_cast<int32_t>(U), static_cast<int32_t>(V), Row.Texels);
  }
  return 4;
}

// The rows of a polygon while both sides stay on their edges, as pc.h
// says: each row's span and planes, then the sides' steps. The row under
// way is kept for a call that goes on after a plane.
inline TEXELROWS TexelRowsOf;
inline TEXELROWS &TexelRows() { return TexelRowsOf; }
struct TEXELROW {
  int32_t Starts[4], Us[4], Vs[4], End, UStep, VStep;
  uint16_t Offset;
};
inline TEXELROW TexelRowOf;
inline void TexelSideDown(int32_t *Coordinate, int32_t *Rest, int32_t Whole, int32_t Part,
                          int32_t Twice) {
  *Coordinate += Whole;
  *Rest += Part;
  if (*Rest >= 0) {
    *Rest -= Twice;
    ++*Coordinate;
  }
}
// The row's planes from First on (FarTexelPlanes with the row kept); the
// plane it stopped at, or 4.
inline int32_t TexelRowPlanes(uint16_t Segment, int32_t First) {
  TEXELROW &Row = TexelRowOf;
  const TEXELPLANES Saved = TexelPlanesOf;
  TexelPlanesOf.Start = Row.Starts;
  TexelPlanesOf.U = Row.Us;
  TexelPlanesOf.V = Row.Vs;
  const int32_t Plane = FarTexelPlanes(Segment, Row.Offset, Row.End, Row.UStep, Row.VStep, First);
  TexelPlanesOf = Saved;
  if (Plane < 4) {
    TEXELROWS &Rows = TexelRowsOf;
    Rows.At = static_cast<uint16_t>(Row.Offset + (Row.Starts[Plane] >> 2));
    Rows.Count = ((Row.End - 1 - Row.Starts[Plane]) >> 2) + 1;
    Rows.U = Row.Us[Plane] + Saved.Bias;
    Rows.V = Row.Vs[Plane] + Saved.Bias;
    Rows.UStep = Row.UStep;
    Rows.VStep = Row.VStep;
  }
  return Plane;
}

// A row's columns between two sides (a textured or a shaded run's): the
// left one the side whose crossing rounds up to the lower column, First
// and End its pixels on a page Width wide, as the system's rows.
template <class SIDE>
inline void RowColumns(const SIDE *&Left, const SIDE *&Right, int32_t Width, int32_t &First,
                       int32_t &End) {
  int32_t XLeft = Left->X + (Left->Numerator > 0), XRight = Right->X + (Right->Numerator > 0);
  if (XLeft > XRight) {
    const SIDE *Swap = Left;
    Left = Right;
    Right = Swap;
    const int32_t Column = XLeft;
    XLeft = XRight;
    XRight = Column;
  }
  First = XLeft < 0 ? 0 : XLeft;
  End = XRight > Width ? Width : XRight;
}
inline void FarTexelRows(uint16_t Segment) {
  TEXELROWS &Rows = TexelRowsOf;
  TEXELROW &Row = TexelRowOf;
  if (Rows.Plane >= 0 && (Rows.Plane = TexelRowPlanes(Segment, Rows.Plane)) < 4) return;
  for (bool Drawn = Rows.Plane >= 0;; Drawn = false) {
    if (!Drawn) {
      const TEXELSIDE *Left = &Rows.Sides[0], *Right = &Rows.Sides[1];
      Rows.Plane = -1;
      if (Left->Rows < 2 || Right->Rows < 2 || Left->Y < 0 || Left->Y >= Rows.Length) return;
      int32_t First, End;
      RowColumns(Left, Right, Rows.Width, First, End);
      if (First < End) {
        const int32_t Columns = Right->X - Left->X;
        if (Columns < 1 || (Columns == 1 && Right->Numerator * Left->Denominator <
                                                Left->Numerator * Right->Denominator))
          return;
        if (Left->X < -1) return;
        const double From = Crossing(Left->X, Left->Numerator, Left->Denominator);
        const double To = Crossing(Right->X, Right->Numerator, Right->Denominator);
        const int32_t UChange = Right->U - Left->U, VChange = Right->V - Left->V;
        const double UAcross = static_cast<double>(UChange) / (To - From);
        const double VAcross = static_cast<double>(VChange) / (To - From);
        const double UHalf = UChange < 0 ? -0.5 : 0.5, VHalf = VChange < 0 ? -0.5 : 0.5;
        TexelStarts(First, End, From, UAcross, VAcross, UHalf, VHalf, Left->U, Left->V,
                    Row.Starts, Row.Us, Row.Vs, &Row.UStep, &Row.VStep);
        const uint32_t SMALL = 1u << 24;
        if (static_cast<uint32_t>(Row.UStep) + SMALL >= 2 * SMALL ||
            static_cast<uint32_t>(Row.VStep) + SMALL >= 2 * SMALL)
          return;
        Row.End = End;
        Row.Offset = static_cast<uint16_t>(Rows.Offset + Rows.Table[Left->Y]);
        if ((Rows.Plane = TexelRowPlanes(Segment, 0)) < 4) return;
      }
    }
    for (TEXELSIDE &Side : Rows.Sides) {
      --Side.Rows;
      ++Side.Y;
      Side.X = static_cast<int16_t>(Side.X + Side.XStep);
      Side.Numerator += Side.NumeratorStep;
      if (Side.Numerator >= Side.Denominator) {
        Side.Numerator -= Side.Denominator;
        ++Side.X;
      }
      TexelSideDown(&Side.U, &Side.URest, Side.UWhole, Side.UPart, Side.Twice);
      TexelSideDown(&Side.V, &Side.VRest, Side.VWhole, Side.VPart, Side.Twice);
    }
  }
}

inline void FarLevels(uint16_t Segment, uint16_t Offset, int32_t Count, uint32_t Level,
                      uint32_t Step) {
  for (; Count >= 2; Count -= 2, Offset = static_cast<uint16_t>(Offset + 2)) {
    const uint32_t Second = Level + Step;
    Poke16(Segment, Offset, static_cast<uint16_t>(Level >> 24 | (Second >> 24) << 8));
    Level = Second + Step;
  }
  if (Count > 0) Poke8(Segment, Offset, static_cast<uint8_t>(Level >> 24));
}

// The row's four planes of levels: each plane's check, its port write and
// its run in turn, as pc.h says, the sums as unsigned values.
inline int32_t FarLevelPlanes(uint16_t Segment, const LEVELPLANES *Row, int32_t First) {
  for (int32_t k = First; k < 4; ++k) {
    if (Row->Start[k] >= Row->End) continue;
    const int32_t Count = ((Row->End - 1 - Row->Start[k]) >> 2) + 1;
    const uint32_t Level = static_cast<uint32_t>(Row->Level[k]);
    const uint32_t Step = static_cast<uint32_t>(Row->Step);
    if (Level >= Row->High || Level + static_cast<uint32_t>(Count - 1) * Step >= Row->High)
      return k;
    Out16(Row->Port, Row->Words[k]);
    FarLevels(Segment, static_cast<uint16_t>(Row->Offset + (Row->Start[k] >> 2)), Count,
              16 * Level + Row->Base, 16 * Step);
  }
  return 4;
}

// A run of shaded rows: each row as pc.h says (Held throughout), then
// both sides' steps.
inline double HeldLevel(double v) {
  const double FAR = 268435456.0;
  return v < -FAR ? -FAR : v > FAR ? FAR : v;
}
inline void FarLevelRows(uint16_t Segment, LEVELROWS *Rows, int32_t Count) {
  const LEVELPLANES &Planes = Rows->Planes;
  for (;;) {
    const LEVELSIDE *Left = &Rows->Sides[0], *Right = &Rows->Sides[1];
    int32_t First, End;
    RowColumns(Left, Right, Rows->Width, First, End);
    if ((Left->X & Right->X) >= 0 && First < End) {
      const double From = Crossing(Left->X, Left->Numerator, Left->Denominator);
      const double To = Crossing(Right->X, Right->Numerator, Right->Denominator);
      const int32_t Columns = Right->X - Left->X;
      const bool Own = Columns >= 2 || (Columns == 1 && Right->Numerator * Left->Denominator >=
                                                            Left->Numerator * Right->Denominator);
      const double UAcross =
          Own ? static_cast<double>(Right->U - Left->U) / (To - From) : Rows->Across;
      const double UHalf = UAcross < 0 ? -0.5 : 0.5;
      const int32_t Step = Truncate(HeldLevel(4 * UAcross) + UHalf);
      for (int32_t x = First; x < First + 4; ++x) {
        Rows->Start[x & 3] = x;
        if (x < End)
          Rows->Level[x & 3] = Left->U + Truncate(HeldLevel((x - From) * UAcross) + UHalf);
      }
      const uint32_t SMALL = 1u << 24;
      const bool Small = static_cast<uint32_t>(Step) + SMALL < 2 * SMALL;
      for (int32_t k = 0; k < 4; ++k) {
        if (Rows->Start[k] >= End) continue;
        const int32_t Pixels = ((End - 1 - Rows->Start[k]) >> 2) + 1;
        uint16_t At = static_cast<uint16_t>(Rows->Offset + (Rows->Start[k] >> 2));
        uint32_t Level = static_cast<uint32_t>(Rows->Level[k]);
        const uint32_t Steps = static_cast<uint32_t>(Step);
        Out16(Planes.Port, Planes.Words[k]);
        if (Small && Level < Planes.High &&
            Level + static_cast<uint32_t>(Pixels - 1) * Steps < Planes.High) {
          FarLevels(Segment, At, Pixels, 16 * Level + Planes.Base, 16 * Steps);
          continue;
        }
        for (int32_t i = 0; i < Pixels; ++i, Level += Steps, At = static_cast<uint16_t>(At + 1)) {
          int32_t Whole = static_cast<int32_t>(Level) >> 20;
          Whole = Whole < 0 ? 0 : Whole > Rows->Darkest ? Rows->Darkest : Whole;
          Poke8(Segment, At, static_cast<uint8_t>((Planes.Base >> 24) + static_cast<uint32_t>(Whole)));
        }
      }
    }
    if (--Count == 0) return;
    for (LEVELSIDE &Side : Rows->Sides) {
      Side.X = static_cast<int16_t>(Side.X + Side.XStep);
      Side.Numerator += Side.NumeratorStep;
      if (Side.Numerator >= Side.Denominator) {
        Side.Numerator -= Side.Denominator;
        ++Side.X;
      }
      Side.U += Side.Whole;
      Side.Rest += Side.Part;
      if (Side.Rest >= 0) {
        Side.Rest -= Side.Twice;
        ++Side.U;
      }
    }
    Rows->Offset = static_cast<uint16_t>(Rows->Offset + Rows->Pitch);
  }
}

// The steps are summed as unsigned values: a step past the last pixel's
// may leave the int32_t range without harm.
inline void RowTexels(uint8_t *Row, int32_t Count, int32_t U, int32_t V, const uint8_t *Texels) {
  const int32_t Width = TexelRun.Width;
  const uint8_t Shade = TexelRun.Shade;
  uint32_t UAt = static_cast<uint32_t>(U), VAt = static_cast<uint32_t>(V);
  for (int32_t i = 0; i < Count; ++i) {
    Row[(i & 3) * ROW_PLANE + (i >> 2)] = static_cast<uint8_t>(
        Texels[(static_cast<int32_t>(VAt) >> 16) * Width + (static_cast<int32_t>(UAt) >> 16)] +
        Shade);
    UAt += static_cast<uint32_t>(TexelRun.DU);
    VAt += static_cast<uint32_t>(TexelRun.DV);
  }
}

inline void RowMap(const uint8_t *Texels) { TexelRun.Map = Texels; }
inline void RowRun(uint8_t *Row, int32_t Count, int32_t U, int32_t V, int32_t U1, int32_t V1) {
  if (Count < 1) return;
  TexelMoves((U1 - U) / Count, (V1 - V) / Count);
  RowTexels(Row, Count, U, V, TexelRun.Map);
}

inline void FarCopy(uint16_t Segment, uint16_t Offset, const uint8_t *From, uint16_t Count) {
  for (; Count >= 2; Count = static_cast<uint16_t>(Count - 2), From += 2,
                     Offset = static_cast<uint16_t>(Offset + 2))
    Poke16(Segment, Offset, static_cast<uint16_t>(From[0] | From[1] << 8));
  if (Count > 0) Poke8(Segment, Offset, From[0]);
}

inline void FarRowPlanes(uint16_t Segment, ROWPLANES *Row, int32_t Plane) {
  for (; Plane >= 0 && Plane < 4; Plane += Row->Way) {
    const int32_t Phase = (Plane - Row->First) & 3;
    if (Phase >= Row->Count) continue;
    if (Plane != Row->Last) {
      Row->Last = Plane;
      Out16(Row->Port, Row->Words[Plane]);
    }
    FarCopy(Segment, static_cast<uint16_t>(Row->Offset + (Plane < Row->First)),
            Row->Row + Phase * ROW_PLANE, static_cast<uint16_t>((Row->Count - Phase + 3) >> 2));
  }
}

inline void FarBits(uint16_t Segment, uint16_t Offset, uint16_t Stride, const uint8_t *Bits,
                    uint16_t Step, uint16_t Count, uint8_t Mask, uint8_t Set, uint8_t Clear,
                    bool Opaque) {
  for (uint16_t i = 0; i < Count; ++i, Offset = static_cast<uint16_t>(Offset + Stride)) {
    if (Bits[i * Step] & Mask) Poke8(Segment, Offset, Set);
    else if (Opaque) Poke8(Segment, Offset, Clear);
  }
}

inline void FarLookup(uint16_t Segment, uint16_t Offset, const uint8_t *From, uint16_t Start,
                      uint16_t Count, uint8_t Shift, uint8_t Mask, const uint16_t *Table) {
  if (Count == 0) return;
  if (Start & 1) {
    Poke8(Segment, Offset, static_cast<uint8_t>(Table[(*From++ >> Shift) & Mask] >> 8));
    Offset = static_cast<uint16_t>(Offset + 1);
    --Count;
  }
  for (; Count >= 2;
       Count = static_cast<uint16_t>(Count - 2), Offset = static_cast<uint16_t>(Offset + 2))
    Poke16(Segment, Offset, Table[(*From++ >> Shift) & Mask]);
  if (Count > 0) Poke8(Segment, Offset, static_cast<uint8_t>(Table[(*From >> Shift) & Mask]));
}

} // namespace pc

#endif
