// Square root, sine and cosine in double precision, by the 387.
//
// sqrt: FSQRT rounds its result to the precision-control setting, so with
// precision control at 53 bits for the one instruction the result is the
// correctly rounded double, with no second rounding from the 64-bit
// format. sin and cos: FSIN and FCOS give a 64-bit result, rounded to
// double on the store. They take arguments of magnitude below 2^63; larger
// ones are first reduced by 2 pi with FPREM1 (C2 set means "reduce again").
#include <math.h>

#include <stdint.h>

namespace {

const uint16_t PRECISION_MASK = 0x0300;
const uint16_t PRECISION_53 = 0x0200;

double Trigonometric(double X, bool Cosine) {
  double Result;
  if (Cosine)
    __asm__ volatile("fldl %1\n\t"
                     "fcos\n\t"
                     "fnstsw %%ax\n\t"
                     "testw $0x0400, %%ax\n\t"
                     "jz 2f\n\t"
                     "fldpi\n\t"
                     "fadd %%st(0), %%st(0)\n\t"
                     "fxch %%st(1)\n"
                     "1:\n\t"
                     "fprem1\n\t"
                     "fnstsw %%ax\n\t"
                     "testw $0x0400, %%ax\n\t"
                     "jnz 1b\n\t"
                     "fstp %%st(1)\n\t"
                     "fcos\n"
                     "2:\n\t"
                     "fstpl %0"
                     : "=m"(Result)
                     : "m"(X)
                     : "eax", "cc", "st", "st(1)");
  else
    __asm__ volatile("fldl %1\n\t"
                     "fsin\n\t"
                     "fnstsw %%ax\n\t"
                     "testw $0x0400, %%ax\n\t"
                     "jz 2f\n\t"
                     "fldpi\n\t"
                     "fadd %%st(0), %%st(0)\n\t"
                     "fxch %%st(1)\n"
                     "1:\n\t"
                     "fprem1\n\t"
                     "fnstsw %%ax\n\t"
                     "testw $0x0400, %%ax\n\t"
                     "jnz 1b\n\t"
                     "fstp %%st(1)\n\t"
                     "fsin\n"
                     "2:\n\t"
                     "fstpl %0"
                     : "=m"(Result)
                     : "m"(X)
                     : "eax", "cc", "st", "st(1)");
  return Result;
}

} // namespace

extern "C" {

double sqrt(double X) {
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

double sin(double X) { return Trigonometric(X, false); }
double cos(double X) { return Trigonometric(X, true); }
}
