// The 320 x 400, 256-colour, two-page display mode of the VGA.
//
// The mode is unchained: one byte offset in the window at segment 0xA000
// reaches the same byte in each of the four planes, and pixel (x, y) of a
// page lies in plane x & 3 at plane offset (page offset) + 80 y + (x >> 2).
// The first page starts at plane offset 0, the second at 0x8000; 768 bytes
// per plane lie between the end of the first page (32000) and 0x8000.
//
// After construction the first page is displayed and the second is the
// drawing page, the one PUTPIXEL writes into. FlipPage swaps the two.
#ifndef SOURCE_MODE_MODE_H
#define SOURCE_MODE_MODE_H

#include <stddef.h>
#include <stdint.h>

#include "pc.h"
#include "types.h"

class COLOUR;

enum MODE : int16_t { _320by400in256 = 0 };

class GRAPHICSMODE {
public:
  MODE Mode;          // the mode the object was constructed for
  uint16_t Offset;    // plane offset of the drawing page: 0 or 0x8000
  uint16_t Page;      // the drawing page: 0 (first) or 1 (second)
  int16_t Width;      // pixels per row: 320 (0 when no display was set up)
  int16_t Length;     // rows per page: 400 (0 when no display or no row table)
  int16_t *ScanTable; // Length entries: entry y is the byte offset of row y, 80 y
  int16_t *Maxima;    // Length entries, kept for the polygon filler
  int16_t *Minima;    // Length entries, kept for the polygon filler

  // Register v of the indexed pair at index port r, register i: one 16-bit
  // write puts the index on r and the value on r + 1.
  void TOINDEXREG(int16_t r, int16_t v, int16_t i) {
    pc::Out16(static_cast<uint16_t>(r),
              static_cast<uint16_t>((static_cast<uint16_t>(v) << 8) + static_cast<uint16_t>(i)));
  }
  // Sequencer Map Mask (3C4 index 2): bits 0-3 enable planes 0-3 for writing.
  void MAPMASK(int16_t a) { TOINDEXREG(0x3C4, a, 2); }
  // CRTC Start Address High (3D4 index 0x0C): the high byte of the start address.
  void STARTHI(int16_t a) { TOINDEXREG(0x3D4, a, 0x0C); }
  // CRTC Start Address Low (3D4 index 0x0D): the low byte of the start address.
  void STARTLO(int16_t a) { TOINDEXREG(0x3D4, a, 0x0D); }
  // Shows page a (0 or 1): start address a * 0x8000, low byte first.
  void PAGE(int16_t a) {
    STARTLO(0);
    STARTHI(static_cast<int16_t>(a << 7));
  }

  // The byte of pixel (x, y) in the drawing page. Only for on-screen points.
  pc::FAR<uint8_t> GETADDRESS(int16_t x, int16_t y) const {
    return pc::FAR<uint8_t>(pc::VIDEO_SEGMENT,
                            static_cast<uint16_t>(Offset + ScanTable[y] + (x >> 2)));
  }
  // The byte of pixel (x, y) in the first page, whatever the drawing page.
  pc::FAR<uint8_t> GETPAGEADDRESS(int16_t x, int16_t y) const {
    return pc::FAR<uint8_t>(pc::VIDEO_SEGMENT, static_cast<uint16_t>(ScanTable[y] + (x >> 2)));
  }
  // Enables for writing the one plane that holds column x.
  void SELECTPAGE(int16_t x) { MAPMASK(Masks[x & 3]); }
  // Stores the low byte of Colour as pixel (x, y) of the drawing page. A
  // point off the page (x outside 0 to Width - 1, y outside 0 to Length - 1)
  // writes nothing and touches no register. Always inlined: the line drawer
  // calls it for every pixel, and a call per pixel costs more than the pixel.
  __attribute__((always_inline)) void PUTPIXEL(int16_t x, int16_t y, int16_t Colour) {
    if (static_cast<uint16_t>(x) >= static_cast<uint16_t>(Width) ||
        static_cast<uint16_t>(y) >= static_cast<uint16_t>(Length))
      return;
    SELECTPAGE(x);
    *GETADDRESS(x, y) = static_cast<uint8_t>(Colour);
  }

  // Copies the block of columns dl to dr - 1, rows dt to db - 1 of the second
  // page to column dx, row dy of the first, in whole plane bytes, all four
  // planes at once. The parts of either block that lie off the page are cut
  // away. Leaves the Map Mask at 15.
  void Blitter(int16_t dx, int16_t dy, int16_t dl, int16_t dt, int16_t dr, int16_t db);

  explicit GRAPHICSMODE(MODE ThisMode);
  ~GRAPHICSMODE();

  // Heap objects: when no memory is left, new yields a null pointer and the
  // constructor does not run, so no register is touched.
  static void *operator new(size_t Size) noexcept { return pc::Allocate(Size); }
  static void operator delete(void *Block) { pc::Release(Block); }

  void FlipPage();
  void WuLine(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1, COLOUR *Colour);

  // Map Mask value of each column modulo 4: plane k holds the columns x with x & 3 = k.
  static constexpr uint16_t Masks[4] = {1, 2, 4, 8};

  // Indexed register, byte access: select register i at index port r and read
  // its data port r + 1.
  static uint8_t INDEXREAD(uint16_t r, uint8_t i) {
    pc::Out8(r, i);
    return pc::In8(static_cast<uint16_t>(r + 1));
  }
  // Indexed register, byte access: the value for the register selected last at r.
  static void DATAWRITE(uint16_t r, uint8_t v) { pc::Out8(static_cast<uint16_t>(r + 1), v); }
  // Indexed register, byte access: select register i at r, then write v to r + 1.
  static void INDEXWRITE(uint16_t r, uint8_t i, uint8_t v) {
    pc::Out8(r, i);
    DATAWRITE(r, v);
  }
};

#endif
