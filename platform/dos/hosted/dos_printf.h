// The DOS run-time's formatted output as the host build has it: the same
// code under the names below. Text written to a DOS handle (vfprintf and
// the rest) is appended to Written(handle), byte for byte as DOS would get
// it (line ends as CR LF).
#ifndef PLATFORM_DOS_HOSTED_DOS_PRINTF_H
#define PLATFORM_DOS_HOSTED_DOS_PRINTF_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

struct DosStream;

extern "C" {
extern DosStream *dos_stdout;
extern DosStream *dos_stderr;
int dos_printf(const char *Format, ...);
int dos_fprintf(DosStream *Stream, const char *Format, ...);
int dos_vfprintf(DosStream *Stream, const char *Format, va_list Arguments);
int dos_snprintf(char *Buffer, size_t Size, const char *Format, ...);
int dos_vsnprintf(char *Buffer, size_t Size, const char *Format, va_list Arguments);
}

namespace dos {
// What has been written to DOS handle 0-4 (stdin, stdout, stderr, aux, prn).
std::string &Written(uint16_t Handle);
} // namespace dos

#endif
