// Floating-point faults in the vector math end the program with the run-time's
// message and status 3. Each case runs in a child process that turns the
// traps on itself, as a program's start-up does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fpe.h"
#include "math/matrix.h"

namespace {

std::string Message(const char *kind) {
  return std::string("^Floating point error: ") + kind + "\\.\nAbnormal program termination\n$";
}

// Keeps a result alive so that the computation is not optimised away.
volatile float sink;

struct Fault {
  const char *name;
  const char *kind;
  std::function<void()> run;
};

const Fault faults[] = {
    {"point divided by zero", "Divide by 0",
     [] {
       POINT p(1, 2, 3);
       p /= 0;
     }},
    {"zero point divided by zero", "Domain",
     [] {
       POINT p(0, 0, 0);
       p /= 0;
     }},
    {"unit of the zero vector", "Domain",
     [] {
       VECTOR a(0, 0, 0);
       a.Unit();
     }},
    {"scaled point beyond REAL", "Overflow",
     [] {
       POINT p(1, 2, 3e38f);
       p *= 2;
     }},
    {"sum of points beyond REAL", "Overflow",
     [] {
       POINT p(3e38f, 0, 0);
       p += p;
     }},
    // A length beyond REAL overflows when Unit holds it as a REAL.
    {"unit of a vector longer than REAL", "Overflow",
     [] {
       VECTOR a(3e38f, 3e38f, 0);
       a.Unit();
     }},
    {"dot product beyond REAL", "Overflow",
     [] {
       VECTOR a(1, 1, 2e19f);
       sink = a.Dot(a);
     }},
    // Only the last component overflows: nothing follows it in the
    // coprocessor, yet the fault must be reported.
    {"last component of a cross product", "Overflow",
     [] {
       VECTOR a(2e19f, 0, 0), u(0, 2e19f, 0);
       a.Cross(u);
     }},
    {"rotation beyond REAL", "Overflow",
     [] {
       VECTOR a(3e38f, 0, 3e38f);
       a.RotateXZ(45);
     }},
    {"last element of a matrix product", "Overflow",
     [] {
       MATRIX a, b;
       a.v[3][3] = 2e19f;
       b.v[3][3] = 2e19f;
       MATRIX p(a, b);
       sink = p.v[0][0];
     }},
    {"last coordinate of a transformed point", "Overflow",
     [] {
       MATRIX m;
       m.v[2][2] = 3e38f;
       POINT in[2] = {POINT(1, 1, 2), POINT(1, 1, 1)};
       m.Multiply(2, in, in);
     }},
    {"point minus Move beyond REAL", "Overflow",
     [] {
       MATRIX m;
       POINT in[1] = {POINT(3e38f, 0, 0)};
       m.Multiply(1, in, in, POINT(-3e38f, 0, 0));
     }},
};

TEST(MathFaultDeathTest, EndsTheProgram) {
  for (const Fault &f : faults) {
    EXPECT_EXIT(
        {
          host::EnableFloatingPointTraps();
          f.run();
        },
        ::testing::ExitedWithCode(3), Message(f.kind))
        << f.name;
  }
}

} // namespace
