// The Gouraud-shaded polygon: the flat polygon's pixels, each at the level
// interpolated from the vertices.
#include <gtest/gtest.h>

#include <map>

#include "fixture.h"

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

} // namespace
