// Block copy from the second page to the first.
#include <string.h>

#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::InByte;
using fixture::OutByte;
using fixture::OutWord;
using fixture::SameEvents;
using fixture::TestMode;

// A byte that differs from plane to plane and from offset to offset.
uint8_t Pattern(int plane, uint32_t offset) {
  return static_cast<uint8_t>(offset * 13 + (offset >> 8) * 7 + plane * 61 + 1);
}

class ModeBlitTest : public AdapterTest {
protected:
  TestMode mode;
  vga::State before;

  // Both pages and the gap between them hold the pattern.
  void SetUp() override {
    vga::State s = adapter->state();
    for (int p = 0; p < 4; ++p)
      for (uint32_t o = 0; o < 65536; ++o)
        s.planes[p][o] = Pattern(p, o);
    adapter->Load(s);
    before = adapter->state();
  }

  // The first page as a copy of the rectangle of `bytes` x `rows` from byte
  // `from`, row `from_row` of the second page to byte `to`, row `to_row`.
  void ExpectCopied(int from, int from_row, int to, int to_row, int bytes, int rows) {
    for (int p = 0; p < 4; ++p)
      for (uint32_t o = 0; o < 65536; ++o) {
        uint8_t want = before.planes[p][o];
        int row = static_cast<int>(o / 80) - to_row, byte = static_cast<int>(o % 80) - to;
        if (o < 32000 && row >= 0 && row < rows && byte >= 0 && byte < bytes)
          want = before.planes[p][0x8000 + (from_row + row) * 80 + from + byte];
        if (Plane(p, o) != want) {
          ADD_FAILURE() << "plane " << p << " offset " << o << ": " << int(Plane(p, o)) << ", want "
                        << int(want);
          return;
        }
      }
  }
};

TEST_F(ModeBlitTest, CopiesAllFourPlanesRowByRow) {
  StartTrace();
  mode.Blitter(0, 0, 0, 0, 100, 100);
  std::vector<vga::Event> own = Own();
  ExpectCopied(0, 0, 0, 0, 25, 100);
  EXPECT_EQ(adapter->state().seq[2], 0x0F);
  EXPECT_EQ(adapter->state().gc[5], 0x40); // write mode back to 0

  // Map Mask, write mode 1 set around the moves, then put back.
  ASSERT_GE(own.size(), 4u + 2 * 2500 + 2);
  EXPECT_TRUE(
      SameEvents({own.begin(), own.begin() + 4}, {OutWord(0x3C4, 0x0F02), OutByte(0x3CE, 5),
                                                  InByte(0x3CF, 0x40), OutByte(0x3CF, 0x41)}));
  EXPECT_TRUE(SameEvents({own.end() - 2, own.end()}, {OutByte(0x3CE, 5), OutByte(0x3CF, 0x40)}));
  // Byte moves only, each from the second page to the first, first byte first.
  std::vector<vga::Event> moves(own.begin() + 4, own.end() - 2);
  ASSERT_EQ(moves.size(), 2u * 2500);
  for (size_t i = 0; i < moves.size(); i += 2) {
    uint32_t row = static_cast<uint32_t>(i / 2 / 25), byte = static_cast<uint32_t>(i / 2 % 25);
    ASSERT_EQ(moves[i].kind, vga::Event::Read);
    ASSERT_EQ(moves[i].width, 1);
    ASSERT_EQ(moves[i].where, 0xA8000 + row * 80 + byte);
    ASSERT_EQ(moves[i + 1].kind, vga::Event::Write);
    ASSERT_EQ(moves[i + 1].width, 1);
    ASSERT_EQ(moves[i + 1].where, 0xA0000 + row * 80 + byte);
  }
}

