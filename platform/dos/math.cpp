// The C library's sqrt, sin and cos for the DOS programs: see x87.h.
#include <math.h>

#include "x87.h"

extern "C" {
double sqrt(double X) { return x87::Sqrt(X); }
double sin(double X) { return x87::Sin(X); }
double cos(double X) { return x87::Cos(X); }
}
