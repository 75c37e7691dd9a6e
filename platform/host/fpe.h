// Floating-point faults on the host, as the programs' run-time handles them
// on the PC: invalid operation, division by zero and overflow are unmasked
// (underflow and inexact results pass silently), and a fault ends the
// program with
//
//   Floating point error: Domain.          (or Divide by 0, or Overflow)
//   Abnormal program termination
//
// on standard error and exit status 3. Both programs enable this at
// start-up, before any global object is constructed (program/fpe.cpp).
#ifndef PLATFORM_HOST_FPE_H
#define PLATFORM_HOST_FPE_H

#include <fenv.h>

namespace host {

// Unmasks the three exceptions in both the x87 and the SSE unit and
// installs the handler that reports a fault and ends the program. Clears
// any exception flags raised before.
void EnableFloatingPointTraps();

// For the host layer's own floating-point work (scaling a window, writing
// a PNG), which must never end the program: masks every exception for the
// guard's lifetime, then clears what was raised meanwhile and puts the
// previous environment (masks and flags) back.
class FloatingPointQuiet {
public:
  FloatingPointQuiet();
  ~FloatingPointQuiet();
  FloatingPointQuiet(const FloatingPointQuiet &) = delete;
  FloatingPointQuiet &operator=(const FloatingPointQuiet &) = delete;

private:
  fenv_t saved_;
};

} // namespace host

#endif
