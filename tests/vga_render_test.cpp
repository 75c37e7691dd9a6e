// Scan-out: what the monitor shows for the registers and memory.
#include <gtest/gtest.h>

#include <random>

#include "vga/adapter.h"
#include "vga_support.h"

using vga_test::Set;

namespace {

uint32_t Colour(const vga::State &s, uint8_t index) {
  auto level = [](uint8_t v) { return (v * 255u + 31u) / 63u; };
  const uint8_t *e = s.dac[index];
  return (level(e[0]) << 16) | (level(e[1]) << 8) | level(e[2]);
}

uint8_t Pattern(uint32_t row, uint32_t byte, uint32_t plane) {
  return static_cast<uint8_t>(row * 7 + byte * 3 + plane * 64 + 1);
}

// The unchained mode with page 0 and page 1 filled from Pattern (page 1 with
// the pattern's rows reversed).
void FillPages(vga::Adapter &a) {
  auto s = vga_test::NewState();
  *s = a.state();
  for (uint32_t r = 0; r < 400; ++r)
    for (uint32_t b = 0; b < 80; ++b)
      for (uint32_t p = 0; p < 4; ++p) {
        s->planes[p][80 * r + b] = Pattern(r, b, p);
        s->planes[p][0x8000 + 80 * r + b] = Pattern(399 - r, b, p);
      }
  a.Load(*s);
}

TEST(VgaRender, UnchainedShows400RowsOf80BytesPerPlane) {
  vga::Adapter a;
  vga_test::Unchained(a);
  FillPages(a);
  vga::Frame f;
  a.Scanout(f);
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 400);
  for (uint32_t r = 0; r < 400; ++r)
    for (uint32_t x = 0; x < 320; ++x)
      ASSERT_EQ(f.rgb[r * 320 + x], Colour(a.state(), Pattern(r, x / 4, x % 4))) << x << "," << r;
  vga::Render(a.state(), 0x8000, f);
  for (uint32_t r = 0; r < 400; r += 57)
    for (uint32_t x = 0; x < 320; x += 13)
      ASSERT_EQ(f.rgb[r * 320 + x], Colour(a.state(), Pattern(399 - r, x / 4, x % 4)))
          << x << "," << r;
}

// In 256-colour mode each half of a pixel byte still passes through Color
// Plane Enable and the attribute palette before it reaches the DAC.
TEST(VgaRender, AttributePaletteAppliesToEachHalfOfA256ColourPixel) {
  vga::Adapter a;
  vga_test::Unchained(a);
  auto s = vga_test::NewState();
  *s = a.state();
  s->planes[0][0] = 0x2C; // pixel (0, 0)
  s->planes[1][0] = 0x5F; // pixel (1, 0)
  s->attr[0x0C] = 0x00;   // palette entry C: 0
  vga::Frame f;
  vga::Render(*s, 0, f);
  EXPECT_EQ(f.rgb[0], Colour(*s, 0x20));
  EXPECT_EQ(f.rgb[1], Colour(*s, 0x5F));
  s->attr[0x12] = 0x07; // Color Plane Enable: bit 3 of each half masked off
  vga::Render(*s, 0, f);
  EXPECT_EQ(f.rgb[0], Colour(*s, 0x24));
  EXPECT_EQ(f.rgb[1], Colour(*s, 0x57));
}

TEST(VgaRender, PixelsWrittenThroughTheMapMaskLandWhereTheyShow) {
  vga::Adapter a;
  vga_test::Unchained(a);
  struct Case {
    uint32_t x, y;
    uint8_t colour;
  };
  const Case cases[] = {{0, 0, 9}, {5, 1, 10}, {319, 399, 12}, {128, 390, 14}};
  for (const Case &c : cases) {
    Set(a, 0x3C4, 2, static_cast<uint8_t>(1 << (c.x & 3)));
    a.Write8(0xA0000 + 80 * c.y + (c.x >> 2), c.colour);
  }
  vga::Frame f;
  a.Scanout(f);
  for (const Case &c : cases)
    EXPECT_EQ(f.rgb[c.y * 320 + c.x], Colour(a.state(), c.colour));
  EXPECT_EQ(f.rgb[1], 0u); // its neighbour in the same byte, another plane
}

