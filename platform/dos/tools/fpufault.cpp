// FPUFAULT kind: makes one floating-point fault in the system's own
// arithmetic, which must end the program through the coprocessor's error
// (IRQ 13) with the run-time's message and status 3.
//
//   FPUFAULT O   the last component of a cross product overflows in its
//                rounding to REAL (nothing follows it in the coprocessor)
//   FPUFAULT D   the unit of the zero vector: 0 / 0 in the normalisation
//   FPUFAULT Z   a point divided by zero
//
// Reaching the end of main is a failure: it says so and ends with status 1.
#include <stdio.h>
#include <string.h>

#include "args.h"
#include "dos.h"
#include "math/point.h"
#include "math/vector.h"

int main() {
  char Kind[8];
  tools::CommandLine(Kind, sizeof(Kind));
  if (strcmp(Kind, "O") == 0) {
    VECTOR a(2e19f, 0, 0), u(0, 2e19f, 0);
    a.Cross(u);
  } else if (strcmp(Kind, "D") == 0) {
    VECTOR a(0, 0, 0);
    a.Unit();
  } else if (strcmp(Kind, "Z") == 0) {
    POINT p(1, 2, 3);
    p /= 0;
  } else {
    fprintf(stderr, "usage: FPUFAULT O|D|Z\n");
    dos::Exit(1);
  }
  fprintf(stderr, "FPUFAULT: no fault\n");
  return 1;
}
