// Text in the video BIOS's 8 x 16 font.
#include "mode/mode.h"

namespace {

const int32_t GLYPH_WIDTH = 8, GLYPH_HEIGHT = 16;
// As many glyphs as can lie on a row of the page's 320 columns, the first
// and the last cut by its sides: no more are drawn.
const int32_t PASS_GLYPHS = 41;

// The glyphs on the page of a string: their rows Top to End - 1 from the
// font, read once a glyph.
struct TEXTPASS {
  uint8_t Rows[PASS_GLYPHS][GLYPH_HEIGHT];
};

// Count glyphs from Pass, the first with its left column at X, drawn a
// plane at a time. In a plane the glyphs' columns lie 4 apart and so in
// consecutive plane bytes of a row: the string's plane column k (glyph k / 2,
// its column First + 4 (k & 1)) is byte k of the plane's run. Each column on
// the page is one address stepped down the rows by the row's bytes
// (pc::FarBits); a plane with no column on the page takes no Map Mask write.
void Planes(GRAPHICSMODE &Mode, int32_t X, int16_t y, const TEXTPASS &Pass, int32_t Count,
            int32_t Top, int32_t End, uint8_t Colour, uint8_t Background, bool Opaque) {
  const uint16_t Stride = static_cast<uint16_t>(Mode.Width >> 2);
  const uint16_t Rows = static_cast<uint16_t>(End - Top);
  const uint16_t Line = static_cast<uint16_t>(Mode.Offset + Mode.ScanTable[y + Top]);
  for (int32_t Plane = 0; Plane < 4; ++Plane) {
    const int32_t First = (Plane - X) & 3; // the plane's first column of a glyph
    // Plane column k lies at X + First + 4 k: on the page from Low to High - 1.
    const int32_t x = X + First;
    const int32_t Low = x < 0 ? (3 - x) >> 2 : 0;
    int32_t High = (Mode.Width - x + 3) >> 2;
    if (High > 2 * Count) High = 2 * Count;
    if (Low >= High) continue;
    Mode.MAPMASK(static_cast<int16_t>(1 << Plane));
    uint16_t Put = static_cast<uint16_t>(Line + ((x + 4 * Low) >> 2));
    for (int32_t k = Low; k < High; ++k, ++Put)
      pc::FarBits(pc::VIDEO_SEGMENT, Put, Stride, Pass.Rows[k >> 1] + Top, Rows,
                  static_cast<uint8_t>(0x80 >> (First + 4 * (k & 1))), Colour, Background,
                  Opaque);
  }
}

// Glyphs wholly off the page on the left are passed over; the first glyph
// that starts past the right edge ends the string. Pass is the caller's, so
// that this frame's own values stay near its base (shorter code on DOS).
void Text(GRAPHICSMODE &Mode, int16_t x, int16_t y, const char *String, uint8_t Colour,
          uint8_t Background, bool Opaque, TEXTPASS &Pass) {
  const int32_t Top = y < 0 ? -y : 0;
  const int32_t End = Mode.Length - y < GLYPH_HEIGHT ? Mode.Length - y : GLYPH_HEIGHT;
  if (Top >= End) return;
  uint16_t Segment, Offset;
  pc::Font8x16(&Segment, &Offset);
  const uint8_t *Byte = reinterpret_cast<const uint8_t *>(String);
  int32_t X = x, Count = 0, PassX = X;
  for (; *Byte != 0 && X < Mode.Width && Count < PASS_GLYPHS; ++Byte, X += GLYPH_WIDTH) {
    if (X + GLYPH_WIDTH <= 0) continue;
    if (Count == 0) PassX = X;
    const uint16_t Glyph = static_cast<uint16_t>(Offset + *Byte * GLYPH_HEIGHT);
    for (int32_t Row = Top; Row < End; ++Row)
      Pass.Rows[Count][Row] = pc::Peek8(Segment, static_cast<uint16_t>(Glyph + Row));
    ++Count;
  }
  Planes(Mode, PassX, y, Pass, Count, Top, End, Colour, Background, Opaque);
}

} // namespace

void GRAPHICSMODE::OutText(int16_t x, int16_t y, const char *String, uint8_t Colour) {
  TEXTPASS Pass;
  Text(*this, x, y, String, Colour, 0, false, Pass);
}

void GRAPHICSMODE::OutText(int16_t x, int16_t y, const char *String, uint8_t Colour,
                           uint8_t Background) {
  TEXTPASS Pass;
  Text(*this, x, y, String, Colour, Background, true, Pass);
}
