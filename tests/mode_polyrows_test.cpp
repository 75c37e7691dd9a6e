// The flat RenderPolygon against the table-driven filler it replaced for
// polygons on the page (kept here as the reference, as it was): the same
// adapter trace, event for event (every Map Mask word and every byte store,
// in order), and so the same page.
#include <math.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::SameEvents;
using fixture::TestMode;

using Polygon = std::vector<INTPOINT>;

// The edge scanned into Table as the filler did it: the crossing of each
// row of the page, kept exactly and rounded up.
void ReferenceScan(const GRAPHICSMODE &Mode, const INTPOINT *From, const INTPOINT *To,
                   int16_t *Table) {
  const INTPOINT *Upper = From, *Lower = To;
  if (Upper->y > Lower->y) {
    Upper = To;
    Lower = From;
  }
  const int32_t Top = Upper->y, Bottom = Lower->y;
  const int32_t First = Top < 0 ? 0 : Top;
  const int32_t End = Bottom > Mode.Length ? Mode.Length : Bottom;
  if (First >= End) return;
  const uint32_t Height = static_cast<uint32_t>(Bottom - Top);
  const int32_t Dx = static_cast<int32_t>(Lower->x) - Upper->x;
  const uint32_t Run = static_cast<uint32_t>(Dx < 0 ? -Dx : Dx);
  const int32_t Whole = static_cast<int32_t>(Run / Height);
  const int32_t Part = static_cast<int32_t>(Run % Height);
  const uint32_t Skipped = static_cast<uint32_t>(First - Top) * Run;
  int32_t X = Upper->x;
  int32_t Numerator = static_cast<int32_t>(Skipped % Height);
  const int32_t Dy = static_cast<int32_t>(Height);
  if (Dx >= 0) {
    X += static_cast<int32_t>(Skipped / Height);
    for (int32_t y = First; y < End; ++y) {
      Table[y] = static_cast<int16_t>(X + (Numerator > 0));
      X += Whole;
      Numerator += Part;
      if (Numerator >= Dy) {
        Numerator -= Dy;
        ++X;
      }
    }
  } else {
    X -= static_cast<int32_t>(Skipped / Height);
    if (Numerator > 0) {
      --X;
      Numerator = Dy - Numerator;
    }
    for (int32_t y = First; y < End; ++y) {
      Table[y] = static_cast<int16_t>(X + (Numerator > 0));
      X -= Whole;
      Numerator -= Part;
      if (Numerator < 0) {
        Numerator += Dy;
        --X;
      }
    }
  }
}

// A row's span as the filler stored it: the end bytes alone under their
// pixels' mask (left, then right), the bytes between in one block with
// all four planes.
void ReferenceSpan(GRAPHICSMODE &Mode, int16_t XLeft, int16_t XRight, int16_t y, int16_t Colour) {
  if (static_cast<uint16_t>(y) >= static_cast<uint16_t>(Mode.Length)) return;
  int32_t Left = XLeft < 0 ? 0 : XLeft;
  int32_t Right = XRight > Mode.Width ? Mode.Width : XRight;
  if (Left >= Right) return;
  const uint8_t Value = static_cast<uint8_t>(Colour);
  const uint16_t Row = static_cast<uint16_t>(Mode.Offset + Mode.ScanTable[y]);
  int32_t First = Left >> 2, Last = (Right - 1) >> 2;
  uint16_t LeftMask = static_cast<uint16_t>((0x0F << (Left & 3)) & 0x0F);
  uint16_t RightMask = static_cast<uint16_t>(0x0F >> (3 - ((Right - 1) & 3)));
  if (First == Last) {
    Mode.MAPMASK(static_cast<int16_t>(LeftMask & RightMask));
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + First), Value);
    return;
  }
  if (LeftMask != 15) {
    Mode.MAPMASK(static_cast<int16_t>(LeftMask));
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + First), Value);
    ++First;
  }
  if (RightMask != 15) {
    Mode.MAPMASK(static_cast<int16_t>(RightMask));
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + Last), Value);
    --Last;
  }
  if (First <= Last) {
    Mode.MAPMASK(15);
    pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + First), Value,
                static_cast<uint16_t>(Last - First + 1));
  }
}

void ReferencePolygon(GRAPHICSMODE &Mode, int16_t n, const INTPOINT *Points, uint8_t Colour) {
  if (n < 3 || Mode.Length == 0) return;
  int16_t TopVertex = 0, BottomVertex = 0;
  for (int16_t i = 1; i < n; ++i) {
    if (Points[i].y < Points[TopVertex].y) TopVertex = i;
    if (Points[i].y > Points[BottomVertex].y) BottomVertex = i;
  }
  const int32_t First = Points[TopVertex].y < 0 ? 0 : Points[TopVertex].y;
  const int32_t End = Points[BottomVertex].y > Mode.Length ? Mode.Length : Points[BottomVertex].y;
  if (First >= End) return;
  for (int32_t y = First; y < End; ++y)
    Mode.Minima[y] = Mode.Maxima[y] = 0;
  for (int16_t i = TopVertex; i != BottomVertex;) {
    int16_t Next = static_cast<int16_t>(i + 1 == n ? 0 : i + 1);
    ReferenceScan(Mode, &Points[i], &Points[Next], Mode.Maxima);
    i = Next;
  }
  for (int16_t i = TopVertex; i != BottomVertex;) {
    int16_t Next = static_cast<int16_t>(i == 0 ? n - 1 : i - 1);
    ReferenceScan(Mode, &Points[i], &Points[Next], Mode.Minima);
    i = Next;
  }
  for (int32_t y = First; y < End; ++y) {
    int16_t Left = Mode.Minima[y], Right = Mode.Maxima[y];
    if (Left > Right) {
      Left = Mode.Maxima[y];
      Right = Mode.Minima[y];
    }
    ReferenceSpan(Mode, Left, Right, static_cast<int16_t>(y), Colour);
  }
}

