// The Gouraud-shaded polygon: the flat polygon's pixels, each at the level
// interpolated from the vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

#include "fixture.h"
#include "mode/texrow.h"

namespace {

using fixture::AdapterTest;
using fixture::Pixel;
using fixture::TestMode;

class ModeShadeTest : public AdapterTest {
protected:
  TestMode mode;
  std::map<std::pair<int, int>, int> Drawn(const std::vector<INTPOINT> &p,
                                           const std::vector<int16_t> *levels) {
    StartTrace();
    if (levels)
      mode.RenderShaded(static_cast<int16_t>(p.size()), p.data(), levels->data(), 32, 16);
    else
      mode.RenderPolygon(static_cast<int16_t>(p.size()), p.data(), 1);
    std::map<std::pair<int, int>, int> picture;
    for (const Pixel &px : Stores(Own()))
      EXPECT_TRUE(picture.insert({{px.x, px.y}, px.colour}).second) << "written twice: " << px;
    return picture;
  }
};

// A square 0 to 240 sixteenths from left to right: the flat fill's pixels;
// column x at level 15 x / 16 (rounded down, a level a pixel of 16 columns),
// the same in every row; levels out of range are clamped.
TEST_F(ModeShadeTest, LevelsStepAcrossTheRow) {
  const std::vector<INTPOINT> square = {{10, 20}, {26, 20}, {26, 30}, {10, 30}};
  const std::vector<int16_t> levels = {0, 240, 240, 0};
  auto flat = Drawn(square, nullptr);
  auto shaded = Drawn(square, &levels);
  ASSERT_EQ(flat.size(), shaded.size());
  for (auto &[at, colour] : shaded) {
    EXPECT_TRUE(flat.count(at)) << at.first << ", " << at.second;
    EXPECT_EQ(colour, 32 + (at.first - 10) * 15 / 16) << at.first << ", " << at.second;
  }
  const std::vector<int16_t> beyond = {-500, -500, 900, 900};
  for (auto &[at, colour] : Drawn(square, &beyond)) {
    EXPECT_GE(colour, 32);
    EXPECT_LE(colour, 47);
  }
  EXPECT_TRUE(Drawn({{0, 0}, {10, 0}, {-9000, 10}}, &levels).empty()) << "a vertex out of range";
}

// Slivers, whose rows' crossings lie one to two pixels apart: every pixel
// at the level of the plane through the triangle's corners (exact for a
// triangle), wherever that value is not within a 64th of a level of a step.
TEST_F(ModeShadeTest, SliversTakeThePlanesLevel) {
  struct Case {
    std::vector<INTPOINT> p;
    std::vector<int16_t> levels;
  } cases[] = {
      {{{10, 10}, {300, 200}, {12, 11}}, {0, 240, 200}},
      {{{5, 300}, {7, 20}, {9, 301}}, {240, 0, 100}},
      {{{20, 50}, {310, 53}, {20, 52}}, {30, 230, 0}},
      {{{100, 10}, {140, 390}, {101, 10}}, {0, 240, 240}},
  };
  for (const Case &c : cases) {
    const double x0 = c.p[0].x, y0 = c.p[0].y;
    const double ax = c.p[1].x - x0, ay = c.p[1].y - y0, bx = c.p[2].x - x0, by = c.p[2].y - y0;
    const double au = c.levels[1] - c.levels[0], bu = c.levels[2] - c.levels[0];
    const double area = ax * by - bx * ay;
    int checked = 0;
    for (auto &[at, colour] : Drawn(c.p, &c.levels)) {
      const double dx = at.first - x0, dy = at.second - y0;
      const double u = c.levels[0] + (au * (dx * by - bx * dy) + bu * (ax * dy - dx * ay)) / area;
      const double level = u < 0 ? 0 : u > 240 ? 240 : u;
      const double fraction = level / 16 - static_cast<int>(level / 16);
      if (fraction < 1.0 / 64 || fraction > 63.0 / 64) continue;
      ++checked;
      EXPECT_EQ(colour, 32 + static_cast<int>(level / 16)) << at.first << ", " << at.second;
    }
    EXPECT_GT(checked, 20);
  }
}

// A polygon that is not convex, whose two sides turn back up on the same
// row, is drawn as the textured one is: down to that row, no pixel twice
// (Drawn checks that).
TEST_F(ModeShadeTest, BothSidesTurningUpDrawNoRowTwice) {
  const std::vector<INTPOINT> p = {{-745, -355}, {-10, -67}, {210, 80}, {203, -200},
                                   {-191, 311},  {-190, -200}, {210, 80}};
  const std::vector<int16_t> levels = {0, 40, 80, 120, 160, 200, 240};
  EXPECT_FALSE(Drawn(p, &levels).empty());
}

// TexSkipTo against TexStepEdge row by row, as the polygons walk their sides
// (a side's row must follow the last, else the polygon stops there): every
// field of the side at each row it is sent to, and where the walk ends. The
// sides of convex polygons with long edges above the page, horizontal
// edges, a side that ends above row 0, and sides that turn back up.
TEST_F(ModeShadeTest, SkippingRowsIsStepping) {
  const std::vector<std::vector<INTPOINT>> shapes = {
      {{-300, -7000}, {8000, 150}, {40, 390}, {-8000, -20}},
      {{0, -5000}, {7, -4000}, {9, -3000}, {10, 10}, {-3, 300}, {-4, -10}},
      {{-100, -60}, {100, -60}, {100, -5}, {-100, -5}},
      {{5, -900}, {2000, -899}, {30, 3}},
      {{-745, -355}, {-10, -67}, {210, 80}, {203, -200}, {-191, 311}, {-190, -200}, {210, 80}},
      {{0, -800}, {50, -300}, {20, -500}, {80, 100}, {-50, 50}}};
  const TEXTUREMAP ramp = {241, 1, nullptr};
  for (size_t s = 0; s < shapes.size(); ++s) {
    const std::vector<INTPOINT> &p = shapes[s];
    const int16_t n = static_cast<int16_t>(p.size());
    std::vector<INTPOINT> texels;
    int16_t top = 0, bottom = 0;
    for (int16_t i = 0; i < n; ++i) {
      texels.push_back({static_cast<int16_t>(i * 37 % 241), 0});
      if (p[i].y < p[top].y) top = i;
      if (p[i].y > p[bottom].y) bottom = i;
    }
    for (int16_t direction : {1, -1}) {
      for (int target = p[top].y; target <= p[bottom].y + 2; target += 1 + (target & 63)) {
        SCOPED_TRACE(testing::Message() << "shape " << s << ", direction " << direction
                                        << ", row " << target);
        EDGESCAN walked = {}, skipped;
        walked.Points = p.data();
        walked.Texels = texels.data();
        walked.Count = n;
        walked.Direction = direction;
        walked.Bottom = bottom;
        walked.Map = &ramp;
        if (mode.TexSetUpEdge(&walked, top) == 0) continue;
        skipped = walked;
        bool going = true;
        while (going && walked.Y < target) {
          const int16_t next = static_cast<int16_t>(walked.Y + 1);
          going = mode.TexStepEdge(&walked) != 0 && walked.Y == next;
        }
        ASSERT_EQ(mode.TexSkipTo(&skipped, static_cast<int16_t>(target)), going);
        if (!going) continue;
        EXPECT_EQ(skipped.Y, walked.Y);
        EXPECT_EQ(skipped.X, walked.X);
        EXPECT_EQ(skipped.Numerator, walked.Numerator);
        EXPECT_EQ(skipped.Rows, walked.Rows);
        EXPECT_EQ(skipped.Vertex, walked.Vertex);
        EXPECT_EQ(skipped.U, walked.U);
        EXPECT_EQ(skipped.V, walked.V);
        EXPECT_EQ(skipped.UDown.Rest, walked.UDown.Rest);
        EXPECT_EQ(skipped.VDown.Rest, walked.VDown.Rest);
        EXPECT_EQ(skipped.UDown.Whole, walked.UDown.Whole);
        EXPECT_EQ(skipped.UDown.Part, walked.UDown.Part);
        EXPECT_EQ(skipped.Twice, walked.Twice);
      }
    }
  }
}

// Polygons reaching far above the page (whose rows there are passed over at
// once): the flat polygon's pixels on the page, each written once.
TEST_F(ModeShadeTest, FarAboveThePageTheFlatPolygonsPixels) {
  const std::vector<std::vector<INTPOINT>> shapes = {
      {{-300, -7000}, {8000, 150}, {40, 390}, {-8000, -20}},
      {{0, -5000}, {7, -4000}, {9, -3000}, {10, 10}, {-3, 300}, {-4, -10}},
      {{100, -3000}, {101, -3000}, {300, 399}, {200, 420}}};
  for (const auto &p : shapes) {
    const std::vector<int16_t> levels(p.size(), 100);
    auto flat = Drawn(p, nullptr);
    auto shaded = Drawn(p, &levels);
    EXPECT_FALSE(flat.empty());
    EXPECT_EQ(flat.size(), shaded.size());
    for (auto &[at, colour] : shaded)
      EXPECT_TRUE(flat.count(at)) << at.first << ", " << at.second;
  }
}

// A page's pixels, -1 where nothing was drawn.
using Picture = std::vector<int16_t>;
Picture Blank() { return Picture(320 * 400, -1); }

// The pixels of the stores of an own trace (Stores), each written once.
Picture Page(const std::vector<Pixel> &stores) {
  Picture picture = Blank();
  for (const Pixel &px : stores) {
    int16_t &at = picture[static_cast<size_t>(px.y * 320 + px.x)];
    EXPECT_EQ(at, -1) << "written twice: " << px;
    at = static_cast<int16_t>(px.colour);
  }
  return picture;
}

// One shaded row as it is defined: its span from TexSpan, every pixel's
// level clamped to the ramp (the ramp's first register in Shade, its
// levels in Keyed).
void RowStepByStep(GRAPHICSMODE &mode, const EDGESCAN &left, const EDGESCAN &right,
                   Picture *picture) {
  TEXSPAN span;
  if (!mode.TexSpan(&left, &right, &span)) return;
  for (int plane = 0; plane < 4; ++plane)
    for (int x = span.Start[plane], level = span.U[plane]; x < span.End;
         x += 4, level += span.UStep)
      (*picture)[static_cast<size_t>(left.Y * 320 + x)] =
          static_cast<int16_t>(left.Shade + std::min(std::max(level >> 20, 0), left.Keyed - 1));
}

// The shaded polygon's sides as they are defined, walked by TexStepEdge on
// every row from the top vertex down, each row handed to Row.
template <typename ROW>
void WalkRows(GRAPHICSMODE &mode, const std::vector<INTPOINT> &p,
              const std::vector<int16_t> &levels, int base, int count, ROW Row) {
  const int16_t n = static_cast<int16_t>(p.size());
  const int top16 = (count - 1) * 16;
  std::vector<INTPOINT> texels;
  int16_t top = 0, bottom = 0;
  for (int16_t i = 0; i < n; ++i) {
    if (p[i].x < -8192 || p[i].x > 8191 || p[i].y < -8192 || p[i].y > 8191) return;
    if (p[i].y < p[top].y) top = i;
    if (p[i].y > p[bottom].y) bottom = i;
    texels.push_back({static_cast<int16_t>(std::min(std::max<int>(levels[i], 0), top16)), 0});
  }
  double across = 0, most = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n, k = (i + 2) % n;
    const double ax = p[j].x - p[i].x, ay = p[j].y - p[i].y;
    const double bx = p[k].x - p[i].x, by = p[k].y - p[i].y;
    const double area = ax * by - bx * ay;
    if (std::fabs(area) <= most) continue;
    most = std::fabs(area);
    across = ((texels[j].x - texels[i].x) * by - (texels[k].x - texels[i].x) * ay) / area;
  }
  across = std::min(std::max(across, -4096.0), 4096.0);
  const double scaled = across * 65536.0;
  const TEXTUREMAP ramp = {static_cast<uint16_t>(top16 + 1), 1, nullptr};
  EDGESCAN sides[2] = {};
  for (int s = 0; s < 2; ++s) {
    EDGESCAN &side = sides[s];
    side.Points = p.data();
    side.Texels = texels.data();
    side.Count = n;
    side.Direction = static_cast<int16_t>(s == 0 ? 1 : -1);
    side.Bottom = bottom;
    side.Map = &ramp;
    side.Shade = static_cast<int16_t>(base);
    side.Keyed = static_cast<int16_t>(count);
    side.UAcross = scaled >= 0 ? std::floor(scaled + 0.5) : -std::floor(0.5 - scaled);
    if (mode.TexSetUpEdge(&side, top) == 0) return;
  }
  for (int row = sides[0].Y; sides[0].Y == row && sides[1].Y == row && row < mode.Length; ++row) {
    Row(sides[0], sides[1]);
    if (mode.TexStepEdge(&sides[0]) == 0 || mode.TexStepEdge(&sides[1]) == 0) break;
  }
}

