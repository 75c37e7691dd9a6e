// Texture-mapped convex polygons, affine: texel coordinates interpolated
// linearly down the two sides and across each row.
#include <stddef.h>
#include <string.h>

#include "mode/mode.h"
#include "mode/texrow.h"

namespace {

const int32_t LEAST = -8192, MOST = 8191;

int32_t Clamp(int32_t v, int32_t Low, int32_t High) { return v < Low ? Low : v > High ? High : v; }

int16_t NextVertex(const EDGESCAN *Edge, int16_t Vertex) {
  int32_t Next = Vertex + Edge->Direction;
  if (Next == Edge->Count) Next = 0;
  if (Next < 0) Next = Edge->Count - 1;
  return static_cast<int16_t>(Next);
}

// The texel coordinates of vertex i, clamped to the map: 0 to Width, 0 to Height.
INTPOINT Texel(const EDGESCAN *Edge, int16_t i) {
  return {static_cast<int16_t>(Clamp(Edge->Texels[i].x, 0, Edge->Map->Width)),
          static_cast<int16_t>(Clamp(Edge->Texels[i].y, 0, Edge->Map->Height))};
}

// Where a pixel falls in the map. Texel coordinates carry a small error from
// the stepping across a row (below 1/256 of a texel); 1/128 of a texel added
// before rounding down keeps a pixel whose coordinates are whole numbers on
// its own texel.
const int32_t BIAS = 65536 / 128;
inline int32_t TexelIndex(int32_t Fixed, int32_t Size) {
  int32_t Whole = (Fixed + BIAS) >> 16;
  return Whole < 0 ? 0 : Whole >= Size ? Size - 1 : Whole;
}

// A change of a texel coordinate in 16.16, rounded, held to +-2^28 (4096
// texels). A row's own slope never comes near it: its crossings lie a pixel
// apart or more, so it is at most a map's 1024 texels a pixel, 2^26, and
// four pixels' step 2^28. Only a row under a pixel wide, with the polygon's
// slope, can go beyond; its one pixel's coordinate then lies off the map
// (a coordinate at the crossing lies within it, 0 to 2^26) on the same side
// either way, and shows the same edge texel. So the coordinate, plus one
// more step, stays well inside 32 bits.
// Quick: v is known to lie within the limits. The limits are a call of
// their own, which keeps the code of the rows' set-up small (walk's .COM
// has little room left). The caller rounds the change (Held keeps its sign).
const double FAR = 268435456.0;
__attribute__((noinline)) double Held(double v) { return v < -FAR ? -FAR : v > FAR ? FAR : v; }
inline double Change(double v, bool Quick) { return Quick ? v : Held(v); }
// Whether Most times Slope lies within Held's limits.
inline bool Within(double Most, double Slope) { return Most * (Slope < 0 ? -Slope : Slope) <= FAR; }

// One coordinate of TexEdgeStart: its value Down rows below the upper
// vertex, and its step a row, 2^17 Change, over Twice: Whole rounded down,
// Part the remainder. A call of its own (for U and for V), for walk's room.
__attribute__((noinline)) int32_t EdgeStart(int16_t From, int16_t Change, int32_t Down,
                                            int32_t Height, EDGESTEP *Step) {
  const int32_t Twice = 2 * Height, Growth = Change * 131072;
  int32_t Whole = Growth / Twice, Part = Growth % Twice;
  if (Part < 0) {
    Part += Twice;
    --Whole;
  }
  Step->Whole = Whole;
  Step->Part = Part;
  const int32_t Coordinate = TexEdgeQuotient(From, Change, Down, Height, &Step->Rest);
  Step->Rest -= Twice;
  return Coordinate;
}

} // namespace

void TexEdgeStart(EDGESCAN *Edge) {
  const int32_t Down = Edge->Denominator - Edge->Rows, Height = Edge->Denominator;
  Edge->Twice = 2 * Height;
  Edge->U = EdgeStart(Edge->U0, Edge->DU, Down, Height, &Edge->UDown);
  Edge->V = EdgeStart(Edge->V0, Edge->DV, Down, Height, &Edge->VDown);
}

