// The programs' floating-point traps are on before any global object is
// constructed: priority 101 runs ahead of every constructor of default
// priority in the program.
#include "fpe.h"

namespace {

__attribute__((constructor(101))) void TrapFloatingPointFaults() {
  host::EnableFloatingPointTraps();
}

} // namespace
