// The inner loop of the textured rows: one plane of one row, the texture
// stepped in 16.16 fixed point, no clamp, no transparency.
//
// TexRowPlane(At, Count, U, V, DU, DV, Texels, Width, Shade) writes Count
// pixels (nothing when Count < 1) at plane offsets At, At + 1, ... of the
// video segment, into whatever planes the Map Mask enables already (it
// touches no register). Pixel i shows
//   Texels[(V_i >> 16) * Width + (U_i >> 16)] + Shade (modulo 256),
//   U_i = U + i DU, V_i = V + i DV,
// so a plane of a textured row passes its first pixel's coordinates and
// four pixels' step. The caller sees to it that every pixel's texel lies in
// the map (0 <= U_i < Width << 16 and 0 <= V_i < Height << 16 for i = 0 to
// Count - 1: since the coordinates change linearly, the first and the last
// pixel's decide) and that At + Count <= 0xFFFF. Two pixels go in one word
// store (the first in the low byte), the last one, when Count is odd, in a
// byte store: the stores are the same, in the same order, on every target.
//
// The run itself is the platform's pc::FarTexels (pc.h): on DOS a loop of
// 32-bit instructions, seven a pixel and a store for two; on the host and
// in the page the plain loop of the formula. Both work the coordinates
// exactly as 32-bit sums.
#ifndef SOURCE_MODE_TEXROW_H
#define SOURCE_MODE_TEXROW_H

#include <stdint.h>

#include "mode/mode.h"
#include "pc.h"

void TexRowPlane(uint16_t At, int32_t Count, int32_t U, int32_t V, int32_t DU, int32_t DV,
                 const uint8_t *Texels, int32_t Width, uint8_t Shade);
// TexRowPlane in two: TexRowSteps sets the steps, the map's width and the
// shade, which hold for every TexRowRun after it (the four planes of a row
// share them), up to the next TexRowSteps or TexRowPlane.
void TexRowSteps(int32_t DU, int32_t DV, int32_t Width, uint8_t Shade);
void TexRowRun(uint16_t At, int32_t Count, int32_t U, int32_t V, const uint8_t *Texels);

// A texel coordinate (16.16) of a side Down rows below its upper vertex, on
// an edge Height rows high (1 to 16383; Down 0 to Height) along which it
// changes by Change from From (From and From + Change 0 to 4080: a map's
// texels, or a ramp's levels in sixteenths):
//   From * 65536 + Down * Change * 65536 / Height, rounded to the nearest,
// in integers, exactly: never a tie, and the same as the double precision
// Nearest(Down / Height * Change * 65536.0) of the textured polygon's sides.
//
// Down * Change * 65536 / Height lies 1/(2 Height) or more from a half (it
// is a multiple of 2^16 over a Height below 2^14, so twice it over an odd
// multiple of Height would need a power of two in Height beyond 2^13), and
// the double arithmetic it replaces (Down / Height rounded, times Change
// rounded, plus 0.5 rounded) is off by less than 2^-25 at 2^28: both round
// to the same whole number. With no tie, the nearest whole number is the
// floor of
//   (2^17 Sum + Height) / (2 Height),  Sum = From * Height + Down * Change,
// where Sum, Height times a coordinate between the edge's two ends, lies in
// 0 to 2^26: one unsigned division of a 64-bit dividend (below 2^43) with a
// quotient below 2^28.
// TexEdgeQuotient is the same quotient with its remainder, *Rest (0 to
// 2 Height - 1).
inline int32_t TexEdgeQuotient(int16_t From, int16_t Change, int32_t Down, int32_t Height,
                               int32_t *Rest) {
  const uint32_t Sum = static_cast<uint32_t>(From * Height + Down * Change);
  const uint32_t Twice = 2 * static_cast<uint32_t>(Height);
  uint32_t Quotient, Remainder;
#if defined(__i386__)
  // One instruction where the CPU has it (the 32-bit library's 64-bit
  // division is a long call); Height < 2^17, so the sum is an OR.
  __asm__("divl %4"
          : "=a"(Quotient), "=d"(Remainder)
          : "0"(Sum << 17 | static_cast<uint32_t>(Height)), "1"(Sum >> 15), "rm"(Twice)
          : "cc");
#else
  const uint64_t Dividend = (uint64_t{Sum} << 17) + static_cast<uint32_t>(Height);
  Quotient = static_cast<uint32_t>(Dividend / Twice);
  Remainder = static_cast<uint32_t>(Dividend % Twice);
#endif
  *Rest = static_cast<int32_t>(Remainder);
  return static_cast<int32_t>(Quotient);
}
inline int32_t TexEdgeCoordinate(int16_t From, int16_t Change, int32_t Down, int32_t Height) {
  int32_t Rest;
  return TexEdgeQuotient(From, Change, Down, Height, &Rest);
}

