// pc::Truncate (of one double and of two), pc::Ceiling and pc::Nearest, the
// whole numbers the textured, shaded and perspective rows take from their
// doubles, against the C++ they replace: a table of the hard cases with
// their answers (halves, the doubles either side of a half and of a whole
// number, the double just below 0.5, both signs, up to the ranges the rows
// use), then a seeded random run. TEXROW.COM runs the same on the 387
// (tests/dos/run_tests.py).
#include <math.h>
#include <stdint.h>

#include <random>

#include <gtest/gtest.h>

#include "pc.h"

namespace {

// The rows' rounding as it was written before the platform's.
int32_t NearestAsWritten(double v) {
  return v >= 0 ? static_cast<int32_t>(v + 0.5) : -static_cast<int32_t>(0.5 - v);
}
int32_t CeilingAsWritten(double v) {
  const int32_t t = static_cast<int32_t>(v);
  return t < v ? t + 1 : t;
}

struct Case {
  double v;
  int32_t truncated, ceiling, nearest;
};

const double BELOW_HALF = 0.49999999999999994; // 0.5 - 2^-54: 0.5 + it is 1 in doubles
const double TOP = 268435456.0;                // 2^28, the rows' limit of a change

const Case CASES[] = {
    {0.0, 0, 0, 0},
    {-0.0, 0, 0, 0},
    {0.5, 0, 1, 1},
    {-0.5, 0, 0, -1},
    {BELOW_HALF, 0, 1, 1},
    {-BELOW_HALF, 0, 0, -1},
    {0.25, 0, 1, 0},
    {1.5, 1, 2, 2},
    {2.5, 2, 3, 3},
    {-1.5, -1, -1, -2},
    {-2.5, -2, -2, -3},
    {nextafter(2.5, 0.0), 2, 3, 2},
    {nextafter(2.5, 3.0), 2, 3, 3},
    {nextafter(-2.5, 0.0), -2, -2, -2},
    {nextafter(-2.5, -3.0), -2, -2, -3},
    {nextafter(0.5, 1.0), 0, 1, 1},
    {nextafter(1.0, 0.0), 0, 1, 1},
    {nextafter(1.0, 2.0), 1, 2, 1},
    {nextafter(-1.0, 0.0), 0, 0, -1},
    {nextafter(-1.0, -2.0), -1, -1, -1},
    {7.0, 7, 7, 7},
    {-7.0, -7, -7, -7},
    {1e-300, 0, 1, 0},
    {-1e-300, 0, 0, 0},
    {65535.5, 65535, 65536, 65536},
    {-65535.5, -65535, -65535, -65536},
    {TOP, 268435456, 268435456, 268435456},
    {-TOP, -268435456, -268435456, -268435456},
    {TOP - 0.5, 268435455, 268435456, 268435456},
    {-TOP + 0.5, -268435455, -268435455, -268435456},
    {nextafter(TOP - 0.5, 0.0), 268435455, 268435456, 268435455},
    {1073741823.5, 1073741823, 1073741824, 1073741824},
    {-1073741823.5, -1073741823, -1073741823, -1073741824},
    {2147483646.5, 2147483646, 2147483647, 2147483647},
    {-2147483646.5, -2147483646, -2147483646, -2147483647},
};

class PcRoundTest : public ::testing::Test {
protected:
  // The rows take their whole numbers with the doubles at 53 bits.
  void SetUp() override { Saved = pc::DoublePrecision(); }
  void TearDown() override { pc::RestorePrecision(Saved); }
  uint16_t Saved = 0;
};

TEST_F(PcRoundTest, HardCases) {
  for (const Case &c : CASES) {
    SCOPED_TRACE(testing::Message() << "v = " << std::hexfloat << c.v);
    EXPECT_EQ(pc::Truncate(c.v), c.truncated);
    int32_t a = 0, b = 0;
    pc::Truncate(c.v, -c.v, &a, &b);
    EXPECT_EQ(a, c.truncated);
    EXPECT_EQ(b, -c.truncated);
    EXPECT_EQ(pc::Ceiling(c.v), c.ceiling);
    EXPECT_EQ(pc::Nearest(c.v), c.nearest);
    EXPECT_EQ(NearestAsWritten(c.v), c.nearest);
    EXPECT_EQ(CeilingAsWritten(c.v), c.ceiling);
  }
}

// Every half and its neighbours from -2^11 to 2^11, then random doubles of
// every magnitude up to 2^30 (a random significand, exponent and sign), and
// random whole numbers and halves there.
TEST_F(PcRoundTest, AsWrittenOverARandomRun) {
  int differ = 0;
  auto compare = [&](double v) {
    if ((pc::Nearest(v) != NearestAsWritten(v) || pc::Ceiling(v) != CeilingAsWritten(v) ||
         pc::Truncate(v) != static_cast<int32_t>(v)) &&
        ++differ <= 5)
      ADD_FAILURE() << "v = " << std::hexfloat << v;
  };
  for (int32_t k = -2048; k <= 2048; ++k) {
    const double half = k + 0.5, whole = k;
    for (double v : {half, nextafter(half, -1e9), nextafter(half, 1e9), whole,
                     nextafter(whole, -1e9), nextafter(whole, 1e9)})
      compare(v);
  }
  std::mt19937 random(2126);
  std::uniform_real_distribution<double> significand(1.0, 2.0);
  for (int k = 0; k < 1000000; ++k) {
    const double sign = random() & 1 ? -1.0 : 1.0;
    compare(sign * ldexp(significand(random), static_cast<int>(random() % 84) - 54));
    const int32_t whole = static_cast<int32_t>(random() % (1u << 30));
    compare(sign * (whole + (random() & 1 ? 0.5 : 0.0)));
  }
  EXPECT_EQ(differ, 0);
}

} // namespace
