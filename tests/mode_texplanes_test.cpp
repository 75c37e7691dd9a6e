// The textured polygon drawn by TexPolygonPlanes, against the textured
// RenderPolygon it speeds up: the same page, pixel for pixel, and the same
// Map Mask writes (one a plane of a row).
#include <stdint.h>

#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::TestMode;

struct Polygon {
  std::vector<INTPOINT> points, texels;
};

class ModeTexPlanesTest : public AdapterTest {
protected:
  TestMode mode;
  std::vector<uint8_t> texels;
  TEXTUREMAP map = {0, 0, nullptr};

  // A map of pseudo-random texels, so that a texel out of place shows.
  void MakeMap(int width, int height, uint32_t seed) {
    texels.resize(static_cast<size_t>(width * height));
    for (uint8_t &t : texels) {
      seed = seed * 1103515245u + 12345u;
      t = static_cast<uint8_t>(seed >> 16);
    }
    map = {static_cast<uint16_t>(width), static_cast<uint16_t>(height), texels.data()};
  }

  // The drawing page, every plane, after `draw` on a page of 0xEE; the
  // draw's Map Mask words in `masks`.
  template <typename Draw> std::vector<uint8_t> Page(Draw draw, std::vector<uint16_t> &masks) {
    const uint8_t background[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    Fill(background, mode.Offset, 32000);
    StartTrace();
    draw();
    masks.clear();
    for (const vga::Event &e : Own())
      if (e.kind == vga::Event::Out) masks.push_back(static_cast<uint16_t>(e.value));
    std::vector<uint8_t> page;
    for (int p = 0; p < 4; ++p)
      for (uint32_t i = 0; i < 32000; ++i)
        page.push_back(Plane(p, mode.Offset + i));
    return page;
  }

  void Compare(const Polygon &p, int shade, int transparent, int keyed, const std::string &what) {
    const int16_t n = static_cast<int16_t>(p.points.size());
    std::vector<uint16_t> want_masks, got_masks;
    const std::vector<uint8_t> want = Page(
        [&] {
          mode.RenderPolygon(n, p.points.data(), p.texels.data(), &map, static_cast<int16_t>(shade),
                             static_cast<uint8_t>(transparent), static_cast<int16_t>(keyed));
        },
        want_masks);
    const std::vector<uint8_t> got = Page(
        [&] {
          mode.TexPolygonPlanes(n, p.points.data(), p.texels.data(), &map,
                                static_cast<int16_t>(shade), static_cast<uint8_t>(transparent),
                                static_cast<int16_t>(keyed));
        },
        got_masks);
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i)
      differ += got[i] != want[i];
    EXPECT_EQ(differ, 0u) << what << ": pixels that differ";
    EXPECT_EQ(got_masks, want_masks) << what << ": the Map Mask writes differ";
  }
};

std::vector<INTPOINT> Clamped(const std::vector<INTPOINT> &points, int w, int h) {
  std::vector<INTPOINT> t;
  for (size_t i = 0; i < points.size(); ++i) {
    const int corner = static_cast<int>(i % 4);
    t.push_back({static_cast<int16_t>(corner == 1 || corner == 2 ? w : 0),
                 static_cast<int16_t>(corner >= 2 ? h : 0)});
  }
  return t;
}

// The shapes of the polygon tests (slivers, flat ones, tiny ones, crossings
// on pixels, cut on every side, not convex), with the map's corners as
// texels, texels beyond the map, mirrored and steep maps, shaded and keyed.
TEST_F(ModeTexPlanesTest, SamePixelsAsRenderPolygon) {
  MakeMap(64, 48, 7);
  std::vector<std::vector<INTPOINT>> shapes = fixture::PolygonShapes();
  const std::vector<std::vector<INTPOINT>> more = {
      {{200, 20}, {300, 60}, {220, 180}, {120, 140}},
      {{-40, 100}, {30, 80}, {20, 150}},
      {{300, 100}, {370, 120}, {310, 170}},
      {{100, -30}, {150, 20}, {80, 40}},
      {{100, 380}, {150, 420}, {80, 450}},
      {{-100, -100}, {420, -100}, {420, 500}, {-100, 500}},
      {{-8192, -8192}, {8191, -8192}, {8191, 8191}},
      {{10, 10}, {100, 10}, {20, 20}, {100, 100}}, // not convex
      {{250, 300}, {253, 260}, {310, 390}},
  };
  shapes.insert(shapes.end(), more.begin(), more.end());
  for (size_t i = 0; i < shapes.size(); ++i) {
    const std::string name = "shape " + std::to_string(i);
    Polygon p{shapes[i], Clamped(shapes[i], 64, 48)};
    Compare(p, 0, 0, 0, name);
    Compare(p, 37, texels[100], 1, name + ", shaded and keyed");
    Polygon beyond{shapes[i], Clamped(shapes[i], 200, -30)};
    Compare(beyond, 0, 0, 0, name + ", texels beyond the map");
    Polygon mirrored{shapes[i], {}};
    for (const INTPOINT &t : Clamped(shapes[i], 64, 48))
      mirrored.texels.push_back({static_cast<int16_t>(64 - t.x), t.y});
    Compare(mirrored, 5, 0, 0, name + ", mirrored");
  }
}

// Random convex and other polygons, with random texels in and round the
// map, on and round the page, in maps of several sizes.
TEST_F(ModeTexPlanesTest, RandomPolygonsAsRenderPolygon) {
  std::mt19937 random(2127);
  const int sizes[][2] = {{64, 64}, {37, 23}, {1, 1}, {256, 8}, {3, 200}};
  for (int run = 0; run < 200; ++run) {
    const int *size = sizes[run % 5];
    MakeMap(size[0], size[1], static_cast<uint32_t>(run));
    Polygon p;
    const int corners = 3 + static_cast<int>(random() % 4);
    const int reach = run % 3 == 0 ? 600 : 200;
    const int cx = static_cast<int>(random() % 320), cy = static_cast<int>(random() % 400);
    for (int k = 0; k < corners; ++k) {
      // Round a centre, in angle order: convex, or nearly.
      const double angle = 6.2831853 * (k + (random() % 100) / 200.0) / corners;
      const double radius = 1 + random() % reach;
      p.points.push_back({static_cast<int16_t>(cx + radius * cos(angle)),
                          static_cast<int16_t>(cy + radius * sin(angle))});
      p.texels.push_back({static_cast<int16_t>(static_cast<int>(random() % (size[0] + 20)) - 10),
                          static_cast<int16_t>(static_cast<int>(random() % (size[1] + 20)) - 10)});
    }
    const int keyed = run % 4 == 1;
    Compare(p, static_cast<int>(random() % 256), texels[0], keyed, "run " + std::to_string(run));
  }
}

} // namespace
