// Entering the 320 x 400 two-page mode, the row tables, and the pixel write.
#include "colour/colour.h"
#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::InByte;
using fixture::OutByte;
using fixture::OutWord;
using fixture::SameEvents;
using fixture::TestMode;
using fixture::WriteByte;

using ModeSetTest = AdapterTest;

// Checks the read-modify-write at events[i..i+2]: index, read, changed value.
void ExpectChange(const std::vector<vga::Event> &events, size_t i, uint16_t port, uint8_t index,
                  uint8_t and_mask, uint8_t or_mask) {
  // ASSERT leaves only this helper, not the calling test. It stops events[i + 1] and the iterators
  // below from running past the end of a short trace.
  ASSERT_LE(i + 3, events.size());
  // The value read comes from the trace itself, so the check is that the write alters only the
  // masked bits: a read of 0x0E with masks 0xF7 and 0x04 must be followed by 0x06.
  uint8_t read = static_cast<uint8_t>(events[i + 1].value);
  EXPECT_TRUE(SameEvents({events.begin() + i, events.begin() + i + 3},
                         {OutByte(port, index), InByte(port + 1, read),
                          OutByte(port + 1, static_cast<uint8_t>((read & and_mask) | or_mask))}))
      << "register " << std::hex << port << ":" << int(index);
}

TEST_F(ModeSetTest, ConstructorTalksToTheAdapterInOrder) {
  StartTrace();
  TestMode mode;
  std::vector<vga::Event> own = Own();

  // One BIOS call, three register changes of three events, the Map Mask word, the fill, then three
  // more changes: 64020 events. The fixed indexes below rest on this count, hence ASSERT.
  ASSERT_EQ(own.size(), 1u + 9 + 1 + 64000 + 9);
  EXPECT_EQ(own[0].kind, vga::Event::Bios);
  EXPECT_EQ(own[0].where, 0x0013u); // AH = 00h, AL = 13h
  ExpectChange(own, 1, 0x3C4, 4, 0xF7, 0x04);
  ExpectChange(own, 4, 0x3CE, 5, 0xFE, 0x00);
  ExpectChange(own, 7, 0x3CE, 6, 0xFD, 0x00);
  // The low byte is the index, 2, and the high byte the data, 0x0F: all four planes are enabled,
  // so each fill byte clears four pixels. This has to come before the fill.
  EXPECT_TRUE(SameEvents({own.begin() + 10, own.begin() + 11}, {OutWord(0x3C4, 0x0F02)}));
  // The fill: plane offsets 0 to 63999 and no further, so the last 768 bytes
  // of each plane of the second page keep what the mode set left there.
  for (uint32_t i = 0; i < 64000; ++i) {
    // The fill starts at event 11, after 1 + 9 + 1 events.
    const vga::Event &e = own[11 + i];
    if (!fixture::SameEvent(e, WriteByte(0xA0000 + i, 0))) {
      ADD_FAILURE() << "fill byte " << i << ": " << fixture::Show(e);
      // One missing or extra event would shift all that follow, so only the first mismatch is
      // reported.
      break;
    }
  }
  // Clearing the low five bits shows each row once instead of twice, which turns 200 rows into
  // 400.
  ExpectChange(own, 64011, 0x3D4, 9, 0xE0, 0x00);
  ExpectChange(own, 64014, 0x3D4, 0x14, 0xBF, 0x00);
  ExpectChange(own, 64017, 0x3D4, 0x17, 0xFF, 0x40);
}

TEST_F(ModeSetTest, LeavesTheUnchainedTwoPageMode) {
  TestMode mode;
  EXPECT_EQ(mode.Mode, _320by400in256);
  EXPECT_EQ(mode.Page, 1);
  // Drawing starts on page 1 while the start address checked below, registers 0x0C and 0x0D, is 0:
  // the display shows page 0.
  EXPECT_EQ(mode.Offset, 0x8000);
  EXPECT_EQ(mode.Width, 320);
  EXPECT_EQ(mode.Length, 400);
  for (int y = 0; y < 400; ++y)
    ASSERT_EQ(mode.ScanTable[y], y * 80) << y;
  EXPECT_NE(mode.Maxima, nullptr);
  EXPECT_NE(mode.Minima, nullptr);

  const vga::State &s = adapter->state();
  EXPECT_EQ(s.seq[2], 0x0F);
  EXPECT_EQ(s.seq[4], 0x06);
  EXPECT_EQ(s.gc[5], 0x40);
  EXPECT_EQ(s.gc[6], 0x05);
  EXPECT_EQ(s.crtc[9], 0x40);
  EXPECT_EQ(s.crtc[0x14], 0x00);
  EXPECT_EQ(s.crtc[0x17], 0xE3);
  EXPECT_EQ(s.crtc[0x0C], 0x00);
  EXPECT_EQ(s.crtc[0x0D], 0x00);
  // All 65536 bytes of each plane are read, including the 768 that the constructor's fill does not
  // reach.
  for (int p = 0; p < 4; ++p)
    for (uint32_t o = 0; o < 65536; ++o)
      if (Plane(p, o) != 0) {
        ADD_FAILURE() << "plane " << p << " offset " << o << " = " << int(Plane(p, o));
        return;
      }
}