TEST_F(ModeBlitTest, SameResultWhicheverPageIsTheDrawingPage) {
  mode.Blitter(40, 7, 12, 30, 93, 61);
  vga::State with_page1 = adapter->state();
  adapter->Load(before);
  mode.Page = 0;
  mode.Offset = 0;
  mode.Blitter(40, 7, 12, 30, 93, 61);
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(0, memcmp(adapter->state().planes[p], with_page1.planes[p], 65536)) << p;
  EXPECT_EQ(mode.Page, 0);
  EXPECT_EQ(mode.Offset, 0);
  ExpectCopied(3, 30, 10, 7, 20, 31);
}

// Whole plane bytes: the source starts at byte dl >> 2, the destination at
// dx >> 2, and the width is (dr - dl) >> 2.
TEST_F(ModeBlitTest, RoundsToWholeBytes) {
  mode.Blitter(6, 1, 2, 3, 9, 5);
  ExpectCopied(0, 3, 1, 1, 1, 2);
}

TEST_F(ModeBlitTest, EmptyBlocksMoveNothingButStillSetTheMapMask) {
  const int16_t cases[][6] = {
      {0, 0, 0, 0, 100, 0}, {0, 0, 0, 50, 100, 10}, {0, 0, 5, 0, 5, 100},
      {0, 0, 5, 0, 8, 100}, {0, 0, 100, 0, 50, 10}, {0, 0, 0, 0, 3, 400},
  };
  for (const auto &c : cases) {
    mode.MAPMASK(1);
    StartTrace();
    mode.Blitter(c[0], c[1], c[2], c[3], c[4], c[5]);
    EXPECT_TRUE(SameEvents(Own(), {OutWord(0x3C4, 0x0F02)})) << c[2] << " " << c[4];
    EXPECT_EQ(adapter->state().seq[2], 0x0F);
  }
  ExpectCopied(0, 0, 0, 0, 0, 0);
}

// Blocks that reach off their page lose the bytes and rows that lie off it,
// on both sides at once; nothing outside the two pages is read or written.
TEST_F(ModeBlitTest, ClipsBothBlocksToThePage) {
  struct Case {
    int16_t dx, dy, dl, dt, dr, db;
    int from, from_row, to, to_row, bytes, rows;
  } cases[] = {
      {0, 0, 0, 0, 400, 450, 0, 0, 0, 0, 80, 400},
      {300, 390, 0, 0, 100, 100, 0, 0, 75, 390, 5, 10},
      {0, 0, -8, -5, 20, 10, 0, 0, 2, 5, 5, 10},
      {-4, -3, 0, 0, 40, 10, 1, 3, 0, 0, 9, 7},
      {0, 0, 316, 396, 330, 420, 79, 396, 0, 0, 1, 4},
      {32767, 32767, -32768, -32768, 32767, 32767, 0, 0, 0, 0, 0, 0},
      {-32768, -32768, 0, 0, 32767, 32767, 0, 0, 0, 0, 0, 0},
      {0, 0, -32768, 0, 32767, 1, 0, 0, 0, 0, 0, 0},
      {-32768, 0, -32768, 0, 32767, 1, 0, 0, 0, 0, 80, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << " " << c.dy << " " << c.dl << " " << c.dt << " "
                                      << c.dr << " " << c.db);
    adapter->Load(before);
    StartTrace();
    mode.Blitter(c.dx, c.dy, c.dl, c.dt, c.dr, c.db);
    for (const vga::Event &e : Own()) {
      if (e.kind == vga::Event::Read) {
        EXPECT_TRUE(e.where >= 0xA8000 && e.where < 0xA8000 + 32000) << fixture::Show(e);
      }
      if (e.kind == vga::Event::Write) {
        EXPECT_LT(e.where, 0xA0000u + 32000) << fixture::Show(e);
      }
    }
    ExpectCopied(c.from, c.from_row, c.to, c.to_row, c.bytes, c.rows);
    EXPECT_EQ(adapter->state().seq[2], 0x0F);
    EXPECT_EQ(adapter->state().gc[5], 0x40);
  }
}

} // namespace
