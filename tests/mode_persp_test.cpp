// The perspective-correct textured polygon against the exact texel of every
// pixel: a floor square seen at a steep angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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
// The perspective rows as they were first written, kept as the reference
// for the faster ones: every row's two crossings found among all the edges
// in double precision, each run of texels stepped into a row buffer with
// the clamp unless its first and last texel lie in the map, and the buffer
// written out plane by plane.
namespace reference {

const int32_t LEAST = -8192, MOST = 8191, BIAS = 65536 / 128;

int32_t Nearest(double v) {
  return v >= 0 ? static_cast<int32_t>(v + 0.5) : -static_cast<int32_t>(0.5 - v);
}
int32_t TexelIndex(int32_t Fixed, int32_t Size) {
  int32_t Whole = (Fixed + BIAS) >> 16;
  return Whole < 0 ? 0 : Whole >= Size ? Size - 1 : Whole;
}
int32_t Ceiling(double v) {
  const int32_t t = static_cast<int32_t>(v);
  return t < v ? t + 1 : t;
}

void RunOfTexels(uint8_t *Out, int32_t Steps, int32_t U, int32_t V, int32_t UStep, int32_t VStep,
                 const uint8_t *Texels, int32_t MapWidth, int32_t MapHeight, uint8_t Shade) {
  const int64_t UFirst = static_cast<int64_t>(U) + BIAS, VFirst = static_cast<int64_t>(V) + BIAS;
  const int64_t ULast = UFirst + static_cast<int64_t>(Steps - 1) * UStep;
  const int64_t VLast = VFirst + static_cast<int64_t>(Steps - 1) * VStep;
  const int64_t UHigh = static_cast<int64_t>(MapWidth) << 16;
  const int64_t VHigh = static_cast<int64_t>(MapHeight) << 16;
  if (UFirst < 0 || ULast < 0 || UFirst >= UHigh || ULast >= UHigh || VFirst < 0 || VLast < 0 ||
      VFirst >= VHigh || VLast >= VHigh) {
    for (int32_t k = 0; k < Steps; ++k, U += UStep, V += VStep)
      Out[k] = static_cast<uint8_t>(
          Texels[TexelIndex(V, MapHeight) * MapWidth + TexelIndex(U, MapWidth)] + Shade);
    return;
  }
  U = static_cast<int32_t>(UFirst);
  V = static_cast<int32_t>(VFirst);
  for (const uint8_t *End = Out + Steps; Out < End; ++Out, U += UStep, V += VStep)
    *Out = static_cast<uint8_t>(Texels[(V >> 16) * MapWidth + (U >> 16)] + Shade);
}

struct CROSSING {
  double x, uw, vw, w;
};

void Perspective(GRAPHICSMODE &Mode, int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
                 const REAL *W, const TEXTUREMAP *Map, int16_t Shade, int16_t Run) {
  if (n < 3 || n > GRAPHICSMODE::SHADED_MOST || Mode.Length == 0 || Map == nullptr ||
      Map->Texels == nullptr)
    return;
  if (Map->Width == 0 || Map->Width > TEXTUREMAP::Most || Map->Height == 0 ||
      Map->Height > TEXTUREMAP::Most || Run < 1)
    return;
  int32_t Top = MOST, Bottom = LEAST;
  for (int16_t i = 0; i < n; ++i) {
    if (Points[i].x < LEAST || Points[i].x > MOST || Points[i].y < LEAST || Points[i].y > MOST)
      return;
    if (!(W[i] > 0)) return;
    if (Points[i].y < Top) Top = Points[i].y;
    if (Points[i].y > Bottom) Bottom = Points[i].y;
  }
  const int32_t First = Top < 0 ? 0 : Top, End = Bottom > Mode.Length ? Mode.Length : Bottom;
  uint8_t Row[320 + 4];
  const int32_t MapWidth = Map->Width, MapHeight = Map->Height;
  for (int32_t y = First; y < End; ++y) {
    CROSSING Side[2];
    int32_t Found = 0;
    for (int16_t i = 0; i < n && Found < 2; ++i) {
      const INTPOINT &a = Points[i], &b = Points[i + 1 == n ? 0 : i + 1];
      const int16_t ia = i, ib = static_cast<int16_t>(i + 1 == n ? 0 : i + 1);
      const bool Down = a.y <= y && y < b.y, Up = b.y <= y && y < a.y;
      if (!Down && !Up) continue;
      const double t = static_cast<double>(y - a.y) / (b.y - a.y);
      const double wa = W[ia], wb = W[ib];
      CROSSING &c = Side[Found++];
      c.x = a.x + static_cast<double>((y - a.y) * (b.x - a.x)) / (b.y - a.y);
      c.w = wa + (wb - wa) * t;
      c.uw = Texels[ia].x * wa + (Texels[ib].x * wb - Texels[ia].x * wa) * t;
      c.vw = Texels[ia].y * wa + (Texels[ib].y * wb - Texels[ia].y * wa) * t;
    }
    if (Found < 2) continue;
    if (Side[1].x < Side[0].x) std::swap(Side[0], Side[1]);
    const int32_t XLeft = Ceiling(Side[0].x), XRight = Ceiling(Side[1].x);
    const int32_t From = XLeft < 0 ? 0 : XLeft, To = XRight > Mode.Width ? Mode.Width : XRight;
    if (From >= To) continue;
    const double Span = Side[1].x - Side[0].x;
    const double dw = Span > 0 ? (Side[1].w - Side[0].w) / Span : 0;
    const double duw = Span > 0 ? (Side[1].uw - Side[0].uw) / Span : 0;
    const double dvw = Span > 0 ? (Side[1].vw - Side[0].vw) / Span : 0;
    // The one change to the rows as first written: at the row's end, where
    // the values are carried past the right crossing, a sliver's 1 / z at 0
    // or below (or u, v beyond 16384 texels) takes the right crossing's own
    // values; the old rows divided by it there.
    auto At = [&](int32_t x, int32_t &U, int32_t &V) {
      const double d = x - Side[0].x;
      double w = Side[0].w + dw * d, uw = Side[0].uw + duw * d, vw = Side[0].vw + dvw * d;
      if (x == To && !(w > 0 && std::fabs(uw) < 16384 * w && std::fabs(vw) < 16384 * w)) {
        w = Side[1].w;
        uw = Side[1].uw;
        vw = Side[1].vw;
      }
      U = Nearest(uw / w * 65536.0);
      V = Nearest(vw / w * 65536.0);
    };
    int32_t U, V;
    At(From, U, V);
    for (int32_t x = From; x < To;) {
      const int32_t Next = x + Run < To ? x + Run : To;
      int32_t U1, V1;
      At(Next, U1, V1);
      const int32_t Steps = Next - x;
      const int32_t UStep = (U1 - U) / Steps, VStep = (V1 - V) / Steps;
      RunOfTexels(Row + (x - From), Steps, U, V, UStep, VStep, Map->Texels, MapWidth, MapHeight,
                  static_cast<uint8_t>(Shade));
      x = Next;
      U = U1;
      V = V1;
    }
    const uint16_t Line = static_cast<uint16_t>(Mode.Offset + Mode.ScanTable[y]);
    for (int32_t Plane = 0; Plane < 4; ++Plane) {
      const int32_t Start = From + ((Plane - From) & 3);
      if (Start >= To) continue;
      Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
      for (int32_t x = Start; x < To; x += 4)
        pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Line + (x >> 2)), Row[x - From]);
    }
  }
}

} // namespace reference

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

