// The DOS build's sqrt, sin and cos (platform/dos/x87.h) run here on the
// host's own x87, which keeps the 64-bit format that DOSBox does not, and
// are compared with the host's C library, the reference for both builds.
#if defined(__x86_64__) || defined(__i386__)

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/dos/x87.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Square root: the correctly rounded double, with no double rounding.
TEST(DosX87, SqrtMatchesTheLibraryToTheLastBit) {
  const double table[] = {0.0,
                          1.0,
                          2.0,
                          3.0,
                          0.5,
                          169.0,
                          1e-300,
                          4.9e-324,
                          1.7976931348623157e308,
                          3e30,
                          2.0000000000000004};
  for (double x : table)
    EXPECT_TRUE(SameBits(x87::Sqrt(x), std::sqrt(x))) << x;
  std::mt19937_64 random(7);
  int differ = 0;
  for (int i = 0; i < 300000; ++i) {
    uint64_t bits = random() & 0x7FEFFFFFFFFFFFFFull; // any finite positive double
    double x;
    std::memcpy(&x, &bits, sizeof x);
    differ += !SameBits(x87::Sqrt(x), std::sqrt(x));
  }
  EXPECT_EQ(differ, 0);
}

// The vector math hands sine and cosine a REAL angle in radians and holds
// the results as REALs: over every half degree of two turns, its degree
// factor, and many other REAL angles, the rounded results agree.
TEST(DosX87, SinCosAgreeWithTheLibraryAsReals) {
  const double degrees = 22.0 / 7.0 / 180.0;
  std::vector<float> angles = {0.0f, 1.1f, 0.5f, -0.0f, 3.14159265f, 1.5707964f};
  for (int i = -1440; i <= 1440; ++i) {
    angles.push_back(static_cast<float>(static_cast<long double>(i * 0.5f) * degrees));
    angles.push_back(i * 0.5f);
  }
  std::mt19937 random(11);
  std::uniform_real_distribution<float> spread(-100.0f, 100.0f);
  for (int i = 0; i < 300000; ++i)
    angles.push_back(spread(random));
  int differ = 0;
  for (float a : angles) {
    const double x = a;
    differ += static_cast<float>(x87::Sin(x)) != static_cast<float>(std::sin(x));
    differ += static_cast<float>(x87::Cos(x)) != static_cast<float>(std::cos(x));
  }
  EXPECT_EQ(differ, 0);
}

// FSIN and FCOS refuse arguments from 2^63 on; those are reduced first.
TEST(DosX87, HugeArgumentsAreReduced) {
  for (double x : {1e19, -1e19, 1e300}) {
    EXPECT_LE(std::fabs(x87::Sin(x)), 1.0) << x;
    EXPECT_LE(std::fabs(x87::Cos(x)), 1.0) << x;
  }
}

} // namespace

#endif
