// mathtab: the vector math and the colour ramp over a fixed table of cases,
// every result written as its bit pattern, one line a case:
//
//   0012 dot 3f800001
//   0013 ramp 7 3 0 : 3f 31 2b 24 1d 0a 00
//
// Built for the host and for DOS (MATHTAB.COM); the two must print the same
// lines, which shows that the DOS build keeps the 80-bit arithmetic on
// whatever PC runs it. The table holds the edge cases of the unit tests,
// the ramp's halfway levels, sums whose REAL result depends on the 64-bit
// significand, and a few thousand operations drawn from a fixed seed with
// operands that can neither overflow nor divide by zero.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "colour/colour.h"
#include "math/matrix.h"
#include "math/point.h"
#include "math/vector.h"

namespace {

int32_t Line;

uint32_t Bits(REAL Value) {
  uint32_t Word;
  memcpy(&Word, &Value, sizeof(Word));
  return Word;
}

REAL FromBits(uint32_t Word) {
  REAL Value;
  memcpy(&Value, &Word, sizeof(Value));
  return Value;
}

void Head(const char *Name) { printf("%04d %s", static_cast<int>(Line++), Name); }

void Real(const char *Name, REAL Value) {
  Head(Name);
  printf(" %08x\n", static_cast<unsigned>(Bits(Value)));
}

void Point(const char *Name, const POINT &P) {
  Head(Name);
  printf(" %08x %08x %08x\n", static_cast<unsigned>(Bits(P.v[0])),
         static_cast<unsigned>(Bits(P.v[1])), static_cast<unsigned>(Bits(P.v[2])));
}

void Matrix(const char *Name, const MATRIX &M) {
  Head(Name);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      printf(" %08x", static_cast<unsigned>(Bits(M.v[r][c])));
  printf("\n");
}

// The ramp's levels as they land in PaletteBlock (red, green, blue).
void Ramp(int16_t Levels, int16_t Red, int16_t Green, int16_t Blue) {
  COLOUR Ramp(64, Levels, 0, Red, Green, Blue);
  Head("ramp");
  printf(" %d %d %d %d :", Levels, Red, Green, Blue);
  const int16_t Shown = Levels > 192 ? 192 : Levels;
  for (int16_t j = 0; j < Shown; ++j)
    printf(" %02x%02x%02x", PaletteBlock[j][0], PaletteBlock[j][1], PaletteBlock[j][2]);
  printf("\n");
}

void Fixed() {
  // Sums decided by the 64-bit significand: 1 + 2^-24 + 2^-60 lies just
  // above the midpoint between two REALs (3F800001 in extended precision,
  // 3F800000 with double or single partial sums).
  const REAL Tiny12 = 0x1p-12f, Tiny30 = 0x1p-30f;
  VECTOR A(1, Tiny12, Tiny30), B(1, Tiny12, Tiny30);
  Real("dot", A.Dot(B));
  VECTOR C(1, 0x1p-12f, 0x1p-12f);
  Real("dot", C.Dot(C));
  MATRIX M, N;
  M.v[0][0] = 1, M.v[0][1] = Tiny12, M.v[0][2] = Tiny30;
  N.v[0][0] = 1, N.v[1][0] = Tiny12, N.v[2][0] = Tiny30;
  Matrix("product", MATRIX(M, N));
  POINT In(1, Tiny12, Tiny30), Out;
  M.Multiply(1, &In, &Out);
  Point("multiply", Out);
  M.Multiply(1, &In, &Out, POINT(0x1p-25f, 0x1p-26f, 0));
  Point("multiply-move", Out);

  // The unit tests' edge cases.
  POINT P(5, 7, 10);
  P /= 3;
  Point("divide", P);
  POINT Q(-0.0f, 7.5f, 1e-40f), Zero(0, 0, 0);
  Q += Zero;
  Point("add", Q);
  Q -= Q;
  Point("subtract-self", Q);
  POINT Large(1, 2, 3e37f);
  Large *= 10;
  Point("scale", Large);
  Real("length", VECTOR(3, 4, 12).Length());
  Real("length", VECTOR(1e30f, 1e30f, 1e30f).Length());
  Real("length", VECTOR(0, 0, 0).Length());
  Real("length", VECTOR(1e-30f, 0, 1e-30f).Length());
  const VECTOR Units[] = {VECTOR(3, 4, 0), VECTOR(0, 0, 2), VECTOR(5, 12, 0), VECTOR(1e-20f, 0, 0)};
  for (VECTOR U : Units) {
    U.Unit();
    Point("unit", U);
  }
  VECTOR X(1, 2, 3);
  X.Cross(VECTOR(4, 5, 6));
  Point("cross", X);
  const REAL Angles[] = {0, 90, 360, -90, 45, 1e4f};
  for (REAL Angle : Angles) {
    VECTOR R(1, 0, 0), S(7, 1, 0);
    R.RotateXZ(Angle);
    S.RotateYZ(Angle);
    Point("rotate-xz", R);
    Point("rotate-yz", S);
  }
  const REAL Radians[] = {0, 0.5f, 1.5707964f, 3.1415927f, -2, 100};
  for (REAL Angle : Radians) {
    MATRIX Pitch, Roll, Yaw;
    Pitch.Pitch(Angle);
    Roll.Roll(Angle);
    Yaw.Yaw(Angle);
    Matrix("pitch", Pitch);
    Matrix("roll", Roll);
    Matrix("yaw", Yaw);
    Matrix("composed", MATRIX(MATRIX(Pitch, Roll), Yaw));
  }
  VECTOR Right, Up, Normal;
  MATRIX Turned;
  Turned.Yaw(0.25f);
  Turned.Split(Right, Up, Normal);
  Point("split", Right);
  Point("split", Up);
  Point("split", Normal);

  // Ramps: the halfway levels (7 levels, maximum 3: level 5 is 10 with the
  // extended steps, 0 with double ones), the ends and the clamps.
  Ramp(3, 1, 0, 0);
  Ramp(7, 3, 0, 0);
  Ramp(5, 1, 0, 0);
  Ramp(3, 63, 0, 0);
  Ramp(2, 63, 0, 30);
  Ramp(32, 47, 63, 1);
  Ramp(1, 20, 40, 60);
  Ramp(192, 63, 62, 0);
  Ramp(64, 70, -5, 33);
  Ramp(47, 47, 47, 47);
}

// A 32-bit xorshift: the same numbers on every target.
uint32_t Seed = 0x12345678;
uint32_t Next() {
  Seed ^= Seed << 13;
  Seed ^= Seed >> 17;
  Seed ^= Seed << 5;
  return Seed;
}

// A REAL of either sign with a magnitude between 2^-20 and 2^21 and a full
// random significand: sums, products and quotients of a few stay in range.
REAL Operand() {
  const uint32_t Word = Next();
  const uint32_t Exponent = 127 - 20 + (Word >> 8) % 41;
  return FromBits((Word & 0x80000000u) | (Exponent << 23) | (Next() & 0x7FFFFF));
}

VECTOR RandomVector() {
  const REAL x = Operand(), y = Operand(), z = Operand();
  return VECTOR(x, y, z);
}

void Drawn(int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) {
    VECTOR A = RandomVector();
    const VECTOR B = RandomVector();
    switch (Next() % 11) {
    case 0:
      A += B;
      Point("r-add", A);
      break;
    case 1:
      A -= B;
      Point("r-subtract", A);
      break;
    case 2:
      A /= Operand();
      Point("r-divide", A);
      break;
    case 3:
      A *= Operand();
      Point("r-scale", A);
      break;
    case 4:
      A.Cross(B);
      Point("r-cross", A);
      break;
    case 5:
      Real("r-dot", A.Dot(B));
      break;
    case 6:
      Real("r-length", A.Length());
      break;
    case 7:
      A.Unit();
      Point("r-unit", A);
      break;
    case 8: {
      const REAL Whole = static_cast<REAL>(static_cast<int32_t>(Next() % 1441) - 720);
      const REAL Degrees = Whole + static_cast<REAL>(Next() % 256) / 256;
      A.RotateXZ(Degrees);
      Point("r-rotate", A);
      A.RotateYZ(Degrees);
      Point("r-rotate", A);
      break;
    }
    case 9: {
      MATRIX Pitch, Yaw;
      const REAL PitchAngle = static_cast<REAL>(Next() % 6283) / 1000;
      const REAL YawAngle = static_cast<REAL>(Next() % 6283) / 1000;
      Pitch.Pitch(PitchAngle);
      Yaw.Yaw(YawAngle);
      const MATRIX Both(Pitch, Yaw);
      POINT Points[2] = {A, B}, Out[2];
      const POINT Move = RandomVector();
      Both.Multiply(2, Points, Out, Move);
      Point("r-multiply", Out[0]);
      Point("r-multiply", Out[1]);
      break;
    }
    default: {
      // One call a value: the order in which arguments are evaluated is
      // not the same everywhere.
      const int16_t Levels = static_cast<int16_t>(2 + Next() % 23);
      const int16_t Red = static_cast<int16_t>(Next() % 64);
      const int16_t Green = static_cast<int16_t>(Next() % 64);
      const int16_t Blue = static_cast<int16_t>(Next() % 64);
      Ramp(Levels, Red, Green, Blue);
      break;
    }
    }
  }
}

} // namespace

int main() {
  Fixed();
  Drawn(2500);
  return 0;
}
