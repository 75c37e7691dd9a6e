// Text in the video BIOS's 8 x 16 font.
#include "mode/mode.h"

namespace {

const int32_t GLYPH_WIDTH = 8, GLYPH_HEIGHT = 16;
// As many glyphs as can lie on a row of the page's 320 columns, the first
// and the last cut by its sides: no more are drawn.
const int32_t PASS_GLYPHS = 41;

// The glyphs on the page of a string, rows Top to End - 1 from the font,
// read once a glyph: Lines[Row][i] is row Row of the i-th glyph, so that a
// row of the string is a row of bytes, a row of its 1-bit picture.
struct TEXTPASS {
  uint8_t Lines[GLYPH_HEIGHT][PASS_GLYPHS];
};

// Glyphs wholly off the page on the left are passed over; the first glyph
// that starts past the right edge ends the string. Then the string is drawn
// a plane at a time. In a plane a glyph has two columns, First and First + 4,
// in consecutive plane bytes, and the next glyph's follow: the string's plane
// column k (glyph k / 2, its column First + 4 (k & 1)) is byte k of the
// plane's run in each row. With a background, a glyph's two bytes of a row
// are one word, looked up from the glyph's row by its two bits: a row of the
// plane's run on the page is one pc::FarLookup. Without, each column of the
// run on the page is one pc::FarBits. Pass is the caller's, so that this
// frame's own values stay near its base (shorter code on DOS); each form is
// a function of its own, so that a program that draws with one only leaves
// the other out.
template <bool Opaque>
__attribute__((noinline)) void Text(GRAPHICSMODE &Mode, int16_t x, int16_t y, const char *String,
                                    uint8_t Colour, uint8_t Background, TEXTPASS &Pass) {
  const int32_t Top = y < 0 ? -y : 0;
  const int32_t End = Mode.Length - y < GLYPH_HEIGHT ? Mode.Length - y : GLYPH_HEIGHT;
  if (Top >= End) return;
  uint16_t Segment, Offset;
  pc::Font8x16(&Segment, &Offset);
  const uint8_t *Byte = reinterpret_cast<const uint8_t *>(String);
  int32_t X = x, Count = 0;
  for (; *Byte != 0 && X < Mode.Width && Count < PASS_GLYPHS; ++Byte, X += GLYPH_WIDTH) {
    if (X + GLYPH_WIDTH <= 0) continue;
    const uint16_t Glyph = static_cast<uint16_t>(Offset + *Byte * GLYPH_HEIGHT);
    for (int32_t Row = Top; Row < End; ++Row)
      Pass.Lines[Row][Count] = pc::Peek8(Segment, static_cast<uint16_t>(Glyph + Row));
    ++Count;
  }
  X -= Count * GLYPH_WIDTH; // the first glyph's column

  const uint16_t Stride = static_cast<uint16_t>(Mode.Width >> 2);
  const uint16_t Line = static_cast<uint16_t>(Mode.Offset + Mode.ScanTable[y + Top]);
  // A glyph's word in a plane by its row shifted right by 3 - First: bit 4
  // the first column's (the low byte), bit 0 the second's.
  uint16_t Pairs[0x12];
  if (Opaque) {
    Pairs[0x00] = static_cast<uint16_t>(Background * 0x101);
    Pairs[0x11] = static_cast<uint16_t>(Colour * 0x101);
    Pairs[0x01] = static_cast<uint16_t>(Background | Colour << 8);
    Pairs[0x10] = static_cast<uint16_t>(Colour | Background << 8);
  }
  for (int32_t Plane = 0; Plane < 4; ++Plane) {
    const int32_t First = (Plane - X) & 3; // the plane's first column of a glyph
    // Plane column k lies at X + First + 4 k: on the page from the first k
    // below to High - 1.
    const int32_t Left = X + First;
    int32_t k = Left < 0 ? (3 - Left) >> 2 : 0, High = (Mode.Width - Left + 3) >> 2;
    if (High > 2 * Count) High = 2 * Count;
    if (k >= High) continue;
    Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
    uint16_t Put = static_cast<uint16_t>(Line + ((Left >> 2) + k));
    if (Opaque) {
      for (int32_t Row = Top; Row < End; ++Row, Put = static_cast<uint16_t>(Put + Stride))
        pc::FarLookup(pc::VIDEO_SEGMENT, Put, &Pass.Lines[Row][k >> 1], static_cast<uint16_t>(k),
                      static_cast<uint16_t>(High - k), static_cast<uint8_t>(3 - First), 0x11,
                      Pairs);
    } else {
      const uint8_t Bit = static_cast<uint8_t>(0x80 >> First);
      for (; k < High; ++k, ++Put)
        pc::FarBits(pc::VIDEO_SEGMENT, Put, Stride, &Pass.Lines[Top][k >> 1], PASS_GLYPHS,
                    static_cast<uint16_t>(End - Top), static_cast<uint8_t>(k & 1 ? Bit >> 4 : Bit),
                    Colour, 0, false);
    }
  }
}

} // namespace

void GRAPHICSMODE::OutText(int16_t x, int16_t y, const char *String, uint8_t Colour) {
  TEXTPASS Pass;
  Text<false>(*this, x, y, String, Colour, 0, Pass);
}

void GRAPHICSMODE::OutText(int16_t x, int16_t y, const char *String, uint8_t Colour,
                           uint8_t Background) {
  TEXTPASS Pass;
  Text<true>(*this, x, y, String, Colour, Background, Pass);
}
