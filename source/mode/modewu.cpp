// Anti-aliased lines in the levels of a colour ramp.
#include "colour/colour.h"
#include "mode/mode.h"

// The line is drawn from its upper end down. Along the major axis it moves
// one pixel a step; across it, the ideal line lies ErrorAcc / 65536 of a
// pixel past the main pixel of the step, toward the paired pixel on the side
// the minor coordinate advances to. ErrorAdj is the minor advance per major
// step in the same units, so the minor coordinate moves on exactly when the
// 16-bit accumulator carries, which shows as the new value being no greater
// than the old one. The top IntensityBits bits of ErrorAcc are the main
// pixel's ramp level (0 = full intensity, the line passes through it); the
// paired pixel takes the complementary level.
//
// ErrorAdj is truncated, so inside the loop the minor coordinate advances at
// most (minor delta - 1) times and the paired pixel never passes the far end
// point. The deltas are magnitudes of up to 65535, so lines between any two
// 16-bit points are well defined; what lies off the page is dropped pixel by
// pixel in PUTPIXEL.
void GRAPHICSMODE::WuLine(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1, COLOUR *Colour) {
  int16_t BaseColour;
  int16_t NumLevels;
  uint16_t IntensityBits;
  Colour->Get(&BaseColour, &NumLevels, &IntensityBits);

  if (Y0 > Y1) {
    int16_t Swap = Y0;
    Y0 = Y1;
    Y1 = Swap;
    Swap = X0;
    X0 = X1;
    X1 = Swap;
  }
  PUTPIXEL(X0, Y0, BaseColour);

  int16_t XDir = 1;
  uint16_t DeltaX = static_cast<uint16_t>(X1 - X0);
  if (X1 < X0) {
    XDir = -1;
    DeltaX = static_cast<uint16_t>(X0 - X1);
  }
  uint16_t DeltaY = static_cast<uint16_t>(Y1 - Y0);

  if (DeltaY == 0) {
    for (; DeltaX != 0; --DeltaX) {
      X0 = static_cast<int16_t>(X0 + XDir);
      PUTPIXEL(X0, Y0, BaseColour);
    }
    return;
  }
  if (DeltaX == 0) {
    for (; DeltaY != 0; --DeltaY) {
      ++Y0;
      PUTPIXEL(X0, Y0, BaseColour);
    }
    return;
  }
  if (DeltaX == DeltaY) {
    for (; DeltaY != 0; --DeltaY) {
      X0 = static_cast<int16_t>(X0 + XDir);
      ++Y0;
      PUTPIXEL(X0, Y0, BaseColour);
    }
    return;
  }

  uint16_t ErrorAcc = 0;
  // More than 16 intensity bits would shift by more than the accumulator holds.
  const uint16_t IntensityShift =
      IntensityBits > 16 ? 0 : static_cast<uint16_t>(16 - IntensityBits);
  const uint16_t WeightingComplementMask = static_cast<uint16_t>(NumLevels - 1);

  if (DeltaY > DeltaX) {
    const uint16_t ErrorAdj = static_cast<uint16_t>((static_cast<uint32_t>(DeltaX) << 16) / DeltaY);
    for (uint16_t Steps = static_cast<uint16_t>(DeltaY - 1); Steps != 0; --Steps) {
      const uint16_t ErrorAccTemp = ErrorAcc;
      ErrorAcc = static_cast<uint16_t>(ErrorAcc + ErrorAdj);
      if (ErrorAcc <= ErrorAccTemp) X0 = static_cast<int16_t>(X0 + XDir);
      ++Y0;
      const uint16_t Weighting = static_cast<uint16_t>(ErrorAcc >> IntensityShift);
      PUTPIXEL(X0, Y0, static_cast<int16_t>(BaseColour + Weighting));
      PUTPIXEL(static_cast<int16_t>(X0 + XDir), Y0,
               static_cast<int16_t>(BaseColour + (Weighting ^ WeightingComplementMask)));
    }
  } else {
    const uint16_t ErrorAdj = static_cast<uint16_t>((static_cast<uint32_t>(DeltaY) << 16) / DeltaX);
    for (uint16_t Steps = static_cast<uint16_t>(DeltaX - 1); Steps != 0; --Steps) {
      const uint16_t ErrorAccTemp = ErrorAcc;
      ErrorAcc = static_cast<uint16_t>(ErrorAcc + ErrorAdj);
      if (ErrorAcc <= ErrorAccTemp) ++Y0;
      X0 = static_cast<int16_t>(X0 + XDir);
      const uint16_t Weighting = static_cast<uint16_t>(ErrorAcc >> IntensityShift);
      PUTPIXEL(X0, Y0, static_cast<int16_t>(BaseColour + Weighting));
      PUTPIXEL(X0, static_cast<int16_t>(Y0 + 1),
               static_cast<int16_t>(BaseColour + (Weighting ^ WeightingComplementMask)));
    }
  }
  PUTPIXEL(X1, Y1, BaseColour);
}
