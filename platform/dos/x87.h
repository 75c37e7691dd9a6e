// Square root, sine and cosine in double precision, by the 387 (or any
// x87: the host's unit tests run the same code).
//
// sqrt: FSQRT rounds its result to the precision-control setting, so with
// precision control at 53 bits for the one instruction the result is the
// correctly rounded double, with no second rounding from the 64-bit
// format. sin and cos: FSIN and FCOS give a 64-bit result, rounded to
// double on the store. They take arguments of magnitude below 2^63; larger
// ones are first reduced by 2 pi with FPREM1 (C2 set means "reduce again").
//
// Compared with the host's C library over the angles the vector math uses
// and millions of others (tests/dos_x87_test.cpp): sqrt agrees to the last
// bit; sin and cos agree once rounded to float, which is how the system
// holds them, for arguments below about 2e6 radians (beyond that the 387
// reduces by its own 66-bit pi, and about one float in three million comes
// out one bit off); as doubles they agree in the last bit for all but about
// 0.15% of arguments (the 64-bit FSIN result lies too close to a midpoint
// between two doubles to round the way a correctly rounded sine does).
#ifndef PLATFORM_DOS_X87_H
#define PLATFORM_DOS_X87_H

#include <stdint.h>

namespace x87 {
const uint16_t PRECISION_MASK = 0x0300;
const uint16_t PRECISION_53 = 0x0200;

// FSIN or FCOS of X. With C2 set the argument was out of range: reduce it by
// 2 pi (FPREM1 until C2 clears) and take the function again.
#define X87_TRIGONOMETRIC(OP)                                                                 \
  "fldl %1\n\t" OP "\n\t"                                                                   \
  "fnstsw %%ax\n\t"                                                                          \
  "testw $0x0400, %%ax\n\t"                                                                  \
  "jz 2f\n\t"                                                                                \
  "fldpi\n\t"                                                                                \
  "fadd %%st(0), %%st(0)\n\t"                                                                \
  "fxch %%st(1)\n"                                                                            \
  "1:\n\t"                                                                                   \
  "fprem1\n\t"                                                                               \
  "fnstsw %%ax\n\t"                                                                          \
  "testw $0x0400, %%ax\n\t"                                                                  \
  "jnz 1b\n\t"                                                                               \
  "fstp %%st(1)\n\t" OP "\n"                                                                \
  "2:\n\t"                                                                                   \
  "fstpl %0"

inline double Trigonometric(double X, bool Cosine) {
  double Result;
  if (Cosine)
    __asm__ volatile(X87_TRIGONOMETRIC("fcos")
                     : "=m"(Result)
                     : "m"(X)
                     : "ax", "cc", "st", "st(1)");
  else
    __asm__ volatile(X87_TRIGONOMETRIC("fsin")
                     : "=m"(Result)
                     : "m"(X)
                     : "ax", "cc", "st", "st(1)");
  return Result;
}
#undef X87_TRIGONOMETRIC

inline double Sqrt(double X) {
  uint16_t Saved, Control;
  double Result;
  __asm__ volatile("fnstcw %0" : "=m"(Saved));
  Control = static_cast<uint16_t>((Saved & ~PRECISION_MASK) | PRECISION_53);
  __asm__ volatile("fldcw %2\n\t"
                   "fldl %3\n\t"
                   "fsqrt\n\t"
                   "fstpl %0\n\t"
                   "fldcw %1"
                   : "=m"(Result)
                   : "m"(Saved), "m"(Control), "m"(X)
                   : "st", "memory");
  return Result;
}

inline double Sin(double X) { return Trigonometric(X, false); }
inline double Cos(double X) { return Trigonometric(X, true); }

} // namespace x87

#endif
