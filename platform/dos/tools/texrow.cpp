// TEXROW: the textured rows' inner loop (TexRowPlane) against its formula
// on the machine itself. In mode 13h, where offset x of segment A000 is
// byte x of video memory and reads back what was stored, each run is drawn
// over a background, read back and compared pixel by pixel with
// Texels[(V_i >> 16) * Width + (U_i >> 16)] + Shade, and the bytes either
// side with the background. Then text mode 03h again and one line:
//
//   TEXROW 1000 runs, 0 differ
//
// Then the perspective rows' platform calls: RowTexels into a row laid out
// by plane (pixel i at Row[(i & 3) * ROW_PLANE + (i >> 2)], every other
// byte of the row and its guards as they were) and FarCopy of a row's bytes
// to video memory, read back (the bytes either side as they were):
//
//   TEXROW 1000 row runs, 0 differ
//
// Then RowRun, a row's runs one after another (runs of 4, 8, 16 or 40
// pixels and a last one of what is left, each from its first texel to the
// next one's, both in the map), into a row laid out by plane with guards,
// against the formula with each run's steps (U1 - U) / Count and
// (V1 - V) / Count: every row length from 0 to 320 on six maps, then
// random rows:
//
//   TEXROW 2926 rows of runs, 0 differ
//
// Then the sides' texel coordinates: TexEdgeCoordinate (integers, the
// 386's 64-bit division) against the 387's arithmetic it replaces, on edges
// of every height up to 48 with every change and row, and 200,000 random
// ones, then 100,000 of a ramp's levels (0 to 4080); a line:
//
//   TEXROW 1000000 edges, 0 differ
//
// Then the shaded rows' run, pc::FarLevels, drawn and read back as the
// texel runs are, against its formula (pixel i the top byte of Level +
// i Step): every count from 0 to 80 from odd and even offsets, then
// random runs; a line:
//
//   TEXROW 1162 level runs, 0 differ
//
// Then text's two runs, drawn and read back as the others over a
// background: pc::FarLookup (a row of bytes looked up a word at a time,
// from a first high byte or not, every count from 0 to 81 from odd and even
// offsets, then random ones) and pc::FarBits (a column of bits, with and
// without the clear pixels, at strides and steps of every kind, the bytes
// between the column's left as they were), against their formulas:
//
//   TEXROW 1000 text runs, 0 differ
//
// Then the whole numbers the rows take from their doubles, pc::Truncate (of
// one double and of two), pc::Ceiling and pc::Nearest (the 387's control
// words made once), with the doubles at 53 bits, against the C++ they
// replace and, for the hard cases, their known answers: every half from
// -4096 to 4096, every whole number, the doubles either side of each, then
// random doubles of every magnitude up to 2^30; a last line:
//
//   TEXROW 500000 roundings, 0 differ
//
// Then a row's four planes in one call, pc::FarTexelPlanes (the
// polygon's part in pc::TexelPlanes(), the steps another run left in
// place), with the mode
// unchained (chain-4 off, so that the Map Mask picks the planes a store
// reaches and the Read Map Select the plane a load reads): rows of every
// first column's phase and every length from 0 to 4 x 40 pixels from odd
// and even offsets, then random ones, some with a plane's first or last
// texel off the map; each plane read back against the runs the rows' Map
// Mask words should have sent to it, and the plane the call stopped at:
//
//   TEXROW 3544 plane rows, 0 differ
//
// Then a row's set-up: the crossing in doubles (pc::Crossing), the planes'
// first coordinates and steps (pc::TexelStarts, pc::LevelStarts) against
// their formula, and the sides' coordinates stepped a row at a time
// against TexEdgeCoordinate (see Starts):
//
//   TEXROW 20748 row starts, 0 differ
//
// Then a shaded row's four planes in one call, pc::FarLevelPlanes, as the
// textured ones: rows of every first column's phase and every length 0 to
// 4 x 40 pixels from odd and even offsets on ramps of 1 to 256 levels,
// then random ones, some with a plane's first or last level outside the
// ramp; each plane read back against the runs of levels its Map Mask word
// should have sent to it, and the plane the call stopped at:
//
//   TEXROW 1424 level plane rows, 0 differ
//
// Then a row laid out by plane sent to the page in one call,
// pc::FarRowPlanes, in the same unchained mode: every first column's phase,
// lengths from 0 to 320 both ways from odd and even offsets, with and
// without a plane selected before, then random ones; each plane read back
// (its bytes and those either side) and the plane the call says it
// selected last:
//
//   TEXROW 1576 row planes, 0 differ
//
// Then runs of a shaded polygon's rows in one call, pc::FarLevelRows, in the
// same unchained mode, against the same rows drawn by the plain C++ of
// their formula (pc.h; the host's form): the kinds of row by turns (gentle
// slopes, levels about the ramp's ends, steep steps, slivers with the
// polygon's slope far beyond a row's, sides far left of the page), every
// other field seeded at
// random; the four planes of the rows and the bytes about them read back,
// the last row's planes' starts and first levels, and the sides' fields
// and the offset after the run, compared:
//
//   TEXROW 2000 level row runs, 0 differ
//
// Then textured polygons drawn by TexPolygonPlanes (its common rows in
// runs of pc::FarTexelRows) and by RenderPolygon (the C++ rows), in the
// mode of GRAPHICSMODE, the page's first rows read back plane by plane: a
// table of shapes on every map, then seeded random ones:
//
//   TEXROW 348 polygons, 0 differ
//
// The maps come from the heap (the 256 x 256 one beyond the program's
// segment where there is memory there): the loop reaches them with 32-bit
// addresses.
#include <stdio.h>

#include "dos.h"
#include "mode/mode.h"
#include "mode/texrow.h"
#include "pc.h"

namespace {

uint32_t Seed = 2121;
uint32_t Random() {
  Seed = Seed * 1103515245u + 12345u;
  return Seed >> 8;
}

const int32_t SIZES[][2] = {{64, 64}, {256, 256}, {37, 23}, {1, 1}, {1024, 3}, {5, 1024}};
const int32_t MAPS = sizeof SIZES / sizeof SIZES[0];

// One run of Count pixels from At on map m; whether every byte is as it should be.
bool Run(const uint8_t *Texels, int32_t m, uint16_t At, int32_t Count, uint8_t Shade) {
  const int32_t Width = SIZES[m][0], Height = SIZES[m][1];
  const int32_t UHigh = Width << 16, VHigh = Height << 16;
  const int32_t U = static_cast<int32_t>(Random() % static_cast<uint32_t>(UHigh));
  const int32_t V = static_cast<int32_t>(Random() % static_cast<uint32_t>(VHigh));
  const int32_t ULast = static_cast<int32_t>(Random() % static_cast<uint32_t>(UHigh));
  const int32_t VLast = static_cast<int32_t>(Random() % static_cast<uint32_t>(VHigh));
  const int32_t Steps = Count > 1 ? Count - 1 : 1;
  const int32_t DU = (ULast - U) / Steps, DV = (VLast - V) / Steps;
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1), 0xEE, static_cast<uint16_t>(Count + 2));
  TexRowPlane(At, Count, U, V, DU, DV, Texels, Width, Shade);
  bool Same = pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1)) == 0xEE &&
              pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + Count)) == 0xEE;
  int32_t u = U, v = V;
  for (int32_t i = 0; i < Count; ++i, u += DU, v += DV) {
    const uint8_t Want = static_cast<uint8_t>(Texels[(v >> 16) * Width + (u >> 16)] + Shade);
    Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + i)) == Want;
  }
  return Same;
}

