// Colour ramps: the levels, the gamma table, PaletteBlock and the DAC load.
#include <string.h>

#include "colour/colour.h"
#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::TestMode;

class ColourRampTest : public AdapterTest {
protected:
  // Every DAC register holds 1, 2, 3: no ramp makes that triple (2 and 3
  // are not in the gamma table).
  void MarkDac() {
    vga::State s = adapter->state();
    for (auto &e : s.dac)
      e[0] = 1, e[1] = 2, e[2] = 3;
    adapter->Load(s);
  }
  bool Marked(int reg) const {
    const uint8_t *e = adapter->state().dac[reg];
    return e[0] == 1 && e[1] == 2 && e[2] == 3;
  }
  // Registers first to end - 1 hold PaletteBlock rows row0 onward; all others are untouched.
  void ExpectLoaded(int first, int end, int row0) {
    for (int r = 0; r < 256; ++r) {
      const uint8_t *e = adapter->state().dac[r];
      if (r >= first && r < end) {
        const uint8_t *row = PaletteBlock[row0 + r - first];
        EXPECT_TRUE(e[0] == row[0] && e[1] == row[1] && e[2] == row[2]) << "register " << r;
      } else {
        EXPECT_TRUE(Marked(r)) << "register " << r << " was loaded";
      }
    }
  }
  int BiosCalls() {
    int calls = 0;
    for (const vga::Event &e : Own())
      if (e.kind == vga::Event::Bios && e.where == 0x1012)
        ++calls;
      else
        ADD_FAILURE() << "a ramp touches nothing but the DAC load: " << fixture::Show(e);
    return calls;
  }
};

TEST_F(ColourRampTest, GreyRampLandsInTheDac) {
  TestMode mode;
  vga::State before = adapter->state();
  StartTrace();
  COLOUR grey(16, 32, 5, 47, 47, 47);
  EXPECT_EQ(BiosCalls(), 1);
  const uint8_t want[32] = {55, 54, 54, 53, 52, 51, 51, 49, 49, 48, 47, 46, 45, 44, 43, 41,
                            41, 39, 38, 37, 36, 34, 33, 31, 29, 27, 26, 23, 21, 17, 14, 0};
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 3; ++c) {
      uint8_t expected = r >= 16 && r < 48 ? want[r - 16] : before.dac[r][c];
      EXPECT_EQ(adapter->state().dac[r][c], expected) << "register " << r << " column " << c;
    }
  int16_t base, levels;
  uint16_t bits;
  grey.Get(&base, &levels, &bits);
  EXPECT_EQ(base, 16);
  EXPECT_EQ(levels, 32);
  EXPECT_EQ(bits, 5);
}

TEST_F(ColourRampTest, GammaTableIsTheBindingOne) {
  const uint8_t want[64] = {0,  10, 14, 17, 19, 21, 23, 24, 26, 27, 28, 29, 31, 32, 33, 34,
                            35, 36, 37, 37, 38, 39, 40, 41, 41, 42, 43, 44, 44, 45, 46, 46,
                            47, 48, 48, 49, 49, 50, 51, 51, 52, 52, 53, 53, 54, 54, 55, 55,
                            56, 56, 57, 57, 58, 58, 59, 59, 60, 60, 61, 61, 62, 62, 63, 63};
  EXPECT_EQ(0, memcmp(GammaTable, want, 64));
}

// Linear intensities exactly halfway between two integers: the 80-bit steps
// decide which way they go.
TEST_F(ColourRampTest, HalfwayLevelsFollowTheExtendedRounding) {
  struct Case {
    int16_t levels, max, level;
    uint8_t red;
  } cases[] = {{3, 1, 1, 10}, {7, 3, 5, 10}, {5, 1, 2, 10}, {3, 63, 1, GammaTable[32]}};
  for (const Case &c : cases) {
    COLOUR ramp(0, c.levels, 0, c.max, 0, 0);
    EXPECT_EQ(PaletteBlock[c.level][0], c.red) << c.levels << " levels, max " << c.max;
    EXPECT_EQ(adapter->state().dac[c.level][0], c.red);
  }
  // The 7-level case tells the formats apart: in double precision 5 / 6
  // rounds up and the same four steps give index 0.
  volatile double q = 5.0 / 6.0, r = 1.0 - q, s = 3.0 * r, t = s + 0.5;
  EXPECT_EQ(static_cast<int>(t), 0);
}

TEST_F(ColourRampTest, EndsOfARamp) {
  struct Case {
    int16_t base, levels, red, green, blue;
  } cases[] = {{0, 2, 63, 0, 30},
               {100, 32, 47, 63, 1},
               {255, 1, 20, 40, 60},
               {0, 256, 63, 62, 0},
               {40, 64, 0, 0, 0}};
  for (const Case &c : cases) {
    MarkDac();
    StartTrace();
    COLOUR ramp(c.base, c.levels, 5, c.red, c.green, c.blue);
    EXPECT_EQ(BiosCalls(), 1);
    const uint8_t *peak = PaletteBlock[0];
    EXPECT_EQ(peak[0], GammaTable[c.red]);
    EXPECT_EQ(peak[1], GammaTable[c.green]);
    EXPECT_EQ(peak[2], GammaTable[c.blue]);
    if (c.levels > 1) {
      const uint8_t *last = PaletteBlock[c.levels - 1];
      EXPECT_TRUE(last[0] == 0 && last[1] == 0 && last[2] == 0) << c.levels;
    }
    for (int j = 1; j < c.levels; ++j)
      for (int k = 0; k < 3; ++k)
        ASSERT_LE(PaletteBlock[j][k], PaletteBlock[j - 1][k]);
    ExpectLoaded(c.base, c.base + c.levels, 0);
  }
}

