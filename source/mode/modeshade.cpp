// Gouraud-shaded convex polygons: a level of a colour ramp at each vertex,
// interpolated down the two sides and stepped across each row.
//
// The sides are walked by the textured polygon's edge steps (TexSetUpEdge,
// TexStepEdge): a vertex's level takes the place of its u texel coordinate
// (v is 0), on a map one row high, so a shaded polygon covers exactly the
// pixels the flat and the textured one cover.
#include <stddef.h>
#include <string.h>

#include "mode/mode.h"
#include "mode/texrow.h"

namespace {

const int32_t LEAST = -8192, MOST = 8191;

// Levels are in sixteenths: a coordinate of 16 x 16.16 is one level.
const int32_t LEVEL_SHIFT = 16 + 4;

// A page's row y starts at plane offset 80 y (mode.h).
const uint16_t ROW_BYTES = 80;

// A shaded polygon's rows: the span of the row in hand, and the
// description of its four planes for the platform (pc::FarLevelPlanes),
// whose fields but the row's own (its offset, end and step) hold for the
// whole polygon: the Map Mask's port and words, the ramp (its levels in
// High, its first register in the top byte of Base) and the span's Start
// and U, read in place. Set up from a side of the polygon (its Shade and
// Keyed, the ramp's first register and its levels).
// Run is the platform's description of a run of rows (pc::FarLevelRows),
// whose Planes are those of the row in hand too.
struct SHADEDROWS {
  TEXSPAN Span;
  pc::LEVELROWS Run;
  pc::LEVELPLANES &Planes = Run.Planes;
  int32_t Darkest;
  uint8_t Base;
  explicit SHADEDROWS(const EDGESCAN *Side)
      : Darkest(Side->Keyed - 1), Base(static_cast<uint8_t>(Side->Shade)) {
    Run.Across = Side->UAcross;
    Run.Pitch = ROW_BYTES;
    Run.Darkest = Darkest;
    Planes.Port = GRAPHICSMODE::MAPMASKPORT;
    Planes.High = static_cast<uint32_t>(Side->Keyed) << LEVEL_SHIFT;
    Planes.Base = static_cast<uint32_t>(Base) << 24;
    for (int16_t Plane = 0; Plane < 4; ++Plane)
      Planes.Words[Plane] = GRAPHICSMODE::MAPMASKWORD(static_cast<int16_t>(1 << Plane));
    Planes.Start = Span.Start;
    Planes.Level = Span.U;
  }
  SHADEDROWS(const SHADEDROWS &) = delete;
  SHADEDROWS &operator=(const SHADEDROWS &) = delete;
};

// Plane Plane of the row in Rows.Span with the clamp, from its Map Mask
// write on (nothing when it has no pixels): every level clamped to the
// ramp, a byte store a pixel.
__attribute__((noinline)) void ClampedPlane(GRAPHICSMODE &Mode, const SHADEDROWS &Rows,
                                            int32_t Plane) {
  const TEXSPAN &Span = Rows.Span;
  const int32_t Start = Span.Start[Plane], End = Span.End, Step = Span.UStep;
  if (Start >= End) return;
  int32_t Level = Span.U[Plane];
  Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
  uint16_t At = static_cast<uint16_t>(Span.Row + (Start >> 2));
  for (int32_t x = Start; x < End; x += 4, Level += Step, ++At) {
    int32_t Whole = Level >> LEVEL_SHIFT;
    Whole = Whole < 0 ? 0 : Whole > Rows.Darkest ? Rows.Darkest : Whole;
    pc::Poke8(pc::VIDEO_SEGMENT, At, static_cast<uint8_t>(Rows.Base + Whole));
  }
}

// The row's span, its first pixel's level and the level's step come from
// TexSpanU (TexSpan's U alone), as a textured row's U does: the same pixels,
// and the polygon's rate for rows whose crossings lie less than a pixel
// apart. A plane whose first and last level lie in the ramp has every level
// between in it, and goes without the clamp through the platform's run of
// levels (pc::FarLevels: two pixels a word store, its pixels of a row being
// consecutive bytes), its levels shifted to the top byte with the ramp's
// first register added there. Levels in the ramp lie below 2^28, and a plane
// has at most 80 pixels: with a step under 2^24 the last pixel's level lies
// within 79 x 2^24 of the first's, so the check in 32 bits cannot wrap. A
// steeper plane (16 levels or more from one of its pixels to the next) is
// short where it lies in the ramp; it goes with the clamp, which leaves
// every level in the ramp as it is.
//
// A row of small steps goes to the platform in one call (FarLevelPlanes):
// each plane's check, its Map Mask write and its run, as ClampedPlane
// would make them plane by plane. The call stops before the first plane
// with a level outside the ramp; ClampedPlane draws that plane from its
// Map Mask write on, and the next call goes on after it. A row of steep
// steps goes plane by plane, every one with the clamp.
// ShadeScanOutLine's work, with the doubles at 53 bits; in RenderShaded's
// row loop, where a program's rows are drawn, its own copy.
__attribute__((always_inline)) inline void ShadeRow(GRAPHICSMODE &Mode, const EDGESCAN *Left,
                                                    const EDGESCAN *Right, SHADEDROWS &Rows) {
  TEXSPAN &Span = Rows.Span;
  if (!TexSpanU(Mode, Left, Right, &Span)) return;
  const int32_t Step = Span.UStep;
  const uint32_t SMALL = 1u << 24;
  if (static_cast<uint32_t>(Step) + SMALL >= 2 * SMALL) {
    for (int32_t Plane = 0; Plane < 4; ++Plane) ClampedPlane(Mode, Rows, Plane);
    return;
  }
  Rows.Planes.Offset = Span.Row;
  Rows.Planes.End = Span.End;
  Rows.Planes.Step = Step;
  for (int32_t Plane = 0;; ++Plane) {
    Plane = pc::FarLevelPlanes(pc::VIDEO_SEGMENT, &Rows.Planes, Plane);
    if (Plane == 4) return;
    ClampedPlane(Mode, Rows, Plane);
  }
}

// The rows from Row on while both sides stay on their edges (to the last
// row of the shorter edge, within the page) in one call of the platform
// (pc::FarLevelRows): the sides' stepping fields copied in, the run, and
// the fields that moved copied back, the sides at the run's last row. Each
// row as ShadeRow draws it: the platform's rows are TexSpanU's span and
// ShadeRow's planes (the limits of HeldPlanes where a row needs them). The
// row after the run.
// The side's X to U and its U's remainder, step and part lie together in
// both (EDGESCAN, pc::LEVELSIDE): three copies a side.
static_assert(offsetof(EDGESCAN, U) - offsetof(EDGESCAN, X) == 16 &&
                  offsetof(pc::LEVELSIDE, U) - offsetof(pc::LEVELSIDE, X) == 16 &&
                  offsetof(EDGESCAN, XStep) - offsetof(EDGESCAN, X) ==
                      offsetof(pc::LEVELSIDE, XStep) - offsetof(pc::LEVELSIDE, X) &&
                  offsetof(EDGESCAN, Numerator) - offsetof(EDGESCAN, X) ==
                      offsetof(pc::LEVELSIDE, Numerator) - offsetof(pc::LEVELSIDE, X) &&
                  offsetof(EDGESCAN, NumeratorStep) - offsetof(EDGESCAN, X) ==
                      offsetof(pc::LEVELSIDE, NumeratorStep) - offsetof(pc::LEVELSIDE, X) &&
                  offsetof(EDGESCAN, Denominator) - offsetof(EDGESCAN, X) ==
                      offsetof(pc::LEVELSIDE, Denominator) - offsetof(pc::LEVELSIDE, X) &&
                  offsetof(pc::LEVELSIDE, Whole) - offsetof(pc::LEVELSIDE, Rest) ==
                      offsetof(EDGESTEP, Whole) &&
                  offsetof(pc::LEVELSIDE, Part) - offsetof(pc::LEVELSIDE, Rest) ==
                      offsetof(EDGESTEP, Part),
              "a side's stepping fields in the same order");
const size_t SIDE_TO_U = offsetof(EDGESCAN, U) + sizeof(int32_t) - offsetof(EDGESCAN, X);
__attribute__((noinline)) int32_t LevelRows(const GRAPHICSMODE &Mode, EDGESCAN *Sides,
                                            pc::LEVELROWS &Run, int32_t Row) {
  int32_t Count = Sides[0].Rows < Sides[1].Rows ? Sides[0].Rows : Sides[1].Rows;
  if (Count > Mode.Length - Row) Count = Mode.Length - Row;
  for (int32_t s = 0; s < 2; ++s) {
    memcpy(&Run.Sides[s].X, &Sides[s].X, SIDE_TO_U);
    memcpy(&Run.Sides[s].Rest, &Sides[s].UDown, sizeof(EDGESTEP));
    Run.Sides[s].Twice = Sides[s].Twice;
  }
  Run.Offset = static_cast<uint16_t>(Mode.Offset + Mode.ScanTable[Row]);
  Run.Width = Mode.Width;
  pc::FarLevelRows(pc::VIDEO_SEGMENT, &Run, Count);
  for (int32_t s = 0; s < 2; ++s) {
    EDGESCAN &Side = Sides[s];
    memcpy(&Side.X, &Run.Sides[s].X, SIDE_TO_U);
    Side.UDown.Rest = Run.Sides[s].Rest;
    Side.Rows = static_cast<int16_t>(Side.Rows - (Count - 1));
    Side.Y = static_cast<int16_t>(Side.Y + (Count - 1));
  }
  return Row + Count;
}

} // namespace

