// Colour ramps, gamma correction and the DAC load.
#include "colour/colour.h"

// The ramp's rounding is that of the 80-bit extended format; another format
// would give other levels at halfway points.
static_assert(pc::EXTENDED_DIGITS == 64, "COLOUR::Set needs the 64-bit significand of the 387");

const uint8_t GammaTable[64] = {
    0,  10, 14, 17, 19, 21, 23, 24, 26, 27, 28, 29, 31, 32, 33, 34, //
    35, 36, 37, 37, 38, 39, 40, 41, 41, 42, 43, 44, 44, 45, 46, 46, //
    47, 48, 48, 49, 49, 50, 51, 51, 52, 52, 53, 53, 54, 54, 55, 55, //
    56, 56, 57, 57, 58, 58, 59, 59, 60, 60, 61, 61, 62, 62, 63, 63, //
};

uint8_t PaletteBlock[256][3];

namespace {

int16_t Clamp(int16_t Value, int16_t Low, int16_t High) {
  return Value < Low ? Low : Value > High ? High : Value;
}

// Linear intensity of level j of a component whose peak is Max, on a ramp
// whose last level is Last (a one-level ramp is its peak). Each step is held
// in the 387's extended format (pc::EXTENDED), so each is rounded on its
// own and nothing is kept wider; contraction is off for the whole build.
int16_t Level(int16_t j, int16_t Last, int16_t Max) {
  typedef pc::EXTENDED X;
  X q = Last == 0 ? X(0) : X(j) / Last;
  X r = X(1) - q;
  X s = X(Max) * r;
  X t = s + X(0.5);
  return static_cast<int16_t>(t);
}

} // namespace

COLOUR::COLOUR()
    : BaseColour(0), NumLevels(0), IntensityBits(0), MaxRed(0), MaxGreen(0), MaxBlue(0) {}

COLOUR::COLOUR(int16_t BaseColour, int16_t NumLevels, uint16_t IntensityBits, int16_t MaxRed,
               int16_t MaxGreen, int16_t MaxBlue) {
  Set(BaseColour, NumLevels, IntensityBits, MaxRed, MaxGreen, MaxBlue);
}

void COLOUR::Set(int16_t pBaseColour, int16_t pNumLevels, uint16_t pIntensityBits, int16_t pMaxRed,
                 int16_t pMaxGreen, int16_t pMaxBlue) {
  BaseColour = pBaseColour;
  NumLevels = pNumLevels;
  IntensityBits = pIntensityBits;
  MaxRed = pMaxRed;
  MaxGreen = pMaxGreen;
  MaxBlue = pMaxBlue;

  const int16_t Levels = NumLevels > 256 ? 256 : NumLevels;
  if (Levels < 1) return;
  const int16_t Max[3] = {Clamp(MaxRed, 0, 63), Clamp(MaxGreen, 0, 63), Clamp(MaxBlue, 0, 63)};
  for (int16_t j = 0; j < Levels; ++j)
    for (int Column = 0; Column < 3; ++Column)
      PaletteBlock[j][Column] = GammaTable[Level(j, static_cast<int16_t>(Levels - 1), Max[Column])];

  // Only registers 0 to 255 exist: send the rows of those the ramp covers.
  int32_t First = BaseColour < 0 ? -static_cast<int32_t>(BaseColour) : 0;
  int32_t End = 256 - static_cast<int32_t>(BaseColour);
  if (End > Levels) End = Levels;
  if (First >= End) return;
  pc::SetDacBlock(static_cast<uint16_t>(BaseColour + First), static_cast<uint16_t>(End - First),
                  PaletteBlock[First]);
}

void COLOUR::Get(int16_t *base, int16_t *levels, uint16_t *intensity) const {
  *base = BaseColour;
  *levels = NumLevels;
  *intensity = IntensityBits;
}