TEST_F(ColourRampTest, ShorterRampLeavesTheRowsBehindIt) {
  COLOUR first(0, 64, 6, 63, 40, 20);
  uint8_t rows[64][3];
  memcpy(rows, PaletteBlock, sizeof rows);
  MarkDac();
  StartTrace();
  first.Set(100, 32, 5, 10, 20, 30);
  EXPECT_EQ(BiosCalls(), 1);
  EXPECT_EQ(0, memcmp(PaletteBlock[32], rows[32], 32 * 3));
  EXPECT_NE(0, memcmp(PaletteBlock[0], rows[0], 32 * 3));
  ExpectLoaded(100, 132, 0);
  EXPECT_EQ(first.BaseColour, 100);
  EXPECT_EQ(first.NumLevels, 32);
}

// Out of the DAC's range: only registers 0 to 255 are loaded, from the rows
// that belong to them, and the ramp keeps the caller's values.
TEST_F(ColourRampTest, OutOfRangeValuesAreCutBackToTheDac) {
  struct Case {
    int16_t base, levels, red, green, blue;
    int first, end, row0; // registers loaded and the row of the first
    uint8_t peak[3];      // row 0
  } cases[] = {
      {-5, 10, 63, 63, 63, 0, 5, 5, {63, 63, 63}},
      {250, 10, 63, 63, 63, 250, 256, 0, {63, 63, 63}},
      {0, 300, 63, 10, 0, 0, 256, 0, {63, 28, 0}},
      {-100, 300, 63, 10, 0, 0, 156, 100, {63, 28, 0}},
      {10, 1, 40, 80, -3, 10, 11, 0, {GammaTable[40], 63, 0}},
      {0, 4, 100, -1, 32767, 0, 4, 0, {63, 0, 63}},
      {-32768, 32767, 1, 1, 1, 0, 0, 0, {10, 10, 10}},
      {300, 10, 1, 1, 1, 0, 0, 0, {10, 10, 10}},
      {256, 1, 1, 1, 1, 0, 0, 0, {10, 10, 10}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base << ", " << c.levels);
    MarkDac();
    StartTrace();
    COLOUR ramp(c.base, c.levels, 7, c.red, c.green, c.blue);
    EXPECT_EQ(BiosCalls(), c.first < c.end ? 1 : 0);
    EXPECT_TRUE(PaletteBlock[0][0] == c.peak[0] && PaletteBlock[0][1] == c.peak[1] &&
                PaletteBlock[0][2] == c.peak[2]);
    ExpectLoaded(c.first, c.end, c.row0);
    EXPECT_TRUE(ramp.BaseColour == c.base && ramp.NumLevels == c.levels &&
                ramp.IntensityBits == 7 && ramp.MaxRed == c.red && ramp.MaxGreen == c.green &&
                ramp.MaxBlue == c.blue);
  }
}

TEST_F(ColourRampTest, NoLevelsLoadNothing) {
  COLOUR previous(0, 8, 3, 63, 63, 63);
  uint8_t rows[256][3];
  memcpy(rows, PaletteBlock, sizeof rows);
  for (int16_t levels : {0, -1, -32768}) {
    MarkDac();
    StartTrace();
    COLOUR ramp(20, levels, 3, 63, 63, 63);
    EXPECT_EQ(BiosCalls(), 0);
    EXPECT_EQ(0, memcmp(PaletteBlock, rows, sizeof rows));
    ExpectLoaded(0, 0, 0);
    int16_t base, got;
    uint16_t bits;
    ramp.Get(&base, &got, &bits);
    EXPECT_EQ(got, levels);
  }
}

TEST_F(ColourRampTest, ModeSetReplacesARampWithTheDefaultPalette) {
  TestMode first;
  vga::State fresh = adapter->state();
  COLOUR grey(16, 32, 5, 47, 47, 47);
  ASSERT_NE(0, memcmp(adapter->state().dac, fresh.dac, sizeof fresh.dac));
  TestMode second;
  EXPECT_EQ(0, memcmp(adapter->state().dac, fresh.dac, sizeof fresh.dac));
}

TEST_F(ColourRampTest, HeapRampWithoutMemoryIsNullAndTouchesNothing) {
  host::LimitAllocations(0);
  StartTrace();
  COLOUR *ramp = new COLOUR(16, 32, 5, 47, 47, 47);
  EXPECT_EQ(ramp, nullptr);
  EXPECT_TRUE(Own().empty());
  host::LimitAllocations(-1);
  ramp = new COLOUR(16, 32, 5, 47, 47, 47);
  ASSERT_NE(ramp, nullptr);
  EXPECT_EQ(ramp->NumLevels, 32);
  delete ramp;
}

} // namespace
