/* The fixed-width integer types. The compiler's own <stdint.h> defers to
   the C library's in a hosted compilation; its freestanding definitions
   are used directly. */
#ifndef PLATFORM_DOS_STDINT_H
#define PLATFORM_DOS_STDINT_H

#include <stdint-gcc.h>

#endif