TEST_F(ModeSetTest, HeapObjectWithoutMemoryIsNullAndTouchesNothing) {
  host::LimitAllocations(0);
  StartTrace();
  GRAPHICSMODE *mode = new GRAPHICSMODE(_320by400in256);
  // A new expression gives null only if its operator new is declared not to throw; the constructor
  // is then skipped, so the trace must be empty.
  EXPECT_EQ(mode, nullptr);
  EXPECT_TRUE(Own().empty());
}

TEST_F(ModeSetTest, HeapObjectLivesAndDiesWithoutChangingTheDisplay) {
  GRAPHICSMODE *mode = new GRAPHICSMODE(_320by400in256);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Length, 400);
  EXPECT_EQ(mode->ScanTable[399], 31920);
  // Column 1 leaves the Map Mask at 0x02, which differs from the 0x0F set by the constructor, so a
  // destructor that wrote the register would show.
  mode->PUTPIXEL(1, 0, 7);
  // The pointers are copied while the object still exists, because the test releases the tables
  // itself after the delete.
  int16_t *tables[3] = {mode->ScanTable, mode->Maxima, mode->Minima};
  vga::State before = adapter->state();
  StartTrace();
  delete mode;
  EXPECT_TRUE(Own().empty());
  EXPECT_EQ(adapter->state().seq[2], before.seq[2]); // Map Mask still plane 1
  EXPECT_EQ(adapter->state().seq[2], 0x02);
  for (int16_t *t : tables)
    pc::Release(t);
}

// The heap runs out before the first, the second or the third table: none
// is kept, and neither a line nor a polygon touches the adapter (nor memory
// through a missing table).
TEST_F(ModeSetTest, WithoutAllItsTablesNothingIsDrawn) {
  for (int tables = 0; tables < 3; ++tables) {
    SCOPED_TRACE(tables);
    host::LimitAllocations(tables);
    TestMode mode;
    // The limit is lifted as soon as the constructor is done, so that it bears on the mode's own
    // tables and not on later allocations.
    host::LimitAllocations(-1);
    EXPECT_EQ(mode.ScanTable, nullptr);
    EXPECT_EQ(mode.Maxima, nullptr);
    EXPECT_EQ(mode.Minima, nullptr);
    EXPECT_EQ(mode.Length, 0);
    EXPECT_EQ(mode.Width, 320); // the display itself is set up
    EXPECT_EQ(adapter->state().seq[4], 0x06);
    COLOUR ramp;
    ramp.NumLevels = 32;
    ramp.IntensityBits = 5;
    // The square lies wholly on a 320 x 400 page, so clipping cannot be the reason that nothing is
    // drawn.
    const INTPOINT square[4] = {{10, 10}, {60, 10}, {60, 50}, {10, 50}};
    StartTrace();
    mode.PUTPIXEL(0, 0, 5);
    mode.WuLine(0, 0, 10, 3, &ramp);
    mode.RenderPolygon(4, square, 9);
    EXPECT_TRUE(Own().empty());
  }
}

TEST_F(ModeSetTest, AnotherModeLeavesTheDisplayAloneAndDrawsNothing) {
  StartTrace();
  TestMode mode(static_cast<MODE>(1));
  EXPECT_TRUE(Own().empty());
  EXPECT_EQ(mode.Page, 1);
  EXPECT_EQ(mode.Offset, 0x8000);
  EXPECT_EQ(mode.Width, 0);
  EXPECT_EQ(mode.Length, 0);
  // Both calls share one trace, so the single event expected below also shows that PUTPIXEL adds
  // none.
  StartTrace();
  mode.PUTPIXEL(0, 0, 5);
  mode.Blitter(0, 0, 0, 0, 100, 100);
  // Only the Map Mask write of the block copy: no byte moves.
  EXPECT_TRUE(SameEvents(Own(), {OutWord(0x3C4, 0x0F02)}));
}