// The shaded polygon as it is defined, a row at a time: each row's span
// from TexSpan, every pixel's level clamped to the ramp and stored on its
// own.
Picture StepByStep(GRAPHICSMODE &mode, const std::vector<INTPOINT> &p,
                   const std::vector<int16_t> &levels, int base, int count) {
  Picture picture = Blank();
  WalkRows(mode, p, levels, base, count, [&](const EDGESCAN &left, const EDGESCAN &right) {
    RowStepByStep(mode, left, right, &picture);
  });
  return picture;
}

// A shaded row as RenderShaded drew it before a row's four planes went to
// the platform in one call: TexSpanU, then plane by plane its Map Mask
// write and, where the step is small and the plane's first and last level
// lie in the ramp, pc::FarLevels; else its levels one at a time with the
// clamp.
void PlaneByPlane(GRAPHICSMODE &mode, const EDGESCAN &left, const EDGESCAN &right) {
  TEXSPAN span;
  if (!TexSpanU(mode, &left, &right, &span)) return;
  const int32_t darkest = left.Keyed - 1, step = span.UStep;
  const uint32_t beyond = static_cast<uint32_t>(left.Keyed) << 20;
  const bool small = static_cast<uint32_t>(step) + (1u << 24) < (2u << 24);
  for (int32_t plane = 0; plane < 4; ++plane) {
    const int32_t start = span.Start[plane];
    if (start >= span.End) continue;
    int32_t level = span.U[plane];
    mode.MAPMASK(static_cast<int16_t>(1 << plane));
    const int32_t count = ((span.End - 1 - start) >> 2) + 1;
    uint16_t at = static_cast<uint16_t>(span.Row + (start >> 2));
    if (small && static_cast<uint32_t>(level) < beyond &&
        static_cast<uint32_t>(level + (count - 1) * step) < beyond) {
      pc::FarLevels(pc::VIDEO_SEGMENT, at, count,
                    (static_cast<uint32_t>(level) << 4) + (static_cast<uint32_t>(left.Shade) << 24),
                    static_cast<uint32_t>(step) << 4);
      continue;
    }
    for (int32_t i = 0; i < count; ++i, level += step, ++at)
      pc::Poke8(pc::VIDEO_SEGMENT, at,
                static_cast<uint8_t>(left.Shade + std::min(std::max(level >> 20, 0), darkest)));
  }
}

