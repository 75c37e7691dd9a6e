#include "math/matrix.h"

#include "math/extended.h"
#include "pc.h"

namespace {

// a0 b0 + a1 b1 + a2 b2 + a3 b3, left to right, in extended precision.
inline pc::EXTENDED Sum4(REAL a0, REAL b0, REAL a1, REAL b1, REAL a2, REAL b2, REAL a3, REAL b3) {
  return static_cast<pc::EXTENDED>(a0) * b0 + static_cast<pc::EXTENDED>(a1) * b1 +
         static_cast<pc::EXTENDED>(a2) * b2 + static_cast<pc::EXTENDED>(a3) * b3;
}

// Row r of the rotation block times (x, y, z), in extended precision.
inline pc::EXTENDED Row3(const REAL *Row, REAL x, REAL y, REAL z) {
  return static_cast<pc::EXTENDED>(Row[0]) * x + static_cast<pc::EXTENDED>(Row[1]) * y +
         static_cast<pc::EXTENDED>(Row[2]) * z;
}

// Rounds to the nearest REAL for Multiply, which narrows three values a
// point. It gives what ToReal gives, with a cheaper check: pc::NarrowNow
// signals a fault of this rounding at once (on the 387, through FWAIT),
// which is what the read-back in ToReal is there for, without a trip
// through the 80-bit format in memory.
inline REAL Narrow(pc::EXTENDED Value) { return pc::NarrowNow(Value); }

} // namespace

MATRIX::MATRIX() { Identity(); }

MATRIX::MATRIX(const MATRIX &m1, const MATRIX &m2) {
  for (int16_t i = 0; i < 4; ++i) {
    for (int16_t j = 0; j < 4; ++j) {
      v[i][j] = ToReal(Sum4(m1.v[i][0], m2.v[0][j], m1.v[i][1], m2.v[1][j], m1.v[i][2], m2.v[2][j],
                            m1.v[i][3], m2.v[3][j]));
    }
  }
}

void MATRIX::Identity() {
  for (int16_t i = 0; i < 4; ++i) {
    for (int16_t j = 0; j < 4; ++j)
      v[i][j] = i == j ? 1.0f : 0.0f;
  }
}

void MATRIX::Pitch(REAL p) {
  REAL Sin = static_cast<REAL>(sin(p));
  REAL Cos = static_cast<REAL>(cos(p));
  v[1][1] = Cos;
  v[1][2] = Sin;
  v[2][1] = -Sin;
  v[2][2] = Cos;
}

void MATRIX::Roll(REAL r) {
  REAL Sin = static_cast<REAL>(sin(r));
  REAL Cos = static_cast<REAL>(cos(r));
  v[0][0] = Cos;
  v[0][1] = Sin;
  v[1][0] = -Sin;
  v[1][1] = Cos;
}

void MATRIX::Yaw(REAL y) {
  REAL Sin = static_cast<REAL>(sin(y));
  REAL Cos = static_cast<REAL>(cos(y));
  v[0][0] = Cos;
  v[0][2] = -Sin;
  v[2][0] = Sin;
  v[2][2] = Cos;
}

void MATRIX::Translate(const POINT &Point) {
  v[0][3] = Point.v[0];
  v[1][3] = Point.v[1];
  v[2][3] = Point.v[2];
}

MATRIX &MATRIX::operator=(const MATRIX &m) {
  for (int16_t i = 0; i < 4; ++i) {
    for (int16_t j = 0; j < 4; ++j)
      v[i][j] = m.v[i][j];
  }
  return *this;
}

void MATRIX::Split(VECTOR &vRight, VECTOR &vUp, VECTOR &vNormal) const {
  for (int16_t c = 0; c < 3; ++c)
    vRight.v[c] = v[0][c];
  for (int16_t c = 0; c < 3; ++c)
    vUp.v[c] = v[1][c];
  for (int16_t c = 0; c < 3; ++c)
    vNormal.v[c] = v[2][c];
}

void MATRIX::Compose(const VECTOR &vRight, const VECTOR &vUp, const VECTOR &vNormal) {
  for (int16_t c = 0; c < 3; ++c)
    v[0][c] = vRight.v[c];
  for (int16_t c = 0; c < 3; ++c)
    v[1][c] = vUp.v[c];
  for (int16_t c = 0; c < 3; ++c)
    v[2][c] = vNormal.v[c];
}

// The index runs in 32 bits so that a count of -32768 cannot wrap round to
// a large one.
void MATRIX::Multiply(int16_t n, const POINT *In, POINT *Out, const POINT &Move) const {
  for (int32_t k = static_cast<int32_t>(n) - 1; k >= 0; --k) {
    REAL x1 = Narrow(static_cast<pc::EXTENDED>(In[k].v[0]) - Move.v[0]);
    REAL y1 = Narrow(static_cast<pc::EXTENDED>(In[k].v[1]) - Move.v[1]);
    REAL z1 = Narrow(static_cast<pc::EXTENDED>(In[k].v[2]) - Move.v[2]);
    REAL x2 = Narrow(Row3(v[0], x1, y1, z1));
    REAL y2 = Narrow(Row3(v[1], x1, y1, z1));
    REAL z2 = Narrow(Row3(v[2], x1, y1, z1));
    Out[k].v[0] = x2;
    Out[k].v[1] = y2;
    Out[k].v[2] = z2;
  }
}

void MATRIX::Multiply(int16_t n, const POINT *In, POINT *Out) const {
  for (int32_t k = static_cast<int32_t>(n) - 1; k >= 0; --k) {
    REAL x = In[k].v[0];
    REAL y = In[k].v[1];
    REAL z = In[k].v[2];
    Out[k].v[0] = Narrow(Row3(v[0], x, y, z));
    Out[k].v[1] = Narrow(Row3(v[1], x, y, z));
    Out[k].v[2] = Narrow(Row3(v[2], x, y, z));
  }
}

void *MATRIX::operator new(size_t Size) noexcept { return pc::Allocate(Size); }
void *MATRIX::operator new[](size_t Size) noexcept { return pc::Allocate(Size); }
void MATRIX::operator delete(void *Block) noexcept {
  if (Block != nullptr) pc::Release(Block);
}
void MATRIX::operator delete[](void *Block) noexcept {
  if (Block != nullptr) pc::Release(Block);
}
