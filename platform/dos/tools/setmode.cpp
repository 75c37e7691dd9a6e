// SETMODE hh: sets video mode hh (hexadecimal) through int 10h, AH = 00h.
#include <stdio.h>

#include "args.h"
#include "dos.h"
#include "pc.h"

int main() {
  char Text[16];
  const int32_t Length = tools::CommandLine(Text, sizeof(Text));
  int32_t Mode = 0;
  for (int32_t i = 0; i < Length; ++i) {
    const int32_t Digit = tools::HexDigit(Text[i]);
    if (Digit < 0 || Mode > 0xF) {
      Mode = -1;
      break;
    }
    Mode = Mode * 16 + Digit;
  }
  if (Length == 0 || Mode < 0) {
    fprintf(stderr, "usage: SETMODE hh (video mode, hexadecimal)\n");
    dos::Exit(1);
  }
  pc::SetVideoMode(static_cast<uint8_t>(Mode));
  return 0;
}