// RenderShaded against StepByStep, pixel for pixel: the polygon tests'
// shapes, then seeded random triangles and quadrilaterals, large and
// small, slivers, far above and beside the page, their levels anywhere in
// the ramp and beyond it, on ramps of 1 to 256 levels.
TEST_F(ModeShadeTest, AsDrawnStepByStep) {
  struct Case {
    std::vector<INTPOINT> p;
    std::vector<int16_t> levels;
    int base, count;
  };
  std::vector<Case> cases;
  int k = 0;
  for (const std::vector<INTPOINT> &p : fixture::PolygonShapes()) {
    std::vector<int16_t> levels;
    for (size_t i = 0; i < p.size(); ++i)
      levels.push_back(static_cast<int16_t>((k * 53 + i * 97) % 260));
    cases.push_back({p, levels, 32, 16});
    ++k;
  }
  std::mt19937 random(2121);
  const int scales[] = {4, 40, 400, 4000, 4, 40, 400, 9000};
  const int ramps[][2] = {{32, 16}, {0, 256}, {200, 56}, {7, 1}, {100, 2}};
  for (int c = 0; c < 400; ++c) {
    const int scale = scales[c % 8];
    const int16_t n = static_cast<int16_t>(3 + c % 2);
    const int cx = static_cast<int>(random() % 320),
              cy = static_cast<int>(random() % 400) - (c % 7 == 0 ? 3000 : 0);
    Case one{{}, {}, ramps[c % 5][0], ramps[c % 5][1]};
    // Corners in order round a centre, so the polygon is convex.
    for (int16_t i = 0; i < n; ++i) {
      const double turn = (i + (random() % 1000) / 1000.0 * 0.9) * 6.283185307179586 / n;
      const double reach = scale * (0.2 + (random() % 1000) / 1000.0);
      const double squash = c % 3 == 0 ? 0.02 : 1.0;
      one.p.push_back({static_cast<int16_t>(std::lround(cx + reach * std::cos(turn))),
                       static_cast<int16_t>(std::lround(cy + reach * squash * std::sin(turn)))});
      one.levels.push_back(
          static_cast<int16_t>(static_cast<int>(random() % (16 * one.count + 80)) - 40));
    }
    cases.push_back(one);
  }
  int drawn = 0;
  for (size_t c = 0; c < cases.size(); ++c) {
    const Case &one = cases[c];
    StartTrace();
    mode.RenderShaded(static_cast<int16_t>(one.p.size()), one.p.data(), one.levels.data(),
                      static_cast<uint8_t>(one.base), static_cast<int16_t>(one.count));
    const Picture picture = Page(Stores(Own()));
    const Picture want = StepByStep(mode, one.p, one.levels, one.base, one.count);
    drawn += want != Blank();
    ASSERT_TRUE(picture == want) << "case " << c;
  }
  EXPECT_GT(drawn, 250) << "cases that draw something";
}

