// Scan-out: what the CRTC fetches from the planes, line by line, and what
// the attribute controller and the DAC make of it.
//
// Per frame the CRTC's address counter starts at the start address; each
// character clock fetches one cell (one byte from each plane) at f(counter)
// and counts on. f is the identity in byte mode, counter << 1 in word mode
// (bit 13, or bit 15 with CRTC 17 bit 5, wrapped into bit 0), and
// ((counter << 2) | (counter >> 14)) & FFFF in doubleword mode. After each
// character row (Maximum Scan Line + 1 lines, twice that when scan doubling)
// the row start moves on by 2 x Offset counts.
//
// Mode 13h: doubleword, 2 lines a row, Offset 28h: +80 counts = +320 bytes a
// row, 200 rows shown as 400 lines. The unchained 320 x 400 mode: byte mode,
// 1 line a row, Offset 28h: line y, byte b, plane p is pixel 4b + p at plane
// offset start + 80y + b.
//
// In 256-colour mode (Graphics Mode bit 6 with Attribute Mode bit 6) a cell
// gives four pixels, plane 0 leftmost, and the pixel byte is the DAC index
// as it is (the attribute palette is not applied). In 16-colour graphics a
// cell gives eight pixels, bit 7 leftmost, through the attribute palette.
// Text modes give a black picture of the right size (character clocks x 8
// or 9 dots, 720 x 400 for 03h): characters are not drawn.
#include <algorithm>

#include "adapter.h"
#include "registers.h"

namespace vga {

namespace {

const uint32_t MAX_SIDE = 1024; // a frame never exceeds MAX_SIDE x MAX_SIDE

uint32_t Level(uint8_t v) { return ((v & 0x3Fu) * 255u + 31u) / 63u; }

uint16_t CellAddress(const State &s, uint16_t counter) {
  if (reg::DoubleWord(s)) return static_cast<uint16_t>((counter << 2) | (counter >> 14));
  if (reg::ByteMode(s)) return counter;
  uint16_t wrap = reg::WrapBit15(s) ? counter >> 15 : counter >> 13;
  return static_cast<uint16_t>((counter << 1) | (wrap & 1));
}

} // namespace

void Render(const State &s, uint16_t start, Frame &out) { Render(s, start, 0xFF, out); }

void Render(const State &s, uint16_t start, uint8_t dac_mask, Frame &out) {
  bool graphics = reg::Graphics(s);
  bool colour256 = graphics && reg::Shift256(s) && reg::Colour8Bit(s);
  uint32_t chars = reg::DisplayChars(s);
  uint32_t dots = !graphics ? reg::CharDots(s) : colour256 ? 4 : 8; // pixels a character clock
  uint32_t width = std::min(chars * dots, MAX_SIDE);
  uint32_t height = std::min(reg::DisplayEnd(s) + 1, MAX_SIDE);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgb.assign(static_cast<size_t>(width) * height, 0);

  // A sequencer in reset, the screen-off bit or sync disabled: no picture.
  if (!graphics || !reg::SeqRunning(s) || reg::ScreenOff(s) || !reg::SyncEnabled(s)) return;

  uint32_t rgb[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t *e = s.dac[i & dac_mask];
    rgb[i] = (Level(e[0]) << 16) | (Level(e[1]) << 8) | Level(e[2]);
  }

  uint32_t repeat = reg::DoubleScan(s) ? 2 : 1;
  uint32_t row_lines = (reg::MaxScanLine(s) + 1) * repeat;
  uint32_t advance = 2 * reg::Offset(s);
  uint32_t divide = reg::CountBy4(s) ? 2 : reg::CountBy2(s) ? 1 : 0;
  uint32_t split = reg::LineCompare(s);
  uint32_t cells = width / dots;

  for (uint32_t y = 0; y < height; ++y) {
    // At the line compare the counter starts again from 0 (a split screen).
    uint32_t line = y > split ? y - split - 1 : y;
    uint16_t base = y > split ? 0 : start;
    uint32_t row = line / row_lines;
    uint32_t scan = (line % row_lines) / repeat; // the row scan counter
    uint16_t row_start = static_cast<uint16_t>(base + row * advance);
    uint32_t *px = &out.rgb[static_cast<size_t>(y) * width];
    for (uint32_t k = 0; k < cells; ++k) {
      uint16_t a = CellAddress(s, static_cast<uint16_t>(row_start + (k >> divide)));
      if (!reg::Map13(s)) a = static_cast<uint16_t>((a & ~0x2000) | ((scan & 1) << 13));
      if (!reg::Map14(s)) a = static_cast<uint16_t>((a & ~0x4000) | ((scan & 2) << 13));
      if (colour256) {
        for (int p = 0; p < 4; ++p)
          *px++ = rgb[s.planes[p][a]];
        continue;
      }
      for (int bit = 7; bit >= 0; --bit) {
        uint8_t c = 0;
        for (int p = 0; p < 4; ++p)
          c |= ((s.planes[p][a] >> bit) & 1) << p;
        uint8_t entry = s.attr[c & reg::PlaneEnable(s)] & 0x3F;
        if (reg::P54Select(s)) entry = (entry & 0x0F) | ((reg::ColourSelect(s) & 3) << 4);
        *px++ = rgb[entry | ((reg::ColourSelect(s) & 0x0C) << 4)];
      }
    }
  }
}

} // namespace vga