std::string Describe(const Polygon &p) {
  std::string s;
  for (const INTPOINT &v : p)
    s += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ") ";
  return s;
}

class ModePolyRowsTest : public AdapterTest {
protected:
  TestMode mode;

  std::vector<vga::Event> Trace(void (*draw)(GRAPHICSMODE &, const Polygon &, uint8_t),
                                const Polygon &p, uint8_t colour) {
    StartTrace();
    draw(mode, p, colour);
    return Own();
  }
  // Both fillers on the same page: the same events, in the same order.
  void Compare(const Polygon &p, uint8_t colour = 0x5A) {
    const std::vector<vga::Event> want = Trace(
        [](GRAPHICSMODE &m, const Polygon &q, uint8_t c) {
          ReferencePolygon(m, static_cast<int16_t>(q.size()), q.data(), c);
        },
        p, colour);
    const std::vector<vga::Event> got = Trace(
        [](GRAPHICSMODE &m, const Polygon &q, uint8_t c) {
          m.RenderPolygon(static_cast<int16_t>(q.size()), q.data(), c);
        },
        p, colour);
    EXPECT_TRUE(SameEvents(got, want)) << Describe(p);
  }
};

// The shapes of the polygon tests: on the page, touching its edges (column
// 320, row 400), cut on every side, not convex (sides that turn back up,
// and sides that go down but cross), degenerate.
TEST_F(ModePolyRowsTest, ShapesAsTheFillerDrewThem) {
  std::vector<Polygon> cases = fixture::PolygonShapes();
  const std::vector<Polygon> more = {
      {{0, 0}, {320, 0}, {320, 400}, {0, 400}},   // the whole page, exactly
      {{319, 0}, {320, 400}, {318, 200}},         // along the right edge
      {{0, 399}, {320, 399}, {160, 400}},         // the last row
      {{100, 50}, {100, 50}, {140, 90}, {60, 90}}, // a vertex twice
      {{10, 10}, {20, 10}, {30, 10}, {20, 40}},   // three on the top row
      {{-40, 100}, {30, 80}, {20, 150}},
      {{300, 100}, {370, 120}, {310, 170}},
      {{100, -30}, {150, 20}, {80, 40}},
      {{100, 380}, {150, 420}, {80, 450}},
      {{-100, -100}, {420, -100}, {420, 500}, {-100, 500}},
      {{-32768, -32768}, {32767, -32768}, {32767, 32767}},
      {{-32768, 200}, {160, -32768}, {32767, 200}, {160, 32767}},
      {{400, 100}, {500, 100}, {450, 300}},
      {{10, 10}, {100, 100}, {100, 10}, {10, 100}},  // a bow tie
      {{50, 10}, {60, 80}, {50, 40}, {40, 80}},      // an arrow head
      {{0, 0}, {300, 50}, {0, 100}, {300, 150}, {0, 200}},
      {{0, 0}, {100, 50}, {0, 100}, {100, 100}},     // sides going down that cross
      {{10, 10}, {50, 50}, {90, 90}},
      {{10, 10}, {200, 10}, {100, 10}},
      {{30, 10}, {30, 90}, {30, 40}},
      {{10, 10}, {50, 50}, {10, 10}, {50, 50}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (int page = 0; page < 2; ++page) {
    for (const Polygon &p : cases)
      Compare(p);
    mode.FlipPage();
  }
}

// Seeded random polygons: convex ones of 3 to 8 vertices (points round a
// centre, in angle order, either winding), from a few pixels across (as a
// torus's faces are) to the page, on it, at its edges and across them; and
// as many of any shape.
TEST_F(ModePolyRowsTest, RandomPolygonsAsTheFillerDrewThem) {
  std::mt19937 random(21);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int i = 0; i < 6000; ++i) {
    const int n = uniform(3, 8);
    const int scale = std::vector<int>{3, 8, 20, 60, 200}[uniform(0, 4)];
    const int cx = uniform(-20, 340), cy = uniform(-20, 420);
    Polygon p;
    if (i % 2 == 0) {
      std::vector<double> angles;
      for (int k = 0; k < n; ++k)
        angles.push_back(std::uniform_real_distribution<double>(0, 2 * M_PI)(random));
      std::sort(angles.begin(), angles.end());
      if (uniform(0, 1)) std::reverse(angles.begin(), angles.end());
      for (double a : angles)
        p.push_back({static_cast<int16_t>(lround(cx + scale * cos(a))),
                     static_cast<int16_t>(lround(cy + scale * sin(a)))});
    } else {
      for (int k = 0; k < n; ++k)
        p.push_back({static_cast<int16_t>(cx + uniform(-scale, scale)),
                     static_cast<int16_t>(cy + uniform(-scale, scale))});
    }
    if (i % 7 == 0) // snapped to the page's edges
      for (INTPOINT &v : p) {
        v.x = static_cast<int16_t>(v.x < 0 ? 0 : v.x > 320 ? 320 : v.x);
        v.y = static_cast<int16_t>(v.y < 0 ? 0 : v.y > 400 ? 400 : v.y);
      }
    Compare(p, static_cast<uint8_t>(i));
    if (HasFailure()) return;
    if (i == 3000) mode.FlipPage();
  }
}

} // namespace