void GRAPHICSMODE::ShadeScanOutLine(const EDGESCAN *Left, const EDGESCAN *Right) {
  const TEXDOUBLES Doubles;
  SHADEDROWS Rows(Left);
  ShadeRow(*this, Left, Right, Rows);
}

// Within an edge all but the last row are one step of whole numbers (the
// crossing's fraction carries into the column as TexStepEdge's does, one row
// at a time), U and V worked out there with their steps (TexEdgeStart);
// TexStepEdge takes the last.
bool GRAPHICSMODE::TexSkipTo(EDGESCAN *Side, int16_t Target) {
  while (Side->Y < Target) {
    const int32_t Down = Target - Side->Y;
    if (Side->Rows > Down) {
      const int32_t Rows = Down - 1;
      const int32_t Sum = Side->Numerator + Rows * Side->NumeratorStep;
      Side->X = static_cast<int16_t>(Side->X + Rows * Side->XStep + Sum / Side->Denominator);
      Side->Numerator = Sum % Side->Denominator;
      Side->Rows = static_cast<int16_t>(Side->Rows - Rows);
      Side->Y = static_cast<int16_t>(Side->Y + Rows);
      TexEdgeStart(Side);
      return TexStepEdge(Side) != 0;
    }
    const int32_t End = Side->Y + Side->Rows;
    int32_t Next = Side->Vertex + Side->Direction;
    if (Next == Side->Count) Next = 0;
    if (Next < 0) Next = Side->Count - 1;
    if (TexSetUpEdge(Side, static_cast<int16_t>(Next)) == 0 || Side->Y != End) return false;
  }
  return true;
}

