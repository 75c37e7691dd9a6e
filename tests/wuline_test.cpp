// The anti-aliased line, as the pixel writes it makes through PUTPIXEL.
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "colour/colour.h"
#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::Pixel;
using fixture::TestMode;

class WuLineTest : public AdapterTest {
protected:
  TestMode mode;
  COLOUR grey{16, 32, 5, 47, 47, 47};

  // The pixel writes of one line, in order. The line makes no other access.
  std::vector<Pixel> Draw(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    StartTrace();
    mode.WuLine(x0, y0, x1, y1, &grey);
    std::vector<vga::Event> own = Own();
    std::vector<Pixel> pixels = Pixels(own, mode.Offset);
    EXPECT_EQ(own.size(), 2 * pixels.size()) << "accesses other than pixel writes";
    return pixels;
  }
};

uint32_t Checksum(const std::vector<Pixel> &pixels) {
  uint32_t h = 2166136261u; // FNV-1a over x, y and colour of each write
  for (const Pixel &p : pixels)
    for (int v : {p.x, p.y, p.colour}) {
      h = (h ^ static_cast<uint32_t>(v & 0xFFFF)) * 16777619u;
    }
  return h;
}

std::vector<Pixel> Head(const std::vector<Pixel> &v, size_t n) {
  return {v.begin(), v.begin() + static_cast<long>(std::min(n, v.size()))};
}
std::vector<Pixel> Tail(const std::vector<Pixel> &v, size_t n) {
  return {v.end() - static_cast<long>(std::min(n, v.size())), v.end()};
}

