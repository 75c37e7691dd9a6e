// KEYS: puts keystrokes into the BIOS keyboard buffer (int 16h, AH = 05h)
// for the next program to read, as if they had been typed.
//
//   KEYS text       each character of text is one key
//   #hh             (within text) a key with character 0 and scan code hh,
//                   as function and cursor keys give it; ## is a '#'
//
// The buffer holds 15 keys; KEYS says so and ends with status 1 when it is
// full.
#include <stdio.h>

#include "args.h"
#include "dos.h"

namespace {

bool Feed(uint8_t Character, uint8_t Scan) {
  uint32_t Result;
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                   "int $0x16\n\t"
                   "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "=a"(Result)
                   : "a"(0x0500u), "c"(static_cast<uint32_t>((Scan << 8) | Character))
                   : "ebx", "edx", "memory", "cc");
  return (Result & 0xFF) == 0;
}

} // namespace

int main() {
  char Text[128];
  const int32_t Length = tools::CommandLine(Text, sizeof(Text));
  for (int32_t i = 0; i < Length; ++i) {
    uint8_t Character = static_cast<uint8_t>(Text[i]), Scan = 0;
    if (Text[i] == '#' && i + 1 < Length && Text[i + 1] == '#') {
      ++i;
    } else if (Text[i] == '#') {
      const int32_t High = i + 1 < Length ? tools::HexDigit(Text[i + 1]) : -1;
      const int32_t Low = i + 2 < Length ? tools::HexDigit(Text[i + 2]) : -1;
      if (High < 0 || Low < 0) {
        fprintf(stderr, "KEYS: # must be followed by two hex digits\n");
        dos::Exit(1);
      }
      Character = 0;
      Scan = static_cast<uint8_t>(High * 16 + Low);
      i += 2;
    }
    if (!Feed(Character, Scan)) {
      fprintf(stderr, "KEYS: the keyboard buffer is full\n");
      dos::Exit(1);
    }
  }
  return 0;
}