// RowTexels of Count pixels on map m into a row with guards, and FarCopy of
// Count bytes of it to At; whether every byte is as it should be.
bool RowRun(const uint8_t *Texels, int32_t m, int32_t Count, uint16_t At, uint8_t Shade) {
  const int32_t Width = SIZES[m][0], Height = SIZES[m][1];
  const int32_t U = static_cast<int32_t>(Random() % static_cast<uint32_t>(Width << 16));
  const int32_t V = static_cast<int32_t>(Random() % static_cast<uint32_t>(Height << 16));
  const int32_t ULast = static_cast<int32_t>(Random() % static_cast<uint32_t>(Width << 16));
  const int32_t VLast = static_cast<int32_t>(Random() % static_cast<uint32_t>(Height << 16));
  const int32_t Steps = Count > 1 ? Count - 1 : 1;
  const int32_t DU = (ULast - U) / Steps, DV = (VLast - V) / Steps;
  const int32_t GUARD = 8, SIZE = 4 * pc::ROW_PLANE;
  uint8_t Row[GUARD + SIZE + GUARD];
  for (int32_t i = 0; i < GUARD + SIZE + GUARD; ++i) Row[i] = 0xEE;
  pc::TexelSteps(DU, DV, Width, Shade);
  pc::RowTexels(Row + GUARD, Count, U, V, Texels);
  bool Same = true;
  int32_t u = U, v = V;
  for (int32_t i = 0; i < Count; ++i, u += DU, v += DV) {
    uint8_t &At = Row[GUARD + (i & 3) * pc::ROW_PLANE + (i >> 2)];
    Same = Same && At == static_cast<uint8_t>(Texels[(v >> 16) * Width + (u >> 16)] + Shade);
    At = 0xEE;
  }
  for (int32_t i = 0; i < GUARD + SIZE + GUARD; ++i) Same = Same && Row[i] == 0xEE;
  for (int32_t i = 0; i < SIZE; ++i) Row[GUARD + i] = static_cast<uint8_t>(Random());
  const int32_t Bytes = Count < SIZE ? Count : SIZE;
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1), 0xEE, static_cast<uint16_t>(Bytes + 2));
  pc::FarCopy(pc::VIDEO_SEGMENT, At, Row + GUARD, static_cast<uint16_t>(Bytes));
  Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1)) == 0xEE &&
         pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + Bytes)) == 0xEE;
  for (int32_t i = 0; i < Bytes; ++i)
    Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + i)) == Row[GUARD + i];
  return Same;
}

// A row of Count pixels in runs of Run (a multiple of 4) through RowRun on
// map m; whether every byte is as it should be (a run of 0 pixels, at the
// row's start, stores nothing).
bool RowOfRuns(const uint8_t *Texels, int32_t m, int32_t Count, int32_t Run, uint8_t Shade) {
  const int32_t Width = SIZES[m][0], Height = SIZES[m][1];
  const int32_t GUARD = 8, SIZE = 4 * pc::ROW_PLANE;
  uint8_t Row[GUARD + SIZE + GUARD];
  for (int32_t i = 0; i < GUARD + SIZE + GUARD; ++i) Row[i] = 0xEE;
  pc::TexelSteps(0, 0, Width, Shade);
  pc::RowMap(Texels);
  int32_t U = static_cast<int32_t>(Random() % static_cast<uint32_t>(Width << 16));
  int32_t V = static_cast<int32_t>(Random() % static_cast<uint32_t>(Height << 16));
  bool Same = true;
  if (Count == 0) pc::RowRun(Row + GUARD, 0, U, V, U, V);
  for (int32_t x = 0; x < Count; x += Run) {
    const int32_t Steps = Count - x < Run ? Count - x : Run;
    const int32_t U1 = static_cast<int32_t>(Random() % static_cast<uint32_t>(Width << 16));
    const int32_t V1 = static_cast<int32_t>(Random() % static_cast<uint32_t>(Height << 16));
    pc::RowRun(Row + GUARD + (x >> 2), Steps, U, V, U1, V1);
    const int32_t DU = (U1 - U) / Steps, DV = (V1 - V) / Steps;
    int32_t u = U, v = V;
    for (int32_t i = x; i < x + Steps; ++i, u += DU, v += DV) {
      uint8_t &At = Row[GUARD + (i & 3) * pc::ROW_PLANE + (i >> 2)];
      Same = Same && At == static_cast<uint8_t>(Texels[(v >> 16) * Width + (u >> 16)] + Shade);
      At = 0xEE;
    }
    U = U1;
    V = V1;
  }
  for (int32_t i = 0; i < GUARD + SIZE + GUARD; ++i) Same = Same && Row[i] == 0xEE;
  return Same;
}

// A row of Count pixels from column First (0 to 3) at At through
// FarRowPlanes, the planes from 0 up (Way 1) or 3 down (-1), Last the plane
// selected before (-1: none); whether every plane's bytes are as they should
// be and the plane it selected last is the last one with pixels.
bool RowPlanes(uint16_t At, int32_t First, int32_t Count, int32_t Way, int32_t Last) {
  const int32_t GUARD = 2;
  uint8_t Row[4 * pc::ROW_PLANE];
  for (uint8_t &b : Row) b = static_cast<uint8_t>(Random());
  pc::Out16(0x3C4, 0x0F02);
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - GUARD), 0xEE,
              static_cast<uint16_t>(pc::ROW_PLANE + 1 + 2 * GUARD));
  if (Last >= 0) pc::Out16(0x3C4, static_cast<uint16_t>(0x0100 << Last | 2));
  pc::ROWPLANES Planes;
  Planes.Port = 0x3C4;
  for (int32_t k = 0; k < 4; ++k) Planes.Words[k] = static_cast<uint16_t>(0x0100 << k | 2);
  Planes.Row = Row;
  Planes.Offset = At;
  Planes.First = First;
  Planes.Count = Count;
  Planes.Way = Way;
  Planes.Last = Last;
  pc::FarRowPlanes(pc::VIDEO_SEGMENT, &Planes, Way > 0 ? 0 : 3);
  int32_t Now = Last;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t p = Way > 0 ? k : 3 - k;
    if (((p - First) & 3) < Count) Now = p;
  }
  bool Same = Planes.Last == Now;
  for (int32_t p = 0; p < 4; ++p) {
    pc::Out16(0x3CE, static_cast<uint16_t>(p << 8 | 4));
    for (int32_t i = -GUARD; i < pc::ROW_PLANE + 1 + GUARD; ++i) {
      // Column 4 i + p: the row's pixel 4 i + p - First.
      const int32_t x = 4 * i + p - First;
      const uint8_t Want =
          x >= 0 && x < Count ? Row[(x & 3) * pc::ROW_PLANE + (x >> 2)] : static_cast<uint8_t>(0xEE);
      Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + i)) == Want;
    }
  }
  return Same;
}

// One run of levels, Count pixels from At; whether every byte is as it should be.
bool LevelRun(uint16_t At, int32_t Count) {
  const uint32_t Level = Random() << 8 | (Random() & 0xFF), Step = Random() << 12 ^ Random();
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1), 0xEE,
              static_cast<uint16_t>(Count + 2));
  pc::FarLevels(pc::VIDEO_SEGMENT, At, Count, Level, Step);
  bool Same = pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1)) == 0xEE &&
              pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + Count)) == 0xEE;
  uint32_t l = Level;
  for (int32_t i = 0; i < Count; ++i, l += Step)
    Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + i)) == (l >> 24);
  return Same;
}

// One FarLookup row of Count bytes from At; whether every byte is as it should be.
bool LookupRun(uint16_t At, uint16_t Start, uint16_t Count) {
  uint8_t From[260];
  uint16_t Table[0x12];
  for (uint8_t &b : From)
    b = static_cast<uint8_t>(Random());
  for (uint16_t &w : Table)
    w = static_cast<uint16_t>(Random());
  const uint8_t Shift = static_cast<uint8_t>(Random() % 4);
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1), 0xEE,
              static_cast<uint16_t>(Count + 2));
  pc::FarLookup(pc::VIDEO_SEGMENT, At, From, Start, Count, Shift, 0x11, Table);
  bool Same = pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1)) == 0xEE &&
              pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + Count)) == 0xEE;
  for (uint16_t m = 0; m < Count; ++m) {
    const uint16_t n = static_cast<uint16_t>(Start + m);
    const uint16_t Word = Table[(From[n >> 1] >> Shift) & 0x11];
    Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + m)) ==
                       static_cast<uint8_t>(n & 1 ? Word >> 8 : Word);
  }
  return Same;
}

