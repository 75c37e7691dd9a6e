// The textured polygon drawn by TexPolygonPlanes, against the textured
// RenderPolygon it speeds up: the same page, pixel for pixel, and the same
// Map Mask writes (one a plane of a row). And both against the walk of
// every row from the top vertex down that the textured polygon made before
// it passed over the rows above the page at once (kept here as it was).
#include <stdint.h>

#include <math.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "mode/texrow.h"

namespace {

using fixture::AdapterTest;
using fixture::SameEvents;
using fixture::TestMode;

struct Polygon {
  std::vector<INTPOINT> points, texels;
};

int32_t ClampTo(int32_t v, int32_t Low, int32_t High) { return v < Low ? Low : v > High ? High : v; }

// The textured polygon as GRAPHICSMODE::TexPolygon drew it before it passed
// over the rows above the page at once: its checks, its slope and its sides
// as they were, and every row from the top vertex down, those above the
// page included, stepped by TexStepEdge.
template <typename ROW>
void RowByRow(GRAPHICSMODE &Mode, int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
              const TEXTUREMAP *Map, int16_t Shade, uint8_t Transparent, int16_t Keyed, ROW Scan) {
  if (n < 3 || Mode.Length == 0 || Map == nullptr || Map->Texels == nullptr) return;
  if (Map->Width == 0 || Map->Width > TEXTUREMAP::Most || Map->Height == 0 ||
      Map->Height > TEXTUREMAP::Most)
    return;
  int16_t Top = 0, Bottom = 0;
  for (int16_t i = 0; i < n; ++i) {
    if (Points[i].x < -8192 || Points[i].x > 8191 || Points[i].y < -8192 || Points[i].y > 8191)
      return;
    if (Points[i].y < Points[Top].y) Top = i;
    if (Points[i].y > Points[Bottom].y) Bottom = i;
  }
  double UAcross = 0, VAcross = 0, Most = 0;
  for (int16_t i = 0; i < n; ++i) {
    const int16_t j = static_cast<int16_t>((i + 1) % n), k = static_cast<int16_t>((i + 2) % n);
    const double Ax = Points[j].x - Points[i].x, Ay = Points[j].y - Points[i].y;
    const double Bx = Points[k].x - Points[i].x, By = Points[k].y - Points[i].y;
    const double Area = Ax * By - Bx * Ay;
    if ((Area < 0 ? -Area : Area) <= Most) continue;
    Most = Area < 0 ? -Area : Area;
    const double Au = ClampTo(Texels[j].x, 0, Map->Width) - ClampTo(Texels[i].x, 0, Map->Width);
    const double Bu = ClampTo(Texels[k].x, 0, Map->Width) - ClampTo(Texels[i].x, 0, Map->Width);
    const double Av = ClampTo(Texels[j].y, 0, Map->Height) - ClampTo(Texels[i].y, 0, Map->Height);
    const double Bv = ClampTo(Texels[k].y, 0, Map->Height) - ClampTo(Texels[i].y, 0, Map->Height);
    UAcross = (Au * By - Bu * Ay) / Area;
    VAcross = (Av * By - Bv * Ay) / Area;
  }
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
  for (int32_t Row = Sides[0].Y; Sides[0].Y == Row && Sides[1].Y == Row && Row < Mode.Length;
       ++Row) {
    Scan(Mode, &Sides[0], &Sides[1]);
    if (Mode.TexStepEdge(&Sides[0]) == 0 || Mode.TexStepEdge(&Sides[1]) == 0) break;
  }
}
void RowByRow(GRAPHICSMODE &Mode, int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
              const TEXTUREMAP *Map, int16_t Shade, uint8_t Transparent, int16_t Keyed,
              GRAPHICSMODE::TEXSCANOUT ScanOut) {
  RowByRow(Mode, n, Points, Texels, Map, Shade, Transparent, Keyed,
           [ScanOut](GRAPHICSMODE &M, const EDGESCAN *Left, const EDGESCAN *Right) {
             (M.*ScanOut)(Left, Right);
           });
}

// TexPolygonPlanes's row as it was before a row's four planes went to the
// platform in one call: TexSpan, then plane by plane its Map Mask write,
// the check of its first and last texel and TexRowPlane where both lie in
// the map (not keyed), else the pixels one at a time.
void PlaneByPlane(GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right) {
  TEXSPAN Span;
  if (!Mode.TexSpan(Left, Right, &Span)) return;
  const TEXTUREMAP *Map = Left->Map;
  const int32_t Width = Map->Width, Height = Map->Height, BIAS = 65536 / 128;
  const uint32_t UHigh = static_cast<uint32_t>(Width) << 16;
  const uint32_t VHigh = static_cast<uint32_t>(Height) << 16;
  const auto Index = [BIAS](int32_t Fixed, int32_t Size) {
    const int32_t Whole = (Fixed + BIAS) >> 16;
    return Whole < 0 ? 0 : Whole >= Size ? Size - 1 : Whole;
  };
  for (int32_t Plane = 0; Plane < 4; ++Plane) {
    const int32_t Start = Span.Start[Plane];
    if (Start >= Span.End) continue;
    const int32_t Count = ((Span.End - 1 - Start) >> 2) + 1;
    uint16_t At = static_cast<uint16_t>(Span.Row + (Start >> 2));
    Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
    const int64_t U = Span.U[Plane] + BIAS, V = Span.V[Plane] + BIAS;
    const int64_t ULast = U + int64_t{Count - 1} * Span.UStep,
                  VLast = V + int64_t{Count - 1} * Span.VStep;
    const bool Inside = U >= 0 && U < UHigh && ULast >= 0 && ULast < UHigh && V >= 0 && V < VHigh &&
                        VLast >= 0 && VLast < VHigh;
    if (Inside && !Left->Keyed) {
      TexRowPlane(At, Count, static_cast<int32_t>(U), static_cast<int32_t>(V), Span.UStep,
                  Span.VStep, Map->Texels, Width, static_cast<uint8_t>(Left->Shade));
      continue;
    }
    int32_t u = Span.U[Plane], v = Span.V[Plane];
    for (int32_t i = 0; i < Count; ++i, u += Span.UStep, v += Span.VStep, ++At) {
      const uint8_t Value = Map->Texels[Index(v, Height) * Width + Index(u, Width)];
      if (Left->Keyed && Value == Left->Transparent) continue;
      pc::Poke8(pc::VIDEO_SEGMENT, At, static_cast<uint8_t>(Value + Left->Shade));
    }
  }
}

std::string Describe(const std::vector<INTPOINT> &points) {
  std::string s;
  for (const INTPOINT &v : points)
    s += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ") ";
  return s;
}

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
  std::vector<vga::Event> Trace(const Polygon &p, int shade, int transparent, int keyed,
                                GRAPHICSMODE::TEXSCANOUT scan_out, bool row_by_row) {
    const int16_t n = static_cast<int16_t>(p.points.size());
    StartTrace();
    if (row_by_row)
      RowByRow(mode, n, p.points.data(), p.texels.data(), &map, static_cast<int16_t>(shade),
               static_cast<uint8_t>(transparent), static_cast<int16_t>(keyed), scan_out);
    else if (scan_out == &GRAPHICSMODE::TexScanOutLine)
      mode.RenderPolygon(n, p.points.data(), p.texels.data(), &map, static_cast<int16_t>(shade),
                         static_cast<uint8_t>(transparent), static_cast<int16_t>(keyed));
    else
      mode.TexPolygonPlanes(n, p.points.data(), p.texels.data(), &map, static_cast<int16_t>(shade),
                            static_cast<uint8_t>(transparent), static_cast<int16_t>(keyed));
    return Own();
  }
  // TexPolygonPlanes against PlaneByPlane, every row walked: the same
  // adapter trace, event for event (every store of the same width, every
  // Map Mask word, in the same order).
  void ComparePlaneByPlane(const Polygon &p, int shade, int transparent, int keyed,
                           const std::string &what) {
    const int16_t n = static_cast<int16_t>(p.points.size());
    StartTrace();
    RowByRow(mode, n, p.points.data(), p.texels.data(), &map, static_cast<int16_t>(shade),
             static_cast<uint8_t>(transparent), static_cast<int16_t>(keyed), &PlaneByPlane);
    const std::vector<vga::Event> want = Own();
    StartTrace();
    mode.TexPolygonPlanes(n, p.points.data(), p.texels.data(), &map, static_cast<int16_t>(shade),
                          static_cast<uint8_t>(transparent), static_cast<int16_t>(keyed));
    EXPECT_TRUE(SameEvents(Own(), want)) << what << ": " << Describe(p.points);
  }
  // RenderPolygon and TexPolygonPlanes against the walk of every row: the
  // same adapter trace, event for event.
  void CompareRowByRow(const Polygon &p, int shade, int transparent, int keyed) {
    for (GRAPHICSMODE::TEXSCANOUT scan_out :
         {&GRAPHICSMODE::TexScanOutLine, &GRAPHICSMODE::TexScanOutPlanes}) {
      const std::vector<vga::Event> want = Trace(p, shade, transparent, keyed, scan_out, true);
      const std::vector<vga::Event> got = Trace(p, shade, transparent, keyed, scan_out, false);
      EXPECT_TRUE(SameEvents(got, want))
          << (scan_out == &GRAPHICSMODE::TexScanOutLine ? "RenderPolygon " : "TexPolygonPlanes ")
          << Describe(p.points);
    }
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

// Polygons that reach above the page, whose rows there are passed over at
// once: the shapes of the polygon tests moved up to cross row 0 (at a
// vertex, between vertices, one row below or above one), wholly above it,
// from the far limit of the vertices, and not convex with a side turning
// back up above the page, on row 0 or below it.
TEST_F(ModeTexPlanesTest, RowsAboveThePageAsWalkedRowByRow) {
  MakeMap(64, 48, 11);
  std::vector<std::vector<INTPOINT>> shapes;
  for (const std::vector<INTPOINT> &shape : fixture::PolygonShapes()) {
    int top = shape[0].y, bottom = shape[0].y;
    for (const INTPOINT &v : shape) {
      top = std::min<int>(top, v.y);
      bottom = std::max<int>(bottom, v.y);
    }
    // The top vertex 1 and 7 rows above the page, the page's row 0 on the
    // middle row, on the bottom vertex, one row above and below it.
    for (int up : {top + 1, top + 7, (top + bottom) / 2, bottom - 1, bottom, bottom + 1}) {
      std::vector<INTPOINT> moved;
      for (const INTPOINT &v : shape)
        moved.push_back({v.x, static_cast<int16_t>(v.y - up)});
      shapes.push_back(moved);
    }
  }
  const std::vector<std::vector<INTPOINT>> more = {
      {{100, -8192}, {300, 200}, {20, 390}},
      {{-8192, -8192}, {8191, -8192}, {8191, 8191}, {-8192, 8191}},
      {{160, -8000}, {161, -8000}, {170, 8000}},          // a sliver from far above
      {{150, -300}, {250, -100}, {150, -10}, {50, -100}}, // wholly above
      {{10, -90}, {100, -60}, {20, -30}, {100, 100}},     // turning back up above
      {{10, -90}, {100, -60}, {20, 0}, {100, 100}},       // turning back up on row 0
      {{10, -90}, {100, -60}, {20, 30}, {100, 100}},      // turning back up below
      {{10, -50}, {100, -50}, {20, -20}, {100, 60}},      // crossing sides, top above
      {{0, -100}, {300, -50}, {0, 0}, {300, 50}, {0, 100}},
  };
  shapes.insert(shapes.end(), more.begin(), more.end());
  for (const std::vector<INTPOINT> &shape : shapes) {
    CompareRowByRow({shape, Clamped(shape, 64, 48)}, 0, 0, 0);
    CompareRowByRow({shape, Clamped(shape, 200, -30)}, 9, texels[3], 1);
  }
}

// Random polygons reaching up to the far limit of the vertices, convex or
// nearly and of any shape, with texels in and round the map.
TEST_F(ModeTexPlanesTest, RandomPolygonsAboveThePageAsWalkedRowByRow) {
  std::mt19937 random(4021);
  MakeMap(37, 23, 5);
  for (int run = 0; run < 300; ++run) {
    Polygon p;
    const int corners = 3 + static_cast<int>(random() % 5);
    const bool any = run % 3 == 2;
    const int reach = run % 2 == 0 ? 8000 : 300;
    const int cx = static_cast<int>(random() % 320), cy = -static_cast<int>(random() % 400);
    for (int k = 0; k < corners; ++k) {
      INTPOINT v;
      if (any) {
        v = {static_cast<int16_t>(static_cast<int>(random() % 640) - 160),
             static_cast<int16_t>(static_cast<int>(random() % (reach + 400)) - reach)};
      } else {
        const double angle = 6.2831853 * (k + (random() % 100) / 200.0) / corners;
        const double radius = 1 + random() % reach;
        v = {static_cast<int16_t>(ClampTo(static_cast<int32_t>(cx + radius * cos(angle)), -8192, 8191)),
             static_cast<int16_t>(ClampTo(static_cast<int32_t>(cy + radius * sin(angle)), -8192, 8191))};
      }
      p.points.push_back(v);
      p.texels.push_back({static_cast<int16_t>(static_cast<int>(random() % 57) - 10),
                          static_cast<int16_t>(static_cast<int>(random() % 43) - 10)});
    }
    CompareRowByRow(p, static_cast<int>(random() % 256), texels[0], run % 4 == 1);
  }
}

// The rows that go to the platform in one call (FarTexelPlanes) and those
// it hands back at a plane with a texel off the map (texels on the map's
// far edges, beyond it, steep and mirrored maps), against the rows plane
// by plane: the shapes of the polygon tests and seeded random polygons in
// maps of every size class, 1 x 1 to 1024 wide.
TEST_F(ModeTexPlanesTest, SameStoresAsPlaneByPlane) {
  MakeMap(64, 48, 13);
  std::vector<std::vector<INTPOINT>> shapes = fixture::PolygonShapes();
  shapes.push_back({{-100, -100}, {420, -100}, {420, 500}, {-100, 500}});
  shapes.push_back({{200, 20}, {300, 60}, {220, 180}, {120, 140}});
  for (size_t i = 0; i < shapes.size(); ++i) {
    const std::string name = "shape " + std::to_string(i);
    ComparePlaneByPlane({shapes[i], Clamped(shapes[i], 64, 48)}, 0, 0, 0, name);
    ComparePlaneByPlane({shapes[i], Clamped(shapes[i], 64, 48)}, 200, texels[7], 1,
                        name + ", keyed");
    ComparePlaneByPlane({shapes[i], Clamped(shapes[i], 200, -30)}, 0, 0, 0, name + ", beyond");
    Polygon mirrored{shapes[i], {}};
    for (const INTPOINT &t : Clamped(shapes[i], 64, 48))
      mirrored.texels.push_back({static_cast<int16_t>(64 - t.x), static_cast<int16_t>(48 - t.y)});
    ComparePlaneByPlane(mirrored, 91, 0, 0, name + ", mirrored");
  }
  std::mt19937 random(2131);
  const int sizes[][2] = {{64, 64}, {37, 23}, {1, 1}, {1024, 3}, {5, 1024}, {256, 256}};
  for (int run = 0; run < 300; ++run) {
    const int *size = sizes[run % 6];
    MakeMap(size[0], size[1], static_cast<uint32_t>(run));
    Polygon p;
    const int corners = 3 + static_cast<int>(random() % 4);
    const int reach = run % 3 == 0 ? 500 : 120;
    const int cx = static_cast<int>(random() % 320), cy = static_cast<int>(random() % 400);
    for (int k = 0; k < corners; ++k) {
      const double angle = 6.2831853 * (k + (random() % 100) / 200.0) / corners;
      const double radius = 1 + random() % reach;
      p.points.push_back({static_cast<int16_t>(cx + radius * cos(angle)),
                          static_cast<int16_t>(cy + radius * sin(angle))});
      // Half the runs keep every texel in the map, the others reach round it.
      const int slack = run % 2 ? 10 : 0;
      p.texels.push_back(
          {static_cast<int16_t>(static_cast<int>(random() % (size[0] + 1 + 2 * slack)) - slack),
           static_cast<int16_t>(static_cast<int>(random() % (size[1] + 1 + 2 * slack)) - slack)});
    }
    ComparePlaneByPlane(p, static_cast<int>(random() % 256), texels[0], run % 5 == 1,
                        "run " + std::to_string(run));
  }
}

} // namespace