void TexRowSteps(int32_t DU, int32_t DV, int32_t Width, uint8_t Shade) {
  pc::TexelSteps(DU, DV, Width, Shade);
}

namespace {

inline void RowRun(uint16_t At, int32_t Count, int32_t U, int32_t V, const uint8_t *Texels) {
  pc::FarTexels(pc::VIDEO_SEGMENT, At, Count, U, V, Texels);
}

} // namespace

void TexRowRun(uint16_t At, int32_t Count, int32_t U, int32_t V, const uint8_t *Texels) {
  RowRun(At, Count, U, V, Texels);
}

void TexRowPlane(uint16_t At, int32_t Count, int32_t U, int32_t V, int32_t DU, int32_t DV,
                 const uint8_t *Texels, int32_t Width, uint8_t Shade) {
  TexRowSteps(DU, DV, Width, Shade);
  RowRun(At, Count, U, V, Texels);
}

int16_t GRAPHICSMODE::TexSetUpEdge(EDGESCAN *Edge, int16_t Vertex) {
  for (int32_t Passed = 0; Passed <= Edge->Count; ++Passed) {
    Edge->Vertex = Vertex;
    Edge->Rows = 0;
    if (Vertex == Edge->Bottom) return 0;
    const int16_t Next = NextVertex(Edge, Vertex);
    const INTPOINT &Upper = Edge->Points[Vertex], &Lower = Edge->Points[Next];
    const int32_t Height = Lower.y - Upper.y;
    if (Height > 0) {
      const int32_t Dx = Lower.x - Upper.x;
      int32_t Whole = Dx / Height, Part = Dx % Height;
      if (Part < 0) {
        Part += Height;
        --Whole;
      }
      const INTPOINT From = Texel(Edge, Vertex), To = Texel(Edge, Next);
      Edge->Rows = static_cast<int16_t>(Height);
      Edge->Y = Upper.y;
      Edge->X = Upper.x;
      Edge->XStep = static_cast<int16_t>(Whole);
      Edge->Numerator = 0;
      Edge->NumeratorStep = Part;
      Edge->Denominator = Height;
      Edge->U0 = From.x;
      Edge->V0 = From.y;
      Edge->DU = static_cast<int16_t>(To.x - From.x);
      Edge->DV = static_cast<int16_t>(To.y - From.y);
      TexEdgeStart(Edge);
      return Edge->Rows;
    }
    Vertex = Next;
  }
  return 0;
}

namespace {

// TexStepEdge for a side with two rows or more left on its edge: one row
// down the same edge. A call of its own, as Held, for walk's room.
__attribute__((noinline)) void StepWithin(EDGESCAN *Edge) { TexStepWithin<true>(Edge); }

// Both sides so, where both have two rows or more left (else false).
__attribute__((noinline)) bool StepBoth(EDGESCAN *Sides) { return TexStepBoth<true>(Sides); }

} // namespace

int16_t GRAPHICSMODE::TexStepEdge(EDGESCAN *Edge) {
  if (Edge->Rows <= 0) return 0;
  if (Edge->Rows == 1) {
    --Edge->Rows;
    ++Edge->Y;
    return TexSetUpEdge(Edge, NextVertex(Edge, Edge->Vertex)) != 0;
  }
  StepWithin(Edge);
  return 1;
}