// One FarBits column of Count pixels from At; whether every byte is as it should be.
bool BitsRun(uint16_t At, uint16_t Stride, uint16_t Step, uint16_t Count, bool Opaque) {
  uint8_t Bits[16 * 41];
  for (uint8_t &b : Bits)
    b = static_cast<uint8_t>(Random());
  const uint8_t Mask = static_cast<uint8_t>(1 << Random() % 8);
  const uint8_t Set = static_cast<uint8_t>(Random()), Clear = static_cast<uint8_t>(Random());
  const uint16_t Span = static_cast<uint16_t>(Count * Stride + 1);
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1), 0xEE, Span);
  pc::FarBits(pc::VIDEO_SEGMENT, At, Stride, Bits, Step, Count, Mask, Set, Clear, Opaque);
  bool Same = pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - 1)) == 0xEE;
  for (uint16_t i = 0; i + 1 < Span; ++i) {
    uint8_t Want = 0xEE;
    if (i % Stride == 0 && i / Stride < Count) {
      if (Bits[i / Stride * Step] & Mask)
        Want = Set;
      else if (Opaque)
        Want = Clear;
    }
    Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + i)) == Want;
  }
  return Same;
}

// A row of Length pixels from column First (0 to 3) at plane offset At on
// map m, with the Map Mask words MAPMASK writes; when Off is 1 to 4, plane
// Off - 1's first or last texel (if it has pixels) lies off the map. The
// row goes out with FarTexelPlanes from plane 0, then again after each
// plane it stops at, as the textured rows call it; whether every plane's
// bytes are as the runs give them and the stops are where they should be.
bool PlaneRow(const uint8_t *Texels, int32_t m, uint16_t At, int32_t First, int32_t Length,
              int32_t Off, uint8_t Shade) {
  const int32_t Width = SIZES[m][0], Height = SIZES[m][1];
  const uint32_t UHigh = static_cast<uint32_t>(Width) << 16;
  const uint32_t VHigh = static_cast<uint32_t>(Height) << 16;
  const int32_t MOST = 40, GUARD = 2;
  // Steps that keep a run of MOST pixels from the middle half in the map.
  const int32_t DU =
      static_cast<int32_t>(Random() % (UHigh / 2 / MOST)) - static_cast<int32_t>(UHigh / 4 / MOST);
  const int32_t DV =
      static_cast<int32_t>(Random() % (VHigh / 2 / MOST)) - static_cast<int32_t>(VHigh / 4 / MOST);
  // UFirst and VFirst: the planes' first texels; U and V as the call
  // takes them, less the bias it adds.
  pc::TEXELPLANES &Row = pc::TexelPlanes();
  // Start, U and V one after the other, as the call reads them.
  struct {
    int32_t Start[4], U[4], V[4];
  } Arrays;
  int32_t *Start = Arrays.Start, *U = Arrays.U, *V = Arrays.V, UFirst[4], VFirst[4];
  Row.Start = Start;
  Row.U = U;
  Row.V = V;
  Row.Bias = static_cast<int32_t>(Random() % 1024) - 512;
  Row.Port = 0x3C4;
  Row.UHigh = UHigh;
  Row.VHigh = VHigh;
  Row.Texels = Texels;
  Row.Width = Width;
  Row.Shade = Shade;
  const int32_t End = First + Length;
  for (int32_t k = 0; k < 4; ++k) {
    Row.Words[k] = static_cast<uint16_t>(0x0100 << k | 2);
    Start[k] = First + ((k - First) & 3);
    UFirst[k] = static_cast<int32_t>(UHigh / 4 + Random() % (UHigh / 2));
    VFirst[k] = static_cast<int32_t>(VHigh / 4 + Random() % (VHigh / 2));
  }
  int32_t Count[4], Bad = 4;
  for (int32_t k = 0; k < 4; ++k)
    Count[k] = Start[k] < End ? ((End - 1 - Start[k]) >> 2) + 1 : 0;
  if (Off > 0 && Count[Off - 1] > 0) {
    Bad = Off - 1;
    // The first texel before the map or past it, or the last one past it.
    const uint32_t Way = Random() % 3;
    int32_t &UBad = UFirst[Bad];
    if (Way == 0) UBad = -1 - static_cast<int32_t>(Random() % 65536);
    if (Way == 1) VFirst[Bad] = static_cast<int32_t>(VHigh + Random() % 65536);
    if (Way == 2) {
      if (Count[Bad] == 1)
        UBad = static_cast<int32_t>(UHigh);
      else
        UBad = DU >= 0 ? static_cast<int32_t>(UHigh) - 1 - DU * (Count[Bad] - 1) / 2
                       : -DU * (Count[Bad] - 1) / 2;
      if (UBad < 0 || static_cast<uint32_t>(UBad) >= UHigh ||
          static_cast<uint32_t>(UBad + (Count[Bad] - 1) * DU) < UHigh)
        UBad = static_cast<int32_t>(UHigh) + 5; // no step reaches out: the first instead
    }
  }
  for (int32_t k = 0; k < 4; ++k) {
    U[k] = UFirst[k] - Row.Bias;
    V[k] = VFirst[k] - Row.Bias;
  }
  pc::Out16(0x3C4, 0x0F02);
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - GUARD), 0xEE,
              static_cast<uint16_t>(MOST + 2 * GUARD));
  // Steps left by another run, which the row's call does not use.
  pc::TexelSteps(static_cast<int32_t>(Random()), static_cast<int32_t>(Random()), Width + 1,
                 static_cast<uint8_t>(Shade + 1));
  // From plane 0; after a stop the plane is left alone (the textured rows
  // draw it themselves) and the call goes on after it.
  bool Same = true;
  for (int32_t k = 0; k < 4; ++k) {
    k = pc::FarTexelPlanes(pc::VIDEO_SEGMENT, At, End, DU, DV, k);
    if (k == 4) break;
    Same = Same && k == Bad;
  }
  for (int32_t p = 0; p < 4; ++p) {
    pc::Out16(0x3CE, static_cast<uint16_t>(p << 8 | 4));
    int32_t u = UFirst[p], v = VFirst[p];
    const int32_t From = Start[p] >> 2;
    for (int32_t i = -GUARD; i < MOST + GUARD; ++i) {
      uint8_t Want = 0xEE;
      if (p != Bad && i >= From && i < From + Count[p]) {
        Want = static_cast<uint8_t>(Texels[(v >> 16) * Width + (u >> 16)] + Shade);
        u += DU;
        v += DV;
      }
      Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + i)) == Want;
    }
  }
  return Same;
}