// Row c of a seeded random run: the two sides of a row (sides[1] beside
// sides[0] on its row), on the map of a ramp of up to 256 levels.
void RandomRow(std::mt19937 &random, int c, const TEXTUREMAP &map, EDGESCAN (&sides)[2]) {
  const int32_t ramps[][2] = {{32, 16}, {0, 256}, {200, 56}, {7, 1}, {100, 2}};
  const int32_t *ramp = ramps[c % 5];
  const int32_t top = (ramp[1] - 1) << 20;
  const int32_t width =
      c % 4 == 0 ? static_cast<int32_t>(random() % 3) : static_cast<int32_t>(random() % 400);
  const int32_t x = static_cast<int32_t>(random() % 440) - 60;
  for (int s = 0; s < 2; ++s) {
    EDGESCAN &side = sides[s];
    side.Map = &map;
    side.Shade = static_cast<int16_t>(ramp[0]);
    side.Keyed = static_cast<int16_t>(ramp[1]);
    side.Y = static_cast<int16_t>(random() % 400);
    side.X = static_cast<int16_t>(x + (s == c % 2 ? width : 0));
    side.Denominator = 1 + static_cast<int32_t>(random() % 500);
    side.Numerator = static_cast<int32_t>(random() % static_cast<uint32_t>(side.Denominator));
    // Levels within two levels of the ramp's ends, or anywhere in it.
    const int32_t near = static_cast<int32_t>(random() % (4 << 20)) - (2 << 20);
    side.U = c % 3 == 0   ? near
             : c % 3 == 1 ? top + near
                          : static_cast<int32_t>(random() % (top + 1u));
    side.UAcross = static_cast<double>(static_cast<int32_t>(random() % (1u << 29)) - (1 << 28)) /
                   static_cast<double>(1 << (random() % 12));
  }
  sides[1].Y = sides[0].Y;
}

