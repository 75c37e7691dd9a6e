// The texel and level runs of the platform interface (pc.h) for the
// targets whose stores go to the software adapter (the host and the page):
// the plain loops of their formulas, through Poke8 and Poke16, which
// their pc_target.h defines before it includes this.
#ifndef PLATFORM_HOST_PC_TEXELS_H
#define PLATFORM_HOST_PC_TEXELS_H

#include <stdint.h>

namespace pc {

struct TEXELSTEPS {
  int32_t DU, DV, Width;
  uint8_t Shade;
};
inline TEXELSTEPS TexelRun;

inline void TexelSteps(int32_t DU, int32_t DV, int32_t Width, uint8_t Shade) {
  TexelRun = {DU, DV, Width, Shade};
}

inline void FarTexels(uint16_t Segment, uint16_t Offset, int32_t Count, int32_t U, int32_t V,
                      const uint8_t *Texels) {
  const int32_t DU = TexelRun.DU, DV = TexelRun.DV, Width = TexelRun.Width;
  const uint8_t Shade = TexelRun.Shade;
  for (; Count >= 2; Count -= 2, Offset = static_cast<uint16_t>(Offset + 2)) {
    const uint8_t First = static_cast<uint8_t>(Texels[(V >> 16) * Width + (U >> 16)] + Shade);
    U += DU;
    V += DV;
    const uint8_t Second = static_cast<uint8_t>(Texels[(V >> 16) * Width + (U >> 16)] + Shade);
    U += DU;
    V += DV;
    Poke16(Segment, Offset, static_cast<uint16_t>(First | Second << 8));
  }
  if (Count > 0)
    Poke8(Segment, Offset, static_cast<uint8_t>(Texels[(V >> 16) * Width + (U >> 16)] + Shade));
}

inline void FarLevels(uint16_t Segment, uint16_t Offset, int32_t Count, uint32_t Level,
                      uint32_t Step) {
  for (; Count >= 2; Count -= 2, Offset = static_cast<uint16_t>(Offset + 2)) {
    const uint32_t Second = Level + Step;
    Poke16(Segment, Offset, static_cast<uint16_t>(Level >> 24 | (Second >> 24) << 8));
    Level = Second + Step;
  }
  if (Count > 0) Poke8(Segment, Offset, static_cast<uint8_t>(Level >> 24));
}

} // namespace pc

#endif
