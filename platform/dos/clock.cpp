// The tick clock: the BIOS count of timer ticks since midnight, made
// relative to the program's first reading. The count goes back to 0 at
// midnight, after 1573040 ticks (0x1800B0, 24 hours of 1193182 / 65536
// ticks a second).
//
// The count is read from the BIOS data area (0040:006C, four bytes, with
// interrupts off so that the timer cannot change it between the two words)
// rather than through int 1Ah AH = 00h: that call also clears the midnight
// flag at 0040:0070, which DOS needs to advance its date. A count lower than
// the last one shows that midnight has passed.
#include "pc.h"

namespace {

const int32_t TICKS_PER_DAY = 1573040;

bool Started;
int32_t Start;
int32_t Last;
int32_t Days;

int32_t BiosTicks() {
  uint32_t Ticks;
  __asm__ volatile("pushfl\n\t"
                   "cli\n\t"
                   "movw $0x40, %%ax\n\t"
                   "movw %%ax, %%fs\n\t"
                   "movl %%fs:0x6c, %0\n\t"
                   "popfl"
                   : "=r"(Ticks)
                   :
                   : "eax", "memory", "cc");
  return static_cast<int32_t>(Ticks);
}

} // namespace

namespace pc {

int32_t TickCount() {
  const int32_t Now = BiosTicks();
  if (!Started) {
    Started = true;
    Start = Last = Now;
    return 0;
  }
  if (Now < Last) ++Days;
  Last = Now;
  return Days * TICKS_PER_DAY + Now - Start;
}

} // namespace pc