namespace {

// A row's steps and its planes' starts and first coordinates (TEXSPAN),
// from its first pixel First, its end already in Span, the left crossing
// From and the slopes: without V's work where VToo is false.
// Every change is a slope times 4 or times Start - From, which is 0 or more
// (Start is at least the left crossing rounded up, From the crossing itself:
// Left->X plus a fraction below 1 - 2^-14): it has the slope's sign, and so
// the half added before truncating does, which gives pc::Nearest of it
// (pc.h). U and V go through one truncation of the pair.
template <bool VToo, bool Quick>
inline void Planes(TEXSPAN *Span, const EDGESCAN *Left, int32_t First, double From,
                   double UAcross, double VAcross) {
  const double UHalf = UAcross < 0 ? -0.5 : 0.5, VHalf = VAcross < 0 ? -0.5 : 0.5;
  // Without the limits, the platform's loop of the formula below (pc.h).
  if (Quick) {
    if (VToo) {
      pc::TexelStarts(First, Span->End, From, UAcross, VAcross, UHalf, VHalf, Left->U, Left->V,
                      Span->Start, Span->U, Span->V, &Span->UStep, &Span->VStep);
    } else {
      pc::LevelStarts(First, Span->End, From, UAcross, UHalf, Left->U, Span->Start, Span->U,
                      &Span->UStep);
      Span->VStep = 0;
      for (int32_t Plane = 0; Plane < 4; ++Plane) Span->V[Plane] = 0;
    }
    return;
  }
  if (VToo)
    pc::Truncate(Change(4 * UAcross, Quick) + UHalf, Change(4 * VAcross, Quick) + VHalf,
                 &Span->UStep, &Span->VStep);
  else
    Span->UStep = pc::Truncate(Change(4 * UAcross, Quick) + UHalf), Span->VStep = 0;
  const int32_t End = Span->End;
  for (int32_t Plane = 0; Plane < 4; ++Plane) {
    const int32_t Start = First + ((Plane - First) & 3);
    Span->Start[Plane] = Start;
    if (!VToo) Span->V[Plane] = 0;
    if (Start >= End) continue;
    const double Across = Start - From;
    int32_t U, V = 0;
    if (VToo)
      pc::Truncate(Change(Across * UAcross, Quick) + UHalf,
                   Change(Across * VAcross, Quick) + VHalf, &U, &V);
    else
      U = pc::Truncate(Change(Across * UAcross, Quick) + UHalf);
    Span->U[Plane] = Left->U + U;
    if (VToo) Span->V[Plane] = Left->V + V;
  }
}

// The same with Change's limits, for the few rows that need them (cut at
// the left of the page, or slivers with a steep slope): a call of its own,
// both coordinates (a shaded row's V, 0, gives 0).
__attribute__((noinline)) void HeldPlanes(TEXSPAN *Span, const EDGESCAN *Left, int32_t First,
                                          double From, double UAcross, double VAcross) {
  Planes<true, false>(Span, Left, First, From, UAcross, VAcross);
}

// The row's pixels run from the left crossing rounded up to the right one
// rounded up, less one, as in the flat polygon. Across the row the texel
// coordinates change by (right - left) / (the exact distance between the
// crossings); the first pixel lies a fraction of a pixel right of the left
// crossing, and its coordinates are worked out for that point. The pixels
// are drawn a plane at a time: four Map Mask writes a row.
// TexSpan's work, with the doubles at 53 bits already; without VToo, U's
// alone (TexSpanU). Without Quick, every row in HeldPlanes (the same
// numbers: where the limits are left out they do not bite), for the rows
// that pc::FarTexelRows leaves, which are few: no second copy of the
// platform's starts in walk's room.
template <bool VToo, bool Quick = true>
inline bool SpanOf(const GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right,
                   TEXSPAN *Span) {
  const int32_t y = Left->Y;
  if (y < 0 || y >= Mode.Length) return false;
  int32_t XLeft = Left->X + (Left->Numerator > 0), XRight = Right->X + (Right->Numerator > 0);
  if (XLeft > XRight) {
    const EDGESCAN *Swap = Left;
    Left = Right;
    Right = Swap;
    int32_t Column = XLeft;
    XLeft = XRight;
    XRight = Column;
  }
  const int32_t First = XLeft < 0 ? 0 : XLeft, End = XRight > Mode.Width ? Mode.Width : XRight;
  if (First >= End) return false;

  const double From = pc::Crossing(Left->X, Left->Numerator, Left->Denominator);
  const double To = pc::Crossing(Right->X, Right->Numerator, Right->Denominator);
  // Crossings a pixel apart or more give the row's slope to within 1/65536
  // of a texel a pixel; closer ones take the polygon's. Compared exactly: the
  // whole columns differ by 2 or more, or by 1 and the right fraction is at
  // least the left one (fractions below 1, denominators below 2^14).
  double UAcross, VAcross = 0;
  const int32_t Columns = Right->X - Left->X;
  const bool Own = Columns >= 2 || (Columns == 1 && Right->Numerator * Left->Denominator >=
                                                        Left->Numerator * Right->Denominator);
  if (Own) {
    // A side's coordinates lie between its edge's ends' (0 to 32767, times
    // 65536), so the difference of two is exact in 32 bits, as the
    // difference of the two converted is in doubles.
    UAcross = static_cast<double>(Right->U - Left->U) / (To - From);
    if (VToo) VAcross = static_cast<double>(Right->V - Left->V) / (To - From);
  } else {
    UAcross = Left->UAcross;
    if (VToo) VAcross = Left->VAcross;
  }
  Span->End = End;
  Span->Row = static_cast<uint16_t>(Mode.Offset + Mode.ScanTable[y]);
  // Where the first pixel lies within a pixel of the left crossing (the row
  // not cut at the left) and the slopes are at most 2^26 (a row's own always
  // is, see Change, up to the rounding of the crossings), every coordinate
  // change below is at most 4 x 2^26 (plus far less than half a unit), where
  // Change's limits give what pc::Nearest gives: they are left out (Quick).
  // First - From is at most 1 exactly where Left->X >= -1: First is the
  // crossing rounded up where that is 0 or more (From lies 0 to 1 - 2^-14
  // beyond Left->X, no nearer to Left->X + 1 in doubles), and 0 below,
  // which lies within 1 of From for Left->X = -1 alone.
  // Elsewhere (a row cut at the left, a sliver's slope), where every change
  // is at most First + 4 - From times the slope, 2^28 or below, Change's
  // limits do not bite either (the doubles' roundings keep the order).
  const double QUARTER = 67108864.0;
  bool Fast = Left->X >= -1 && (Own || (UAcross <= QUARTER && UAcross >= -QUARTER &&
                                         (!VToo || (VAcross <= QUARTER && VAcross >= -QUARTER))));
  if (!Fast) {
    const double Most = First + 4 - From;
    Fast = Within(Most, UAcross) && (!VToo || Within(Most, VAcross));
  }
  if (!Fast || !Quick) {
    HeldPlanes(Span, Left, First, From, UAcross, VToo ? VAcross : 0);
    if (!VToo)
      for (int32_t Plane = 0; Plane < 4; ++Plane) Span->V[Plane] = 0;
    return true;
  }
  Planes<VToo, true>(Span, Left, First, From, UAcross, VAcross);
  return true;
}

// TexScanOutLine's work, with the doubles at 53 bits.
void LineRow(GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right) {
  TEXSPAN Span;
  if (!SpanOf<true>(Mode, Left, Right, &Span)) return;
  const TEXTUREMAP *Map = Left->Map;
  const int32_t MapWidth = Map->Width, MapHeight = Map->Height;
  const uint16_t Row = Span.Row;
  const int32_t End = Span.End, UStep = Span.UStep, VStep = Span.VStep;
  for (int32_t Plane = 0; Plane < 4; ++Plane) {
    const int32_t Start = Span.Start[Plane];
    if (Start >= End) continue;
    int32_t U = Span.U[Plane], V = Span.V[Plane];
    Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
    for (int32_t x = Start; x < End; x += 4, U += UStep, V += VStep) {
      const uint8_t Value =
          Map->Texels[TexelIndex(V, MapHeight) * MapWidth + TexelIndex(U, MapWidth)];
      if (Left->Keyed && Value == Left->Transparent) continue;
      pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + (x >> 2)),
                static_cast<uint8_t>(Value + Left->Shade));
    }
  }
}

