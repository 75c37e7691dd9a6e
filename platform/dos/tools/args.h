// The command line of a DOS program: DOS leaves its length at offset 0x80
// of the program segment prefix and the text (ending in a carriage return)
// from 0x81. The tools below read it; the system's programs do not.
#ifndef PLATFORM_DOS_TOOLS_ARGS_H
#define PLATFORM_DOS_TOOLS_ARGS_H

#include <stdint.h>

// The program segment prefix, at offset 0 of the program's segment (com.ld).
extern "C" volatile uint8_t DosPsp[256];

namespace tools {

// Copies the command line, without leading blanks, into Text (at most
// Room - 1 characters and a terminating zero) and returns its length.
inline int32_t CommandLine(char *Text, int32_t Room) {
  const volatile uint8_t *Psp = DosPsp + 0x80;
  int32_t Length = Psp[0];
  if (Length > 126) Length = 126;
  int32_t From = 1, Out = 0;
  while (From <= Length && (Psp[From] == ' ' || Psp[From] == '\t'))
    ++From;
  for (; From <= Length && Psp[From] != '\r' && Out < Room - 1; ++From)
    Text[Out++] = static_cast<char>(Psp[From]);
  while (Out > 0 && (Text[Out - 1] == ' ' || Text[Out - 1] == '\t'))
    --Out;
  Text[Out] = 0;
  return Out;
}

inline int32_t HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

} // namespace tools

#endif