// ShadeScanOutLine against RowStepByStep over seeded random rows: sides a
// pixel to the whole page apart (and closer, which take the polygon's
// rate, up to 256 levels a pixel), on the page and beside it, levels in
// the ramp and around its ends, ramps of 1 to 256 levels.
TEST_F(ModeShadeTest, RowsAsDrawnStepByStep) {
  std::mt19937 random(2121);
  const TEXTUREMAP map = {4081, 1, nullptr};
  for (int c = 0; c < 4000; ++c) {
    EDGESCAN sides[2] = {};
    RandomRow(random, c, map, sides);
    SCOPED_TRACE(testing::Message() << "row " << c);
    StartTrace();
    mode.ShadeScanOutLine(&sides[0], &sides[1]);
    const Picture picture = Page(Stores(Own()));
    Picture want = Blank();
    RowStepByStep(mode, sides[0], sides[1], &want);
    ASSERT_TRUE(picture == want);
  }
}

// The rows that go to the platform in one call (FarLevelPlanes) and those
// it hands back at a plane with a level outside the ramp, against the rows
// plane by plane as they were, event for event in the adapter's trace (the
// same Map Mask writes and stores, in the same order): the random rows
// above, then whole polygons (the polygon tests' shapes and seeded random
// ones, their levels in the ramp, around its ends and beyond) against the
// sides walked row by row.
TEST_F(ModeShadeTest, SameEventsAsPlaneByPlane) {
  std::mt19937 random(2121);
  const TEXTUREMAP map = {4081, 1, nullptr};
  for (int c = 0; c < 4000; ++c) {
    EDGESCAN sides[2] = {};
    RandomRow(random, c, map, sides);
    StartTrace();
    PlaneByPlane(mode, sides[0], sides[1]);
    const std::vector<vga::Event> want = Own();
    StartTrace();
    mode.ShadeScanOutLine(&sides[0], &sides[1]);
    ASSERT_TRUE(fixture::SameEvents(Own(), want)) << "row " << c;
  }
  std::vector<std::vector<INTPOINT>> shapes = fixture::PolygonShapes();
  for (int c = 0; c < 200; ++c) {
    std::vector<INTPOINT> p;
    const int n = 3 + c % 3, reach = c % 2 ? 300 : 40;
    const int cx = static_cast<int>(random() % 320), cy = static_cast<int>(random() % 400);
    for (int i = 0; i < n; ++i) {
      const double turn = (i + (random() % 1000) / 1000.0 * 0.9) * 6.283185307179586 / n;
      const double radius = reach * (0.2 + (random() % 1000) / 1000.0);
      p.push_back({static_cast<int16_t>(std::lround(cx + radius * std::cos(turn))),
                   static_cast<int16_t>(std::lround(cy + radius * std::sin(turn)))});
    }
    shapes.push_back(p);
  }
  const int ramps[][2] = {{32, 16}, {0, 256}, {200, 56}, {7, 1}};
  for (size_t s = 0; s < shapes.size(); ++s) {
    const std::vector<INTPOINT> &p = shapes[s];
    const int *ramp = ramps[s % 4];
    std::vector<int16_t> levels;
    for (size_t i = 0; i < p.size(); ++i)
      levels.push_back(static_cast<int16_t>(
          static_cast<int>(random() % static_cast<uint32_t>(16 * ramp[1] + 80)) - 40));
    StartTrace();
    WalkRows(mode, p, levels, ramp[0], ramp[1], [&](const EDGESCAN &left, const EDGESCAN &right) {
      PlaneByPlane(mode, left, right);
    });
    const std::vector<vga::Event> want = Own();
    StartTrace();
    mode.RenderShaded(static_cast<int16_t>(p.size()), p.data(), levels.data(),
                      static_cast<uint8_t>(ramp[0]), static_cast<int16_t>(ramp[1]));
    ASSERT_TRUE(fixture::SameEvents(Own(), want)) << "shape " << s;
  }
}

