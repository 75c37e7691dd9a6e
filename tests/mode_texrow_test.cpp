// TexRowPlane, the textured rows' inner loop, against its formula: every
// pixel Texels[(V_i >> 16) * Width + (U_i >> 16)] + Shade, the bytes beside
// the run untouched, each byte stored once, in address order; pc::RowRun,
// the perspective rows' runs, the same way into a row laid out by plane. And
// TexEdgeCoordinate, the sides' texel coordinates in integers, against the
// double precision arithmetic it replaces, and their steps a row at a time
// against it; and TexSpan, a row's columns and
// its planes' first coordinates and step, against its arithmetic as it was
// before parts of it went into integers.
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
using fixture::TestMode;

struct RowRun {
  uint16_t at;
  int32_t count, u, v, du, dv, width, height;
  uint8_t shade;
};

class ModeTexRowTest : public AdapterTest {
protected:
  TestMode mode;

  void Check(const RowRun &r, const std::string &what) {
    std::vector<uint8_t> texels(static_cast<size_t>(r.width * r.height));
    uint32_t seed = static_cast<uint32_t>(r.width * 7919 + r.height);
    for (uint8_t &t : texels) {
      seed = seed * 1103515245u + 12345u;
      t = static_cast<uint8_t>(seed >> 16);
    }
    const uint8_t background[4] = {0xEE, 0x11, 0x22, 0x33};
    Fill(background, 0, 0x10000);
    mode.MAPMASK(1);
    StartTrace();
    TexRowPlane(r.at, r.count, r.u, r.v, r.du, r.dv, texels.data(), r.width, r.shade);
    const std::vector<vga::Event> events = Own();

    int64_t u = r.u, v = r.v;
    size_t differ = 0;
    for (int32_t i = 0; i < r.count; ++i, u += r.du, v += r.dv) {
      ASSERT_TRUE(u >= 0 && (u >> 16) < r.width && v >= 0 && (v >> 16) < r.height)
          << what << ": the case leaves the map at pixel " << i;
      const uint8_t want =
          static_cast<uint8_t>(texels[static_cast<size_t>((v >> 16) * r.width + (u >> 16))] + r.shade);
      differ += Plane(0, r.at + static_cast<uint32_t>(i)) != want;
    }
    EXPECT_EQ(differ, 0u) << what << ": pixels that differ";
    EXPECT_EQ(Plane(0, r.at - 1u), 0xEE) << what << ": the byte before the run";
    EXPECT_EQ(Plane(0, r.at + static_cast<uint32_t>(r.count)), 0xEE) << what << ": the byte after";
    for (int p = 1; p < 4; ++p)
      EXPECT_EQ(Plane(p, r.at), background[p]) << what << ": plane " << p << " written";

    // The host's bus takes a word store as its two bytes, low first: the
    // run's bytes in order, each once.
    std::vector<uint32_t> written, want_written;
    for (const vga::Event &e : events) {
      EXPECT_NE(e.kind, vga::Event::Out) << what << ": a register written";
      if (e.kind == vga::Event::Write) written.push_back(e.where & 0xFFFF);
    }
    for (int32_t i = 0; i < r.count; ++i) want_written.push_back(r.at + static_cast<uint32_t>(i));
    EXPECT_EQ(written, want_written) << what << ": the stores";
  }
};

