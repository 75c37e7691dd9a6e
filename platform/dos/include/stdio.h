/* Formatted output for the DOS programs: the part of the C library's
   <stdio.h> that they use. Standard output and standard error are DOS
   handles 1 and 2; a line end is written as carriage return, line feed. */
#ifndef PLATFORM_DOS_STDIO_H
#define PLATFORM_DOS_STDIO_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DosStream FILE;
extern FILE *stdout;
extern FILE *stderr;

int printf(const char *Format, ...) __attribute__((format(__printf__, 1, 2)));
int fprintf(FILE *Stream, const char *Format, ...) __attribute__((format(__printf__, 2, 3)));
int vfprintf(FILE *Stream, const char *Format, va_list Arguments);
int snprintf(char *Buffer, size_t Size, const char *Format, ...)
    __attribute__((format(__printf__, 3, 4)));
int vsnprintf(char *Buffer, size_t Size, const char *Format, va_list Arguments);
int fputs(const char *Text, FILE *Stream);
int puts(const char *Text);
int fputc(int Character, FILE *Stream);
int putchar(int Character);
int fflush(FILE *Stream);

#ifdef __cplusplus
}
#endif

#endif