// pc::FarLevels, the shaded rows' run: pixel i the top byte of Level +
// i Step (modulo 2^32), the run's bytes stored in order, each once, and
// nothing beside them; runs of 0 to 80 pixels from odd and even offsets,
// steps of either sign, sums that wrap.
TEST_F(ModeShadeTest, LevelRunsAsTheFormula) {
  struct Run {
    uint16_t at;
    int32_t count;
    uint32_t level, step;
  } runs[] = {
      {100, 0, 0, 0x100'0000},
      {100, 1, 0x2000'0000, 0},
      {101, 2, 0x1FF'FFFF, 1},
      {101, 3, 0xFF00'0000, 0x80'0000},
      {8, 4, 0x1234'5678, 0xFFF0'0000},
      {9, 5, 0xFFFF'FFFF, 1},
      {10, 16, 0x8000'0000, 0x1000'0001},
      {11, 79, 0x3F0'0000, 0x3'3333},
      {0x8000, 80, 0xFFFF'0000, 0xFFFC'0000},
      {0xFFFF - 80, 80, 0, 0x333'3333},
  };
  for (const Run &r : runs) {
    SCOPED_TRACE(testing::Message() << "at " << r.at << ", " << r.count << " pixels");
    const uint8_t background[4] = {0xEE, 0x11, 0x22, 0x33};
    Fill(background, 0, 0x10000);
    mode.MAPMASK(1);
    StartTrace();
    pc::FarLevels(pc::VIDEO_SEGMENT, r.at, r.count, r.level, r.step);
    std::vector<uint32_t> written, want;
    for (const vga::Event &e : Own()) {
      EXPECT_NE(e.kind, vga::Event::Out) << "a register written";
      if (e.kind == vga::Event::Write) written.push_back(e.where & 0xFFFF);
    }
    uint32_t level = r.level;
    for (int32_t i = 0; i < r.count; ++i, level += r.step) {
      want.push_back(r.at + static_cast<uint32_t>(i));
      EXPECT_EQ(Plane(0, r.at + static_cast<uint32_t>(i)), level >> 24) << "pixel " << i;
    }
    EXPECT_EQ(written, want) << "the stores";
    EXPECT_EQ(Plane(0, r.at - 1u), 0xEE) << "the byte before the run";
    EXPECT_EQ(Plane(0, r.at + static_cast<uint32_t>(r.count)), 0xEE) << "the byte after";
  }
}

} // namespace
