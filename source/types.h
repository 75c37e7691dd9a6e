// Elementary types shared by the display-mode and vector-math modules.
//
// The system was designed for a 16-bit target, where int and unsigned are
// 16 bits and long is 32. Every place that depends on a width spells it with
// a fixed-width type, so that wrap-arounds happen the same on every target.
#ifndef SOURCE_TYPES_H
#define SOURCE_TYPES_H

#include <stdint.h>

typedef float REAL;    // 32-bit IEEE-754: the scalar of the vector math
typedef uint8_t PIXEL; // a palette index
typedef int16_t BOOL;  // 16-bit signed truth value

#endif
