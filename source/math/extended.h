// The arithmetic conventions shared by the vector-math modules.
//
// Expressions are formed in the 387's extended format (pc::EXTENDED, a
// 64-bit significand), where the product of two REALs is exact, and are
// narrowed to REAL only through ToReal. Square root, sine and cosine are the
// run-time library's double-precision functions, declared here rather than
// through a library header so that the modules build the same way for the
// host and for the freestanding DOS target, whose platform supplies them.
#ifndef SOURCE_MATH_EXTENDED_H
#define SOURCE_MATH_EXTENDED_H

#include "pc.h"
#include "types.h"

extern "C" double sqrt(double);
extern "C" double sin(double);
extern "C" double cos(double);

// Rounds an extended-precision value to the nearest REAL.
//
// The rounded value is read back through the coprocessor at once. The 387
// signals an unmasked exception (here: a value beyond the range of REAL)
// not at the store that raises it but at its next floating-point
// instruction, which may come much later or, for the last result of a
// computation, never. The read-back makes a fault of this rounding end the
// program here, with the right kind.
inline REAL ToReal(pc::EXTENDED Value) {
  volatile REAL Stored = static_cast<REAL>(Value);
  volatile pc::EXTENDED Check = Stored;
  static_cast<void>(Check);
  return Stored;
}

#endif
