// VECTOR: a direction in 3D space. It is a POINT (same three REALs, same
// layout) with the operations of a direction: difference of two points,
// cross and dot products, length, scaling to unit length, and rotations in
// the x-z and y-z planes by an angle in degrees.
//
// Precision: every expression is formed with the 64-bit significand of the
// 387's extended format (where the product of two REALs is exact) and is
// rounded to REAL only where a value is held: each new component, the
// result of Dot and Length, the length Unit divides by, and the radians,
// sine and cosine of a rotation. Length sums the squares in extended
// precision and takes the double-precision square root, so (1e30, 1e30,
// 1e30) has the length 1.7320508e30 without overflow. Degrees become radians
// by the factor 22.0 / 7.0 / 180.0 in double precision
// (0.01746031746031746, about 0.04 % more than pi / 180), so the rotations
// turn slightly further than asked: RotateXZ(90) turns (1, 0, 0) into
// exactly (-0.0006322105182334781, 0, 0.9999998211860657), from radians
// 1.5714285373687744.
//
// Unit on the zero vector (0 / 0) and a result beyond the range of REAL are
// floating-point faults that end the program.
#ifndef SOURCE_MATH_VECTOR_H
#define SOURCE_MATH_VECTOR_H

#include "math/point.h"
#include "types.h"

class VECTOR : public POINT {
public:
  VECTOR() {}
  VECTOR(REAL x, REAL y, REAL z);
  VECTOR(const VECTOR &Vector);
  VECTOR(const POINT &Point);
  // The vector from From to To: To - From, component by component.
  VECTOR(const POINT &From, const POINT &To);
  VECTOR(const POINT *From, const POINT *To);

  void Set(REAL x, REAL y, REAL z);
  void Make(const POINT *From, const POINT *To);
  VECTOR &operator=(const VECTOR &Vector);
  VECTOR &operator=(const POINT &Point);

  // The object becomes (object) x u; u may be the object itself.
  void Cross(const VECTOR &u);
  REAL Dot(const VECTOR &u) const;
  REAL Length() const;
  // Divides every component by the length, taken once beforehand.
  void Unit();

  // A positive angle turns +x toward +z (RotateXZ) or +y toward +z
  // (RotateYZ); the third component is not touched.
  void RotateXZ(REAL Angle);
  void RotateYZ(REAL Angle);
};

#endif