// TexScanOutPlanes's rows. What holds for the whole polygon (the map, the
// shade, the platform's part of pc::FarTexelPlanes: its port and words,
// the map's limits, the bias, where the span's arrays lie) is made once,
// by PlanesPolygon, for the rows after it; the span has a place of its own
// that the platform reads in place (a place of the stack would make the
// code that reaches it longer), aligned to 4 as its fields ask (the
// compiler would give it 32). One polygon is drawn at a time, as the
// platform's steps are one copy.
alignas(4) TEXSPAN PlanesSpan;
static_assert(offsetof(TEXSPAN, U) == offsetof(TEXSPAN, Start) + 4 * sizeof(int32_t) &&
                  offsetof(TEXSPAN, V) == offsetof(TEXSPAN, U) + 4 * sizeof(int32_t),
              "the platform reads U and V right after Start");

void PlanesPolygon(const TEXTUREMAP *Map, int16_t Shade) {
  const TEXSPAN *Span = &PlanesSpan;
  pc::TEXELPLANES &Planes = pc::TexelPlanes();
  Planes.Port = GRAPHICSMODE::MAPMASKPORT;
  Planes.Words[0] = GRAPHICSMODE::MAPMASKWORD(1);
  Planes.Words[1] = GRAPHICSMODE::MAPMASKWORD(2);
  Planes.Words[2] = GRAPHICSMODE::MAPMASKWORD(4);
  Planes.Words[3] = GRAPHICSMODE::MAPMASKWORD(8);
  Planes.UHigh = static_cast<uint32_t>(Map->Width) << 16;
  Planes.VHigh = static_cast<uint32_t>(Map->Height) << 16;
  Planes.Bias = BIAS;
  Planes.Start = Span->Start;
  Planes.U = Span->U;
  Planes.V = Span->V;
  Planes.Texels = Map->Texels;
  Planes.Width = Map->Width;
  Planes.Shade = static_cast<uint8_t>(Shade);
}