TEST(VgaRender, Mode13hShows200RowsTwice) {
  vga::Adapter a;
  vga::Bios(a).SetMode(0x13);
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 320; ++x)
      a.Write8(0xA0000 + 320 * y + x, static_cast<uint8_t>(x ^ y));
  vga::Frame f;
  a.Scanout(f);
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 400);
  for (uint32_t y = 0; y < 400; ++y)
    for (uint32_t x = 0; x < 320; ++x)
      ASSERT_EQ(f.rgb[y * 320 + x], Colour(a.state(), static_cast<uint8_t>(x ^ (y / 2))))
          << x << "," << y;
}

// Each register the unchained mode depends on, left at its 13h value (or
// otherwise wrong), changes the picture.
TEST(VgaRender, AWrongRegisterGivesAWrongPicture) {
  struct Case {
    uint16_t port;
    uint8_t index, value;
  };
  const Case cases[] = {{0x3D4, 0x09, 0x41}, {0x3D4, 0x14, 0x40}, {0x3D4, 0x17, 0xA3},
                        {0x3D4, 0x13, 0x50}, {0x3D4, 0x0C, 0x01}, {0x3C4, 0x00, 0x01},
                        {0x3C4, 0x01, 0x21}, {0x3CE, 0x05, 0x00}, {0x3D4, 0x12, 0x80}};
  vga::Adapter good;
  vga_test::Unchained(good);
  FillPages(good);
  good.Advance(good.FrameDots());
  vga::Frame want;
  good.Scanout(want);
  for (const Case &c : cases) {
    vga::Adapter a;
    vga_test::Unchained(a);
    FillPages(a);
    Set(a, c.port, c.index, c.value);
    a.Advance(a.FrameDots());
    vga::Frame f;
    a.Scanout(f);
    EXPECT_NE(f.rgb, want.rgb) << std::hex << c.port << " " << int(c.index) << " = "
                               << int(c.value);
  }
}

TEST(VgaRender, DacMaskAndPasApplyToScanout) {
  vga::Adapter a;
  vga_test::Unchained(a);
  a.Write8(0xA0000, 0x1F); // mask 0F: the pixel in every plane
  vga::Frame f;
  a.Out8(0x3C6, 0x0F);
  a.Scanout(f);
  EXPECT_EQ(f.rgb[0], Colour(a.state(), 0x0F));
  a.In8(0x3DA);
  a.Out8(0x3C0, 0x00); // index without PAS: the screen goes blank
  a.Scanout(f);
  EXPECT_EQ(f.rgb[0], 0u);
  a.Out8(0x3C0, 0x00);
  a.Out8(0x3C0, 0x20);
  a.Scanout(f);
  EXPECT_EQ(f.rgb[0], Colour(a.state(), 0x0F));
}

TEST(VgaRender, TextModeIsABlank720By400Screen) {
  vga::Adapter a;
  a.Write8(0xB8000, 0x41);
  a.Write8(0xB8001, 0x1F);
  vga::Frame f;
  a.Scanout(f);
  EXPECT_EQ(f.width, 720);
  EXPECT_EQ(f.height, 400);
  for (uint32_t v : f.rgb)
    ASSERT_EQ(v, 0u);
}

// One frame drawn into again and again, growing and shrinking, gives the
// picture a new frame gets.
TEST(VgaRender, AnyRegisterContentsGiveABoundedFrame) {
  std::mt19937 rng(12345);
  auto s = vga_test::NewState();
  for (auto &plane : s->planes)
    for (uint8_t &b : plane)
      b = static_cast<uint8_t>(rng());
  vga::Frame f;
  for (int i = 0; i < 300; ++i) {
    uint8_t *regs[] = {&s->misc, s->seq, s->gc, s->crtc, s->attr};
    size_t sizes[] = {1, 5, 9, 25, 21};
    for (int r = 0; r < 5; ++r)
      for (size_t k = 0; k < sizes[r]; ++k)
        regs[r][k] = static_cast<uint8_t>(rng());
    if (i % 2) { // make sure the picture is drawn, not blanked
      s->crtc[0x17] |= 0x80;
      s->seq[0] = 3;
      s->seq[1] &= ~0x20;
      s->attr[0x10] |= 1;
    }
    const uint16_t start = static_cast<uint16_t>(rng());
    const uint8_t mask = static_cast<uint8_t>(rng());
    vga::Render(*s, start, mask, f);
    ASSERT_LE(f.width, 1024);
    ASSERT_LE(f.height, 1024);
    ASSERT_EQ(f.rgb.size(), static_cast<size_t>(f.width) * f.height);
    vga::Frame fresh;
    vga::Render(*s, start, mask, fresh);
    ASSERT_TRUE(f.rgb == fresh.rgb) << i;
  }
}

} // namespace
