// The DOS services and start-up pieces that the platform's own modules
// share. Not part of the platform interface: system code never sees this.
#ifndef PLATFORM_DOS_DOS_H
#define PLATFORM_DOS_DOS_H

#include <stdint.h>

namespace dos {

const uint16_t STDOUT = 1;
const uint16_t STDERR = 2;

// int 21h AH=40h: writes Count bytes to a handle; the count written, or -1.
int32_t Write(uint16_t Handle, const void *Data, uint16_t Count);
void WriteText(uint16_t Handle, const char *Text);

// int 21h AH=3Ch / 3Eh: create or truncate a file; -1 on failure.
int32_t Create(const char *Name);
void Close(uint16_t Handle);

// Ends the program through the normal exit path (destructors, vectors put
// back, int 21h AH=4Ch).
[[noreturn]] void Exit(uint8_t Status);

// The heap lies between the end of .bss and the stack's reserve.
void HeapInit(uint16_t Start, uint16_t End);

} // namespace dos

#endif
