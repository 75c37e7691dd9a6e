#include <gtest/gtest.h>
#include <string.h>

#include <new>

#include "math/vector.h"
#include "math_support.h"

namespace {

using mathtest::SamePoint;
using mathtest::SameReal;

TEST(MathVector, HasTheLayoutOfAPoint) {
  EXPECT_EQ(sizeof(VECTOR), 3 * sizeof(REAL));
  VECTOR vs[2] = {VECTOR(1, 2, 3), VECTOR(4, 5, 6)};
  const REAL *flat = vs[0].v;
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(flat[i], static_cast<REAL>(i + 1));

  alignas(VECTOR) unsigned char storage[sizeof(VECTOR)];
  memset(storage, 0x5A, sizeof storage);
  mathtest::Escape(storage);
  ::new (storage) VECTOR();
  mathtest::Escape(storage);
  for (unsigned char byte : storage)
    EXPECT_EQ(byte, 0x5A);
}

TEST(MathVector, DifferenceOfTwoPoints) {
  POINT From(1, 2, 3), To(4, 6, 8);
  EXPECT_TRUE(SamePoint(VECTOR(From, To), 3, 4, 5));
  EXPECT_TRUE(SamePoint(VECTOR(&From, &To), 3, 4, 5));
  VECTOR m(0, 0, 0);
  m.Make(&From, &To);
  EXPECT_TRUE(SamePoint(m, 3, 4, 5));
  VECTOR fromPoint(To);
  EXPECT_TRUE(SamePoint(fromPoint, 4, 6, 8));
}

TEST(MathVector, AssignmentFromPointsAndVectorsChains) {
  POINT p(1, -0.0f, 3);
  VECTOR a(0, 0, 0), b(0, 0, 0);
  a = b = p;
  EXPECT_TRUE(SamePoint(a, 1, -0.0f, 3));
  EXPECT_TRUE(SamePoint(b, 1, -0.0f, 3));
  a.Set(7, 8, 9);
  b = a;
  EXPECT_TRUE(SamePoint(b, 7, 8, 9));
}

TEST(MathVector, Cross) {
  struct Case {
    VECTOR a, u;
    float x, y, z;
  };
  const Case cases[] = {
      {VECTOR(1, 0, 0), VECTOR(0, 1, 0), 0, 0, 1},
      {VECTOR(0, 1, 0), VECTOR(1, 0, 0), 0, 0, -1},
      {VECTOR(1, 2, 3), VECTOR(4, 5, 6), -3, 6, -3},
  };
  for (const Case &c : cases) {
    VECTOR a = c.a;
    a.Cross(c.u);
    EXPECT_TRUE(SamePoint(a, c.x, c.y, c.z)) << c.a.v[0] << " " << c.a.v[1] << " " << c.a.v[2];
  }
  // All three components come from the old ones, so crossing with itself is
  // safe.
  VECTOR a(1.5f, -2.25f, 7);
  a.Cross(a);
  EXPECT_TRUE(SamePoint(a, 0, 0, 0));
}

TEST(MathVector, DotLeavesBothVectors) {
  VECTOR a(1, 2, 3), u(4, 5, 6);
  EXPECT_TRUE(SameReal(a.Dot(u), 32));
  EXPECT_TRUE(SamePoint(a, 1, 2, 3));
  EXPECT_TRUE(SamePoint(u, 4, 5, 6));
}

// The products and the sum stay in extended precision: rounded partial sums
// would lose 2^-24 twice (each 1 + 2^-24 is a tie that rounds back to 1).
TEST(MathVector, DotSumsInExtendedPrecision) {
  VECTOR a(1, 0x1p-12f, 0x1p-12f), u(1, 0x1p-12f, 0x1p-12f);
  EXPECT_TRUE(SameReal(a.Dot(u), 1.0f + 0x1p-23f));
}

TEST(MathVector, Length) {
  EXPECT_TRUE(SameReal(VECTOR(3, 4, 12).Length(), 13));
  // The squares (1e60) lie far beyond REAL; the extended sum does not.
  EXPECT_TRUE(SameReal(VECTOR(1e30f, 1e30f, 1e30f).Length(), 1.7320508e30f));
  EXPECT_TRUE(SameReal(VECTOR(0, 0, 0).Length(), 0));
}

TEST(MathVector, Unit) {
  VECTOR a(3, 4, 0);
  a.Unit();
  EXPECT_TRUE(SamePoint(a, 0.6000000238418579f, 0.800000011920929f, 0));
  VECTOR b(0, 0, 2);
  b.Unit();
  EXPECT_TRUE(SamePoint(b, 0, 0, 1));
  // Divided by the length held as a REAL (13), not by a reciprocal.
  VECTOR c(5, 12, 0);
  c.Unit();
  EXPECT_TRUE(SamePoint(c, 5.0f / 13.0f, 12.0f / 13.0f, 0));
}

// The degree factor is (22 / 7) / 180, so the angles overshoot slightly:
// 90 degrees is 1.5714285373687744 radians, Cos -0.0006322105182334781,
// Sin 0.9999998211860657.
TEST(MathVector, Rotations) {
  struct Case {
    const char *name;
    bool xz;
    float angle;
    VECTOR in;
    float x, y, z;
  };
  const Case cases[] = {
      {"XZ 0", true, 0, VECTOR(1, 2, 3), 1, 2, 3},
      {"YZ 0", false, 0, VECTOR(1, 2, 3), 1, 2, 3},
      {"XZ 90", true, 90, VECTOR(1, 0, 0), -0.0006322105182334781f, 0, 0.9999998211860657f},
      {"XZ 360", true, 360, VECTOR(1, 0, 0), 0.9999967813491821f, 0, 0.002528839511796832f},
      {"XZ -90", true, -90, VECTOR(1, 0, 0), -0.0006322105182334781f, 0, -0.9999998211860657f},
      {"YZ 90", false, 90, VECTOR(7, 1, 0), 7, -0.0006322105182334781f, 0.9999998211860657f},
      // +z turns toward -x in the x-z plane, toward -y in the y-z plane.
      {"XZ 90 of z", true, 90, VECTOR(0, 5, 1), -0.9999998211860657f, 5, -0.0006322105182334781f},
      {"YZ 90 of z", false, 90, VECTOR(5, 0, 1), 5, -0.9999998211860657f, -0.0006322105182334781f},
  };
  for (const Case &c : cases) {
    VECTOR a = c.in;
    if (c.xz)
      a.RotateXZ(c.angle);
    else
      a.RotateYZ(c.angle);
    EXPECT_TRUE(SamePoint(a, c.x, c.y, c.z)) << c.name;
  }
}

} // namespace