// A shaded row of Length pixels from column First (0 to 3) at plane offset
// At, on a ramp of 1 to 256 levels, with the Map Mask words MAPMASK
// writes; when Off is 1 to 4, plane Off - 1's first or last level (if it
// has pixels) lies outside the ramp. The row goes out with FarLevelPlanes
// from plane 0, then again after each plane it stops at, as the shaded
// rows call it; whether every plane's bytes are as the runs of levels give
// them and the stops are where they should be.
bool LevelPlaneRow(uint16_t At, int32_t First, int32_t Length, int32_t Off) {
  const int32_t MOST = 40, GUARD = 2;
  const uint32_t High = (1 + Random() % 256) << 20;
  // A step that keeps a run of MOST pixels from the middle half in the ramp.
  const int32_t Step =
      static_cast<int32_t>(Random() % (High / 2 / MOST)) - static_cast<int32_t>(High / 4 / MOST);
  pc::LEVELPLANES Row;
  int32_t Start[4], Level[4], Count[4], Bad = 4;
  Row.Start = Start;
  Row.Level = Level;
  Row.Port = 0x3C4;
  Row.Offset = At;
  Row.End = First + Length;
  Row.High = High;
  Row.Step = Step;
  Row.Base = Random() << 24;
  for (int32_t k = 0; k < 4; ++k) {
    Row.Words[k] = static_cast<uint16_t>(0x0100 << k | 2);
    Start[k] = First + ((k - First) & 3);
    Level[k] = static_cast<int32_t>(High / 4 + Random() % (High / 2));
    Count[k] = Start[k] < Row.End ? ((Row.End - 1 - Start[k]) >> 2) + 1 : 0;
  }
  if (Off > 0 && Count[Off - 1] > 0) {
    Bad = Off - 1;
    // The first level below the ramp or past it, or the last one outside it.
    const uint32_t Way = Random() % 3;
    int32_t &LBad = Level[Bad];
    if (Way == 0) LBad = -1 - static_cast<int32_t>(Random() % 65536);
    if (Way == 1) LBad = static_cast<int32_t>(High + Random() % 65536);
    if (Way == 2) {
      LBad = Step >= 0 ? static_cast<int32_t>(High) - 1 - Step * (Count[Bad] - 1) / 2
                       : -Step * (Count[Bad] - 1) / 2;
      if (LBad < 0 || static_cast<uint32_t>(LBad) >= High ||
          static_cast<uint32_t>(LBad + (Count[Bad] - 1) * Step) < High)
        LBad = static_cast<int32_t>(High) + 5; // no step reaches out: the first instead
    }
  }
  pc::Out16(0x3C4, 0x0F02);
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At - GUARD), 0xEE,
              static_cast<uint16_t>(MOST + 2 * GUARD));
  bool Same = true;
  for (int32_t k = 0; k < 4; ++k) {
    k = pc::FarLevelPlanes(pc::VIDEO_SEGMENT, &Row, k);
    if (k == 4) break;
    Same = Same && k == Bad;
  }
  for (int32_t p = 0; p < 4; ++p) {
    pc::Out16(0x3CE, static_cast<uint16_t>(p << 8 | 4));
    uint32_t l = static_cast<uint32_t>(Level[p]);
    const int32_t From = Start[p] >> 2;
    for (int32_t i = -GUARD; i < MOST + GUARD; ++i) {
      uint8_t Want = 0xEE;
      if (p != Bad && i >= From && i < From + Count[p]) {
        Want = static_cast<uint8_t>((16 * l + Row.Base) >> 24);
        l += static_cast<uint32_t>(Step);
      }
      Same = Same && pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + i)) == Want;
    }
  }
  return Same;
}

// The textured polygon's sides before TexEdgeCoordinate: in doubles.
int32_t InDoubles(int16_t From, int16_t Change, int32_t Down, int32_t Height) {
  const double Part = static_cast<double>(Down) / Height;
  const double v = Part * Change * 65536.0;
  const int32_t Nearest = v >= 0 ? static_cast<int32_t>(v + 0.5) : -static_cast<int32_t>(0.5 - v);
  return From * 65536 + Nearest;
}

int32_t Edges(int32_t *Cases) {
  int32_t Differ = 0;
  for (int32_t Height = 1; Height <= 48; ++Height)
    for (int32_t Change = -1024; Change <= 1024; ++Change)
      for (int32_t Down = 0; Down <= Height; ++Down, ++*Cases) {
        const int16_t From = static_cast<int16_t>(Change < 0 ? 1024 : 0);
        Differ += TexEdgeCoordinate(From, static_cast<int16_t>(Change), Down, Height) !=
                  InDoubles(From, static_cast<int16_t>(Change), Down, Height);
      }
  for (int32_t k = 0; k < 200000; ++k, ++*Cases) {
    const int32_t Height = 1 + static_cast<int32_t>(Random() % 16383);
    const int16_t From = static_cast<int16_t>(Random() % 1025);
    const int16_t Change = static_cast<int16_t>(static_cast<int32_t>(Random() % 1025) - From);
    const int32_t Down = static_cast<int32_t>(Random() % static_cast<uint32_t>(Height + 1));
    Differ += TexEdgeCoordinate(From, Change, Down, Height) != InDoubles(From, Change, Down, Height);
  }
  // A shaded polygon's sides: levels in sixteenths, 0 to 4080.
  for (int32_t k = 0; k < 100000; ++k, ++*Cases) {
    const int32_t Height = 1 + static_cast<int32_t>(Random() % 16383);
    const int16_t From = static_cast<int16_t>(Random() % 4081);
    const int16_t Change = static_cast<int16_t>(static_cast<int32_t>(Random() % 4081) - From);
    const int32_t Down = static_cast<int32_t>(Random() % static_cast<uint32_t>(Height + 1));
    Differ += TexEdgeCoordinate(From, Change, Down, Height) != InDoubles(From, Change, Down, Height);
  }
  return Differ;
}

// The doubles Steps units of the last place further from 0 than v (v not 0).
double Away(double v, int32_t Steps) {
  union {
    double Value;
    uint64_t Bits;
  } Of;
  Of.Value = v;
  Of.Bits += static_cast<uint64_t>(static_cast<int64_t>(Steps));
  return Of.Value;
}

// The rows' roundings as they were written before the platform's.
int32_t NearestAsWritten(double v) {
  return v >= 0 ? static_cast<int32_t>(v + 0.5) : -static_cast<int32_t>(0.5 - v);
}
int32_t CeilingAsWritten(double v) {
  const int32_t t = static_cast<int32_t>(v);
  return t < v ? t + 1 : t;
}
bool Rounds(double v) {
  int32_t Pair[2];
  pc::Truncate(v, 0.75 - v, &Pair[0], &Pair[1]);
  return pc::Nearest(v) == NearestAsWritten(v) && pc::Ceiling(v) == CeilingAsWritten(v) &&
         pc::Truncate(v) == static_cast<int32_t>(v) && Pair[0] == static_cast<int32_t>(v) &&
         Pair[1] == static_cast<int32_t>(0.75 - v);
}

int32_t Roundings(int32_t *Cases) {
  const uint16_t Saved = pc::DoublePrecision();
  // The answers the host gives for the hardest: 0.5 - 2^-54 plus 0.5 is 1.
  const double BELOW_HALF = 0.49999999999999994;
  int32_t Differ = pc::Nearest(BELOW_HALF) != 1;
  Differ += pc::Nearest(-BELOW_HALF) != -1;
  Differ += pc::Nearest(2.5) != 3;
  Differ += pc::Nearest(-2.5) != -3;
  Differ += pc::Nearest(Away(2.5, -1)) != 2;
  Differ += pc::Ceiling(-2.5) != -2;
  Differ += pc::Truncate(-2.5) != -2;
  Differ += pc::Ceiling(Away(7.0, 1)) != 8;
  *Cases += 8;
  for (int32_t k = -4096; k <= 4096; ++k) {
    const double Half = k + 0.5, Whole = k;
    const double Near[] = {Half, Away(Half, 1), Away(Half, -1), Whole, Away(Whole, k == 0 ? 0 : 1),
                           Away(Whole, k == 0 ? 0 : -1)};
    for (double v : Near) {
      Differ += !Rounds(v);
      ++*Cases;
    }
  }
  while (*Cases < 500000) {
    // A significand of 52 random bits, an exponent of -54 to 29, a sign.
    union {
      double Value;
      uint64_t Bits;
    } Of;
    Of.Bits = (static_cast<uint64_t>(Random() & 0xFFFFF) << 32 | (Random() << 8 ^ Random())) |
              static_cast<uint64_t>(1023 - 54 + Random() % 84) << 52 |
              static_cast<uint64_t>(Random() & 1) << 63;
    Differ += !Rounds(Of.Value);
    ++*Cases;
  }
  pc::RestorePrecision(Saved);
  return Differ;
}

