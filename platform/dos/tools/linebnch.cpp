// LINEBNCH [n]: times the demo's line, WuLine(10, 10, 300, 200) with the
// grey ramp, drawn n times (default 4000) into the hidden page of the
// 320 x 400 mode, with the tick clock. Then sets text mode 03h again and
// prints one line:
//
//   4000 lines in 40 ticks: 549.25 us a line (tick 54925 us = 13.73 us a line)
//
// The clock counts BIOS timer ticks (1193182 / 65536 a second, 54925 us
// each). The first line starts just after a tick begins, so the time is
// measured short by less than one tick: the figure in brackets is that
// bound per line. Pick n so that the run lasts a few seconds.
#include <stdio.h>

#include "args.h"
#include "colour/colour.h"
#include "dos.h"
#include "mode/mode.h"
#include "pc.h"

namespace {

const int32_t DEFAULT_LINES = 4000;
const int32_t MOST_LINES = 100000000;
const double TICK_US = 65536.0 * 1000000.0 / 1193182.0;

// The decimal count on the command line; the default when there is none,
// -1 when it is not a number from 1 to MOST_LINES.
int32_t Lines() {
  char Text[16];
  const int32_t Length = tools::CommandLine(Text, sizeof(Text));
  if (Length == 0) return DEFAULT_LINES;
  int32_t Count = 0;
  for (int32_t i = 0; i < Length; ++i) {
    if (Text[i] < '0' || Text[i] > '9' || Count > MOST_LINES / 10) return -1;
    Count = Count * 10 + (Text[i] - '0');
  }
  return Count >= 1 && Count <= MOST_LINES ? Count : -1;
}

} // namespace

int main() {
  const int32_t Count = Lines();
  if (Count < 0) {
    fprintf(stderr, "usage: LINEBNCH [n] (lines to draw, 1 to %d; default %d)\n", MOST_LINES,
            DEFAULT_LINES);
    dos::Exit(1);
  }

  // As in the demo: the mode set loads the default palette, the ramp comes after it.
  GRAPHICSMODE Mode(_320by400in256);
  COLOUR Grey(16, 32, 5, 47, 47, 47);

  // Wait for a tick to begin, so that the run starts at its edge.
  const int32_t Edge = pc::Clock();
  int32_t Before;
  do
    Before = pc::Clock();
  while (Before == Edge);
  for (int32_t i = 0; i < Count; ++i)
    Mode.WuLine(10, 10, 300, 200, &Grey);
  const int32_t Ticks = pc::Clock() - Before;

  // Text mode first: in the graphics mode DOS would draw the text into
  // video memory, and the console would stay unreadable.
  pc::SetVideoMode(3);
  printf("%d lines in %d ticks: %.2f us a line (tick %.0f us = %.2f us a line)\n", Count, Ticks,
         Ticks * TICK_US / Count, TICK_US, TICK_US / Count);
  return 0;
}
