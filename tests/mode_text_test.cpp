// Text in the BIOS's 8 x 16 font; OutText against the glyph-by-glyph
// drawing it replaced (kept here as the reference, as it was).
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "fixture.h"
#include "vga/font8x16.h"

namespace {

using fixture::AdapterTest;
using fixture::Pixel;
using fixture::TestMode;

using Picture = std::map<std::pair<int, int>, int>; // (x, y) -> colour

// The reference: a glyph at a time, each of its planes after one Map Mask
// write, a pixel's byte through GETADDRESS.
void ReferenceCell(GRAPHICSMODE &Mode, int32_t X, int16_t y, const uint8_t *Rows, int32_t Top,
                   int32_t End, uint8_t Colour, uint8_t Background, bool Opaque) {
  for (int32_t Plane = 0; Plane < 4; ++Plane) {
    bool Enabled = false;
    for (int32_t Column = (Plane - X) & 3; Column < 8; Column += 4) {
      const int32_t x = X + Column;
      if (x < 0 || x >= Mode.Width) continue;
      const uint8_t Bit = static_cast<uint8_t>(0x80 >> Column);
      for (int32_t Row = Top; Row < End; ++Row) {
        const bool Set = (Rows[Row] & Bit) != 0;
        if (!Set && !Opaque) continue;
        if (!Enabled) {
          Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
          Enabled = true;
        }
        *Mode.GETADDRESS(static_cast<int16_t>(x), static_cast<int16_t>(y + Row)) =
            Set ? Colour : Background;
      }
    }
  }
}

void ReferenceText(GRAPHICSMODE &Mode, int16_t x, int16_t y, const char *String, uint8_t Colour,
                   uint8_t Background, bool Opaque) {
  const int32_t Top = y < 0 ? -y : 0;
  const int32_t End = Mode.Length - y < 16 ? Mode.Length - y : 16;
  if (Top >= End) return;
  uint16_t Segment, Offset;
  pc::Font8x16(&Segment, &Offset);
  const uint8_t *Byte = reinterpret_cast<const uint8_t *>(String);
  for (int32_t X = x; *Byte != 0 && X < Mode.Width; ++Byte, X += 8) {
    if (X + 8 <= 0) continue;
    uint8_t Rows[16];
    const uint16_t Glyph = static_cast<uint16_t>(Offset + *Byte * 16);
    for (int32_t Row = Top; Row < End; ++Row)
      Rows[Row] = pc::Peek8(Segment, static_cast<uint16_t>(Glyph + Row));
    ReferenceCell(Mode, X, y, Rows, Top, End, Colour, Background, Opaque);
  }
}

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

// Both forms against the reference over a page of other colours (every
// byte of every plane its own, so a pixel left alone shows as left alone):
// the same planes after, both pages, strings at every edge, cut on each
// side, off the page, longer than a row; at most four Map Mask writes a
// string, one a plane in plane order, and (with a background) only for a
// plane with something to draw.
TEST_F(ModeTextTest, AsTheGlyphByGlyphDrawingDrewIt) {
  std::string all, row;
  for (int b = 1; b < 256; ++b)
    all += static_cast<char>(b);
  for (int i = 0; i < 45; ++i)
    row += static_cast<char>('!' + i);
  const std::string texts[] = {"A", "fps 70.1", "  ", "\xDB\xDB", "Hi!", row, all};
  const int xs[] = {-32768, -400, -9,  -8,  -7,  -5,  -1,  0,   1,
                    2,      3,    157, 310, 312, 313, 319, 320, 32767};
  const int ys[] = {-32768, -16, -15, -9, -1, 0, 7, 200, 384, 385, 390, 399, 400, 32767};
  const std::unique_ptr<vga::State> start = std::make_unique<vga::State>(adapter->state());
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 65536; ++i)
      start->planes[p][i] = static_cast<uint8_t>(i * 7 + p * 61 + 1);
  const std::unique_ptr<vga::State> want = std::make_unique<vga::State>();
  for (int page = 0; page < 2; ++page) {
    for (const std::string &text : texts)
      for (int x : xs)
        for (int y : ys)
          for (int background : {-1, 0, 0xC5}) {
            const int16_t px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
            const uint8_t colour = 0x3A, fill = static_cast<uint8_t>(background);
            const bool opaque = background >= 0;
            adapter->Load(*start);
            ReferenceText(mode, px, py, text.c_str(), colour, fill, opaque);
            *want = adapter->state();
            adapter->Load(*start);
            StartTrace();
            if (opaque)
              mode.OutText(px, py, text.c_str(), colour, fill);
            else
              mode.OutText(px, py, text.c_str(), colour);
            const std::vector<vga::Event> events = Own();
            int masks = 0, last = 0, stores = 1;
            for (const vga::Event &e : events) {
              stores += e.kind == vga::Event::Write;
              if (e.kind == vga::Event::Out && e.where == 0x3C4 && (e.value & 0xFF) == 2) {
                EXPECT_TRUE(!opaque || stores > 0) << "a Map Mask write with no store after it";
                ++masks;
                stores = 0;
                EXPECT_GT(e.value >> 8, last) << "planes out of order";
                last = static_cast<int>(e.value >> 8);
                EXPECT_TRUE(last == 1 || last == 2 || last == 4 || last == 8) << last;
              }
            }
            EXPECT_TRUE(!opaque || stores > 0) << "a Map Mask write with no store after it";
            const std::string where = "\"" + text.substr(0, 12) + "\" at " + std::to_string(x) +
                                      ", " + std::to_string(y) + " background " +
                                      std::to_string(background) + " page " + std::to_string(page);
            EXPECT_LE(masks, 4) << where;
            EXPECT_TRUE(masks > 0 || StoreCount(events) == 0)
                << "a store before any Map Mask write";
            bool same = true;
            for (int p = 0; p < 4 && same; ++p)
              same =
                  std::equal(want->planes[p], want->planes[p] + 65536, adapter->state().planes[p]);
            ASSERT_TRUE(same) << where;
          }
    mode.FlipPage();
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