// A row's set-up as the rows' span has it: pc::Crossing against its C++,
// then pc::TexelStarts and pc::LevelStarts against their formula written
// with pc::Truncate (checked above), with the doubles at 53 bits. The rows:
// the first column's every phase, ends before, at and beyond the four
// columns, crossings a fraction left of the first column (denominators up
// to 16383), slopes of either sign, 0 and up to 2^26 texels a pixel;
// then the sides' coordinates a row at a time (TexEdgeStart, TexStepWithin)
// against TexEdgeCoordinate on every row of random edges.
bool RowStarts(int32_t First, int32_t End, int16_t Whole, int32_t Numerator, int32_t Denominator,
               double UAcross, double VAcross, int32_t U, int32_t V) {
  const double From = pc::Crossing(Whole, Numerator, Denominator);
  bool Same = From == Whole + static_cast<double>(Numerator) / Denominator;
  const double UHalf = UAcross < 0 ? -0.5 : 0.5, VHalf = VAcross < 0 ? -0.5 : 0.5;
  int32_t Starts[4], Us[4], Vs[4], Levels[4], Begins[4], UStep, VStep, LevelStep;
  for (int32_t k = 0; k < 4; ++k) Us[k] = Vs[k] = Levels[k] = -7;
  pc::TexelStarts(First, End, From, UAcross, VAcross, UHalf, VHalf, U, V, Starts, Us, Vs, &UStep,
                  &VStep);
  pc::LevelStarts(First, End, From, UAcross, UHalf, U, Begins, Levels, &LevelStep);
  Same = Same && UStep == pc::Truncate(4 * UAcross + UHalf) &&
         VStep == pc::Truncate(4 * VAcross + VHalf) && LevelStep == UStep;
  for (int32_t x = First; x < First + 4; ++x) {
    const int32_t k = x & 3;
    Same = Same && Starts[k] == x && Begins[k] == x;
    const double Across = x - From;
    const int32_t WantU = x < End ? U + pc::Truncate(Across * UAcross + UHalf) : -7;
    const int32_t WantV = x < End ? V + pc::Truncate(Across * VAcross + VHalf) : -7;
    Same = Same && Us[k] == WantU && Vs[k] == WantV && Levels[k] == WantU;
  }
  return Same;
}

int32_t Starts(int32_t *Cases) {
  const uint16_t Saved = pc::DoublePrecision();
  int32_t Differ = 0;
  const double SLOPES[] = {0, 65536.0, -65536.0, 0.3, -1234567.891, 67108864.0,
                           -67108864.0, 12345.678e3};
  for (int32_t First = 0; First < 8; ++First)
    for (int32_t End = First - 1; End <= First + 5; ++End)
      for (double Slope : SLOPES) {
        const int32_t Denominator = 1 + static_cast<int32_t>(Random() % 16383);
        const int32_t Numerator = static_cast<int32_t>(Random() % static_cast<uint32_t>(Denominator));
        Differ += !RowStarts(First, End, static_cast<int16_t>(First - 1), Numerator, Denominator,
                             Slope, -Slope / 3, 1 << 20, 5 << 16);
        ++*Cases;
      }
  for (int32_t k = 0; k < 20000; ++k, ++*Cases) {
    const int32_t First = static_cast<int32_t>(Random() % 320);
    const int32_t Denominator = 1 + static_cast<int32_t>(Random() % 16383);
    const int32_t Numerator = static_cast<int32_t>(Random() % static_cast<uint32_t>(Denominator));
    const double UAcross = (static_cast<double>(Random() % (1u << 27)) - (1 << 26)) /
                           static_cast<double>(1u << (Random() % 20));
    const double VAcross = (static_cast<double>(Random() % (1u << 27)) - (1 << 26)) /
                           static_cast<double>(1u << (Random() % 20));
    Differ += !RowStarts(First, First + static_cast<int32_t>(Random() % 8),
                         static_cast<int16_t>(First - 1), Numerator, Denominator, UAcross, VAcross,
                         static_cast<int32_t>(Random() % (1u << 26)),
                         static_cast<int32_t>(Random() % (1u << 26)));
  }
  pc::RestorePrecision(Saved);
  for (int32_t k = 0; k < 300; ++k, ++*Cases) {
    const int32_t Most = k % 2 ? 1024 : 4080;
    const int32_t Height = 1 + static_cast<int32_t>(Random() % (k % 3 ? 600 : 16383));
    EDGESCAN Edge = {};
    Edge.Rows = static_cast<int16_t>(Height);
    Edge.Denominator = Height;
    Edge.U0 = static_cast<int16_t>(Random() % (Most + 1));
    Edge.V0 = static_cast<int16_t>(Random() % (Most + 1));
    Edge.DU = static_cast<int16_t>(static_cast<int32_t>(Random() % (Most + 1)) - Edge.U0);
    Edge.DV = static_cast<int16_t>(static_cast<int32_t>(Random() % (Most + 1)) - Edge.V0);
    TexEdgeStart(&Edge);
    bool Same = true;
    for (int32_t Down = 0; Down <= Height; ++Down) {
      Same = Same && Edge.U == TexEdgeCoordinate(Edge.U0, Edge.DU, Down, Height) &&
             Edge.V == TexEdgeCoordinate(Edge.V0, Edge.DV, Down, Height);
      if (Down < Height) TexStepWithin<true>(&Edge);
    }
    Differ += !Same;
  }
  return Differ;
}

// The page's rows 0 to ROWS - 1, each plane's bytes in turn, into Into
// (null: the background put back there instead).
const int32_t POLYGON_ROWS = 100;
void PageRows(const GRAPHICSMODE &Mode, uint8_t *Into) {
  const uint16_t At = static_cast<uint16_t>(Mode.Offset + Mode.ScanTable[0]);
  const uint16_t Bytes = static_cast<uint16_t>(POLYGON_ROWS * Mode.Width / 4);
  if (Into == nullptr) {
    pc::Out16(0x3C4, 0x0F02);
    pc::FarFill(pc::VIDEO_SEGMENT, At, 0xEE, Bytes);
    return;
  }
  for (int32_t p = 0; p < 4; ++p) {
    pc::Out16(0x3CE, static_cast<uint16_t>(p << 8 | 4));
    for (uint16_t i = 0; i < Bytes; ++i)
      *Into++ = pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + i));
  }
}

// One textured polygon drawn by TexPolygonPlanes (the rows both sides'
// edges share in one pc::FarTexelRows call, the others plane by plane) and
// by RenderPolygon (the C++ rows, a pixel at a time), each over the same
// background, the page's first rows read back plane by plane; whether
// every byte is the same.
bool PolygonRow(GRAPHICSMODE &Mode, uint8_t *Planes, uint8_t *Line, int16_t n,
                const INTPOINT *Points, const INTPOINT *Texels, const TEXTUREMAP &Map,
                uint8_t Shade) {
  const int32_t Bytes = 4 * POLYGON_ROWS * Mode.Width / 4;
  PageRows(Mode, nullptr);
  Mode.TexPolygonPlanes(n, Points, Texels, &Map, Shade, 0, 0);
  PageRows(Mode, Planes);
  PageRows(Mode, nullptr);
  Mode.RenderPolygon(n, Points, Texels, &Map, Shade, 0, 0);
  PageRows(Mode, Line);
  bool Same = true;
  for (int32_t i = 0; i < Bytes; ++i) Same = Same && Planes[i] == Line[i];
  return Same;
}

