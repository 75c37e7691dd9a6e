// Colour ramps: runs of consecutive DAC registers that fade from a peak
// colour at BaseColour down to black at BaseColour + NumLevels - 1.
#ifndef SOURCE_COLOUR_COLOUR_H
#define SOURCE_COLOUR_COLOUR_H

#include <stddef.h>
#include <stdint.h>

#include "pc.h"

// The 6-bit DAC level that displays each linear intensity 0 to 63:
// 63 (i / 63)^(1 / 2.3), rounded.
extern const uint8_t GammaTable[64];

// The DAC load buffer shared by every ramp: row j holds red, green and blue
// for register BaseColour + j of the ramp loaded last. Rows past that ramp's
// length keep what an earlier ramp left there.
extern uint8_t PaletteBlock[256][3];

class COLOUR {
public:
  int16_t BaseColour;     // first DAC register: the brightest level
  int16_t NumLevels;      // registers in the ramp
  uint16_t IntensityBits; // intensity bits a line drawer maps onto the ramp
  int16_t MaxRed;         // peak intensities, linear scale 0 to 63
  int16_t MaxGreen;
  int16_t MaxBlue;

  // An empty ramp: every field 0; the DAC is not touched.
  COLOUR();
  // Does what Set does with the same values: the DAC is reprogrammed at once.
  COLOUR(int16_t BaseColour, int16_t NumLevels, uint16_t IntensityBits, int16_t MaxRed,
         int16_t MaxGreen, int16_t MaxBlue);

  // Keeps the six values, computes the ramp into PaletteBlock and loads it
  // into the DAC in one block.
  //
  // Level j of a component with peak Max has the linear intensity
  // Max (1 - j / (NumLevels - 1)) rounded half up; each step of that is
  // rounded to the 80-bit extended format (64-bit significand), so a
  // halfway value follows from that rounding. NumLevels 7, Max 3, level 5:
  // 5 / 6 rounds down, 3 (1 - q) + 0.5 comes to exactly 1, and the level
  // takes GammaTable[1] = 10 (in double precision it would be 0).
  //
  // Values outside the DAC are cut back, not refused: maxima are clamped to
  // 0-63, more than 256 levels count as 256, one level is the peak colour
  // alone, fewer load nothing, and only the registers of 0 to 255 that the
  // ramp covers are loaded. The fields keep the values given.
  void Set(int16_t pBaseColour, int16_t pNumLevels, uint16_t pIntensityBits, int16_t pMaxRed,
           int16_t pMaxGreen, int16_t pMaxBlue);

  void Get(int16_t *base, int16_t *levels, uint16_t *intensity) const;

  // Heap objects: when no memory is left, new yields a null pointer and the
  // constructor does not run, so the DAC is not touched.
  static void *operator new(size_t Size) noexcept { return pc::Allocate(Size); }
  static void operator delete(void *Block) { pc::Release(Block); }
};

#endif
