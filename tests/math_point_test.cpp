#include <gtest/gtest.h>
#include <string.h>

#include <new>

#include "host.h"
#include "math/point.h"
#include "math_support.h"

namespace {

using mathtest::SamePoint;
using mathtest::SameReal;

TEST(MathPoint, ConstructSetCopyAndAssign) {
  POINT p(1, 2, 3);
  EXPECT_TRUE(SamePoint(p, 1, 2, 3));
  p.Set(4, 5, 6);
  EXPECT_TRUE(SamePoint(p, 4, 5, 6));

  POINT copy(p);
  EXPECT_TRUE(SamePoint(copy, 4, 5, 6));

  POINT a(0, 0, 0), b(0, 0, 0), c(-0.0f, 7.5f, 1e-40f); // a negative zero, a subnormal
  a = b = c;
  EXPECT_TRUE(SamePoint(a, -0.0f, 7.5f, 1e-40f));
  EXPECT_TRUE(SamePoint(b, -0.0f, 7.5f, 1e-40f));
}

// The default constructor must leave whatever the storage held.
TEST(MathPoint, DefaultConstructionWritesNothing) {
  alignas(POINT) unsigned char storage[sizeof(POINT)];
  memset(storage, 0xA5, sizeof storage);
  mathtest::Escape(storage);
  ::new (storage) POINT;
  ::new (storage) POINT();
  mathtest::Escape(storage);
  for (unsigned char byte : storage)
    EXPECT_EQ(byte, 0xA5);
}

TEST(MathPoint, CompoundOperatorsOnItself) {
  POINT p(1.5f, -2, 1e30f);
  p += p;
  EXPECT_TRUE(SamePoint(p, 3, -4, 2e30f));
  p -= p;
  EXPECT_TRUE(SamePoint(p, 0, 0, 0));
}

TEST(MathPoint, CompoundOperatorsReturnTheObject) {
  POINT p(1, 2, 3), q(10, 20, 30);
  (p += q) *= 2;
  EXPECT_TRUE(SamePoint(p, 22, 44, 66));
  (p -= q) /= 4;
  EXPECT_TRUE(SamePoint(p, 3, 6, 9));
}

// Three divisions, not a multiplication by the REAL nearest 1/3 (which gives
// 1.6666667461395264, 2.3333334922790527, 3.3333334922790527).
TEST(MathPoint, DivisionIsCorrectlyRounded) {
  POINT p(5, 7, 10);
  p /= 3;
  EXPECT_TRUE(SamePoint(p, 1.6666666269302368f, 2.3333332538604736f, 3.3333332538604736f));

  POINT q(5, 7, 10);
  q *= 1.0f / 3.0f;
  EXPECT_TRUE(SamePoint(q, 1.6666667461395264f, 2.3333334922790527f, 3.3333334922790527f));
}

// Every heap object of the library comes from the platform's heap; when it
// is exhausted the new-expression yields null and constructs nothing.
class MathHeap : public ::testing::Test {
protected:
  void TearDown() override { host::LimitAllocations(-1); }
};

TEST_F(MathHeap, ExhaustedHeapYieldsNull) {
  host::LimitAllocations(0);
  EXPECT_EQ(new POINT, nullptr);
  EXPECT_EQ(new POINT(1, 2, 3), nullptr);
  EXPECT_EQ(new POINT[8], nullptr);
  EXPECT_EQ(new VECTOR(1, 2, 3), nullptr);
  EXPECT_EQ(new VECTOR[8], nullptr);
  EXPECT_EQ(new MATRIX, nullptr);
  EXPECT_EQ(new MATRIX[2], nullptr);
}

TEST_F(MathHeap, HeapObjectsAreBuiltWhileMemoryLasts) {
  host::LimitAllocations(2);
  POINT *p = new POINT(1, 2, 3);
  MATRIX *m = new MATRIX;
  ASSERT_NE(p, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(SamePoint(*p, 1, 2, 3));
  EXPECT_TRUE(mathtest::SameMatrix(*m, MATRIX()));
  EXPECT_EQ(new VECTOR(4, 5, 6), nullptr);
  delete p;
  delete m;
}

} // namespace
