// The 8 x 16 font of the video BIOS model: the 256 characters of code page
// 437, 16 bytes a glyph, the top row first, bit 7 the leftmost pixel.
#ifndef VGA_FONT8X16_H
#define VGA_FONT8X16_H

#include <stdint.h>

namespace vga {
extern const uint8_t FONT_8X16[256 * 16];
}

#endif
