// POINT: a position in 3D space, three REAL coordinates x, y, z in v[0],
// v[1], v[2]. An array of POINTs is a dense array of coordinate triples,
// which is how MATRIX::Multiply takes them.
//
// Precision: every new coordinate is one operation on two REALs, formed with
// the 64-bit significand of the 387's extended format and rounded to the
// nearest REAL when it is stored. For a single operation that is the
// correctly rounded single-precision result. Division is done as three
// divisions, never as a multiplication by a reciprocal: (5, 7, 10) /= 3
// gives exactly (1.6666666269302368, 2.3333332538604736,
// 3.3333332538604736), where a multiplication by the REAL nearest 1/3 would
// give 1.6666667461395264, 2.3333334922790527 and 3.3333334922790527.
//
// A division by zero and a result beyond the range of REAL are
// floating-point faults that end the program.
#ifndef SOURCE_MATH_POINT_H
#define SOURCE_MATH_POINT_H

#include <stddef.h>

#include "types.h"

class POINT {
public:
  // The coordinates are left unset: an array of points costs nothing to
  // build, and the caller fills it.
  POINT() {}
  POINT(REAL x, REAL y, REAL z);
  POINT(const POINT &Point);

  POINT &operator=(const POINT &Point);
  void Set(REAL x, REAL y, REAL z);

  // Each operates on v[0], v[1], v[2] in turn; the argument may be the
  // object itself (p += p doubles p, p -= p zeroes it).
  POINT &operator-=(const POINT &Point);
  POINT &operator+=(const POINT &Point);
  POINT &operator/=(REAL Value);
  POINT &operator*=(REAL Amount);

  // Heap objects come from the platform's heap; when it is exhausted the
  // new-expression yields a null pointer and constructs nothing.
  static void *operator new(size_t Size) noexcept;
  static void *operator new[](size_t Size) noexcept;
  static void operator delete(void *Block) noexcept;
  static void operator delete[](void *Block) noexcept;

  REAL v[3];
};

#endif
