// Gouraud-shaded convex polygons: a level of a colour ramp at each vertex,
// interpolated down the two sides and stepped across each row.
//
// The sides are walked by the textured polygon's edge steps (TexSetUpEdge,
// TexStepEdge): a vertex's level takes the place of its u texel coordinate
// (v is 0), on a map one row high, so a shaded polygon covers exactly the
// pixels the flat and the textured one cover.
#include "mode/mode.h"
#include "mode/texrow.h"

namespace {

const int32_t LEAST = -8192, MOST = 8191;

// Levels are in sixteenths: a coordinate of 16 x 16.16 is one level.
const int32_t LEVEL_SHIFT = 16 + 4;

// Both sides one row down, where both have two rows or more left on their
// edges (else false, and nothing is stepped): the crossing as TexStepEdge
// steps it, then the level (the side's U, stepped as TexStepWithin steps it:
// no division).
// The sides' V stays 0 (the ramp is a map one row high).
__attribute__((noinline)) bool StepWithinBoth(EDGESCAN *Sides) { return TexStepBoth<false>(Sides); }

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
// ShadeScanOutLine's work, with the doubles at 53 bits.
void ShadeRow(GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right) {
  TEXSPAN Span;
  if (!TexSpanU(Mode, Left, Right, &Span)) return;
  // The darkest level of the ramp; Shade holds the ramp's first register.
  const int32_t Darkest = Left->Keyed - 1;
  const uint8_t Base = static_cast<uint8_t>(Left->Shade);
  const int32_t End = Span.End, Step = Span.UStep;
  const uint32_t Beyond = static_cast<uint32_t>(Darkest + 1) << LEVEL_SHIFT, SMALL = 1u << 24;
  const bool Small = static_cast<uint32_t>(Step) + SMALL < 2 * SMALL;
  const uint32_t First = static_cast<uint32_t>(Base) << 24;
  const uint32_t Steps = static_cast<uint32_t>(Step) << 4;
  for (int32_t Plane = 0; Plane < 4; ++Plane) {
    const int32_t Start = Span.Start[Plane];
    if (Start >= End) continue;
    int32_t Level = Span.U[Plane];
    Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
    const int32_t Count = ((End - 1 - Start) >> 2) + 1;
    uint16_t At = static_cast<uint16_t>(Span.Row + (Start >> 2));
    if (Small && static_cast<uint32_t>(Level) < Beyond &&
        static_cast<uint32_t>(Level + (Count - 1) * Step) < Beyond) {
      pc::FarLevels(pc::VIDEO_SEGMENT, At, Count, (static_cast<uint32_t>(Level) << 4) + First,
                    Steps);
      continue;
    }
    for (int32_t x = Start; x < End; x += 4, Level += Step, ++At) {
      int32_t Whole = Level >> LEVEL_SHIFT;
      Whole = Whole < 0 ? 0 : Whole > Darkest ? Darkest : Whole;
      pc::Poke8(pc::VIDEO_SEGMENT, At, static_cast<uint8_t>(Base + Whole));
    }
  }
}

} // namespace

void GRAPHICSMODE::ShadeScanOutLine(const EDGESCAN *Left, const EDGESCAN *Right) {
  const TEXDOUBLES Doubles;
  ShadeRow(*this, Left, Right);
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
  // Most rows stay on both sides' edges: stepped here, the rest by
  // TexStepEdge. A row whose crossings both lie left of column 0 has no
  // pixel on the page (TexSpan's first pixel would lie at 0, its end at 0 or
  // before).
  for (int32_t Row = Sides[0].Y; Sides[0].Y == Row && Sides[1].Y == Row && Row < Length; ++Row) {
    if ((Sides[0].X & Sides[1].X) >= 0) ShadeRow(*this, &Sides[0], &Sides[1]);
    if (StepWithinBoth(Sides)) continue;
    if (TexStepEdge(&Sides[0]) == 0 || TexStepEdge(&Sides[1]) == 0) break;
  }
}
