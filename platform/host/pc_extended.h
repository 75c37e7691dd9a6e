// The 387's extended format on the host: the compiler's long double (x86).
#ifndef PLATFORM_HOST_PC_EXTENDED_H
#define PLATFORM_HOST_PC_EXTENDED_H

namespace pc {
typedef long double EXTENDED;
constexpr int EXTENDED_DIGITS = __LDBL_MANT_DIG__;

// Rounds to float with a fault of the rounding signalled at once: FWAIT
// makes the coprocessor deliver it at this instruction, not at the next
// floating-point one, which may come much later.
inline float NarrowNow(EXTENDED Value) {
  float Result = static_cast<float>(Value);
  asm volatile("fwait" : "+m"(Result));
  return Result;
}
} // namespace pc

#endif
