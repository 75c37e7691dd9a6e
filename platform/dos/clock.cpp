// The tick clock: the BIOS count of timer ticks since midnight (int 1Ah,
// AH = 00h), made relative to the program's first reading. The count goes
// back to 0 at midnight, after 1573040 ticks (0x1800B0, 24 hours of
// 1193182 / 65536 ticks a second).
#include "pc.h"

namespace {

const int32_t TICKS_PER_DAY = 1573040;

bool Started;
int32_t Start;
int32_t Last;
int32_t Days;

int32_t BiosTicks(bool &Midnight) {
  uint32_t High, Low, Flag;
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                   "int $0x1a\n\t"
                   "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "=a"(Flag), "=c"(High), "=d"(Low)
                   : "a"(0u)
                   : "ebx", "memory", "cc");
  Midnight = (Flag & 0xFF) != 0;
  return static_cast<int32_t>(((High & 0xFFFF) << 16) | (Low & 0xFFFF));
}

} // namespace

namespace pc {

// The BIOS's midnight flag is cleared by whoever reads it first, and DOS
// reads it too (to advance its date); a count lower than the last one also
// shows that midnight has passed.
int32_t TickCount() {
  bool Midnight;
  const int32_t Now = BiosTicks(Midnight);
  if (!Started) {
    Started = true;
    Start = Last = Now;
    return 0;
  }
  if (Midnight || Now < Last) ++Days;
  Last = Now;
  return Days * TICKS_PER_DAY + Now - Start;
}

} // namespace pc
