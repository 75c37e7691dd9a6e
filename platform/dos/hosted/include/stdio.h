/* The DOS run-time's <stdio.h> for its host compilation: each function is
   renamed (dos_printf.h declares the new names), so that it stands beside
   the host's C library. */
#ifndef PLATFORM_DOS_HOSTED_STDIO_H
#define PLATFORM_DOS_HOSTED_STDIO_H

#define printf dos_printf
#define fprintf dos_fprintf
#define vfprintf dos_vfprintf
#define snprintf dos_snprintf
#define vsnprintf dos_vsnprintf
#define fputs dos_fputs
#define puts dos_puts
#define fputc dos_fputc
#define putchar dos_putchar
#define fflush dos_fflush
#define stdout dos_stdout
#define stderr dos_stderr

#include "../../include/stdio.h"

#endif
