// flipdemo: an anti-aliased line drawn on the hidden page, shown by a page
// flip, then a block of it copied onto the first page.
//
// The two objects are built before main, in this order: the mode set loads
// the BIOS default palette, so the grey ramp must come after it.
#include "colour/colour.h"
#include "mode/mode.h"
#include "pc.h"

GRAPHICSMODE Mode(_320by400in256);
COLOUR Grey(16, 32, 5, 47, 47, 47);

int main() {
  Mode.WuLine(10, 10, 300, 200, &Grey);
  Mode.FlipPage();
  pc::GetKey();
  Mode.FlipPage();
  Mode.Blitter(0, 0, 0, 0, 100, 100);
  pc::GetKey();
}
