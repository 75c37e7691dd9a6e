/*
 * Fills and updates coordinate triples in place. Construction, assignment and Set copy REALs
 * without arithmetic. The compound operators narrow each result through ToReal before starting the
 * next coordinate, so a range fault ends the program at the coordinate that raised it.
 */
#include "math/point.h"

#include "math/extended.h"
#include "pc.h"

POINT::POINT(REAL x, REAL y, REAL z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

POINT::POINT(const POINT &Point) {
  v[0] = Point.v[0];
  v[1] = Point.v[1];
  v[2] = Point.v[2];
}

POINT &POINT::operator=(const POINT &Point) {
  v[0] = Point.v[0];
  v[1] = Point.v[1];
  v[2] = Point.v[2];
  return *this;
}

void POINT::Set(REAL x, REAL y, REAL z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

POINT &POINT::operator-=(const POINT &Point) {
  v[0] = ToReal(static_cast<pc::EXTENDED>(v[0]) - Point.v[0]);
  v[1] = ToReal(static_cast<pc::EXTENDED>(v[1]) - Point.v[1]);
  v[2] = ToReal(static_cast<pc::EXTENDED>(v[2]) - Point.v[2]);
  return *this;
}

POINT &POINT::operator+=(const POINT &Point) {
  v[0] = ToReal(static_cast<pc::EXTENDED>(v[0]) + Point.v[0]);
  v[1] = ToReal(static_cast<pc::EXTENDED>(v[1]) + Point.v[1]);
  v[2] = ToReal(static_cast<pc::EXTENDED>(v[2]) + Point.v[2]);
  return *this;
}

// Value is a copy, so p /= p.v[0] divides all three by the old v[0]: (2, 4, 6) becomes (1, 2, 3),
// where a reference would give (1, 4, 6).
POINT &POINT::operator/=(REAL Value) {
  v[0] = ToReal(static_cast<pc::EXTENDED>(v[0]) / Value);
  v[1] = ToReal(static_cast<pc::EXTENDED>(v[1]) / Value);
  v[2] = ToReal(static_cast<pc::EXTENDED>(v[2]) / Value);
  return *this;
}

POINT &POINT::operator*=(REAL Amount) {
  v[0] = ToReal(static_cast<pc::EXTENDED>(v[0]) * Amount);
  v[1] = ToReal(static_cast<pc::EXTENDED>(v[1]) * Amount);
  v[2] = ToReal(static_cast<pc::EXTENDED>(v[2]) * Amount);
  return *this;
}

// Being noexcept makes the new-expression test the result for null before it runs a constructor.
void *POINT::operator new(size_t Size) noexcept { return pc::Allocate(Size); }
void *POINT::operator new[](size_t Size) noexcept { return pc::Allocate(Size); }
void POINT::operator delete(void *Block) noexcept {
  if (Block != nullptr) pc::Release(Block);
}
void POINT::operator delete[](void *Block) noexcept {
  if (Block != nullptr) pc::Release(Block);
}
