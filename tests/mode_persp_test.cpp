// The perspective-correct textured polygon against the exact texel of every
// pixel: a floor square seen at a steep angle.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::Pixel;
using fixture::TestMode;

// The square x from -1 to 1, y = -0.5, z from 1 to 8, projected with the
// focal length 160 onto whole pixels: (0, 280), (320, 280) near, (140, 210),
// (180, 210) far. Its 16 x 16 map holds v * 16 + u at texel (u, v), u across
// and v from near to far, so each pixel's texel is read back from its value.
class ModePerspTest : public AdapterTest {
protected:
  TestMode mode;
  std::vector<uint8_t> texels;
  TEXTUREMAP map;
  const std::vector<INTPOINT> points = {{0, 280}, {140, 210}, {180, 210}, {320, 280}};
  const std::vector<INTPOINT> corners = {{0, 0}, {0, 16}, {16, 16}, {16, 0}};
  const std::vector<REAL> w = {1.0f, 0.125f, 0.125f, 1.0f};

  ModePerspTest() : texels(256) {
    for (int i = 0; i < 256; ++i)
      texels[i] = static_cast<uint8_t>(i);
    map = {16, 16, texels.data()};
  }

  // The largest distance, in texels, of a drawn pixel's texel from the exact
  // one (the texel the pixel's own ray meets), and the pixels drawn.
  template <typename Draw> int WorstError(Draw draw, int &pixels) {
    StartTrace();
    draw();
    int worst = 0;
    pixels = 0;
    for (const Pixel &p : Stores(Own())) {
      ++pixels;
      // The ray through (x, y) meets y = -0.5 at z = 80 / (y - 200).
      const double z = 80.0 / (p.y - 200), x = (p.x - 160) * z / 160;
      const int u = std::min(15, static_cast<int>(std::floor((x + 1) / 2 * 16)));
      const int v = std::min(15, static_cast<int>(std::floor((z - 1) / 7 * 16)));
      worst = std::max({worst, std::abs(p.colour % 16 - u), std::abs(p.colour / 16 - v)});
    }
    return worst;
  }
};

TEST_F(ModePerspTest, WithinATexelOfTheExactOneAffineIsNot) {
  int flat_pixels = 0;
  StartTrace();
  mode.RenderPolygon(4, points.data(), 1);
  for (const Pixel &p : Stores(Own())) {
    (void)p;
    ++flat_pixels;
  }
  struct Case {
    int run, most;
  } cases[] = {{1, 1}, {8, 1}, {16, 1}};
  for (const Case &c : cases) {
    int pixels;
    const int worst = WorstError(
        [&] {
          mode.RenderPerspective(4, points.data(), corners.data(), w.data(), &map, 0,
                                 static_cast<int16_t>(c.run));
        },
        pixels);
    EXPECT_LE(worst, c.most) << "every " << c.run << " pixels";
    EXPECT_EQ(pixels, flat_pixels) << "the flat polygon's pixels";
  }
  int pixels;
  const int affine = WorstError(
      [&] { mode.RenderPolygon(4, points.data(), corners.data(), &map, 0, 0, 0); }, pixels);
  EXPECT_GE(affine, 4) << "affine is worse";
}

// Convex polygons whose sides have several edges, some reaching off the
// page: the flat polygon's pixels, each written once, whatever vertex the
// list starts at and either way round.
TEST_F(ModePerspTest, ManyEdgedPolygonsCoverTheFlatPolygonsPixels) {
  const std::vector<std::vector<INTPOINT>> shapes = {
      {{160, -50}, {300, 20}, {340, 200}, {250, 390}, {100, 420}, {-10, 250}, {20, 60}},
      {{10, 10}, {40, 12}, {60, 30}, {61, 80}, {30, 95}, {5, 60}},
      {{-4000, 100}, {5000, 140}, {5000, 141}, {200, 399}}};
  for (size_t s = 0; s < shapes.size(); ++s) {
    for (int start = 0; start < static_cast<int>(shapes[s].size()); ++start) {
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << "shape " << s << " from " << start << (reversed ? " reversed" : ""));
        std::vector<INTPOINT> p;
        std::vector<INTPOINT> uv;
        std::vector<REAL> depth;
        const int n = static_cast<int>(shapes[s].size());
        for (int k = 0; k < n; ++k) {
          const int i = (start + (reversed ? n - k : k)) % n;
          p.push_back(shapes[s][i]);
          uv.push_back({static_cast<int16_t>(i * 5 % 17), static_cast<int16_t>(i * 3 % 17)});
          depth.push_back(1.0f / (1 + i));
        }
        StartTrace();
        mode.RenderPolygon(static_cast<int16_t>(n), p.data(), 1);
        std::set<std::pair<int, int>> flat;
        for (const Pixel &px : Stores(Own()))
          flat.insert({px.x, px.y});
        StartTrace();
        mode.RenderPerspective(static_cast<int16_t>(n), p.data(), uv.data(), depth.data(), &map, 0, 16);
        std::set<std::pair<int, int>> drawn;
        for (const Pixel &px : Stores(Own()))
          EXPECT_TRUE(drawn.insert({px.x, px.y}).second) << "written twice: " << px;
        EXPECT_FALSE(flat.empty());
        EXPECT_TRUE(drawn == flat) << drawn.size() << " pixels, the flat polygon " << flat.size();
      }
    }
  }
}

} // namespace
