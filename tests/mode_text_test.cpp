// Text in the BIOS's 8 x 16 font.
#include <map>
#include <string>
#include <utility>

#include "fixture.h"
#include "vga/font8x16.h"

namespace {

using fixture::AdapterTest;
using fixture::Pixel;
using fixture::TestMode;

using Picture = std::map<std::pair<int, int>, int>; // (x, y) -> colour

class ModeTextTest : public AdapterTest {
protected:
  TestMode mode;

  // What the drawing wrote; a pixel written twice is a failure.
  template <typename Draw> Picture Drawn(Draw draw) {
    StartTrace();
    draw();
    Picture picture;
    for (const Pixel &p : Stores(Own()))
      EXPECT_TRUE(picture.insert({{p.x, p.y}, p.colour}).second) << "written twice: " << p;
    return picture;
  }

  // The glyphs of `text` from the font table, cut to the page: set pixels in
  // colour, clear ones in background (or left out when background < 0).
  static Picture Want(int x, int y, const std::string &text, int colour, int background = -1) {
    Picture picture;
    for (size_t i = 0; i < text.size(); ++i)
      for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 8; ++column) {
          int px = x + static_cast<int>(i) * 8 + column, py = y + row;
          if (px < 0 || px >= 320 || py < 0 || py >= 400) continue;
          bool set = vga::FONT_8X16[static_cast<uint8_t>(text[i]) * 16 + row] & (0x80 >> column);
          if (set) picture[{px, py}] = colour;
          else if (background >= 0) picture[{px, py}] = background;
        }
    return picture;
  }
};

// The font is the BIOS's: asked for once a string, with int 10h AX = 1130h.
TEST_F(ModeTextTest, GlyphAtAnUnalignedColumn) {
  for (int x : {13, 14, 15, 16}) {
    EXPECT_EQ(Drawn([&] { mode.OutText(static_cast<int16_t>(x), 7, "A", 9); }),
              Want(x, 7, "A", 9))
        << "x = " << x;
  }
  StartTrace();
  mode.OutText(0, 0, "AB", 1);
  size_t calls = 0;
  for (const vga::Event &e : Own())
    calls += e.kind == vga::Event::Bios && e.where == 0x1130;
  EXPECT_EQ(calls, 1u);
}

TEST_F(ModeTextTest, BackgroundFillsTheCells) {
  Picture got = Drawn([&] { mode.OutText(101, 50, "Hi!", 15, 4); });
  EXPECT_EQ(got, Want(101, 50, "Hi!", 15, 4));
  EXPECT_EQ(got.size(), 3u * 8 * 16);
}

// Each byte but the terminating zero is a glyph, code page 437 beyond 127 too.
TEST_F(ModeTextTest, EveryByteDrawsItsGlyph) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    all += static_cast<char>(b);
  for (size_t from = 0; from < all.size(); from += 40) {
    std::string line = all.substr(from, 40);
    int y = static_cast<int>(from / 40) * 16;
    EXPECT_EQ(Drawn([&] { mode.OutText(0, static_cast<int16_t>(y), line.c_str(), 2, 3); }),
              Want(0, y, line, 2, 3))
        << "bytes from " << from + 1;
  }
}

TEST_F(ModeTextTest, RunsOffThePage) {
  struct Case {
    int x, y;
    const char *text;
  } cases[] = {{300, 10, "HELLO"},  {-12, 20, "HELLO"}, {50, -5, "Top"}, {50, 390, "Bottom"},
               {-3, -3, "corner"}, {316, 396, "corner"}, {320, 0, "off"}, {0, 400, "off"},
               {-40, 0, "off"},    {0, -16, "off"},      {32767, 32767, "far"},
               {-32768, -32768, "far"}, {32760, 100, "wraps not"}};
  for (const Case &c : cases) {
    for (int background : {-1, 6}) {
      Picture got = Drawn([&] {
        if (background < 0) mode.OutText(c.x, c.y, c.text, 5);
        else mode.OutText(c.x, c.y, c.text, 5, static_cast<uint8_t>(background));
      });
      EXPECT_EQ(got, Want(c.x, c.y, c.text, 5, background)) << c.x << ", " << c.y << " " << c.text;
    }
  }
}

// The host BIOS's ROM: the option ROM signature, the font where 1130h says.
TEST_F(ModeTextTest, FontInTheBiosRom) {
  uint16_t segment = 0, offset = 0;
  pc::Font8x16(&segment, &offset);
  EXPECT_EQ(pc::Peek8(0xC000, 0), 0x55);
  EXPECT_EQ(pc::Peek8(0xC000, 1), 0xAA);
  for (int i = 0; i < 256 * 16; ++i)
    ASSERT_EQ(pc::Peek8(segment, static_cast<uint16_t>(offset + i)), vga::FONT_8X16[i]) << i;
  // 'A': rows 2 to 11 hold its shape, the rest are clear.
  EXPECT_EQ(vga::FONT_8X16['A' * 16 + 0], 0);
  EXPECT_EQ(vga::FONT_8X16['A' * 16 + 7], 0xFE);
  EXPECT_EQ(vga::FONT_8X16[0xDB * 16 + 8], 0xFF); // the full block
}

} // namespace
