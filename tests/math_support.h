// Bit-exact comparisons for the vector-math tests: REALs are compared by
// their bit patterns, so that -0.0 differs from 0.0 and a last-bit error
// shows.
#ifndef TESTS_MATH_SUPPORT_H
#define TESTS_MATH_SUPPORT_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "math/matrix.h"
#include "math/point.h"
#include "math/vector.h"

namespace mathtest {

inline uint32_t Bits(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}

inline ::testing::AssertionResult SameReal(float actual, float expected) {
  if (Bits(actual) == Bits(expected)) return ::testing::AssertionSuccess();
  char text[160];
  snprintf(text, sizeof text, "%.17g (0x%08x), expected %.17g (0x%08x)", actual, Bits(actual),
           expected, Bits(expected));
  return ::testing::AssertionFailure() << text;
}

inline ::testing::AssertionResult SamePoint(const POINT &p, float x, float y, float z) {
  const float want[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    ::testing::AssertionResult r = SameReal(p.v[i], want[i]);
    if (!r) return ::testing::AssertionFailure() << "v[" << i << "] is " << r.message();
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameMatrix(const MATRIX &a, const MATRIX &b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      ::testing::AssertionResult same = SameReal(a.v[r][c], b.v[r][c]);
      if (!same)
        return ::testing::AssertionFailure() << "v[" << r << "][" << c << "] is " << same.message();
    }
  }
  return ::testing::AssertionSuccess();
}

// Makes the compiler assume that the bytes at p are read and written here,
// so that stores before a constructor are not dropped as dead.
inline void Escape(void *p) { asm volatile("" : : "r"(p) : "memory"); }

// A matrix with sixteen distinct finite elements, none of them 0 or 1.
inline MATRIX Numbered(float base = 2.0f) {
  MATRIX m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      m.v[r][c] = base + 0.25f * static_cast<float>(4 * r + c);
  }
  return m;
}

} // namespace mathtest

#endif
