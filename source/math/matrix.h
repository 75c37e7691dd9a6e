// MATRIX: a 4 x 4 matrix of REALs, v[row][column], row after row. Points
// are column vectors on its right: transformed coordinate r is the sum over
// c of v[r][c] times coordinate c. The rotation block (rows and columns
// 0-2) is all that Multiply reads; its rows are the right, up and normal
// axes (Split, Compose); column 3 of rows 0-2 holds a translation, which
// Multiply ignores; row 3 is written only by Identity, the product
// constructor and assignment.
//
// Pitch, Roll, Yaw, Translate and Compose overwrite their own elements and
// keep the rest, so an elementary rotation is built on an identity and
// rotations are combined through the product constructor.
//
// Precision: each element of a product and each transformed coordinate is a
// sum of REAL products formed with the 64-bit significand of the 387's
// extended format, added in the order written and rounded to REAL once, on
// store. Any other rounding shows: the row (1, 2^-12, 2^-30, 0) times the
// column (1, 2^-12, 2^-30, 0) is exactly 1.0000001192092896 (1 + 2^-23).
// The terms 1, 2^-24 and 2^-60 all fit in 64 bits and their sum lies just
// above the midpoint between two REALs; single-precision partial sums, and
// double-precision ones rounded to REAL at the end, land on the midpoint and
// give 1.
//
// Angles are in radians, handed as doubles to the double-precision sine and
// cosine, whose results are held as REALs. An element beyond the range of
// REAL is a floating-point fault that ends the program.
#ifndef SOURCE_MATH_MATRIX_H
#define SOURCE_MATH_MATRIX_H

#include <stddef.h>
#include <stdint.h>

#include "math/point.h"
#include "math/vector.h"
#include "types.h"

class MATRIX {
public:
  MATRIX(); // the identity
  // The product m1 x m2: applied to points, m2 acts first, then m1.
  MATRIX(const MATRIX &m1, const MATRIX &m2);
  MATRIX(const MATRIX &) = default;

  void Identity();
  // Each writes the four elements of its rotation and no other. The
  // negated sine is the stored sine with its sign flipped, so an angle of 0
  // leaves -0.0 in that element.
  void Pitch(REAL p); // about x: v[1][1], v[1][2], v[2][1], v[2][2]
  void Roll(REAL r);  // about z: v[0][0], v[0][1], v[1][0], v[1][1]
  void Yaw(REAL y);   // about y: v[0][0], v[0][2], v[2][0], v[2][2]
  void Translate(const POINT &Point);

  MATRIX &operator=(const MATRIX &m);

  void Split(VECTOR &vRight, VECTOR &vUp, VECTOR &vNormal) const;
  void Compose(const VECTOR &vRight, const VECTOR &vUp, const VECTOR &vNormal);

  // Out[k] = rotation block x (In[k] - Move), and Out[k] = rotation block x
  // In[k], for the n points from the last to the first. Every coordinate of
  // a point is read before any of its result is written, so Out may be In.
  // A count of zero or less transforms nothing.
  void Multiply(int16_t n, const POINT *In, POINT *Out, const POINT &Move) const;
  void Multiply(int16_t n, const POINT *In, POINT *Out) const;

  static void *operator new(size_t Size) noexcept;
  static void *operator new[](size_t Size) noexcept;
  static void operator delete(void *Block) noexcept;
  static void operator delete[](void *Block) noexcept;

  REAL v[4][4];
};

#endif
