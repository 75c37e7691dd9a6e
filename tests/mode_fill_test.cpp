// Spans, lines along rows and columns, rectangles and the page clear.
#include <map>
#include <utility>

#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::Pixel;
using fixture::TestMode;

using Count = std::map<std::pair<int, int>, int>; // (x, y) -> times written

class ModeFillTest : public AdapterTest {
protected:
  TestMode mode;

  // Every pixel the operation wrote, how often, and in which colour; the
  // stores it made.
  template <typename Draw> Count Drawn(Draw draw, int colour, size_t *stores = nullptr) {
    StartTrace();
    draw();
    std::vector<vga::Event> own = Own();
    if (stores) *stores = StoreCount(own);
    Count count;
    for (const Pixel &p : Stores(own)) {
      EXPECT_EQ(p.colour, colour) << p;
      ++count[{p.x, p.y}];
    }
    return count;
  }
  // Each pixel of the rectangle x0..x1, y0..y1 (inclusive, cut to the page) once.
  static Count Box(int x0, int y0, int x1, int y1) {
    Count count;
    for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < 400; ++y)
      for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < 320; ++x)
        count[{x, y}] = 1;
    return count;
  }
};

// Every start and end column modulo 4, spans within one byte and across
// several, both orders: each pixel once, and one store a plane byte.
TEST_F(ModeFillTest, HLineEveryStartAndEndColumn) {
  for (int from = 100; from < 108; ++from)
    for (int to = from; to < from + 13; ++to)
      for (bool reversed : {false, true}) {
        size_t stores = 0;
        Count got = Drawn(
            [&] {
              mode.hLine(static_cast<int16_t>(reversed ? to : from),
                         static_cast<int16_t>(reversed ? from : to), 7, 0x5A);
            },
            0x5A, &stores);
        ASSERT_EQ(got, Box(from, 7, to, 7)) << from << " to " << to << (reversed ? " reversed" : "");
        EXPECT_EQ(stores, static_cast<size_t>(to / 4 - from / 4 + 1)) << from << " to " << to;
      }
}

TEST_F(ModeFillTest, HLineCutToThePage) {
  struct Case {
    int x0, x1, y;
  } cases[] = {
      {-10, 5, 0},  {315, 400, 399}, {-5, -1, 3},   {320, 330, 3},        {-32768, 32767, 200},
      {5, -10, 1},  {32767, 300, 2}, {10, 20, -1},  {10, 20, 400},        {0, 319, 399},
      {319, 319, 9}, {0, 0, 0},      {-32768, -32768, 5}, {32767, 32767, 5},
  };
  for (const Case &c : cases) {
    Count got = Drawn([&] { mode.hLine(c.x0, c.x1, c.y, 3); }, 3);
    int lo = c.x0 < c.x1 ? c.x0 : c.x1, hi = c.x0 < c.x1 ? c.x1 : c.x0;
    Count want = c.y >= 0 && c.y < 400 ? Box(lo, c.y, hi, c.y) : Count{};
    EXPECT_EQ(got, want) << c.x0 << " to " << c.x1 << " row " << c.y;
  }
}

// A whole row: 80 stores for 320 pixels, all four planes each.
TEST_F(ModeFillTest, LongSpanTakesFourPixelsAStore) {
  size_t stores = 0;
  Count got = Drawn([&] { mode.hLine(0, 319, 123, 9); }, 9, &stores);
  EXPECT_EQ(got, Box(0, 123, 319, 123));
  EXPECT_EQ(stores, 80u);
}

TEST_F(ModeFillTest, VLine) {
  struct Case {
    int x, y0, y1;
  } cases[] = {{0, 0, 399}, {13, 50, 10}, {319, -5, 3}, {7, 395, 500}, {-1, 0, 10},
               {320, 0, 10}, {5, -20, -1}, {6, 400, 420}, {9, 42, 42}, {2, 32767, -32768}};
  for (const Case &c : cases) {
    StartTrace();
    mode.vLine(c.x, c.y0, c.y1, 11);
    std::vector<vga::Event> own = Own();
    Count got;
    for (const Pixel &p : Stores(own))
      ++got[{p.x, p.y}];
    int lo = c.y0 < c.y1 ? c.y0 : c.y1, hi = c.y0 < c.y1 ? c.y1 : c.y0;
    Count want = c.x >= 0 && c.x < 320 ? Box(c.x, lo, c.x, hi) : Count{};
    EXPECT_EQ(got, want) << c.x << ": " << c.y0 << " to " << c.y1;
    size_t masks = 0;
    for (const vga::Event &e : own)
      masks += e.kind == vga::Event::Out;
    EXPECT_EQ(masks, want.empty() ? 0u : 1u) << "one Map Mask write a line";
  }
}

TEST_F(ModeFillTest, RectangleFilledAndCut) {
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{10, 20, 30, 40},  {30, 40, 10, 20},     {-5, -5, 5, 5},   {300, 390, 400, 500},
               {3, 3, 3, 3},      {-100, 10, -1, 20},   {0, 0, 319, 399}, {-32768, -32768, 32767, 32767},
               {100, 401, 120, 410}, {1, 100, 2, 0}};
  for (const Case &c : cases) {
    Count got = Drawn([&] { mode.Rectangle(c.x0, c.y0, c.x1, c.y1, 200); }, 200);
    EXPECT_EQ(got, Box(c.x0 < c.x1 ? c.x0 : c.x1, c.y0 < c.y1 ? c.y0 : c.y1,
                       c.x0 < c.x1 ? c.x1 : c.x0, c.y0 < c.y1 ? c.y1 : c.y0))
        << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

// The drawing page only, in all four planes; the gap and the other page stay.
TEST_F(ModeFillTest, ClearFillsTheDrawingPage) {
  for (int page = 1; page >= 0; --page) {
    uint8_t colour = static_cast<uint8_t>(0x40 + page);
    vga::State before = adapter->state();
    mode.Clear(colour);
    const uint32_t from = page * 0x8000u;
    for (int p = 0; p < 4; ++p)
      for (uint32_t o = 0; o < 65536; ++o) {
        uint8_t want = o - from < 32000 ? colour : before.planes[p][o];
        ASSERT_EQ(Plane(p, o), want) << "plane " << p << " offset " << o;
      }
    EXPECT_EQ(adapter->state().seq[2], 0x0F);
    mode.FlipPage();
  }
}

} // namespace
