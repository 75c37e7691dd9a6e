// The video BIOS's mode tables: what int 10h AH = 00h loads for each mode it
// knows. Register values are those measured after a mode set, except the
// Sequencer reset register, which is 03 (both resets off) as the IBM tables
// give it; with 00 a real sequencer would stay in reset.
#ifndef VGA_TABLES_H
#define VGA_TABLES_H

#include <stdint.h>

namespace vga {

struct ModeTable {
  uint8_t mode;
  uint8_t misc;
  uint8_t seq[5];
  uint8_t gc[9];
  uint8_t crtc[25];
  uint8_t attr[21];
  const uint8_t (*dac)[3]; // 256 entries of red, green, blue, 0-63
};

extern const ModeTable MODE_03h;
extern const ModeTable MODE_13h;

// The table of a mode number (AL without bit 7), or null for a mode this
// BIOS does not set.
const ModeTable *FindMode(uint8_t mode);

} // namespace vga

#endif