// A plane of the row whose texels all lie inside the map needs no clamp:
// the coordinates change linearly along it, so its first and last pixel's
// decide. With steps under 2^24 (a row's own slope is always under 2^28)
// the last pixel's lies within 80 x 2^24 of the first's, which lies within
// 2^29 of 0, so 32 bits hold it; steeper ones are worked out in 64 bits, so
// that no step can wrap unseen. Otherwise the plane is drawn as
// TexScanOutLine draws it.
// A plane's run with the clamp: Count pixels from offset At, the first at
// texel coordinates U, V (without the bias), four pixels' steps UStep,
// VStep, as TexScanOutLine draws them (keyed too).
__attribute__((noinline)) void ClampedRun(uint16_t At, int32_t Count, int32_t U, int32_t V,
                                          int32_t UStep, int32_t VStep, const EDGESCAN *Edge) {
  const TEXTUREMAP *Map = Edge->Map;
  for (; Count > 0; --Count, U += UStep, V += VStep, ++At) {
    const uint8_t Value =
        Map->Texels[TexelIndex(V, Map->Height) * Map->Width + TexelIndex(U, Map->Width)];
    if (Edge->Keyed && Value == Edge->Transparent) continue;
    pc::Poke8(pc::VIDEO_SEGMENT, At, static_cast<uint8_t>(Value + Edge->Shade));
  }
}

// PlanesRest draws the row's planes from Plane on.
__attribute__((noinline)) void PlanesRest(GRAPHICSMODE &Mode, const EDGESCAN *Left,
                                          const TEXSPAN &Span, int32_t Plane) {
  const TEXTUREMAP *Map = Left->Map;
  const uint8_t *Texels = Map->Texels;
  const int32_t MapWidth = Map->Width, MapHeight = Map->Height;
  const int32_t End = Span.End, UStep = Span.UStep, VStep = Span.VStep;
  const int16_t Shade = Left->Shade, Keyed = Left->Keyed;
  const uint32_t UHigh = static_cast<uint32_t>(MapWidth) << 16, VHigh = static_cast<uint32_t>(MapHeight) << 16;
  if (!Keyed) TexRowSteps(UStep, VStep, MapWidth, static_cast<uint8_t>(Shade));
  for (; Plane < 4; ++Plane) {
    const int32_t Start = Span.Start[Plane];
    if (Start >= End) continue;
    const int32_t Count = ((End - 1 - Start) >> 2) + 1;
    uint16_t At = static_cast<uint16_t>(Span.Row + (Start >> 2));
    Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
    const int32_t UFirst = Span.U[Plane] + BIAS, VFirst = Span.V[Plane] + BIAS;
    // In 64 bits for every row here: with small steps the 32-bit sums of
    // the platform's check are the same numbers.
    const int64_t ULast = UFirst + static_cast<int64_t>(Count - 1) * UStep;
    const int64_t VLast = VFirst + static_cast<int64_t>(Count - 1) * VStep;
    const bool Inside = static_cast<uint32_t>(UFirst) < UHigh && ULast >= 0 &&
                        ULast < int64_t{UHigh} && static_cast<uint32_t>(VFirst) < VHigh &&
                        VLast >= 0 && VLast < int64_t{VHigh};
    if (Inside && !Keyed) {
      RowRun(At, Count, UFirst, VFirst, Texels);
    } else {
      // A keyed plane inside the map too: there the clamp changes nothing.
      ClampedRun(At, Count, Span.U[Plane], Span.V[Plane], UStep, VStep, Left);
    }
  }
}

