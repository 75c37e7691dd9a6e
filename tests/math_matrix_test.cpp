#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "math/matrix.h"
#include "math_support.h"

namespace {

using mathtest::Numbered;
using mathtest::SameMatrix;
using mathtest::SamePoint;
using mathtest::SameReal;

MATRIX Filled(float value) {
  MATRIX m;
  for (auto &row : m.v)
    for (float &e : row)
      e = value;
  return m;
}

TEST(MathMatrix, DefaultIsTheIdentity) {
  MATRIX m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_TRUE(SameReal(m.v[r][c], r == c ? 1.0f : 0.0f));
  MATRIX n = Filled(3);
  n.Identity();
  EXPECT_TRUE(SameMatrix(n, m));
}

TEST(MathMatrix, ProductWithTheIdentity) {
  MATRIX I, b = Numbered();
  EXPECT_TRUE(SameMatrix(MATRIX(I, b), b));
  EXPECT_TRUE(SameMatrix(MATRIX(b, I), b));
}

// m1 on the left: element (i, j) is row i of m1 times column j of m2, row 3
// and column 3 included.
TEST(MathMatrix, ProductIsTheFullFourByFour) {
  MATRIX a = Numbered(1), b = Numbered(-3);
  MATRIX p(a, b);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += static_cast<double>(a.v[i][k]) * b.v[k][j];
      EXPECT_TRUE(SameReal(p.v[i][j], static_cast<float>(sum))) << i << "," << j;
    }
  }
}

// Each element is rounded once, from a sum kept with a 64-bit significand.
// Single-precision partial sums, and also double-precision ones rounded to
// REAL at the end, give 1 here: the terms are 1, 2^-24 and 2^-60.
TEST(MathMatrix, ProductSumsInExtendedPrecision) {
  MATRIX a = Filled(0), b = Filled(0);
  a.v[0][0] = 1, a.v[0][1] = 0x1p-12f, a.v[0][2] = 0x1p-30f;
  b.v[0][0] = 1, b.v[1][0] = 0x1p-12f, b.v[2][0] = 0x1p-30f;
  EXPECT_TRUE(SameReal(MATRIX(a, b).v[0][0], 1.0f + 0x1p-23f));
}

TEST(MathMatrix, RotationsWriteFourElements) {
  struct Case {
    const char *name;
    void (MATRIX::*rotate)(REAL);
    int cos1[2], sin[2], minusSin[2], cos2[2];
  };
  const Case cases[] = {
      {"Pitch", &MATRIX::Pitch, {1, 1}, {1, 2}, {2, 1}, {2, 2}},
      {"Roll", &MATRIX::Roll, {0, 0}, {0, 1}, {1, 0}, {1, 1}},
      {"Yaw", &MATRIX::Yaw, {0, 0}, {2, 0}, {0, 2}, {2, 2}},
  };
  const float angle = 0.5f;
  const float Cos = static_cast<float>(cos(static_cast<double>(angle)));
  const float Sin = static_cast<float>(sin(static_cast<double>(angle)));
  for (const Case &c : cases) {
    MATRIX m = Filled(9), expected = Filled(9);
    (m.*c.rotate)(angle);
    expected.v[c.cos1[0]][c.cos1[1]] = Cos;
    expected.v[c.cos2[0]][c.cos2[1]] = Cos;
    expected.v[c.sin[0]][c.sin[1]] = Sin;
    expected.v[c.minusSin[0]][c.minusSin[1]] = -Sin;
    EXPECT_TRUE(SameMatrix(m, expected)) << c.name;
  }
}

// -Sin is the sign of the stored sine flipped: an angle of 0 leaves -0.0.
TEST(MathMatrix, PitchOfZeroStoresNegativeZero) {
  MATRIX m;
  m.Pitch(0);
  MATRIX expected;
  expected.v[2][1] = -0.0f;
  EXPECT_TRUE(SameMatrix(m, expected));
  EXPECT_TRUE(signbit(m.v[2][1]));
}

// Two rotations on one matrix share a diagonal element: the later one wins.
TEST(MathMatrix, RollAfterPitchOverwritesTheSharedElement) {
  MATRIX pitch, both;
  pitch.Pitch(0.3f);
  both.Pitch(0.3f);
  both.Roll(1.1f);
  EXPECT_TRUE(SameReal(both.v[1][1], static_cast<float>(cos(static_cast<double>(1.1f)))));
  EXPECT_TRUE(SameReal(both.v[1][2], pitch.v[1][2]));
  EXPECT_TRUE(SameReal(both.v[2][1], pitch.v[2][1]));
  EXPECT_TRUE(SameReal(both.v[2][2], pitch.v[2][2]));
}

// Applied to points, MATRIX(m1, m2) is m2 first, then m1, up to rounding;
// the other order differs.
TEST(MathMatrix, ProductMatchesTwoSuccessiveTransforms) {
  MATRIX m1, m2;
  m1.Roll(0.7f);
  m2.Pitch(-0.4f);
  POINT in[3] = {POINT(1, 2, 3), POINT(-4, 0.5f, 2), POINT(10, -7, 0.25f)};
  POINT step[3], once[3], swapped[3];
  m2.Multiply(3, in, step);
  m1.Multiply(3, step, step);
  MATRIX(m1, m2).Multiply(3, in, once);
  MATRIX(m2, m1).Multiply(3, in, swapped);
  bool differs = false;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(once[k].v[i], step[k].v[i], 1e-5);
      differs = differs || fabsf(swapped[k].v[i] - step[k].v[i]) > 1e-3f;
    }
  }
  EXPECT_TRUE(differs);
}