// Each word is the data shifted left by eight plus the index, cut to 16 bits: 0x1FF with index
// 0x0C gives 0x1FF0C, kept as 0xFF0C. SELECTPAGE takes the column's low two bits: 7 gives plane 3,
// mask 8, and -4 gives plane 0, mask 1.
TEST_F(ModeSetTest, IndexedRegisterWordsAreFormedInSixteenBits) {
  TestMode mode;
  struct Case {
    void (*call)(GRAPHICSMODE &);
    uint16_t port, word;
  } cases[] = {
      {[](GRAPHICSMODE &m) { m.TOINDEXREG(0x3D4, 0x80, 0x0C); }, 0x3D4, 0x800C},
      {[](GRAPHICSMODE &m) { m.TOINDEXREG(0x3D4, 0x1FF, 0x0C); }, 0x3D4, 0xFF0C},
      {[](GRAPHICSMODE &m) { m.MAPMASK(4); }, 0x3C4, 0x0402},
      {[](GRAPHICSMODE &m) { m.STARTHI(0x180); }, 0x3D4, 0x800C},
      {[](GRAPHICSMODE &m) { m.STARTLO(0x1234); }, 0x3D4, 0x340D},
      {[](GRAPHICSMODE &m) { m.SELECTPAGE(7); }, 0x3C4, 0x0802},
      {[](GRAPHICSMODE &m) { m.SELECTPAGE(-4); }, 0x3C4, 0x0102},
  };
  for (const Case &c : cases) {
    StartTrace();
    c.call(mode);
    EXPECT_TRUE(SameEvents(Own(), {OutWord(c.port, c.word)})) << std::hex << c.word;
  }
}

TEST_F(ModeSetTest, AddressesOfThePagesAndThePlanes) {
  TestMode mode;
  const int16_t points[][2] = {{0, 0}, {5, 1}, {319, 399}, {128, 390}};
  for (const auto &p : points) {
    for (uint16_t page : {0, 1}) {
      mode.Page = page;
      // Page and Offset are separate fields and must be changed together, here and in the pixel
      // test.
      mode.Offset = static_cast<uint16_t>(page * 0x8000);
      pc::FAR<uint8_t> first = mode.GETPAGEADDRESS(p[0], p[1]);
      EXPECT_EQ(first.Segment(), 0xA000);
      EXPECT_EQ(first.Offset(), p[1] * 80 + (p[0] >> 2));
      // GETPAGEADDRESS leaves the page out and GETADDRESS adds it. The last pixel, (319, 399), is
      // at 31920 + 79 = 31999, and on page 1 at 64767, which still fits a 16-bit offset.
      EXPECT_EQ(mode.GETADDRESS(p[0], p[1]).Offset(), first.Offset() + page * 0x8000);
    }
    // The four columns of a byte share its address.
    int16_t base = static_cast<int16_t>(p[0] & ~3);
    for (int16_t x = base; x < base + 4; ++x)
      EXPECT_EQ(mode.GETADDRESS(x, p[1]), mode.GETADDRESS(base, p[1]));
  }
}

// For (6, 2) on page 1 the byte is 0x8000 + 2 * 80 + 1 and the plane 6 & 3 = 2, so the mask is 4.
// Colours keep their low byte: 0x1FF is stored as 0xFF, -2 as 0xFE.
TEST_F(ModeSetTest, PixelSelectsItsPlaneThenStoresOneByte) {
  TestMode mode;
  struct Case {
    uint16_t page;
    int16_t x, y, colour;
    uint16_t mask_word;
    uint32_t offset;
    uint8_t stored;
  } cases[] = {
      {1, 0, 0, 0x21, 0x0102, 0x8000, 0x21},     {0, 5, 1, 0x42, 0x0202, 81, 0x42},
      {1, 319, 399, 0x63, 0x0802, 0xFCFF, 0x63}, {1, 6, 2, 0x1FF, 0x0402, 0x8000 + 161, 0xFF},
      {0, 128, 390, -2, 0x0102, 31232, 0xFE},
  };
  for (const Case &c : cases) {
    mode.Page = c.page;
    mode.Offset = static_cast<uint16_t>(c.page * 0x8000);
    StartTrace();
    mode.PUTPIXEL(c.x, c.y, c.colour);
    EXPECT_TRUE(
        SameEvents(Own(), {OutWord(0x3C4, c.mask_word), WriteByte(0xA0000 + c.offset, c.stored)}))
        << c.x << ", " << c.y;
    int plane = c.x & 3;
    // The other planes can be expected to hold 0 only because no two cases share an offset; a new
    // case needs one of its own.
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(Plane(p, c.offset), p == plane ? c.stored : 0) << c.x << ", " << c.y;
    EXPECT_EQ(adapter->state().seq[2], c.mask_word >> 8);
  }
}

TEST_F(ModeSetTest, PixelOffThePageWritesNothing) {
  TestMode mode;
  // The first four points lie just past each edge. Unchecked, (320, 0) would give offset 80, the
  // first byte of row 1. In (400, 320) only x is out of range, which catches swapped limits.
  const int16_t points[][2] = {{-1, 0},     {320, 0},   {0, -1},         {0, 400},
                               {-32768, 5}, {5, 32767}, {32767, -32768}, {400, 320}};
  for (const auto &p : points) {
    StartTrace();
    mode.PUTPIXEL(p[0], p[1], 9);
    // An empty trace means that the range check comes before the Map Mask write too, not just
    // before the store.
    EXPECT_TRUE(Own().empty()) << p[0] << ", " << p[1];
  }
}

} // namespace
