/* The memory functions that the compiler itself may call. */
#ifndef PLATFORM_DOS_STRING_H
#define PLATFORM_DOS_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void *memcpy(void *To, const void *From, size_t Count);
void *memmove(void *To, const void *From, size_t Count);
void *memset(void *To, int Value, size_t Count);
int memcmp(const void *A, const void *B, size_t Count);
size_t strlen(const char *Text);
int strcmp(const char *A, const char *B);

#ifdef __cplusplus
}
#endif

#endif