// A table of shapes within the first rows (cut at the left, at the top
// and at the right, slivers, a cube's face, texels at and beyond the map's
// edges, so that rows stop at a plane off the map and go on), on every
// map, then seeded random convex polygons of 3 to 8 vertices around the
// page's first rows, their texels from a little beyond the map's edges;
// the cases that differ.
int32_t PolygonRows(GRAPHICSMODE &Mode, uint8_t *const *Maps, int32_t *Cases) {
  const int32_t Bytes = 4 * POLYGON_ROWS * Mode.Width / 4;
  uint8_t *Planes = static_cast<uint8_t *>(pc::Allocate(static_cast<size_t>(Bytes)));
  uint8_t *Line = static_cast<uint8_t *>(pc::Allocate(static_cast<size_t>(Bytes)));
  if (Planes == nullptr || Line == nullptr) return ++*Cases;
  struct SHAPE {
    int16_t n;
    INTPOINT Points[4], Texels[4]; // texels in 1/64 of the map's size
  };
  const SHAPE SHAPES[] = {
      {4, {{40, 10}, {120, 20}, {110, 90}, {30, 80}}, {{0, 0}, {64, 0}, {64, 64}, {0, 64}}},
      {4, {{-30, 5}, {60, -20}, {90, 70}, {-10, 99}}, {{0, 0}, {64, 0}, {64, 64}, {0, 64}}},
      {3, {{300, -10}, {340, 60}, {250, 95}}, {{-8, -8}, {72, 10}, {20, 72}}},
      {3, {{10, 0}, {12, 99}, {11, 50}}, {{0, 0}, {64, 64}, {64, 0}}},
      {3, {{5, 3}, {200, 4}, {100, 5}}, {{0, 64}, {64, 0}, {32, 32}}},
      {4, {{160, 0}, {161, 0}, {161, 99}, {160, 99}}, {{0, 0}, {64, 0}, {64, 64}, {0, 64}}},
      {4, {{0, 0}, {319, 0}, {319, 99}, {0, 99}}, {{64, 0}, {0, 0}, {0, 64}, {64, 64}}},
      {4, {{-2, 20}, {70, 21}, {72, 70}, {-1, 71}}, {{0, 0}, {64, 0}, {64, 64}, {0, 64}}},
  };
  int32_t Differ = 0;
  for (int32_t m = 0; m < MAPS; ++m) {
    TEXTUREMAP Map = {static_cast<uint16_t>(SIZES[m][0]), static_cast<uint16_t>(SIZES[m][1]),
                      Maps[m]};
    for (const SHAPE &Shape : SHAPES) {
      INTPOINT Texels[4];
      for (int16_t i = 0; i < Shape.n; ++i)
        Texels[i] = {static_cast<int16_t>(Shape.Texels[i].x * SIZES[m][0] / 64),
                     static_cast<int16_t>(Shape.Texels[i].y * SIZES[m][1] / 64)};
      ++*Cases;
      Differ += !PolygonRow(Mode, Planes, Line, Shape.n, Shape.Points, Texels, Map,
                            static_cast<uint8_t>(Random()));
    }
  }
  for (int32_t k = 0; k < 300; ++k) {
    const int32_t m = k % MAPS;
    const TEXTUREMAP Map = {static_cast<uint16_t>(SIZES[m][0]),
                            static_cast<uint16_t>(SIZES[m][1]), Maps[m]};
    // Vertices at rising angles round a centre, at random distances: convex
    // or close to it (a polygon that is not stops where its sides turn).
    const int16_t n = static_cast<int16_t>(3 + Random() % 6);
    const int32_t Cx = static_cast<int32_t>(Random() % 400) - 40;
    const int32_t Cy = static_cast<int32_t>(Random() % 140) - 20;
    const int32_t Radius = 1 + static_cast<int32_t>(Random() % 120);
    INTPOINT Points[8], Texels[8];
    // A unit circle's points in 1/1024, every 30 degrees.
    const int16_t COS[12] = {1024, 887, 512, 0, -512, -887, -1024, -887, -512, 0, 512, 887};
    int32_t Angle = static_cast<int32_t>(Random() % 12);
    for (int16_t i = 0; i < n; ++i) {
      Angle = (Angle + 1 + static_cast<int32_t>(Random() % (12 / n))) % 12;
      const int32_t r = Radius / 2 + static_cast<int32_t>(Random() % (Radius / 2 + 1));
      Points[i] = {static_cast<int16_t>(Cx + r * COS[Angle] / 1024 + Random() % 3),
                   static_cast<int16_t>(Cy + r * COS[(Angle + 9) % 12] / 1024 + Random() % 3)};
      Texels[i] = {static_cast<int16_t>(static_cast<int32_t>(Random() % (Map.Width + 9)) - 4),
                   static_cast<int16_t>(static_cast<int32_t>(Random() % (Map.Height + 9)) - 4)};
    }
    ++*Cases;
    Differ += !PolygonRow(Mode, Planes, Line, n, Points, Texels, Map,
                          static_cast<uint8_t>(Random()));
  }
  pc::Release(Line);
  pc::Release(Planes);
  return Differ;
}

} // namespace

// The rows of pc::FarLevelRows as pc.h gives them, in plain C++ (the host's
// form), with the platform's own roundings, runs and port writes.
double HeldLevel(double v) {
  const double FAR = 268435456.0;
  return v < -FAR ? -FAR : v > FAR ? FAR : v;
}
void PlainLevelRows(pc::LEVELROWS *Rows, int32_t Count) {
  const pc::LEVELPLANES &Planes = Rows->Planes;
  for (;;) {
    const pc::LEVELSIDE *Left = &Rows->Sides[0], *Right = &Rows->Sides[1];
    int32_t XLeft = Left->X + (Left->Numerator > 0), XRight = Right->X + (Right->Numerator > 0);
    if (XLeft > XRight) {
      const pc::LEVELSIDE *Swap = Left;
      Left = Right;
      Right = Swap;
      const int32_t Column = XLeft;
      XLeft = XRight;
      XRight = Column;
    }
    const int32_t First = XLeft < 0 ? 0 : XLeft;
    const int32_t End = XRight > Rows->Width ? Rows->Width : XRight;
    if ((Left->X & Right->X) >= 0 && First < End) {
      const double From = pc::Crossing(Left->X, Left->Numerator, Left->Denominator);
      const double To = pc::Crossing(Right->X, Right->Numerator, Right->Denominator);
      const int32_t Columns = Right->X - Left->X;
      const bool Own = Columns >= 2 || (Columns == 1 && Right->Numerator * Left->Denominator >=
                                                            Left->Numerator * Right->Denominator);
      const double UAcross =
          Own ? static_cast<double>(Right->U - Left->U) / (To - From) : Rows->Across;
      const double UHalf = UAcross < 0 ? -0.5 : 0.5;
      const int32_t Step = pc::Truncate(HeldLevel(4 * UAcross) + UHalf);
      for (int32_t x = First; x < First + 4; ++x) {
        Rows->Start[x & 3] = x;
        if (x < End)
          Rows->Level[x & 3] = Left->U + pc::Truncate(HeldLevel((x - From) * UAcross) + UHalf);
      }
      const bool Small = static_cast<uint32_t>(Step) + (1u << 24) < (2u << 24);
      for (int32_t k = 0; k < 4; ++k) {
        if (Rows->Start[k] >= End) continue;
        const int32_t Pixels = ((End - 1 - Rows->Start[k]) >> 2) + 1;
        uint16_t At = static_cast<uint16_t>(Rows->Offset + (Rows->Start[k] >> 2));
        uint32_t Level = static_cast<uint32_t>(Rows->Level[k]);
        const uint32_t Steps = static_cast<uint32_t>(Step);
        pc::Out16(Planes.Port, Planes.Words[k]);
        if (Small && Level < Planes.High &&
            Level + static_cast<uint32_t>(Pixels - 1) * Steps < Planes.High) {
          pc::FarLevels(pc::VIDEO_SEGMENT, At, Pixels, 16 * Level + Planes.Base, 16 * Steps);
          continue;
        }
        for (int32_t i = 0; i < Pixels; ++i, Level += Steps, At = static_cast<uint16_t>(At + 1)) {
          int32_t Whole = static_cast<int32_t>(Level) >> 20;
          Whole = Whole < 0 ? 0 : Whole > Rows->Darkest ? Rows->Darkest : Whole;
          pc::Poke8(pc::VIDEO_SEGMENT, At,
                    static_cast<uint8_t>((Planes.Base >> 24) + static_cast<uint32_t>(Whole)));
        }
      }
    }
    if (--Count == 0) return;
    for (pc::LEVELSIDE &Side : Rows->Sides) {
      Side.X = static_cast<int16_t>(Side.X + Side.XStep);
      Side.Numerator += Side.NumeratorStep;
      if (Side.Numerator >= Side.Denominator) {
        Side.Numerator -= Side.Denominator;
        ++Side.X;
      }
      Side.U += Side.Whole;
      Side.Rest += Side.Part;
      if (Side.Rest >= 0) {
        Side.Rest -= Side.Twice;
        ++Side.U;
      }
    }
    Rows->Offset = static_cast<uint16_t>(Rows->Offset + Rows->Pitch);
  }
}

