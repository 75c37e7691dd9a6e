// Video memory through the CPU window: addressing, Map Mask, latches and
// the write modes.
#include <gtest/gtest.h>

#include "vga/adapter.h"
#include "vga_support.h"

using vga_test::Set;

namespace {

const uint16_t SEQ = 0x3C4, GC = 0x3CE;

void Planes(vga::Adapter &a, uint32_t offset, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
  auto s = vga_test::NewState();
  *s = a.state();
  s->planes[0][offset] = p0;
  s->planes[1][offset] = p1;
  s->planes[2][offset] = p2;
  s->planes[3][offset] = p3;
  a.Load(*s);
}

std::vector<uint8_t> At(const vga::Adapter &a, uint32_t offset) {
  const auto &p = a.state().planes;
  return {p[0][offset], p[1][offset], p[2][offset], p[3][offset]};
}

TEST(VgaMemory, Chain4PutsOffsetAInPlaneA3AtAAnd3) {
  for (uint32_t base : {0x0000u, 0x4000u, 0xFFE0u}) {
    vga::Adapter a;
    vga::Bios(a).SetMode(0x13);
    for (uint32_t i = 0; i < 0x20; ++i)
      a.Write8(0xA0000 + base + i, static_cast<uint8_t>(0x80 + i));
    for (uint32_t k = 0; k < 8; ++k)
      for (int p = 0; p < 4; ++p) {
        uint32_t at = base + 4 * k;
        ASSERT_EQ(a.state().planes[p][at], 0x80 + 4 * k + p) << std::hex << base << " " << k;
        ASSERT_EQ(a.state().planes[p][at + 1], 0) << "offsets 4k+1..3 stay untouched";
      }
    // Reads go the same way, whatever Read Map Select says.
    Set(a, GC, 4, 3);
    EXPECT_EQ(a.Read8(0xA0000 + base + 5), 0x85);
  }
}

TEST(VgaMemory, MapMaskGatesChain4Writes) {
  vga::Adapter a;
  vga::Bios(a).SetMode(0x13);
  Set(a, SEQ, 2, 0x01);
  for (uint32_t i = 0; i < 8; ++i)
    a.Write8(0xA0000 + i, 0xEE);
  EXPECT_EQ(At(a, 0), (std::vector<uint8_t>{0xEE, 0, 0, 0}));
  EXPECT_EQ(At(a, 4), (std::vector<uint8_t>{0xEE, 0, 0, 0}));
}

TEST(VgaMemory, UnchainedOffsetIsTheSameByteOfEveryMaskedPlane) {
  vga::Adapter a;
  vga_test::Unchained(a);
  struct Case {
    uint8_t mask, value;
    uint32_t offset;
    std::vector<uint8_t> planes;
  };
  const Case cases[] = {{0x0F, 0x11, 0x0000, {0x11, 0x11, 0x11, 0x11}},
                        {0x01, 0x22, 0x8000, {0x22, 0, 0, 0}},
                        {0x08, 0x33, 0xFCFF, {0, 0, 0, 0x33}},
                        {0x06, 0x44, 0x0051, {0, 0x44, 0x44, 0}},
                        {0x00, 0x55, 0x0100, {0, 0, 0, 0}}};
  for (const Case &c : cases) {
    Set(a, SEQ, 2, c.mask);
    a.Write8(0xA0000 + c.offset, c.value);
    EXPECT_EQ(At(a, c.offset), c.planes) << std::hex << c.offset;
  }
  Planes(a, 0x1234, 1, 2, 3, 4);
  for (uint8_t p = 0; p < 4; ++p) {
    Set(a, GC, 4, p);
    EXPECT_EQ(a.Read8(0xA1234), p + 1);
  }
}

TEST(VgaMemory, OnlyTheMappedWindowResponds) {
  struct Case {
    uint8_t gc6;
    uint32_t inside, outside;
  };
  const Case cases[] = {{0x01, 0xBFFFF, 0x9FFFF},
                        {0x05, 0xAFFFF, 0xB0000},
                        {0x09, 0xB7FFF, 0xB8000},
                        {0x0D, 0xB8000, 0xB7FFF}};
  for (const Case &c : cases) {
    vga::Adapter a;
    vga_test::Unchained(a);
    Set(a, GC, 6, c.gc6);
    a.Write8(c.inside, 0x5A);
    a.Write8(c.outside, 0xA5);
    EXPECT_EQ(a.Read8(c.inside), 0x5A) << std::hex << c.inside;
    EXPECT_EQ(a.Read8(c.outside), 0xFF) << std::hex << c.outside;
    int found = 0;
    for (auto &plane : a.state().planes)
      for (uint8_t b : plane)
        found += b == 0xA5;
    EXPECT_EQ(found, 0);
  }
}

TEST(VgaMemory, TextModeLeavesA000Unmapped) {
  vga::Adapter a; // 03h: memory map B8000-BFFFF
  for (uint32_t addr : {0xA0000u, 0xA0100u, 0xA1234u, 0xAFFFFu}) {
    a.Write8(addr, 0x42);
    EXPECT_EQ(a.Read8(addr), 0xFF) << std::hex << addr;
  }
  a.Write8(0xB8000, 0x41);
  EXPECT_EQ(a.Read8(0xB8000), 0x41);
}

// The checked cases: planes hold `latch` (loaded by a read), then one write.
TEST(VgaMemory, WriteModesCombineDataSetResetLatchesAndBitMask) {
  struct Case {
    const char *what;
    uint8_t mode, sr, enable, rotate_function, bit_mask, data;
    std::vector<uint8_t> latch, want;
  };
  const Case cases[] = {
      {"set/reset 05 on all planes",
       0,
       0x05,
       0x0F,
       0x00,
       0xFF,
       0x00,
       {0, 0, 0, 0},
       {0xFF, 0, 0xFF, 0}},
      {"set/reset on planes 0-1 only",
       0,
       0x01,
       0x03,
       0x00,
       0xFF,
       0xAB,
       {0, 0, 0, 0},
       {0xFF, 0, 0xAB, 0xAB}},
      {"bit mask 0F",
       0,
       0,
       0,
       0x00,
       0x0F,
       0x3C,
       {0xFF, 0x00, 0xFF, 0x00},
       {0xFC, 0x0C, 0xFC, 0x0C}},
      {"XOR with latch",
       0,
       0,
       0,
       0x18,
       0xFF,
       0x0F,
       {0x11, 0x11, 0x11, 0x11},
       {0x1E, 0x1E, 0x1E, 0x1E}},
      {"AND with latch",
       0,
       0,
       0,
       0x08,
       0xFF,
       0x0F,
       {0x13, 0x13, 0x13, 0x13},
       {0x03, 0x03, 0x03, 0x03}},
      {"OR with latch",
       0,
       0,
       0,
       0x10,
       0xFF,
       0x0F,
       {0x30, 0x30, 0x30, 0x30},
       {0x3F, 0x3F, 0x3F, 0x3F}},
      {"rotate 1", 0, 0, 0, 0x01, 0xFF, 0x81, {0, 0, 0, 0}, {0xC0, 0xC0, 0xC0, 0xC0}},
      {"mode 1 stores the latches", 1, 0x0F, 0x0F, 0x18, 0x00, 0x55, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"mode 2 expands data bits",
       2,
       0,
       0,
       0x00,
       0xF0,
       0x05,
       {0x0F, 0x0F, 0x0F, 0x0F},
       {0xFF, 0x0F, 0xFF, 0x0F}},
      {"mode 3 data selects set/reset",
       3,
       0x06,
       0x00,
       0x00,
       0xFF,
       0x3C,
       {0x81, 0x81, 0x81, 0x81},
       {0x81, 0xBD, 0xBD, 0x81}},
      {"mode 3 through bit mask",
       3,
       0x0F,
       0x00,
       0x00,
       0x0F,
       0xFF,
       {0, 0, 0, 0},
       {0x0F, 0x0F, 0x0F, 0x0F}},
  };
  for (const Case &c : cases) {
    vga::Adapter a;
    vga_test::Unchained(a);
    Planes(a, 0x10, c.latch[0], c.latch[1], c.latch[2], c.latch[3]);
    a.Read8(0xA0010);
    Set(a, GC, 0, c.sr);
    Set(a, GC, 1, c.enable);
    Set(a, GC, 3, c.rotate_function);
    Set(a, GC, 8, c.bit_mask);
    Set(a, GC, 5, static_cast<uint8_t>(0x40 | c.mode));
    a.Write8(0xA0010, c.data);
    EXPECT_EQ(At(a, 0x10), c.want) << c.what;
  }
}

TEST(VgaMemory, CopyInWriteMode0DuplicatesPlane0AndMode1CopiesAllPlanes) {
  for (int mode : {0, 1}) {
    vga::Adapter a;
    vga_test::Unchained(a);
    Planes(a, 0x8000, 0x11, 0x22, 0x33, 0x44);
    Planes(a, 0x8001, 0x55, 0x66, 0x77, 0x88);
    Set(a, GC, 5, static_cast<uint8_t>(0x40 | mode));
    for (uint32_t i = 0; i < 2; ++i)
      a.Write8(0xA0000 + i, a.Read8(0xA8000 + i));
    if (mode == 0) {
      EXPECT_EQ(At(a, 0), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
      EXPECT_EQ(At(a, 1), (std::vector<uint8_t>{0x55, 0x55, 0x55, 0x55}));
    } else {
      EXPECT_EQ(At(a, 0), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
      EXPECT_EQ(At(a, 1), (std::vector<uint8_t>{0x55, 0x66, 0x77, 0x88}));
    }
  }
}

TEST(VgaMemory, ReadMode1ComparesColours) {
  vga::Adapter a;
  vga_test::Unchained(a);
  Planes(a, 0, 0xF0, 0xCC, 0xAA, 0x00);
  Set(a, GC, 5, 0x48);
  Set(a, GC, 2, 0x03); // colour 3: planes 0 and 1 set, 2 and 3 clear
  Set(a, GC, 7, 0x0F);
  EXPECT_EQ(a.Read8(0xA0000), 0xC0 & ~0xAA & 0xFF);
  Set(a, GC, 7, 0x03); // planes 2 and 3 don't care
  EXPECT_EQ(a.Read8(0xA0000), 0xC0);
  Set(a, GC, 7, 0x00);
  EXPECT_EQ(a.Read8(0xA0000), 0xFF);
  EXPECT_EQ(a.Latch(2), 0xAA);
}

TEST(VgaMemory, OddEvenSplitsEvenAndOddOffsets) {
  vga::Adapter a;
  vga_test::Unchained(a);
  Set(a, SEQ, 4, 0x02); // odd/even, no chain-4
  Set(a, SEQ, 2, 0x03);
  a.Write8(0xA0010, 0x20);
  a.Write8(0xA0011, 0x07);
  EXPECT_EQ(At(a, 0x10), (std::vector<uint8_t>{0x20, 0x07, 0, 0}));
  EXPECT_EQ(At(a, 0x11), (std::vector<uint8_t>{0, 0, 0, 0}));
  Set(a, GC, 5, 0x10);
  EXPECT_EQ(a.Read8(0xA0011), 0x07);
  EXPECT_EQ(a.Read8(0xA0010), 0x20);
}

TEST(VgaMemory, RamDisableInMiscDropsAccesses) {
  vga::Adapter a;
  vga_test::Unchained(a);
  a.Out8(0x3C2, 0x61);
  a.Write8(0xA0000, 0x12);
  EXPECT_EQ(a.Read8(0xA0000), 0xFF);
  a.Out8(0x3C2, 0x63);
  EXPECT_EQ(a.Read8(0xA0000), 0x00);
}

TEST(VgaMemory, TraceRecordsReadsAndWrites) {
  vga::Adapter a;
  vga_test::Unchained(a);
  a.trace.on = true;
  a.Write8(0xA0007, 0x99);
  a.Read8(0xA0007);
  a.Read8(0x12345);
  ASSERT_EQ(a.trace.events.size(), 3u);
  EXPECT_EQ(a.trace.events[0].kind, vga::Event::Write);
  EXPECT_EQ(a.trace.events[0].where, 0xA0007u);
  EXPECT_EQ(a.trace.events[0].value, 0x99u);
  EXPECT_EQ(a.trace.events[1].kind, vga::Event::Read);
  EXPECT_EQ(a.trace.events[1].value, 0x99u);
  EXPECT_EQ(a.trace.events[2].value, 0xFFu);
}

} // namespace