// Map widths from 1 to the largest, runs of 0 to 80 pixels from odd and
// even offsets, steps of every sign, fractions that carry at every step
// (0xFFFF) or never, and shades that wrap past 255.
TEST_F(ModeTexRowTest, PixelsAndStoresAsTheFormula) {
  const RowRun runs[] = {
      {100, 0, 0, 0, 0x10000, 0, 64, 64, 0},
      {100, 1, 5 << 16, 7 << 16, 0x10000, 0, 64, 64, 0},
      {101, 2, 0, 0, 0x10000, 0x10000, 64, 64, 3},
      {101, 3, 63 << 16, 63 << 16, -0x10000, -0x10000, 64, 64, 250},
      {7, 4, 0x8000, 0x8000, 0x1FFFF, 0xFFFF, 64, 64, 1},
      {8, 5, 0, 0, 0xFFFF, 0x10001, 64, 64, 0},
      {9, 6, 0, 0, 0, 0, 1, 1, 255},
      {10, 7, 0xFFFF, 0xFFFF, 0, 0, 1, 1, 7},
      {11, 9, 10 << 16, 0, 0x2'8000, 0x1'4000, 37, 23, 9},
      {12, 17, 1023 << 16, 0, -0x3'C000, 0x7'FFFF, 1024, 200, 128},
      {13, 80, 0x1234, 255 << 16, 0x3'0000, -0x3'0000, 256, 256, 60},
      {0x8000, 80, 0, 0, 0xC000, 0x5555, 64, 64, 0},
      {0xFD00 - 7, 7, 2 << 16, 5 << 16, 0, 0x1'0000, 3, 200, 17},
  };
  for (size_t i = 0; i < sizeof runs / sizeof runs[0]; ++i)
    Check(runs[i], "run " + std::to_string(i));
}

// Random runs wholly in maps of several sizes: the first pixel's
// coordinates anywhere in the map, the steps chosen so that the last
// pixel's are too.
TEST_F(ModeTexRowTest, RandomRunsAsTheFormula) {
  std::mt19937 random(2121);
  const int32_t sizes[][2] = {{64, 64}, {256, 256}, {37, 23}, {1, 1}, {1024, 3}, {5, 1024}};
  for (int k = 0; k < 300; ++k) {
    const int32_t *size = sizes[k % 6];
    RowRun r{};
    r.width = size[0];
    r.height = size[1];
    r.count = 1 + static_cast<int32_t>(random() % 80);
    r.at = static_cast<uint16_t>(1 + random() % 0xFC00);
    r.shade = static_cast<uint8_t>(random());
    const int32_t uhigh = r.width << 16, vhigh = r.height << 16;
    r.u = static_cast<int32_t>(random() % static_cast<uint32_t>(uhigh));
    r.v = static_cast<int32_t>(random() % static_cast<uint32_t>(vhigh));
    const int32_t ulast = static_cast<int32_t>(random() % static_cast<uint32_t>(uhigh));
    const int32_t vlast = static_cast<int32_t>(random() % static_cast<uint32_t>(vhigh));
    const int32_t steps = r.count > 1 ? r.count - 1 : 1;
    r.du = (ulast - r.u) / steps;
    r.dv = (vlast - r.v) / steps;
    Check(r, "random run " + std::to_string(k));
  }
}

// pc::RowRun, a row's runs one after another into a row laid out by plane
// (pixel x at row[(x & 3) * ROW_PLANE + (x >> 2)]): each run of its count
// of pixels from its end to the next one, the steps (u1 - u) / count and
// (v1 - v) / count rounded toward 0, every other byte of the row and the
// guards either side as they were. Rows of the given ends in runs of run
// pixels (a multiple of 4), the last what is left.
void CheckRowOfRuns(int32_t count, int32_t run, const std::vector<int32_t> &ends, int32_t width,
                    int32_t height, uint8_t shade, const std::string &what) {
  std::vector<uint8_t> texels(static_cast<size_t>(width * height));
  uint32_t seed = static_cast<uint32_t>(width * 31 + height);
  for (uint8_t &t : texels) {
    seed = seed * 1103515245u + 12345u;
    t = static_cast<uint8_t>(seed >> 16);
  }
  const int32_t guard = 8, size = 4 * pc::ROW_PLANE;
  std::vector<uint8_t> row(static_cast<size_t>(guard + size + guard), 0xEE), want = row;
  pc::TexelSteps(0, 0, width, shade);
  pc::RowMap(texels.data());
  ASSERT_GE(ends.size(), static_cast<size_t>(2 * ((count + run - 1) / run + 1))) << what;
  size_t k = 0;
  for (int32_t x = 0; x < count; x += run, k += 2) {
    const int32_t steps = std::min(run, count - x);
    const int32_t u = ends[k], v = ends[k + 1], u1 = ends[k + 2], v1 = ends[k + 3];
    pc::RowRun(row.data() + guard + (x >> 2), steps, u, v, u1, v1);
    const int64_t du = (u1 - u) / steps, dv = (v1 - v) / steps;
    for (int32_t i = 0; i < steps; ++i) {
      const int64_t tu = u + i * du, tv = v + i * dv;
      ASSERT_TRUE(tu >= 0 && (tu >> 16) < width && tv >= 0 && (tv >> 16) < height)
          << what << ": the case leaves the map at pixel " << x + i;
      const size_t texel = static_cast<size_t>((tv >> 16) * width + (tu >> 16));
      want[static_cast<size_t>(guard + ((x + i) & 3) * pc::ROW_PLANE + ((x + i) >> 2))] =
          static_cast<uint8_t>(texels[texel] + shade);
    }
  }
  if (count == 0) pc::RowRun(row.data() + guard, 0, ends[0], ends[1], ends[0], ends[1]);
  EXPECT_EQ(row, want) << what;
}

// Rows whose ends round their steps toward 0 (negative differences that
// the count does not divide: the two pixels from 0x30000 take texels 3
// and 2, with the step rounded down the second would be texel 1),
// fractions that carry at every pixel, runs of one pixel and tails of 1 to
// 3, rows of no pixels and of the whole 320.
TEST_F(ModeTexRowTest, RowRunsAsTheFormula) {
  struct ROW {
    int32_t count, run;
    std::vector<int32_t> ends;
    int32_t width, height;
    uint8_t shade;
  };
  const ROW rows[] = {
      {0, 16, {5 << 16, 5 << 16}, 64, 64, 0},
      {1, 16, {0, 0, 63 << 16, 63 << 16}, 64, 64, 3},
      {3, 4, {17, 17, 0, 0}, 64, 64, 250},
      {2, 4, {0x30000, 0x30000, 0xFFFF, 0xFFFF}, 64, 64, 0},
      {16, 16, {(63 << 16) + 0xFFFF, 0, 0, (63 << 16) + 0xFFFF}, 64, 64, 1},
      {18, 16, {0x8000, 0x8000, 0x17FFF, 0x10FFFF, 0x8000, 0x8000}, 64, 64, 128},
      {21, 4, {0, 0, 0x3FFFF, 0x3FFFF, 0x1FFFF, 0x4FFFF, 0x7FFFF, 0, 0x3FFFF, 0x1FFFF,
               0x6FFFF, 0x3FFFF, 0x10000, 0x7FFFF},
       8, 8, 7},
      {37, 8, {36 << 16, 22 << 16, 0, 0, 36 << 16, 22 << 16, 18 << 16, 11 << 16, 0, 22 << 16, 0, 0},
       37, 23, 255},
      {2, 16, {0, 0, 0, 0}, 1, 1, 9},
      {320, 40, {0, 0, 1023 << 16, 2 << 16, 0, 0, 1023 << 16, 0, 512 << 16, 1 << 16, 0, 2 << 16,
                 1023 << 16, 0, 5, 5, 700 << 16, (2 << 16) + 0xFFFF},
       1024, 3, 60},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
    CheckRowOfRuns(rows[i].count, rows[i].run, rows[i].ends, rows[i].width, rows[i].height,
                   rows[i].shade, "row " + std::to_string(i));
}

// Random rows of 0 to 320 pixels, their ends anywhere in maps of several
// sizes, runs of 4 to 64.
TEST_F(ModeTexRowTest, RandomRowsOfRunsAsTheFormula) {
  std::mt19937 random(2123);
  const int32_t sizes[][2] = {{64, 64}, {256, 256}, {37, 23}, {1, 1}, {1024, 3}, {5, 1024}};
  for (int k = 0; k < 300; ++k) {
    const int32_t *size = sizes[k % 6];
    const int32_t count = static_cast<int32_t>(random() % 321), run = 4 * (1 + random() % 16);
    std::vector<int32_t> ends;
    for (int32_t x = 0; x <= count + run; x += run) {
      ends.push_back(static_cast<int32_t>(random() % static_cast<uint32_t>(size[0] << 16)));
      ends.push_back(static_cast<int32_t>(random() % static_cast<uint32_t>(size[1] << 16)));
    }
    CheckRowOfRuns(count, run, ends, size[0], size[1], static_cast<uint8_t>(random()),
                   "random row " + std::to_string(k));
  }
}

// The double precision arithmetic that TexEdgeCoordinate replaces.
int32_t EdgeCoordinateInDoubles(int16_t from, int16_t change, int32_t down, int32_t height) {
  const double part = static_cast<double>(down) / height;
  const double v = part * change * 65536.0;
  const int32_t nearest = v >= 0 ? static_cast<int32_t>(v + 0.5) : -static_cast<int32_t>(0.5 - v);
  return from * 65536 + nearest;
}

// Every edge up to 64 rows high, every change and row; the highest edges
// with the largest changes; a seeded random run over the whole range, a
// map's and a ramp's.
TEST_F(ModeTexRowTest, EdgeCoordinateAsInDoubles) {
  size_t differ = 0, cases = 0;
  auto compare = [&](int16_t from, int16_t change, int32_t down, int32_t height) {
    ++cases;
    if (TexEdgeCoordinate(from, change, down, height) != EdgeCoordinateInDoubles(from, change, down, height) &&
        ++differ <= 5)
      ADD_FAILURE() << "from " << from << " change " << change << " down " << down << " height " << height;
  };
  for (int32_t height = 1; height <= 64; ++height)
    for (int32_t change = -1024; change <= 1024; ++change)
      for (int32_t down = 0; down <= height; ++down)
        compare(static_cast<int16_t>(change < 0 ? 1024 : 0), static_cast<int16_t>(change), down, height);
  for (int32_t height : {16383, 16382, 12288, 8192, 4097})
    for (int16_t change : {-1024, -1023, -1, 1, 1023, 1024})
      for (int32_t down = 0; down <= height; ++down)
        compare(static_cast<int16_t>(change < 0 ? 1024 : 0), change, down, height);
  std::mt19937 random(2122);
  for (int k = 0; k < 1000000; ++k) {
    const int32_t height = 1 + static_cast<int32_t>(random() % 16383);
    const int16_t from = static_cast<int16_t>(random() % 1025);
    const int16_t change = static_cast<int16_t>(static_cast<int32_t>(random() % 1025) - from);
    compare(from, change, static_cast<int32_t>(random() % static_cast<uint32_t>(height + 1)), height);
  }
  // A shaded polygon's sides: levels in sixteenths, 0 to 4080.
  for (int k = 0; k < 300000; ++k) {
    const int32_t height = 1 + static_cast<int32_t>(random() % 16383);
    const int16_t from = static_cast<int16_t>(random() % 4081);
    const int16_t change = static_cast<int16_t>(static_cast<int32_t>(random() % 4081) - from);
    compare(from, change, static_cast<int32_t>(random() % static_cast<uint32_t>(height + 1)), height);
  }
  for (int16_t change : {-4080, 4080})
    for (int32_t down = 0; down <= 16383; ++down)
      compare(static_cast<int16_t>(change < 0 ? 4080 : 0), change, down, 16383);
  EXPECT_EQ(differ, 0u) << "of " << cases;
}

// The sides' coordinates stepped a row at a time (TexEdgeStart, then
// TexStepWithin) against TexEdgeCoordinate on every row of the edge, and
// TexEdgeStart on a row down the edge (as TexSkipTo starts there) against
// the state the steps reached: every edge up to 64 rows high with every
// change of a map's texels, the highest edges with the largest changes of
// a map and of a ramp's levels, and a seeded random run of both.
TEST_F(ModeTexRowTest, EdgeStepsAsEdgeCoordinate) {
  size_t differ = 0, edges = 0;
  std::mt19937 random(2124);
  auto walk = [&](int16_t from_u, int16_t change_u, int16_t from_v, int16_t change_v, int32_t height) {
    ++edges;
    EDGESCAN edge{};
    edge.Rows = static_cast<int16_t>(height);
    edge.Denominator = height;
    edge.U0 = from_u;
    edge.DU = change_u;
    edge.V0 = from_v;
    edge.DV = change_v;
    TexEdgeStart(&edge);
    const int32_t restart = static_cast<int32_t>(random() % static_cast<uint32_t>(height + 1));
    for (int32_t down = 0; down <= height; ++down) {
      bool same = edge.U == TexEdgeCoordinate(from_u, change_u, down, height) &&
                  edge.V == TexEdgeCoordinate(from_v, change_v, down, height);
      if (down == restart) {
        EDGESCAN started = edge;
        started.U = started.V = started.UDown.Rest = started.VDown.Rest = 0;
        TexEdgeStart(&started);
        same = same && started.U == edge.U && started.V == edge.V &&
               started.UDown.Rest == edge.UDown.Rest && started.VDown.Rest == edge.VDown.Rest &&
               started.UDown.Whole == edge.UDown.Whole && started.UDown.Part == edge.UDown.Part &&
               started.VDown.Whole == edge.VDown.Whole && started.VDown.Part == edge.VDown.Part &&
               started.Twice == edge.Twice;
      }
      if (!same) {
        if (++differ <= 5)
          ADD_FAILURE() << "u " << from_u << " + " << change_u << ", v " << from_v << " + "
                        << change_v << ", height " << height << ", down " << down;
        return;
      }
      if (down < height) TexStepWithin<true>(&edge);
    }
  };
  for (int32_t height = 1; height <= 64; ++height)
    for (int32_t change = -1024; change <= 1024; ++change)
      walk(static_cast<int16_t>(change < 0 ? 1024 : 0), static_cast<int16_t>(change),
           static_cast<int16_t>(change > 0 ? change : 0), static_cast<int16_t>(-change), height);
  for (int32_t height : {16383, 16382, 12288, 8192, 4097, 127, 128, 129})
    for (int16_t change : {-4080, -1024, -1023, -1, 0, 1, 1023, 1024, 4080})
      walk(static_cast<int16_t>(change < 0 ? -change : 0), change, 17, static_cast<int16_t>(-17), height);
  for (int k = 0; k < 3000; ++k) {
    const int32_t most = k % 2 ? 1024 : 4080;
    const int32_t height = 1 + static_cast<int32_t>(random() % (k % 3 ? 600 : 16383));
    const int16_t from_u = static_cast<int16_t>(random() % (most + 1));
    const int16_t from_v = static_cast<int16_t>(random() % (most + 1));
    walk(from_u, static_cast<int16_t>(static_cast<int32_t>(random() % (most + 1)) - from_u), from_v,
         static_cast<int16_t>(static_cast<int32_t>(random() % (most + 1)) - from_v), height);
  }
  EXPECT_EQ(differ, 0u) << "of " << edges << " edges";
}

// TexSpan as it was, all in doubles (kept here as the reference): the
// rounding, the limits of a change and where they are left out, the row's
// own slope or the polygon's.
int32_t NearestInDoubles(double v) {
  return v >= 0 ? static_cast<int32_t>(v + 0.5) : -static_cast<int32_t>(0.5 - v);
}
int32_t ChangeInDoubles(double v, bool quick) {
  const double far = 268435456.0;
  return NearestInDoubles(quick ? v : v < -far ? -far : v > far ? far : v);
}
bool SpanInDoubles(const GRAPHICSMODE &mode, const EDGESCAN *left, const EDGESCAN *right, TEXSPAN *span) {
  const int32_t y = left->Y;
  if (y < 0 || y >= mode.Length) return false;
  int32_t x_left = left->X + (left->Numerator > 0), x_right = right->X + (right->Numerator > 0);
  if (x_left > x_right) {
    std::swap(left, right);
    std::swap(x_left, x_right);
  }
  const int32_t first = x_left < 0 ? 0 : x_left, end = x_right > mode.Width ? mode.Width : x_right;
  if (first >= end) return false;
  const double from = left->X + static_cast<double>(left->Numerator) / left->Denominator;
  const double to = right->X + static_cast<double>(right->Numerator) / right->Denominator;
  double u_across = left->UAcross, v_across = left->VAcross;
  const int32_t columns = right->X - left->X;
  const bool own = columns >= 2 || (columns == 1 && right->Numerator * left->Denominator >=
                                                        left->Numerator * right->Denominator);
  if (own) {
    u_across = (static_cast<double>(right->U) - left->U) / (to - from);
    v_across = (static_cast<double>(right->V) - left->V) / (to - from);
  }
  span->End = end;
  span->Row = static_cast<uint16_t>(mode.Offset + mode.ScanTable[y]);
  const double quarter = 67108864.0;
  const bool quick = first - from <= 1 && (own || (u_across <= quarter && u_across >= -quarter &&
                                                   v_across <= quarter && v_across >= -quarter));
  span->UStep = ChangeInDoubles(4 * u_across, quick);
  span->VStep = ChangeInDoubles(4 * v_across, quick);
  for (int32_t plane = 0; plane < 4; ++plane) {
    const int32_t start = first + ((plane - first) & 3);
    span->Start[plane] = start;
    if (start >= end) continue;
    span->U[plane] = left->U + ChangeInDoubles((start - from) * u_across, quick);
    span->V[plane] = left->V + ChangeInDoubles((start - from) * v_across, quick);
  }
  return true;
}

// Pairs of sides as the polygons set them up and step them, row by row, on
// and off the page: seeded random polygons of 3 to 6 vertices, from a few
// pixels to far beyond the page, texels over maps of 1 to 1024 texels and
// over the 4080 levels of the shaded polygon, the polygon's slope for the
// rows under a pixel wide from none to a sliver's 2^25 texels a pixel.
// TexSpanU, the shaded rows' span, against TexSpan on the same rows.
TEST_F(ModeTexRowTest, SpanAsInDoubles) {
  std::mt19937 random(2123);
  const int sizes[][2] = {{64, 64}, {1, 1}, {1024, 1024}, {37, 5}, {4080, 1}};
  const double slopes[] = {0, 0.25, 3, 1024, 33554432};
  size_t rows = 0, differ = 0, u_differ = 0;
  for (int run = 0; run < 3000; ++run) {
    const int *size = sizes[run % 5];
    const TEXTUREMAP map = {static_cast<uint16_t>(size[0]), static_cast<uint16_t>(size[1]), nullptr};
    const int corners = 3 + static_cast<int>(random() % 4);
    const int reach = run % 3 == 0 ? 2000 : run % 3 == 1 ? 200 : 8;
    std::vector<INTPOINT> points, texels;
    for (int k = 0; k < corners; ++k) {
      const double angle = 6.2831853 * (k + (random() % 100) / 200.0) / corners;
      const double radius = 1 + random() % reach;
      const int cx = run % 7 == 0 ? -100 : 160, cy = run % 11 == 0 ? -50 : 200;
      points.push_back({static_cast<int16_t>(cx + radius * cos(angle)),
                        static_cast<int16_t>(cy + radius * sin(angle))});
      texels.push_back({static_cast<int16_t>(static_cast<int>(random() % (size[0] + 20)) - 10),
                        static_cast<int16_t>(static_cast<int>(random() % (size[1] + 20)) - 10)});
    }
    int16_t top = 0, bottom = 0;
    for (int16_t i = 0; i < corners; ++i) {
      if (points[i].y < points[top].y) top = i;
      if (points[i].y > points[bottom].y) bottom = i;
    }
    const double sign_u = random() % 2 ? 1 : -1, sign_v = random() % 2 ? 1 : -1;
    EDGESCAN sides[2];
    bool set = true;
    for (int s = 0; s < 2; ++s) {
      EDGESCAN &side = sides[s];
      side = EDGESCAN{};
      side.Points = points.data();
      side.Texels = texels.data();
      side.Count = static_cast<int16_t>(corners);
      side.Direction = static_cast<int16_t>(s == 0 ? 1 : -1);
      side.Bottom = bottom;
      side.Map = &map;
      side.UAcross = sign_u * slopes[random() % 5] * 65536.0;
      side.VAcross = sign_v * slopes[random() % 5] * 65536.0;
      set = set && mode.TexSetUpEdge(&side, top) != 0;
    }
    sides[1].UAcross = sides[0].UAcross;
    sides[1].VAcross = sides[0].VAcross;
    while (set && sides[0].Y == sides[1].Y) {
      for (int order = 0; order < 2; ++order) {
        const EDGESCAN *left = &sides[order], *right = &sides[1 - order];
        TEXSPAN want{}, got{};
        const bool wanted = SpanInDoubles(mode, left, right, &want);
        const bool drawn = mode.TexSpan(left, right, &got);
        ++rows;
        bool same = wanted == drawn;
        if (same && wanted) {
          same = got.Row == want.Row && got.End == want.End && got.UStep == want.UStep &&
                 got.VStep == want.VStep;
          for (int plane = 0; plane < 4; ++plane) {
            same = same && got.Start[plane] == want.Start[plane];
            if (want.Start[plane] < want.End)
              same = same && got.U[plane] == want.U[plane] && got.V[plane] == want.V[plane];
          }
        }
        if (!same && ++differ <= 5) ADD_FAILURE() << "run " << run << ", row " << left->Y;
        // The shaded rows' span of U alone, on the same sides with V 0 as a
        // ramp's: TexSpan's row, V and its step 0.
        EDGESCAN ramp_left = *left, ramp_right = *right;
        ramp_left.V = ramp_right.V = 0;
        ramp_left.VAcross = ramp_right.VAcross = 0;
        TEXSPAN whole{}, alone{};
        const bool spanned = mode.TexSpan(&ramp_left, &ramp_right, &whole);
        bool u_same = spanned == TexSpanU(mode, &ramp_left, &ramp_right, &alone);
        if (u_same && spanned) {
          u_same = alone.Row == whole.Row && alone.End == whole.End && alone.UStep == whole.UStep &&
                   alone.VStep == 0;
          for (int plane = 0; plane < 4; ++plane) {
            u_same = u_same && alone.Start[plane] == whole.Start[plane];
            if (whole.Start[plane] < whole.End)
              u_same = u_same && alone.U[plane] == whole.U[plane] && alone.V[plane] == 0;
          }
        }
        if (!u_same && ++u_differ <= 5)
          ADD_FAILURE() << "U alone: run " << run << ", row " << left->Y;
      }
      if (mode.TexStepEdge(&sides[0]) == 0 || mode.TexStepEdge(&sides[1]) == 0) break;
    }
  }
  EXPECT_EQ(differ, 0u) << "of " << rows << " rows";
  EXPECT_EQ(u_differ, 0u) << "of " << rows << " rows, U alone";
}

} // namespace