// Lines whose writes are known in full or at the start and end.
TEST_F(WuLineTest, KindsOfLine) {
  struct Case {
    const char *name;
    int16_t x0, y0, x1, y1;
    size_t count;
    std::vector<Pixel> head, tail;
  } cases[] = {
      {"point", 7, 7, 7, 7, 1, {{7, 7, 16}}, {}},
      {"horizontal, rightward",
       5,
       5,
       9,
       5,
       5,
       {{5, 5, 16}, {6, 5, 16}, {7, 5, 16}, {8, 5, 16}, {9, 5, 16}},
       {}},
      {"horizontal, leftward",
       9,
       5,
       5,
       5,
       5,
       {{9, 5, 16}, {8, 5, 16}, {7, 5, 16}, {6, 5, 16}, {5, 5, 16}},
       {}},
      {"vertical, given upward",
       5,
       9,
       5,
       5,
       5,
       {{5, 5, 16}, {5, 6, 16}, {5, 7, 16}, {5, 8, 16}, {5, 9, 16}},
       {}},
      {"diagonal", 9, 5, 5, 9, 5, {{9, 5, 16}, {8, 6, 16}, {7, 7, 16}, {6, 8, 16}, {5, 9, 16}}, {}},
      {"X-major", 0, 0, 2, 1, 4, {{0, 0, 16}, {1, 0, 32}, {1, 1, 31}, {2, 1, 16}}, {}},
      {"Y-major", 0, 0, 1, 2, 4, {{0, 0, 16}, {0, 1, 32}, {1, 1, 31}, {1, 2, 16}}, {}},
      {"the demo line",
       10,
       10,
       300,
       200,
       580,
       {{10, 10, 16},
        {11, 10, 36},
        {11, 11, 27},
        {12, 11, 25},
        {12, 12, 38},
        {13, 11, 46},
        {13, 12, 17}},
       {{299, 199, 26}, {299, 200, 37}, {300, 200, 16}}},
      {"the demo line mirrored",
       300,
       10,
       10,
       200,
       580,
       {{300, 10, 16},
        {299, 10, 36},
        {299, 11, 27},
        {298, 11, 25},
        {298, 12, 38},
        {297, 11, 46},
        {297, 12, 17}},
       {{11, 199, 26}, {11, 200, 37}, {10, 200, 16}}},
      {"Y-major, leftward",
       20,
       10,
       10,
       40,
       60,
       {{20, 10, 16},
        {20, 11, 26},
        {19, 11, 37},
        {20, 12, 37},
        {19, 12, 26},
        {20, 13, 47},
        {19, 13, 16}},
       {{10, 40, 16}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pixel> got = Draw(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(got.size(), c.count);
    EXPECT_EQ(Head(got, c.head.size()), c.head);
    EXPECT_EQ(Tail(got, c.tail.size()), c.tail);
  }
}

TEST_F(WuLineTest, DemoLineInFull) {
  std::vector<Pixel> line = Draw(10, 10, 300, 200);
  ASSERT_EQ(line.size(), 580u);
  EXPECT_EQ(Checksum(line), 192579901u);
  // Its mirror image writes the same levels at 310 - x.
  std::vector<Pixel> mirror = Draw(300, 10, 10, 200);
  ASSERT_EQ(mirror.size(), line.size());
  for (size_t i = 0; i < line.size(); ++i)
    ASSERT_EQ(mirror[i], (Pixel{310 - line[i].x, line[i].y, line[i].colour})) << i;
  // The stores land in the drawing page only, in the planes of their columns.
  for (const Pixel &p : line) {
    uint32_t o = 0x8000 + p.y * 80 + (p.x >> 2);
    EXPECT_NE(Plane(p.x & 3, o), 0) << p;
  }
  // The Map Mask is left on the plane of the last end point, (10, 200).
  EXPECT_EQ(adapter->state().seq[2], 1 << (10 & 3));
}

// The properties every line shows, over lines in every direction.
TEST_F(WuLineTest, PropertiesOfRandomLines) {
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int16_t>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int line = 0; line < 400; ++line) {
    int16_t x0 = next(320), y0 = next(400), x1, y1;
    if (line % 4 == 0) {
      x1 = static_cast<int16_t>(std::clamp(x0 + next(9) - 4, 0, 319));
      y1 = static_cast<int16_t>(std::clamp(y0 + next(9) - 4, 0, 399));
    } else {
      x1 = next(320);
      y1 = next(400);
    }
    SCOPED_TRACE(::testing::Message()
                 << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")");
    std::vector<Pixel> got = Draw(x0, y0, x1, y1);
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    bool plain = dx == 0 || dy == 0 || dx == dy;
    size_t count = plain ? 1 + std::max(dx, dy) : 2 + 2 * (std::max(dx, dy) - 1);
    ASSERT_EQ(got.size(), count);

    auto at = [&got](int x, int y) {
      return std::count_if(got.begin(), got.end(),
                           [=](const Pixel &p) { return p.x == x && p.y == y; });
    };
    auto full = [&got](int x, int y) {
      return std::count(got.begin(), got.end(), Pixel{x, y, 16});
    };
    EXPECT_EQ(at(x0, y0), 1);
    EXPECT_EQ(full(x0, y0), 1);
    EXPECT_EQ(at(x1, y1), 1);
    EXPECT_EQ(full(x1, y1), 1);
    for (const Pixel &p : got) {
      EXPECT_TRUE(p.x >= std::min(x0, x1) && p.x <= std::max(x0, x1)) << p;
      EXPECT_TRUE(p.y >= std::min(y0, y1) && p.y <= std::max(y0, y1)) << p;
      EXPECT_TRUE(p.colour >= 16 && p.colour <= 47) << p;
      if (plain) {
        EXPECT_EQ(p.colour, 16) << p;
      }
    }
    if (!plain) {
      // Main and paired pixel of each step: the pair on the advancing side,
      // the two levels complementary.
      int top_x = y0 <= y1 ? x0 : x1, bottom_x = y0 <= y1 ? x1 : x0;
      int xdir = bottom_x >= top_x ? 1 : -1;
      for (size_t i = 1; i + 1 < got.size(); i += 2) {
        const Pixel &main = got[i], &pair = got[i + 1];
        Pixel side = dy > dx ? Pixel{main.x + xdir, main.y, pair.colour}
                             : Pixel{main.x, main.y + 1, pair.colour};
        EXPECT_EQ(pair, side) << main;
        EXPECT_EQ(main.colour + pair.colour, 2 * 16 + 31) << main;
      }
    }
    if (y0 != y1) {
      EXPECT_EQ(Draw(x1, y1, x0, y0), got);
    }
  }
}

// Off the page, a line is the same line with its off-page pixels dropped.
TEST_F(WuLineTest, LineCrossingTheEdgeKeepsItsOnPagePart) {
  std::vector<Pixel> whole = Draw(10, 10, 300, 200);
  struct Shift {
    int16_t x, y;
  } shifts[] = {{-100, -50}, {150, 300}, {-305, 0}, {0, 250}};
  for (const Shift &s : shifts) {
    std::vector<Pixel> want;
    for (const Pixel &p : whole) {
      Pixel q{p.x + s.x, p.y + s.y, p.colour};
      if (q.x >= 0 && q.x < 320 && q.y >= 0 && q.y < 400) want.push_back(q);
    }
    EXPECT_EQ(Draw(static_cast<int16_t>(10 + s.x), static_cast<int16_t>(10 + s.y),
                   static_cast<int16_t>(300 + s.x), static_cast<int16_t>(200 + s.y)),
              want)
        << s.x << ", " << s.y;
  }
}

// End points anywhere in the 16-bit range: the deltas reach 65535 without
// overflowing, and only the pixels on the page are written.
TEST_F(WuLineTest, ExtremeEndPoints) {
  std::vector<Pixel> diagonal;
  for (int i = 0; i < 320; ++i)
    diagonal.push_back({i, i, 16});
  EXPECT_EQ(Draw(-32768, -32768, 32767, 32767), diagonal);
  std::vector<Pixel> row;
  for (int i = 319; i >= 0; --i)
    row.push_back({i, 7, 16});
  EXPECT_EQ(Draw(32767, 7, -32768, 7), row);
  std::vector<Pixel> column;
  for (int i = 0; i < 400; ++i)
    column.push_back({3, i, 16});
  EXPECT_EQ(Draw(3, 32767, 3, -32768), column);

  const int16_t lines[][4] = {{-32768, -32768, 32767, 32766}, {-32768, 32767, 32767, -32768},
                              {32767, -32768, -32768, 32000}, {-32768, 0, 32767, 1},
                              {0, -32768, 1, 32767},          {32767, 32767, 32767, 32767}};
  for (const auto &l : lines) {
    std::vector<Pixel> got = Draw(l[0], l[1], l[2], l[3]); // Pixels checks the page bounds
    for (const Pixel &p : got)
      EXPECT_TRUE(p.colour >= 16 && p.colour <= 47) << p;
  }
  // The X-major line of slope 1/65535 runs along rows 0 and 1 of the page.
  std::vector<Pixel> shallow = Draw(-32768, 0, 32767, 1);
  EXPECT_EQ(shallow.size(), 2u * 320);
}

// A ramp with more intensity bits than the accumulator has: well defined.
TEST_F(WuLineTest, OddRampsStayOnThePage) {
  COLOUR wide;
  wide.BaseColour = 200;
  wide.NumLevels = 100;
  for (uint16_t bits : {0, 3, 16, 17, 65535}) {
    wide.IntensityBits = bits;
    StartTrace();
    mode.WuLine(0, 0, 300, 77, &wide);
    EXPECT_EQ(Pixels(Own(), mode.Offset).size(), 2u + 2 * 299) << bits;
  }
}

} // namespace