void GRAPHICSMODE::RenderShaded(int16_t n, const INTPOINT *Points, const int16_t *Levels,
                                uint8_t Base, int16_t NumLevels) {
  if (n < 3 || n > SHADED_MOST || Length == 0 || NumLevels < 1 || NumLevels > 256) return;
  INTPOINT Texels[SHADED_MOST];
  const int16_t Top16 = static_cast<int16_t>((NumLevels - 1) * 16);
  int16_t Top = 0, Bottom = 0;
  for (int16_t i = 0; i < n; ++i) {
    if (Points[i].x < LEAST || Points[i].x > MOST || Points[i].y < LEAST || Points[i].y > MOST)
      return;
    if (Points[i].y < Points[Top].y) Top = i;
    if (Points[i].y > Points[Bottom].y) Bottom = i;
    const int16_t Level = Levels[i] < 0 ? 0 : Levels[i] > Top16 ? Top16 : Levels[i];
    Texels[i] = {Level, 0};
  }
  const TEXDOUBLES Doubles;
  // The slope across a row of the plane through the three consecutive
  // vertices that span the most area, as for the textured polygon. The
  // products are whole numbers in 32 bits (differences of coordinates
  // below 2^14, of levels below 2^12), exact as in doubles: only the
  // quotient is rounded.
  double Across = 0;
  int32_t Most = 0;
  for (int16_t i = 0; i < n; ++i) {
    const int16_t j = static_cast<int16_t>((i + 1) % n), k = static_cast<int16_t>((i + 2) % n);
    const int32_t Ax = Points[j].x - Points[i].x, Ay = Points[j].y - Points[i].y;
    const int32_t Bx = Points[k].x - Points[i].x, By = Points[k].y - Points[i].y;
    const int32_t Area = Ax * By - Bx * Ay;
    if ((Area < 0 ? -Area : Area) <= Most) continue;
    Most = Area < 0 ? -Area : Area;
    const int32_t Au = Texels[j].x - Texels[i].x, Bu = Texels[k].x - Texels[i].x;
    Across = static_cast<double>(Au * By - Bu * Ay) / Area;
  }
  const double Steepest = 4096;
  Across = Across < -Steepest ? -Steepest : Across > Steepest ? Steepest : Across;
  const TEXTUREMAP Ramp = {static_cast<uint16_t>(Top16 + 1), 1, nullptr};
  EDGESCAN Sides[2];
  for (int16_t s = 0; s < 2; ++s) {
    EDGESCAN &Side = Sides[s];
    Side.Points = Points;
    Side.Texels = Texels;
    Side.Count = n;
    Side.Direction = static_cast<int16_t>(s == 0 ? 1 : -1);
    Side.Bottom = Bottom;
    Side.Map = &Ramp;
    Side.Shade = Base;
    Side.Transparent = 0;
    Side.Keyed = NumLevels;
    Side.UAcross = pc::Nearest(Across * 65536.0);
    Side.VAcross = 0;
    if (TexSetUpEdge(&Side, Top) == 0) return;
  }
  // The rows above the page draw nothing: the sides go down to row 0 at once.
  if (Sides[0].Y < 0 && (!TexSkipTo(&Sides[0], 0) || !TexSkipTo(&Sides[1], 0))) return;
  // Both sides a row down together: all but the last row of an edge by
  // the platform's run (LevelRows), that one by TexStepEdge (whose V stays
  // 0: a ramp's edges have no change of V), after which both sides must
  // lie on the next row. A row whose crossings both lie
  // left of column 0 has no pixel on the page (TexSpan's first pixel would
  // lie at 0, its end at 0 or before).
  SHADEDROWS Rows(&Sides[0]);
  int32_t Row = Sides[0].Y;
  if (Sides[1].Y != Row) return;
  for (;;) {
    if (Row >= Length) return;
    Row = LevelRows(*this, Sides, Rows.Run, Row);
    if (Row >= Length || TexStepEdge(&Sides[0]) == 0 || TexStepEdge(&Sides[1]) == 0 ||
        Sides[0].Y != Row || Sides[1].Y != Row)
      return;
  }
}