// The rows against the reference, pixel for pixel: the pixels each writes
// (sorted, so that the order and the width of the stores do not count) over
// the polygon tests' shapes and seeded random convex polygons, on, across and
// off the page, with texel coordinates in the map and far beyond it (runs
// that take the clamp, steps past the 32-bit check's bounds), maps from 1 x 1
// to 1024 wide, shades that wrap, and runs of 1 to 40 pixels.
TEST_F(ModePerspTest, SamePixelsAsTheReferenceRows) {
  struct Map {
    uint16_t width, height;
  } maps[] = {{1, 1}, {16, 16}, {64, 64}, {3, 200}, {1024, 2}, {256, 256}, {7, 1024}};
  std::vector<std::vector<uint8_t>> texels;
  for (const Map &m : maps) {
    texels.emplace_back(static_cast<size_t>(m.width) * m.height);
    for (size_t i = 0; i < texels.back().size(); ++i)
      texels.back()[i] = static_cast<uint8_t>(i * 37 + i / m.width * 11 + 5);
  }
  const int16_t runs[] = {1, 2, 3, 4, 5, 8, 12, 16, 17, 32, 40};
  std::mt19937 random(21);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const double pi = std::acos(-1.0);
  int compared = 0;
  auto compare = [&](const std::vector<INTPOINT> &points, int texel_range) {
    const int n = static_cast<int>(points.size());
    const size_t m = static_cast<size_t>(uniform(0, 6));
    const TEXTUREMAP map = {maps[m].width, maps[m].height, texels[m].data()};
    std::vector<INTPOINT> uv;
    std::vector<REAL> w;
    for (int i = 0; i < n; ++i) {
      const int reach = texel_range == 0 ? 0 : texel_range;
      uv.push_back({static_cast<int16_t>(uniform(-reach, maps[m].width + reach)),
                    static_cast<int16_t>(uniform(-reach, maps[m].height + reach))});
      w.push_back(static_cast<REAL>(std::exp(-uniform(0, 500) / 100.0)));
    }
    const int16_t shade = static_cast<int16_t>(uniform(0, 255));
    const int16_t run = runs[uniform(0, 10)];
    SCOPED_TRACE(testing::Message() << "map " << m << " shade " << shade << " run " << run
                                    << " first point " << points[0].x << ", " << points[0].y);
    StartTrace();
    reference::Perspective(mode, static_cast<int16_t>(n), points.data(), uv.data(), w.data(), &map,
                           shade, run);
    std::vector<Pixel> want = Stores(Own());
    StartTrace();
    mode.RenderPerspective(static_cast<int16_t>(n), points.data(), uv.data(), w.data(), &map, shade,
                           run);
    std::vector<Pixel> got = Stores(Own());
    auto order = [](const Pixel &a, const Pixel &b) {
      return a.y != b.y ? a.y < b.y : a.x != b.x ? a.x < b.x : a.colour < b.colour;
    };
    std::sort(want.begin(), want.end(), order);
    std::sort(got.begin(), got.end(), order);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << "pixel " << i;
    compared += !got.empty();
  };
  for (const std::vector<INTPOINT> &shape : fixture::PolygonShapes())
    for (int reach : {0, 40, 15000}) {
      compare(shape, reach);
      std::vector<INTPOINT> moved = shape;
      for (INTPOINT &p : moved)
        p = {static_cast<int16_t>(p.x * 3 - 100), static_cast<int16_t>(p.y * 2 - 50)};
      compare(moved, reach);
    }
  // Polygons that are not convex, where a row meets more than two edges:
  // the rows take the first two edges in the list that hold the row, as
  // the reference does (an arrow whose first edge starts below the top, a
  // notch, a bowtie, a zigzag).
  const std::vector<std::vector<INTPOINT>> bent = {
      {{0, 30}, {0, 100}, {200, 100}, {200, 0}, {100, 60}},
      {{0, 0}, {100, 50}, {200, 0}, {200, 100}, {0, 100}},
      {{10, 10}, {300, 390}, {300, 10}, {10, 390}},
      {{0, 0}, {60, 120}, {120, 40}, {180, 160}, {240, 0}, {240, 200}, {0, 200}}};
  for (const std::vector<INTPOINT> &shape : bent)
    for (int reach : {0, 40}) compare(shape, reach);
  for (int k = 0; k < 1000; ++k) {
    const int n = uniform(3, 12);
    const double cx = uniform(-60, 380), cy = uniform(-60, 460);
    const double rx = std::exp(uniform(0, 700) / 100.0), ry = std::exp(uniform(0, 700) / 100.0);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
      angles.push_back(uniform(0, 3599) * pi / 1800);
    std::sort(angles.begin(), angles.end());
    std::vector<INTPOINT> points;
    for (double a : angles)
      points.push_back({static_cast<int16_t>(std::clamp(cx + rx * std::cos(a), -8192.0, 8191.0)),
                        static_cast<int16_t>(std::clamp(cy + ry * std::sin(a), -8192.0, 8191.0))});
    compare(points, k % 3 == 0 ? 0 : k % 3 == 1 ? 8 : uniform(100, 15000));
  }
  EXPECT_GT(compared, 500) << "polygons that drew something";
}

} // namespace