// TexScanOutPlanes's work, with the doubles at 53 bits, after PlanesPolygon:
// the row's planes one by one in PlanesRest. The common rows of a polygon go to the platform in
// pc::FarTexelRows (PlanesRuns), a run of them in one call; the rows here
// are few (an edge's last, slivers, rows cut at the left, steep steps, a
// plane with a texel off the map), so they share PlanesRest's loop rather
// than a platform call of their own (walk's room).
void PlanesRow(GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right, TEXSPAN &Span) {
  if (SpanOf<true, false>(Mode, Left, Right, &Span)) PlanesRest(Mode, Left, Span, 0);
}

} // namespace

bool GRAPHICSMODE::TexSpan(const EDGESCAN *Left, const EDGESCAN *Right, TEXSPAN *Span) {
  const TEXDOUBLES Doubles;
  return SpanOf<true>(*this, Left, Right, Span);
}

bool TexSpanU(const GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right,
              TEXSPAN *Span) {
  return SpanOf<false>(Mode, Left, Right, Span);
}

void GRAPHICSMODE::TexScanOutLine(const EDGESCAN *Left, const EDGESCAN *Right) {
  const TEXDOUBLES Doubles;
  LineRow(*this, Left, Right);
}

void GRAPHICSMODE::TexScanOutPlanes(const EDGESCAN *Left, const EDGESCAN *Right) {
  const TEXDOUBLES Doubles;
  if (!Left->Keyed) PlanesPolygon(Left->Map, Left->Shade);
  PlanesRow(*this, Left, Right, PlanesSpan);
}