// Rows Count rows of 80 bytes a plane from Offset, and two bytes either
// side, all four planes into To.
const int32_t RUN_MOST = 12, RUN_BYTES = RUN_MOST * 80 + 4;
uint8_t RunWant[4][RUN_BYTES], RunGot[4][RUN_BYTES];
void ReadRows(uint16_t Offset, uint8_t (*To)[RUN_BYTES]) {
  for (int32_t p = 0; p < 4; ++p) {
    pc::Out16(0x3CE, static_cast<uint16_t>(p << 8 | 4));
    for (int32_t i = 0; i < RUN_BYTES; ++i)
      To[p][i] = pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Offset - 2 + i));
  }
}
int32_t Between(int32_t Low, int32_t High) {
  return Low + static_cast<int32_t>(Random() % static_cast<uint32_t>(High - Low + 1));
}

// A run of Kind (0 to 4, see the header): drawn both ways over the same
// background, whether the planes, the sides and the offset agree.
bool LevelRowRun(int32_t Kind) {
  pc::LEVELROWS Rows;
  const uint32_t High = static_cast<uint32_t>(Between(1, 256)) << 20;
  Rows.Planes.Port = 0x3C4;
  for (int32_t k = 0; k < 4; ++k) Rows.Planes.Words[k] = static_cast<uint16_t>(0x0100 << k | 2);
  Rows.Planes.High = High;
  Rows.Planes.Base = Random() << 24;
  Rows.Darkest = static_cast<int32_t>(High >> 20) - 1;
  Rows.Width = 320;
  Rows.Pitch = 80;
  const int32_t Count = Between(1, RUN_MOST);
  Rows.Offset = static_cast<uint16_t>(Between(2, 0x7000));
  const int32_t Levels = static_cast<int32_t>(High);
  const double Slopes[] = {static_cast<double>(Between(-0x100000, 0x100000)),
                           static_cast<double>(Between(-0x400000, 0x400000)),
                           static_cast<double>(Between(-0x4000000, 0x4000000)) * 64,
                           static_cast<double>(Between(-0x4000000, 0x4000000)) * 65536,
                           static_cast<double>(Between(-0x1000000, 0x1000000))};
  Rows.Across = Slopes[Kind];
  for (pc::LEVELSIDE &Side : Rows.Sides) {
    Side.Denominator = Random() & 1 ? Between(1, 4) : Between(1, 16383);
    Side.Numerator = Between(0, Side.Denominator - 1);
    Side.NumeratorStep = Between(0, Side.Denominator - 1);
    Side.XStep = static_cast<int16_t>(Between(-12, 12));
    Side.X = static_cast<int16_t>(Kind == 4 ? Between(-900, -2) : Between(-40, 360));
    Side.Twice = 2 * Between(1, 16383);
    Side.Part = Between(0, Side.Twice - 1);
    Side.Rest = Between(-Side.Twice, -1);
    Side.Whole = Kind == 2 ? Between(-0x800000, 0x800000) : Between(-0x40000, 0x40000);
    Side.U = Kind == 1 ? (Random() & 1 ? Between(-0x80000, 0x80000)
                                       : Levels + Between(-0x80000, 0x80000))
                       : Between(0, Levels - 1);
  }
  // A side far left with the other on the page: rows cut at column 0.
  if (Kind == 4 && (Random() & 1)) Rows.Sides[1].X = static_cast<int16_t>(Between(0, 360));
  // A sliver's rows: crossings less than a pixel or two apart, which take
  // the polygon's slope.
  if (Kind == 3) {
    Rows.Sides[1].X = static_cast<int16_t>(Rows.Sides[0].X + Between(-1, 1));
    Rows.Sides[1].XStep = Rows.Sides[0].XStep;
  }
  pc::LEVELROWS Plain = Rows;
  pc::Out16(0x3C4, 0x0F02);
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Rows.Offset - 2), 0xEE, RUN_BYTES);
  PlainLevelRows(&Plain, Count);
  ReadRows(Rows.Offset, RunWant);
  pc::Out16(0x3C4, 0x0F02);
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Rows.Offset - 2), 0xEE, RUN_BYTES);
  const uint16_t At = Rows.Offset;
  pc::FarLevelRows(pc::VIDEO_SEGMENT, &Rows, Count);
  ReadRows(At, RunGot);
  // The last row's planes as worked out, as well as what they drew.
  bool Same = Rows.Offset == Plain.Offset;
  for (int32_t k = 0; k < 4; ++k)
    Same = Same && Rows.Start[k] == Plain.Start[k] && Rows.Level[k] == Plain.Level[k];
  for (int32_t s = 0; s < 2; ++s) {
    const pc::LEVELSIDE &A = Rows.Sides[s], &B = Plain.Sides[s];
    Same = Same && A.X == B.X && A.Numerator == B.Numerator && A.U == B.U && A.Rest == B.Rest;
  }
  for (int32_t p = 0; p < 4; ++p)
    for (int32_t i = 0; i < RUN_BYTES; ++i) Same = Same && RunGot[p][i] == RunWant[p][i];
  return Same;
}

