// fillbench: times 640,000 single-byte stores into the first 320 bytes of
// video memory with the tick clock and prints the elapsed seconds.
//
// The address depends on x alone, so each pass of the innermost loop stores
// the values 0 to 199 one after another into the same byte; the last value
// left at every offset is 199. The stores go through pc::FAR, one platform
// memory access each, so none is merged, hoisted or dropped. No mode is set
// and no register is touched: the bytes land wherever the mode that is
// active maps segment 0xA000.
#include <stdint.h>
#include <stdio.h>

#include "pc.h"

int main() {
  pc::FAR<char> f(pc::VIDEO_SEGMENT, 0);
  int32_t Before, After;
  int16_t c, x, y;

  Before = pc::Clock();
  for (c = 0; c < 10; c++)
    for (x = 0; x < 320; x++)
      for (y = 0; y < 200; y++)
        f[x] = static_cast<char>(y);
  After = pc::Clock();

  // The timer ticks 18.2 times a second (to one decimal).
  printf("Time taken was : %f.\n", static_cast<double>(After - Before) / 18.2);
  return 0;
}