// Down the edge a row at a time the dividend, 2^17 Sum + Height, grows by
// 2^17 Change (below 2^29 either way): Whole times 2 Height plus Part, with
// 0 <= Part < 2 Height. So a row's quotient is the last one's plus Whole,
// and one more where the remainder plus Part reaches 2 Height (the new
// remainder being that sum less 2 Height): exactly TexEdgeCoordinate's
// quotient on every row, with no division.
// TexEdgeStart sets the side's coordinates (U, V) and their steps (UDown,
// VDown, Twice) for its row Denominator - Rows rows below the upper vertex
// of its edge (TexSetUpEdge, TexSkipTo).
void TexEdgeStart(EDGESCAN *Edge);

// A coordinate one row down its edge: the remainder is kept less Twice, so
// the quotient carries where it is 0 or more.
inline void TexStepDown(int32_t *Coordinate, EDGESTEP *Step, int32_t Twice) {
  *Coordinate += Step->Whole;
  Step->Rest += Step->Part;
  if (Step->Rest >= 0) {
    Step->Rest -= Twice;
    ++*Coordinate;
  }
}

// GRAPHICSMODE::TexStepEdge for a side with two rows or more left on its
// edge: one row down the same edge, the crossing and then the coordinates,
// the same as TexEdgeStart would set there: U, and V with VToo (else V
// stays as it is).
template <bool VToo> inline void TexStepWithin(EDGESCAN *Edge) {
  --Edge->Rows;
  ++Edge->Y;
  Edge->X = static_cast<int16_t>(Edge->X + Edge->XStep);
  Edge->Numerator += Edge->NumeratorStep;
  if (Edge->Numerator >= Edge->Denominator) {
    Edge->Numerator -= Edge->Denominator;
    ++Edge->X;
  }
  TexStepDown(&Edge->U, &Edge->UDown, Edge->Twice);
  if (VToo) TexStepDown(&Edge->V, &Edge->VDown, Edge->Twice);
}

// A polygon's two sides one row down, where both have two rows or more left
// on their edges; else false, and nothing is stepped.
template <bool VToo> inline bool TexStepBoth(EDGESCAN *Sides) {
  if (Sides[0].Rows < 2 || Sides[1].Rows < 2) return false;
  // A loop, not the two steps written out: the second side's fields lie
  // beyond a byte's displacement from the first's, which would double the
  // code (walk's .COM has little room).
  EDGESCAN *Side = Sides;
  do
    TexStepWithin<VToo>(Side);
  while (++Side != Sides + 2);
  return true;
}

// GRAPHICSMODE::TexSpan's row with U alone, for a shaded row (its V is 0 on
// every side: a ramp is a map one row high): the same End, Row, Start, U
// and UStep; V and VStep are 0, without V's work. The caller has the
// doubles at 53 bits (TEXDOUBLES).
bool TexSpanU(const GRAPHICSMODE &Mode, const EDGESCAN *Left, const EDGESCAN *Right, TEXSPAN *Span);

// The 387 at 53 bits for as long as it lives (pc::DoublePrecision), then as
// it was: every public operation of the textured and shaded polygons whose
// work reaches their doubles holds one, so that its doubles are the host's
// (on DOS these files are built without -ffloat-store, rules.cmake).
struct TEXDOUBLES {
  uint16_t Saved = pc::DoublePrecision();
  TEXDOUBLES() = default;
  TEXDOUBLES(const TEXDOUBLES &) = delete;
  TEXDOUBLES &operator=(const TEXDOUBLES &) = delete;
  ~TEXDOUBLES() { pc::RestorePrecision(Saved); }
};

#endif
