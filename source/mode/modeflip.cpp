// Page flipping in step with vertical retrace.
#include "mode/mode.h"

namespace {

// Input Status #1 (3DA) bit 3: 1 while the display is in vertical retrace.
bool InRetrace() { return (pc::In16(0x3DA) & 0x08) != 0; }

} // namespace

// The CRTC latches the start address once a frame, at the start of vertical
// retrace. Waiting for a retrace under way to end before writing the two
// bytes keeps the latch from taking a half-written address; waiting for the
// next retrace to begin means that, by the time FlipPage returns, the new
// page has been latched and is shown from the next frame on. (A retrace that
// begins in the few cycles between the two writes latches the old address:
// the low byte is 0 for both pages. The wait then ends at once, and the new
// page is latched, and shown, one frame later.) Neither wait has a bound:
// the status bit goes through both states every frame.
void GRAPHICSMODE::FlipPage() {
  while (InRetrace()) {
  }
  if (Page == 0) {
    Offset = 0x8000;
    Page = 1;
    PAGE(0);
  } else {
    Offset = 0;
    Page = 0;
    PAGE(1);
  }
  while (!InRetrace()) {
  }
}
