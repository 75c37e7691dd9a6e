// Text in the video BIOS's 8 x 16 font.
#include "mode/mode.h"

namespace {

const int32_t GLYPH_WIDTH = 8, GLYPH_HEIGHT = 16;

// One glyph cell of a string at column X, rows Top to End - 1 of the
// glyph (the part on the page), from the glyph's bytes in Rows. A cell
// spans two or three plane bytes; it is drawn a plane at a time, so each
// plane costs one Map Mask write and each drawn pixel one store.
void Cell(GRAPHICSMODE &Mode, int32_t X, int16_t y, const uint8_t *Rows, int32_t Top, int32_t End,
          uint8_t Colour, uint8_t Background, bool Opaque) {
  for (int32_t Plane = 0; Plane < 4; ++Plane) {
    bool Enabled = false;
    for (int32_t Column = (Plane - X) & 3; Column < GLYPH_WIDTH; Column += 4) {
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

// Glyphs wholly off the page on the left are passed over; the first glyph
// that starts past the right edge ends the string.
void Text(GRAPHICSMODE &Mode, int16_t x, int16_t y, const char *String, uint8_t Colour,
          uint8_t Background, bool Opaque) {
  const int32_t Top = y < 0 ? -y : 0;
  const int32_t End = Mode.Length - y < GLYPH_HEIGHT ? Mode.Length - y : GLYPH_HEIGHT;
  if (Top >= End) return;
  uint16_t Segment, Offset;
  pc::Font8x16(&Segment, &Offset);
  const uint8_t *Byte = reinterpret_cast<const uint8_t *>(String);
  for (int32_t X = x; *Byte != 0 && X < Mode.Width; ++Byte, X += GLYPH_WIDTH) {
    if (X + GLYPH_WIDTH <= 0) continue;
    uint8_t Rows[GLYPH_HEIGHT];
    const uint16_t Glyph = static_cast<uint16_t>(Offset + *Byte * GLYPH_HEIGHT);
    for (int32_t Row = Top; Row < End; ++Row)
      Rows[Row] = pc::Peek8(Segment, static_cast<uint16_t>(Glyph + Row));
    Cell(Mode, X, y, Rows, Top, End, Colour, Background, Opaque);
  }
}

} // namespace

void GRAPHICSMODE::OutText(int16_t x, int16_t y, const char *String, uint8_t Colour) {
  Text(*this, x, y, String, Colour, 0, false);
}

void GRAPHICSMODE::OutText(int16_t x, int16_t y, const char *String, uint8_t Colour,
                           uint8_t Background) {
  Text(*this, x, y, String, Colour, Background, true);
}