TEST(MathMatrix, TranslateWritesColumnThreeAndMultiplyIgnoresIt) {
  MATRIX m = Numbered(), expected = Numbered();
  m.Translate(POINT(-1, 2.5f, 3e7f));
  expected.v[0][3] = -1, expected.v[1][3] = 2.5f, expected.v[2][3] = 3e7f;
  EXPECT_TRUE(SameMatrix(m, expected));

  MATRIX t;
  t.Translate(POINT(100, 200, 300));
  POINT in[2] = {POINT(1, 2, 3), POINT(-0.5f, 1e-3f, 7e20f)};
  POINT out[2];
  t.Multiply(2, in, out);
  EXPECT_TRUE(SamePoint(out[0], 1, 2, 3));
  EXPECT_TRUE(SamePoint(out[1], -0.5f, 1e-3f, 7e20f));

  // The only offset is Move, rounded to REAL before the rotation.
  POINT Move(0.1f, -3, 1);
  t.Multiply(2, in, out, Move);
  EXPECT_TRUE(SamePoint(out[0], 1 - 0.1f, 5, 2));
  EXPECT_TRUE(SamePoint(out[1], -0.5f - 0.1f, 1e-3f + 3, 7e20f));
}

TEST(MathMatrix, ComposeAndSplit) {
  VECTOR a(1, 2, 3), b(-4, 5.5f, 6), c(7, 8, -0.0f);
  MATRIX m = Numbered();
  m.Compose(a, b, c);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(SameReal(m.v[i][3], Numbered().v[i][3]));
    EXPECT_TRUE(SameReal(m.v[3][i], Numbered().v[3][i]));
  }
  EXPECT_TRUE(SameReal(m.v[3][3], Numbered().v[3][3]));
  VECTOR d, e, f;
  m.Split(d, e, f);
  EXPECT_TRUE(SamePoint(d, 1, 2, 3));
  EXPECT_TRUE(SamePoint(e, -4, 5.5f, 6));
  EXPECT_TRUE(SamePoint(f, 7, 8, -0.0f));
}

TEST(MathMatrix, AssignmentChains) {
  MATRIX a = Filled(0), b = Filled(1), c = Numbered();
  a = b = c;
  EXPECT_TRUE(SameMatrix(a, c));
  EXPECT_TRUE(SameMatrix(b, c));
}

class MathMultiply : public ::testing::Test {
protected:
  MathMultiply() {
    m.Roll(0.9f);
    MATRIX p;
    p.Pitch(-2.1f);
    m = MATRIX(m, p);
  }
  MATRIX m;
  POINT in[4] = {POINT(1, 2, 3), POINT(-1.5f, 0.25f, 8), POINT(1e3f, -1e-3f, 0), POINT(0, 0, 1)};
  POINT Move = POINT(0.5f, -2, 1.25f);
};

// Every coordinate of a point is read before its result is written, so the
// output may be the input array.
TEST_F(MathMultiply, InPlaceMatchesSeparateArrays) {
  POINT out[4], same[4];
  std::copy(in, in + 4, same);
  m.Multiply(4, in, out);
  m.Multiply(4, same, same);
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(SamePoint(same[k], out[k].v[0], out[k].v[1], out[k].v[2]));

  std::copy(in, in + 4, same);
  m.Multiply(4, in, out, Move);
  m.Multiply(4, same, same, Move);
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(SamePoint(same[k], out[k].v[0], out[k].v[1], out[k].v[2]));
}

// The last point goes first: with the output one point above the input in
// the same array, no point is overwritten before it is read.
TEST_F(MathMultiply, LastPointFirst) {
  POINT out[4], shifted[5];
  std::copy(in, in + 4, shifted);
  m.Multiply(4, in, out);
  m.Multiply(4, shifted, shifted + 1);
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(SamePoint(shifted[k + 1], out[k].v[0], out[k].v[1], out[k].v[2]));
}

TEST_F(MathMultiply, CountOfZeroOrLessTransformsNothing) {
  for (int16_t n : {int16_t(0), int16_t(-1), int16_t(INT16_MIN)}) {
    POINT out[4];
    memset(static_cast<void *>(out), 0x3C, sizeof out);
    m.Multiply(n, in, out);
    m.Multiply(n, in, out, Move);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(out);
    for (size_t i = 0; i < sizeof out; ++i)
      ASSERT_EQ(bytes[i], 0x3C) << "n = " << n;
  }
}

// Each coordinate is one sum kept in extended precision. With Roll(0.01) on
// (0.2, 1.7, 0), single-precision products and sum would give x =
// 0.21698972582817078.
TEST(MathMatrix, MultiplySumsInExtendedPrecision) {
  MATRIX m;
  m.Roll(0.01f);
  POINT p[1] = {POINT(0.2f, 1.7f, 0)};
  m.Multiply(1, p, p);
  EXPECT_TRUE(SameReal(p[0].v[0], 0.21698971092700958f));
}

// In - Move is rounded to REAL before it is rotated: (1 - 2^-25) is a tie
// that rounds to 1, so x1 + y1 is 1 - 2^-26, which rounds to 1; unrounded it
// would be 1 - 3 * 2^-26, which rounds to 1 - 2^-24.
TEST(MathMatrix, MultiplyRoundsTheDifferenceToReal) {
  MATRIX m;
  m.v[0][1] = 1;
  POINT in[1] = {POINT(1, 0, 0)};
  POINT out[1];
  m.Multiply(1, in, out, POINT(0x1p-25f, 0x1p-26f, 0));
  EXPECT_TRUE(SameReal(out[0].v[0], 1));
}

} // namespace