int main() {
  uint8_t *Maps[MAPS];
  for (int32_t m = 0; m < MAPS; ++m) {
    const int32_t Size = SIZES[m][0] * SIZES[m][1];
    Maps[m] = static_cast<uint8_t *>(pc::Allocate(static_cast<size_t>(Size)));
    if (Maps[m] == nullptr) {
      printf("TEXROW: no memory for a %ld x %ld map\n", static_cast<long>(SIZES[m][0]),
             static_cast<long>(SIZES[m][1]));
      dos::Exit(1);
    }
    for (int32_t i = 0; i < Size; ++i) Maps[m][i] = static_cast<uint8_t>(Random());
  }
  pc::SetVideoMode(0x13);
  int32_t Runs = 0, Differ = 0;
  // Every count from 0 to 80 from odd and even offsets on every map, then
  // random runs anywhere in the 64 KiB.
  for (int32_t m = 0; m < MAPS; ++m)
    for (int32_t Count = 0; Count <= 80; ++Count)
      for (uint16_t At = 100; At < 102; ++At, ++Runs)
        Differ += !Run(Maps[m], m, At, Count, static_cast<uint8_t>(Random()));
  for (int32_t k = 0; k < 1000; ++k, ++Runs) {
    const int32_t m = k % MAPS;
    const int32_t Count = 1 + static_cast<int32_t>(Random() % 80);
    const uint16_t At = static_cast<uint16_t>(1 + Random() % 0xFC00);
    Differ += !Run(Maps[m], m, At, Count, static_cast<uint8_t>(Random()));
  }
  // Every count from 0 to the row's 320 on every map, from odd and even
  // offsets, then random ones.
  int32_t RowRuns = 0, RowsDiffer = 0;
  for (int32_t m = 0; m < MAPS; ++m)
    for (int32_t Count = 0; Count <= 4 * pc::ROW_PLANE; ++Count, ++RowRuns)
      RowsDiffer += !RowRun(Maps[m], m, Count, static_cast<uint16_t>(100 + (Count & 1)),
                            static_cast<uint8_t>(Random()));
  for (int32_t k = 0; k < 1000; ++k, ++RowRuns)
    RowsDiffer += !RowRun(Maps[k % MAPS], k % MAPS, 1 + static_cast<int32_t>(Random() % 320),
                          static_cast<uint16_t>(1 + Random() % 0xFC00), static_cast<uint8_t>(Random()));
  // Every row length from 0 to 320 on every map, the runs' length by turns,
  // then random rows.
  const int32_t RUNS[] = {4, 8, 16, 40};
  int32_t Rows = 0, RunsDiffer = 0;
  for (int32_t m = 0; m < MAPS; ++m)
    for (int32_t Count = 0; Count <= 4 * pc::ROW_PLANE; ++Count, ++Rows)
      RunsDiffer += !RowOfRuns(Maps[m], m, Count, RUNS[(Count + m) & 3],
                               static_cast<uint8_t>(Random()));
  for (int32_t k = 0; k < 1000; ++k, ++Rows)
    RunsDiffer += !RowOfRuns(Maps[k % MAPS], k % MAPS, 1 + static_cast<int32_t>(Random() % 320),
                             4 * (1 + static_cast<int32_t>(Random() % 16)),
                             static_cast<uint8_t>(Random()));
  int32_t LevelRuns = 0, LevelsDiffer = 0;
  for (int32_t Count = 0; Count <= 80; ++Count)
    for (uint16_t At = 100; At < 102; ++At, ++LevelRuns)
      LevelsDiffer += !LevelRun(At, Count);
  for (int32_t k = 0; k < 1000; ++k, ++LevelRuns)
    LevelsDiffer += !LevelRun(static_cast<uint16_t>(1 + Random() % 0xFC00),
                              1 + static_cast<int32_t>(Random() % 80));
  int32_t TextRuns = 0, TextDiffer = 0;
  for (uint16_t Count = 0; Count <= 81; ++Count)
    for (uint16_t Start = 0; Start < 2; ++Start)
      for (uint16_t At = 100; At < 102; ++At, ++TextRuns)
        TextDiffer += !LookupRun(At, Start, Count);
  for (int32_t k = 0; k < 500; ++k, ++TextRuns)
    TextDiffer += !LookupRun(static_cast<uint16_t>(1 + Random() % 0xFC00),
                             static_cast<uint16_t>(Random() & 1),
                             static_cast<uint16_t>(Random() % 512));
  const uint16_t STRIDES[] = {1, 2, 80}, STEPS[] = {1, 41};
  for (uint16_t Count = 0; Count <= 16; ++Count)
    for (uint16_t Stride : STRIDES)
      for (uint16_t Step : STEPS)
        for (int32_t Opaque = 0; Opaque < 2; ++Opaque, ++TextRuns)
          TextDiffer += !BitsRun(100, Stride, Step, Count, Opaque != 0);
  for (int32_t k = 0; k < 500; ++k, ++TextRuns)
    TextDiffer += !BitsRun(static_cast<uint16_t>(1 + Random() % 0xE000),
                           static_cast<uint16_t>(1 + Random() % 320),
                           static_cast<uint16_t>(1 + Random() % 41),
                           static_cast<uint16_t>(Random() % 17), (Random() & 1) != 0);
  // Unchained: Memory Mode (sequencer index 4) without chain-4 or odd/even.
  pc::Out16(0x3C4, 0x0604);
  int32_t PlaneRows = 0, PlanesDiffer = 0;
  for (int32_t m = 0; m < MAPS; ++m)
    for (int32_t First = 0; First < 4; ++First)
      for (int32_t Length = 0; Length <= 4 * 40 - 4; Length += 3)
        for (uint16_t At = 200; At < 202; ++At, ++PlaneRows)
          PlanesDiffer +=
              !PlaneRow(Maps[m], m, At, First, Length, 0, static_cast<uint8_t>(Random()));
  for (int32_t k = 0; k < 1000; ++k, ++PlaneRows)
    PlanesDiffer +=
        !PlaneRow(Maps[k % MAPS], k % MAPS, static_cast<uint16_t>(4 + Random() % 0xFC00),
                  static_cast<int32_t>(Random() % 4), static_cast<int32_t>(Random() % 157),
                  static_cast<int32_t>(Random() % 5), static_cast<uint8_t>(Random()));
  int32_t LevelRows = 0, LevelRowsDiffer = 0;
  for (int32_t First = 0; First < 4; ++First)
    for (int32_t Length = 0; Length <= 4 * 40 - 4; Length += 3)
      for (uint16_t At = 200; At < 202; ++At, ++LevelRows)
        LevelRowsDiffer += !LevelPlaneRow(At, First, Length, 0);
  for (int32_t k = 0; k < 1000; ++k, ++LevelRows)
    LevelRowsDiffer += !LevelPlaneRow(static_cast<uint16_t>(4 + Random() % 0xFC00),
                                      static_cast<int32_t>(Random() % 4),
                                      static_cast<int32_t>(Random() % 157),
                                      static_cast<int32_t>(Random() % 5));
  int32_t RowPlaneCases = 0, RowPlanesDiffer = 0;
  for (int32_t First = 0; First < 4; ++First)
    for (int32_t Count = 0; Count <= 4 * pc::ROW_PLANE; Count += 1 + Count / 8)
      for (int32_t Way = -1; Way <= 1; Way += 2)
        for (uint16_t At = 300; At < 302; ++At, ++RowPlaneCases)
          RowPlanesDiffer += !RowPlanes(At, First, Count, Way, (Count & 4) ? -1 : (Count & 3));
  for (int32_t k = 0; k < 1000; ++k, ++RowPlaneCases)
    RowPlanesDiffer += !RowPlanes(static_cast<uint16_t>(4 + Random() % 0xFC00),
                                  static_cast<int32_t>(Random() % 4),
                                  static_cast<int32_t>(Random() % 321), Random() & 1 ? 1 : -1,
                                  static_cast<int32_t>(Random() % 5) - 1);
  int32_t LevelRowRuns = 0, LevelRunsDiffer = 0;
  {
    const uint16_t Saved = pc::DoublePrecision();
    for (; LevelRowRuns < 2000; ++LevelRowRuns)
      LevelRunsDiffer += !LevelRowRun(LevelRowRuns % 5);
    pc::RestorePrecision(Saved);
  }
  int32_t Polygons = 0, PolygonsDiffer = 0;
  {
    GRAPHICSMODE Mode(_320by400in256);
    PolygonsDiffer = Mode.Length >= POLYGON_ROWS ? PolygonRows(Mode, Maps, &Polygons) : 1;
  }
  pc::SetVideoMode(0x03);
  printf("TEXROW %ld runs, %ld differ\n", static_cast<long>(Runs), static_cast<long>(Differ));
  printf("TEXROW %ld row runs, %ld differ\n", static_cast<long>(RowRuns),
         static_cast<long>(RowsDiffer));
  printf("TEXROW %ld rows of runs, %ld differ\n", static_cast<long>(Rows),
         static_cast<long>(RunsDiffer));
  int32_t Cases = 0;
  const int32_t Wrong = Edges(&Cases);
  printf("TEXROW %ld edges, %ld differ\n", static_cast<long>(Cases), static_cast<long>(Wrong));
  printf("TEXROW %ld level runs, %ld differ\n", static_cast<long>(LevelRuns),
         static_cast<long>(LevelsDiffer));
  printf("TEXROW %ld text runs, %ld differ\n", static_cast<long>(TextRuns),
         static_cast<long>(TextDiffer));
  int32_t Rounded = 0;
  const int32_t Off = Roundings(&Rounded);
  printf("TEXROW %ld roundings, %ld differ\n", static_cast<long>(Rounded), static_cast<long>(Off));
  printf("TEXROW %ld plane rows, %ld differ\n", static_cast<long>(PlaneRows),
         static_cast<long>(PlanesDiffer));
  int32_t Started = 0;
  const int32_t Unlike = Starts(&Started);
  printf("TEXROW %ld row starts, %ld differ\n", static_cast<long>(Started), static_cast<long>(Unlike));
  printf("TEXROW %ld level plane rows, %ld differ\n", static_cast<long>(LevelRows),
         static_cast<long>(LevelRowsDiffer));
  printf("TEXROW %ld row planes, %ld differ\n", static_cast<long>(RowPlaneCases),
         static_cast<long>(RowPlanesDiffer));
  printf("TEXROW %ld level row runs, %ld differ\n", static_cast<long>(LevelRowRuns),
         static_cast<long>(LevelRunsDiffer));
  printf("TEXROW %ld polygons, %ld differ\n", static_cast<long>(Polygons),
         static_cast<long>(PolygonsDiffer));
  return Differ != 0 || RowsDiffer != 0 || RunsDiffer != 0 || Wrong != 0 || LevelsDiffer != 0 ||
         TextDiffer != 0 || Off != 0 || PlanesDiffer != 0 || Unlike != 0 || LevelRowsDiffer != 0 ||
         RowPlanesDiffer != 0 || LevelRunsDiffer != 0 || PolygonsDiffer != 0;
}