namespace {

// TexPolygon's work, each row drawn by Row(Mode, Left, Right), the doubles
// at 53 bits throughout.
// Runs(Mode, Sides), where it is not null, draws rows and steps the sides
// from the current one on for as long as it can, before each row of Row.
template <class ROW>
void Polygon(GRAPHICSMODE &Mode, int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
             const TEXTUREMAP *Map, int16_t Shade, uint8_t Transparent, int16_t Keyed, ROW Row,
             void (*Runs)(GRAPHICSMODE &Mode, EDGESCAN *Sides) = nullptr) {
  if (n < 3 || Mode.Length == 0 || Map == nullptr || Map->Texels == nullptr) return;
  if (Map->Width == 0 || Map->Width > TEXTUREMAP::Most || Map->Height == 0 ||
      Map->Height > TEXTUREMAP::Most)
    return;
  int16_t Top = 0, Bottom = 0;
  for (int16_t i = 0; i < n; ++i) {
    if (Points[i].x < LEAST || Points[i].x > MOST || Points[i].y < LEAST || Points[i].y > MOST)
      return;
    if (Points[i].y < Points[Top].y) Top = i;
    if (Points[i].y > Points[Bottom].y) Bottom = i;
  }
  const TEXDOUBLES Doubles;
  // The slope across a row of the plane through three consecutive vertices,
  // the three with the largest area: exact for a triangle.
  double UAcross = 0, VAcross = 0, Most = 0;
  for (int16_t i = 0; i < n; ++i) {
    const int16_t j = static_cast<int16_t>((i + 1) % n), k = static_cast<int16_t>((i + 2) % n);
    const double Ax = Points[j].x - Points[i].x, Ay = Points[j].y - Points[i].y;
    const double Bx = Points[k].x - Points[i].x, By = Points[k].y - Points[i].y;
    const double Area = Ax * By - Bx * Ay;
    if ((Area < 0 ? -Area : Area) <= Most) continue;
    Most = Area < 0 ? -Area : Area;
    const double Au = Clamp(Texels[j].x, 0, Map->Width) - Clamp(Texels[i].x, 0, Map->Width);
    const double Bu = Clamp(Texels[k].x, 0, Map->Width) - Clamp(Texels[i].x, 0, Map->Width);
    const double Av = Clamp(Texels[j].y, 0, Map->Height) - Clamp(Texels[i].y, 0, Map->Height);
    const double Bv = Clamp(Texels[k].y, 0, Map->Height) - Clamp(Texels[i].y, 0, Map->Height);
    UAcross = (Au * By - Bu * Ay) / Area;
    VAcross = (Av * By - Bv * Ay) / Area;
  }
  // A sliver's slope is kept however steep (up to 2^25 texels a pixel, more
  // than 16.16 holds in 32 bits): its rows hold one pixel each, which may
  // lie anywhere up to a pixel from the left crossing.
  EDGESCAN Sides[2];
  for (int16_t s = 0; s < 2; ++s) {
    EDGESCAN &Side = Sides[s];
    Side.Points = Points;
    Side.Texels = Texels;
    Side.Count = n;
    Side.Direction = static_cast<int16_t>(s == 0 ? 1 : -1);
    Side.Bottom = Bottom;
    Side.Map = Map;
    Side.Shade = Shade;
    Side.Transparent = Transparent;
    Side.Keyed = Keyed;
    Side.UAcross = UAcross * 65536.0;
    Side.VAcross = VAcross * 65536.0;
    if (Mode.TexSetUpEdge(&Side, Top) == 0) return;
  }
  // The rows above the page draw nothing (no store, no Map Mask write): the
  // sides go down to row 0 at once, ending where the walk row by row would.
  if (Sides[0].Y < 0)
    for (EDGESCAN &Side : Sides)
      if (!Mode.TexSkipTo(&Side, 0)) return;
  for (int32_t y = Sides[0].Y; Sides[0].Y == y && Sides[1].Y == y && y < Mode.Length; ++y) {
    // Not where the call would stop at once: a side's edge with one row
    // left, or the left side beyond a pixel left of the page (the rows cut
    // there, which it leaves).
    if (Runs && Sides[0].Rows >= 2 && Sides[1].Rows >= 2 && Sides[0].X >= -1 &&
        Sides[1].X >= -1) {
      Runs(Mode, Sides);
      if ((y = Sides[0].Y) >= Mode.Length) break;
    }
    Row(Mode, &Sides[0], &Sides[1]);
    // Most rows stay on both sides' edges: stepped here, the rest by TexStepEdge.
    if (StepBoth(Sides)) continue;
    if (Mode.TexStepEdge(&Sides[0]) == 0 || Mode.TexStepEdge(&Sides[1]) == 0) break;
  }
}

} // namespace

// The two sides start at the top vertex (the first of the highest) and go
// round the list in opposite directions to the bottom one. In a convex
// polygon they reach each row together, one row after the other; the first
// time they do not (a side of a polygon that is not convex turning back up,
// or both at once) ends the drawing, so no row is drawn twice.
void GRAPHICSMODE::RenderPolygon(int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
                                 const TEXTUREMAP *Map, int16_t Shade, uint8_t Transparent,
                                 int16_t Keyed) {
  Polygon(*this, n, Points, Texels, Map, Shade, Transparent, Keyed, &LineRow);
}

