/*
 * Computes directions from points and turns, scales and combines them in place. Plain copies go
 * through POINT or straight into v, and both two-point constructors end in Make. Unit relies on
 * Length, and the two rotations share Rotate, which works on references to the chosen components.
 */
#include "math/vector.h"

#include "math/extended.h"

namespace {

// Degrees to radians, with pi taken as 22 / 7.
const double DEGREES = 22.0 / 7.0 / 180.0;

// The rotation in the plane of components a and b: a turns toward b.
void Rotate(REAL &a, REAL &b, REAL Angle) {
  REAL Radians = ToReal(static_cast<pc::EXTENDED>(Angle) * DEGREES);
  REAL Cos = static_cast<REAL>(cos(Radians));
  REAL Sin = static_cast<REAL>(sin(Radians));
  // Both results need the old a and b, so neither is stored until both are formed.
  REAL NewA = ToReal(static_cast<pc::EXTENDED>(a) * Cos - static_cast<pc::EXTENDED>(b) * Sin);
  REAL NewB = ToReal(static_cast<pc::EXTENDED>(a) * Sin + static_cast<pc::EXTENDED>(b) * Cos);
  a = NewA;
  b = NewB;
}

} // namespace

VECTOR::VECTOR(REAL x, REAL y, REAL z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

VECTOR::VECTOR(const VECTOR &Vector) : POINT() {
  v[0] = Vector.v[0];
  v[1] = Vector.v[1];
  v[2] = Vector.v[2];
}

VECTOR::VECTOR(const POINT &Point) {
  v[0] = Point.v[0];
  v[1] = Point.v[1];
  v[2] = Point.v[2];
}

VECTOR::VECTOR(const POINT &From, const POINT &To) { Make(&From, &To); }

VECTOR::VECTOR(const POINT *From, const POINT *To) { Make(From, To); }

void VECTOR::Set(REAL x, REAL y, REAL z) { POINT::Set(x, y, z); }

// Neither pointer is tested, so both must be valid. From (1, 2, 3) to (4, 6, 3) gives (3, 4, 0).
void VECTOR::Make(const POINT *From, const POINT *To) {
  v[0] = ToReal(static_cast<pc::EXTENDED>(To->v[0]) - From->v[0]);
  v[1] = ToReal(static_cast<pc::EXTENDED>(To->v[1]) - From->v[1]);
  v[2] = ToReal(static_cast<pc::EXTENDED>(To->v[2]) - From->v[2]);
}

VECTOR &VECTOR::operator=(const VECTOR &Vector) {
  POINT::operator=(Vector);
  return *this;
}

VECTOR &VECTOR::operator=(const POINT &Point) {
  POINT::operator=(Point);
  return *this;
}

void VECTOR::Cross(const VECTOR &u) {
  // These copies and the late stores let u be the object itself. (1, 0, 0) x (0, 1, 0) gives (0,
  // 0, 1).
  pc::EXTENDED x = v[0], y = v[1], z = v[2];
  REAL NewX = ToReal(y * u.v[2] - z * u.v[1]);
  REAL NewY = ToReal(z * u.v[0] - x * u.v[2]);
  REAL NewZ = ToReal(x * u.v[1] - y * u.v[0]);
  v[0] = NewX;
  v[1] = NewY;
  v[2] = NewZ;
}

REAL VECTOR::Dot(const VECTOR &u) const {
  return ToReal(static_cast<pc::EXTENDED>(v[0]) * u.v[0] +
                static_cast<pc::EXTENDED>(v[1]) * u.v[1] +
                static_cast<pc::EXTENDED>(v[2]) * u.v[2]);
}

REAL VECTOR::Length() const {
  pc::EXTENDED Sum = static_cast<pc::EXTENDED>(v[0]) * v[0] +
                     static_cast<pc::EXTENDED>(v[1]) * v[1] +
                     static_cast<pc::EXTENDED>(v[2]) * v[2];
  // The cast to double cannot overflow, since the largest REAL, near 3.4e38, squares to about
  // 1.2e77. The length itself can: three components of 3e38 give about 5.2e38, which faults in
  // ToReal.
  return ToReal(sqrt(static_cast<double>(Sum)));
}

void VECTOR::Unit() {
  // (3, 4, 0) has w = 5 and becomes (0.6, 0.8, 0), each rounded, so the new length may miss 1
  // slightly.
  REAL w = Length();
  v[0] = ToReal(static_cast<pc::EXTENDED>(v[0]) / w);
  v[1] = ToReal(static_cast<pc::EXTENDED>(v[1]) / w);
  v[2] = ToReal(static_cast<pc::EXTENDED>(v[2]) / w);
}

// Argument order sets the sense of the turn: swapping the two components would reverse it.
void VECTOR::RotateXZ(REAL Angle) { Rotate(v[0], v[2], Angle); }

void VECTOR::RotateYZ(REAL Angle) { Rotate(v[1], v[2], Angle); }