namespace {

// The rows both sides' edges share go to the platform (pc::FarTexelRows)
// with the sides' stepping fields: a copy of each side's two runs of
// fields in and out around the call, which covers many rows (the
// platform knows no EDGESCAN; the side's other fields stay here). It stops
// at the first row it cannot draw the common way, which Row draws.
const size_t CROSSING = offsetof(EDGESCAN, V) + sizeof(int32_t) - offsetof(EDGESCAN, Rows);
const size_t DOWN = offsetof(EDGESCAN, Twice) + sizeof(int32_t) - offsetof(EDGESCAN, UDown);
static_assert(offsetof(pc::TEXELSIDE, V) + sizeof(int32_t) == CROSSING &&
                  offsetof(pc::TEXELSIDE, Y) == offsetof(EDGESCAN, Y) - offsetof(EDGESCAN, Rows) &&
                  offsetof(pc::TEXELSIDE, X) == offsetof(EDGESCAN, X) - offsetof(EDGESCAN, Rows) &&
                  offsetof(pc::TEXELSIDE, Numerator) ==
                      offsetof(EDGESCAN, Numerator) - offsetof(EDGESCAN, Rows) &&
                  offsetof(pc::TEXELSIDE, U) == offsetof(EDGESCAN, U) - offsetof(EDGESCAN, Rows),
              "a side's crossing fields lie as EDGESCAN's");
static_assert(offsetof(pc::TEXELSIDE, URest) == CROSSING &&
                  offsetof(pc::TEXELSIDE, VRest) - offsetof(pc::TEXELSIDE, URest) ==
                      offsetof(EDGESCAN, VDown) - offsetof(EDGESCAN, UDown) &&
                  offsetof(pc::TEXELSIDE, UWhole) - offsetof(pc::TEXELSIDE, URest) ==
                      offsetof(EDGESTEP, Whole) &&
                  offsetof(pc::TEXELSIDE, UPart) - offsetof(pc::TEXELSIDE, URest) ==
                      offsetof(EDGESTEP, Part) &&
                  DOWN == CROSSING && sizeof(pc::TEXELSIDE) == CROSSING + DOWN,
              "a side's steps lie as EDGESCAN's");

// The sides' fields to the platform's copy (Back false) or back.
__attribute__((noinline)) void Exchange(EDGESCAN *Sides, bool Back) {
  char *Side = reinterpret_cast<char *>(pc::TexelRows().Sides);
  for (int32_t s = 0; s < 2; ++s, ++Sides) {
    char *Edge[2] = {reinterpret_cast<char *>(&Sides->Rows),
                     reinterpret_cast<char *>(&Sides->UDown)};
    for (int32_t Part = 0; Part < 2; ++Part, Side += CROSSING) {
      char *To = Back ? Edge[Part] : Side, *From = Back ? Side : Edge[Part];
      memcpy(To, From, CROSSING);
    }
  }
}

__attribute__((noinline)) void PlanesRuns(GRAPHICSMODE &Mode, EDGESCAN *Sides) {
  pc::TEXELROWS &Rows = pc::TexelRows();
  Rows.Table = Mode.ScanTable;
  Rows.Offset = Mode.Offset;
  Rows.Length = Mode.Length;
  Rows.Width = Mode.Width;
  Exchange(Sides, false);
  // A plane with a texel off the map stops the call: drawn here with the
  // clamp (as PlanesRest draws it), the call goes on after it.
  for (Rows.Plane = -1;; ++Rows.Plane) {
    pc::FarTexelRows(pc::VIDEO_SEGMENT);
    if (Rows.Plane < 0) break;
    Mode.MAPMASK(static_cast<int16_t>(1 << Rows.Plane));
    ClampedRun(Rows.At, Rows.Count, Rows.U - BIAS, Rows.V - BIAS, Rows.UStep, Rows.VStep, Sides);
  }
  Exchange(Sides, true);
}

} // namespace

void GRAPHICSMODE::TexPolygonPlanes(int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
                                    const TEXTUREMAP *Map, int16_t Shade, uint8_t Transparent,
                                    int16_t Keyed) {
  if (Map != nullptr && !Keyed) PlanesPolygon(Map, Shade);
  Polygon(*this, n, Points, Texels, Map, Shade, Transparent, Keyed,
          [](GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right)
              __attribute__((flatten)) { PlanesRow(Mode, Left, Right, PlanesSpan); },
          Keyed ? nullptr : &PlanesRuns);
}

void GRAPHICSMODE::TexPolygon(int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
                              const TEXTUREMAP *Map, int16_t Shade, uint8_t Transparent,
                              int16_t Keyed, TEXSCANOUT ScanOut) {
  Polygon(*this, n, Points, Texels, Map, Shade, Transparent, Keyed,
          [ScanOut](GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right) {
            (Mode.*ScanOut)(Left, Right);
          });
}
