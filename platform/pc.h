// The PC as the system sees it: I/O ports, video memory behind segment
// 0xA000, three video BIOS services, the console keyboard, the tick clock,
// the heap and files to read. This is the only header of the platform that system code
// includes; each target (platform/host, platform/dos) supplies the inline
// definitions in its own pc_target.h, found through the include path.
#ifndef PLATFORM_PC_H
#define PLATFORM_PC_H

#include <stddef.h>
#include <stdint.h>

namespace pc {

// I/O ports. A 16-bit write to an index port is one bus cycle that puts the
// low byte (the index) on the port and the high byte (the value) on port + 1.
inline void Out8(uint16_t Port, uint8_t Value);
inline void Out16(uint16_t Port, uint16_t Value);
inline uint8_t In8(uint16_t Port);
inline uint16_t In16(uint16_t Port);

// Memory behind a real-mode segment:offset address (only video memory is
// ever reached this way). One call is one byte or word access of the CPU.
inline uint8_t Peek8(uint16_t Segment, uint16_t Offset);
inline void Poke8(uint16_t Segment, uint16_t Offset, uint8_t Value);
inline uint16_t Peek16(uint16_t Segment, uint16_t Offset);
inline void Poke16(uint16_t Segment, uint16_t Offset, uint16_t Value);

// Block operations on one segment, done as the CPU's string instructions do
// them, in address order: FarMove in single-byte accesses, FarFill in bytes
// or, where a target gains by it, in doublewords for the aligned middle of a
// long block (the same bytes stored, wrapping within the segment as bytes
// do; with the Map Mask's planes the same pixels). FarMove picks its direction
// so that overlapping blocks are copied safely (downward when the source
// lies below the destination).
inline void FarFill(uint16_t Segment, uint16_t Offset, uint8_t Value, uint16_t Count);
inline void FarMove(uint16_t Segment, uint16_t To, uint16_t From, uint16_t Count);

// A run of texels, the inner loop of a textured row: TexelSteps sets the
// steps DU and DV of the texel coordinates (16.16 fixed point) from one
// pixel of the run to the next, the map's Width and the Shade added to
// each texel, for every FarTexels after it, up to the next TexelSteps.
// FarTexels stores Count pixels (none when Count < 1) at Offset,
// Offset + 1, ... of Segment; pixel i is
//   Texels[(V_i >> 16) * Width + (U_i >> 16)] + Shade (modulo 256),
//   U_i = U + i DU, V_i = V + i DV, as 32-bit sums,
// two pixels a word store (the first in the low byte), an odd last one a
// byte store: the same stores in the same order on every target. The
// caller sees to it that every texel lies in the map and Offset + Count
// within the segment. The steps are one copy: nothing may draw with them
// from an interrupt.
inline void TexelSteps(int32_t DU, int32_t DV, int32_t Width, uint8_t Shade);
// TexelMoves sets DU and DV alone: the Width and Shade of the last
// TexelSteps hold on (for the runs of one map and shade, a row's runs).
inline void TexelMoves(int32_t DU, int32_t DV);
inline void FarTexels(uint16_t Segment, uint16_t Offset, int32_t Count, int32_t U, int32_t V,
                      const uint8_t *Texels);
// FarTexelPlanes is a textured row's four planes in one call, each a
// FarTexels preceded by the port write that enables its plane. What every
// row of a polygon shares lies in TexelPlanes(), the platform's one copy
// (as the steps), which the caller fills in before the polygon's rows: the
// port and its four words, the map's limits UHigh and VHigh, the Bias, the
// map's Texels and Width, the Shade, and where the rows' Start, U and V
// lie (four values each, read in place at every FarTexelPlanes, one array
// right after the other: U = Start + 4, V = Start + 8). A row's call
// draws with the steps DU and DV; it changes the steps (a FarTexels or
// RowTexels after it takes a TexelSteps first). Plane k's pixels are the
// columns Start[k], Start[k] + 4, ... below End: Count_k =
// ((End - 1 - Start[k]) >> 2) + 1 of them at Offset + (Start[k] >> 2),
// ... (none when Start[k] >= End: the plane is passed over, without a
// port write, its U[k] and V[k] not read), the first at texel coordinates
// U_k = U[k] + Bias, V_k = V[k] + Bias. For k = First to 3, in turn, a
// plane with pixels whose first or last texel lies outside the map (U_k
// or U_k + (Count_k - 1) DU not below UHigh as unsigned 32-bit values, or
// V_k or V_k + (Count_k - 1) DV not below VHigh) ends the call at once,
// before its port write, with k; otherwise Out16(Port, Words[k]), then
// the pixels of FarTexels(Segment, Offset + (Start[k] >> 2), Count_k,
// U_k, V_k, Texels) with those steps, the Width and the Shade. 4 when
// every plane from First (0 to 4) is drawn. The caller sees to it that
// 0 <= Start[k] < 4 * 80, that those last sums do not overflow (e.g. steps
// below 2^24, 80 pixels a plane at most: a first texel that passes its
// check lies below 2^26) and that the offsets lie within the segment. The
// port and its words come from the caller: the routine knows nothing of
// what they select.
struct TEXELPLANES {
  uint16_t Port;
  uint16_t Words[4];
  uint32_t UHigh, VHigh;
  int32_t Bias;
  const int32_t *Start, *U, *V;
  const uint8_t *Texels;
  int32_t Width;
  uint8_t Shade;
};
inline TEXELPLANES &TexelPlanes();
inline int32_t FarTexelPlanes(uint16_t Segment, uint16_t Offset, int32_t End, int32_t DU,
                              int32_t DV, int32_t First);
// FarTexelRows draws a run of a textured polygon's rows in one call, each
// row as SpanOf and FarTexelPlanes of the system's textured rows make it,
// and steps both sides a row down their edges after it, for as long as
// every row is the common one. The sides' stepping fields lie in
// TexelRows(), the platform's one copy, which the caller fills in before
// the call and reads back after it; the polygon's part (map, shade, port,
// words, limits, bias) is TexelPlanes()'s, as for FarTexelPlanes. A side
// (TEXELSIDE) crosses row Y at column X + Numerator / Denominator (0 <=
// Numerator < Denominator < 2^14), with Rows rows left on its edge; its
// texel coordinates there are U and V (16.16, 0 to 2^28), each the
// quotient of a sum that grows by Whole times Twice plus Part a row, Rest
// its remainder less Twice (as the system's sides keep them).
// Row by row, while both sides have 2 rows or more left and 0 <= Y <
// Length (both sides on row Y): the side whose crossing rounded up,
// X + (Numerator > 0), is the lesser (the first side on a tie) is the
// left one; the row's pixels are the columns First = max(its column, 0)
// to End - 1 = min(the right one's, Width) - 1. A row with pixels is drawn
// where the crossings lie a pixel apart or more (the right side's X less
// the left's 2 or more, or 1 and the right fraction not below the left),
// the left side's X is -1 or more, the steps below are within +-2^24
// (signed, 2^24 excluded) and every plane's first and last texel lie in
// the map (FarTexelPlanes's check); the call stops at any other row.
// With doubles as Crossing and Truncate make them
// (on the 387 at 53 bits, between DoublePrecision and RestorePrecision):
// From and To the two crossings, UAcross = (right U - left U) / (To -
// From), VAcross the same for V, each half of its sign (+-0.5, +0.5 for
// 0), the steps and the planes' first coordinates as TexelStarts gives
// them with the left side's U and V; then the four planes, each its port
// write and its run, as FarTexelPlanes(Segment, Offset + Table[Y], End,
// UStep, VStep, 0) draws a row none of whose planes stops it. A row
// without pixels draws nothing. Then both sides one row down: Rows less
// 1, Y plus 1, X plus XStep and Numerator plus NumeratorStep (less
// Denominator, X plus 1, where it reaches Denominator), U plus Whole and
// its Rest plus Part (less Twice, U plus 1, where that is 0 or more), V
// the same. It changes the steps (as FarTexelPlanes). Where a plane's
// check fails (FarTexelPlanes would stop there), the call ends with the
// planes before it drawn, the sides on that row, Plane that plane (0 to
// 3) and its run in At, Count, U and V (its first pixel's offset in the
// segment, its pixels, the first one's coordinates with the bias, 32-bit
// values) and UStep and VStep, for the caller to draw (with the clamp);
// the next call with Plane that plane plus 1 (1 to 4) goes on with the
// row's next plane, then the rows after it, as if it had not stopped
// (nothing but that plane's pixels may be drawn between the two calls).
// At any other row it ends before drawing, with Plane -1. A call with
// Plane -1 starts with the sides' row.
struct TEXELSIDE {
  int16_t Rows, Y, X, XStep;
  int32_t Numerator, NumeratorStep, Denominator;
  int32_t U, V;
  int32_t URest, UWhole, UPart, VRest, VWhole, VPart;
  int32_t Twice;
};
struct TEXELROWS {
  TEXELSIDE Sides[2];
  const int16_t *Table; // each row's offset from Offset
  uint16_t Offset;
  int16_t Length, Width;
  int32_t Plane;
  uint16_t At;
  int32_t Count, U, V, UStep, VStep;
};
inline TEXELROWS &TexelRows();
inline void FarTexelRows(uint16_t Segment);
// RowTexels is the same run into the program's memory, laid out for a row
// that goes to the page a plane at a time: pixel i at
//   Row[(i & 3) * ROW_PLANE + (i >> 2)],
// byte stores, Count at most 4 ROW_PLANE. Row lies in the program's
// segment (its stack or its data, below 64 KiB) and the caller sees to it
// that every texel lies in the map.
// FarCopy stores Count bytes from the program's memory at From (anywhere)
// at Offset, Offset + 1, ... of Segment, two a word store (the first in the
// low byte), an odd last one a byte store; Offset + Count lies within the
// segment.
const int32_t ROW_PLANE = 80;
inline void RowTexels(uint8_t *Row, int32_t Count, int32_t U, int32_t V, const uint8_t *Texels);
// RowRun is a run of a row whose steps come from its two ends, the set-up
// of the steps and RowTexels in one call: Count pixels (1 to 4 ROW_PLANE;
// none when Count < 1) from (U, V) into Row, stored as RowTexels stores
// them, with the steps
//   DU = (U1 - U) / Count, DV = (V1 - V) / Count
// (32-bit differences that the caller keeps within the int32_t range, each
// quotient rounded toward 0 as C's division), on the map RowMap set last,
// with the Width and Shade of the last TexelSteps. It changes the steps:
// a FarTexels or RowTexels after it takes a TexelSteps or TexelMoves first.
// The caller sees to it that every texel lies in the map (as they do when
// (U, V) and (U1, V1) both lie in it).
inline void RowMap(const uint8_t *Texels);
inline void RowRun(uint8_t *Row, int32_t Count, int32_t U, int32_t V, int32_t U1, int32_t V1);
inline void FarCopy(uint16_t Segment, uint16_t Offset, const uint8_t *From, uint16_t Count);
// FarRowPlanes sends such a row to the page a plane at a time: the row's
// pixel i (i = 0 to Count - 1, Count at most 4 ROW_PLANE) is column First
// + i (First 0 to 3) of the page's row at Offset, in plane (First + i) & 3
// at Offset + ((First + i) >> 2) of Segment. The planes are taken from
// Plane on by Way (1 or -1) while they lie within 0 to 3; plane p has
// pixels when Phase = (p - First) & 3 is below Count, and then, unless p
// is Last, Out16(Port, Words[p]) and Last = p, then its (Count - Phase +
// 3) >> 2 bytes Row[Phase * ROW_PLANE], ... at Offset + (p < First), ...
// in address order (stores of one, two or four bytes: the same bytes on
// every target). Last is the caller's record of the plane it selected
// last (any other value: none yet), read and kept up to date in place.
// Row lies in the program's segment; the bytes stored lie within Segment.
struct ROWPLANES {
  uint16_t Port;
  uint16_t Offset;
  int32_t First, Count, Way, Last;
  uint16_t Words[4];
  const uint8_t *Row;
};
inline void FarRowPlanes(uint16_t Segment, ROWPLANES *Row, int32_t Plane);

// The inner loops of text. FarBits is a column of pixels from bits: for
// i = 0 to Count - 1 (none when Count is 0) it stores at Offset + i Stride
// of Segment (16-bit sums) Set where Bits[i Step] & Mask is not 0 and, when
// Opaque, Clear where it is 0 (nothing there otherwise): one byte store a
// pixel, in that order, on every target. FarLookup is a row of Count bytes
// (none when 0) at Offset, Offset + 1, ... looked up a word at a time: byte
// m is byte (Start + m) & 1 (0 the low one) of the word
//   Table[(From[(Start + m) >> 1] >> Shift) & Mask],
// Start 0 or 1. Where both bytes of such a word lie in the row they are one
// word store; a row that starts with a high byte or ends with a low one has
// a byte store there: the same stores in address order on every target.
// Count is at most 511; no word lies at offset 0xFFFF. Bits, From and Table
// lie anywhere in the program's memory.
inline void FarBits(uint16_t Segment, uint16_t Offset, uint16_t Stride, const uint8_t *Bits,
                    uint16_t Step, uint16_t Count, uint8_t Mask, uint8_t Set, uint8_t Clear,
                    bool Opaque);
inline void FarLookup(uint16_t Segment, uint16_t Offset, const uint8_t *From, uint16_t Start,
                      uint16_t Count, uint8_t Shift, uint8_t Mask, const uint16_t *Table);

// Floating-point rounding as where doubles are the hardware's own: on a
// target whose unit forms values in a wider format (the 387's 64-bit
// significand), DoublePrecision sets it to round every result of +, -, *,
// / and sqrt to 53 bits, and gives the setting that RestorePrecision puts
// back; a routine whose values are all doubles then computes the same
// doubles as the host, with its values kept in registers. Elsewhere both
// do nothing. Nothing between them may form an EXTENDED value.
inline uint16_t DoublePrecision();
inline void RestorePrecision(uint16_t Saved);
// Whole numbers from doubles between DoublePrecision and RestorePrecision
// (on the 387 they use the control words DoublePrecision made), for |v|
// below 2^31: Truncate(v) is static_cast<int32_t>(v), toward zero;
// Ceiling(v) the least whole number not below v; Nearest(v) the nearest,
// halves away from zero, as
//   v >= 0 ? static_cast<int32_t>(v + 0.5) : -static_cast<int32_t>(0.5 - v)
// gives it, the sum a double (so that the double just below 0.5 gives 1).
inline int32_t Truncate(double v);
// Two at once: *A = Truncate(a), *B = Truncate(b) (on the 387 one load of
// each control word for both).
inline void Truncate(double a, double b, int32_t *A, int32_t *B);
inline int32_t Ceiling(double v);
inline int32_t Nearest(double v);
// Whole + Numerator / Denominator in doubles, as
//   Whole + static_cast<double>(Numerator) / Denominator
// gives it (Denominator not 0), between DoublePrecision and RestorePrecision;
// on the 387 from the three in memory, one instruction each.
inline double Crossing(const int16_t &Whole, const int32_t &Numerator, const int32_t &Denominator);
// The first texel coordinates of a textured row's four planes, in doubles
// as above: for the columns x = First to First + 3, plane x & 3 starts at
// Starts[x & 3] = x, and where x < End its first pixel's coordinates are
//   Us[x & 3] = U + Truncate((x - From) * UAcross + UHalf),
//   Vs[x & 3] = V + Truncate((x - From) * VAcross + VHalf),
// each operation a double (the others' Us and Vs are left as they were);
// the four pixels' steps are *UStep = Truncate(4 * UAcross + UHalf) and
// *VStep = Truncate(4 * VAcross + VHalf). Every truncated sum lies below
// 2^31 either way, and so do the coordinates. On the 387 one loop of its
// instructions, the doubles loaded once for the row. LevelStarts is the
// same for U alone (Vs untouched, no VStep).
inline void TexelStarts(int32_t First, int32_t End, const double &From, const double &UAcross,
                        const double &VAcross, const double &UHalf, const double &VHalf,
                        int32_t U, int32_t V, int32_t *Starts, int32_t *Us, int32_t *Vs,
                        int32_t *UStep, int32_t *VStep);
inline void LevelStarts(int32_t First, const int32_t &End, const double &From,
                        const double &UAcross, const double &UHalf, const int32_t &U,
                        int32_t *Starts, int32_t *Us, int32_t *UStep);

// A run of levels, the inner loop of a shaded row: FarLevels stores Count
// pixels (none when Count < 1) at Offset, Offset + 1, ... of Segment;
// pixel i is the top byte of Level + i Step, a 32-bit sum modulo 2^32,
// two pixels a word store (the first in the low byte), an odd last one a
// byte store: the same stores in the same order on every target. The
// caller sees to it that Offset + Count lies within the segment.
inline void FarLevels(uint16_t Segment, uint16_t Offset, int32_t Count, uint32_t Level,
                      uint32_t Step);
// FarLevelPlanes is a shaded row's four planes in one call, each a
// FarLevels preceded by the port write that enables its plane. Plane k's
// pixels are the columns Start[k], Start[k] + 4, ... below End: Count_k =
// ((End - 1 - Start[k]) >> 2) + 1 of them at Offset + (Start[k] >> 2),
// ... (none when Start[k] >= End: the plane is passed over, without a
// port write, its Level[k] not read). For k = First to 3, in turn, a
// plane with pixels whose first or last level lies outside the ramp
// (L_k = Level[k] or L_k + (Count_k - 1) Step not below High as unsigned
// 32-bit values) ends the call at once, before its port write, with k;
// otherwise Out16(Port, Words[k]), then FarLevels(Segment, Offset +
// (Start[k] >> 2), Count_k, 16 L_k + Base, 16 Step), all 32-bit sums. 4
// when every plane from First (0 to 4) is drawn. The caller sees to it
// that 0 <= Start[k], that those last sums do not overflow (e.g. High at
// most 2^28, steps below 2^24, 80 pixels a plane at most) and that the
// offsets lie within the segment. Start and Level point at the caller's
// four values each, read in place; the port and its words come from the
// caller.
struct LEVELPLANES {
  uint16_t Port;
  uint16_t Offset;
  int32_t End;
  uint32_t High;
  int32_t Step;
  uint32_t Base;
  uint16_t Words[4];
  const int32_t *Start, *Level;
};
inline int32_t FarLevelPlanes(uint16_t Segment, const LEVELPLANES *Row, int32_t First);
// FarLevelRows is a run of a shaded polygon's rows in one call, while both
// sides stay on their edges: Count rows (1 or more), each worked out and
// drawn, both sides stepped from each to the next (Count - 1 steps), the
// sides' fields and the row's Offset kept in place. A side (LEVELSIDE)
// crosses its row at column X + Numerator / Denominator (0 <= Numerator <
// Denominator < 2^14) with the level U (16.16 sixteenths). Row by row:
//  - when both X are negative, nothing is drawn; otherwise each side's
//    column is X + (Numerator > 0), the left side the one with the lesser
//    (Sides[0] where they are equal), First the left column or 0 if that
//    is more, End the right column or Width if that is less; where First <
//    End the row has pixels, and then in doubles From = Crossing(left
//    side), To = Crossing(right side), Columns = right X - left X, Own =
//    Columns >= 2 or (Columns == 1 and right Numerator x left Denominator
//    >= left Numerator x right Denominator), UAcross = (right U - left U)
//    / (To - From) where Own, else Across; with UHalf = -0.5 for a
//    negative UAcross, else 0.5, and Held(v) = v held to -2^28 to 2^28,
//    Step = Truncate(Held(4 UAcross) + UHalf) and for x = First to First
//    + 3: Start[x & 3] = x and, where x < End, Level[x & 3] = left U +
//    Truncate(Held((x - From) UAcross) + UHalf), each operation a double
//    (Held changes nothing where left X >= -1 and (Own or |UAcross| <=
//    2^26), and may be left out there);
//  - then for k = 0 to 3, each plane with pixels (Start[k] < End): Count_k
//    = ((End - 1 - Start[k]) >> 2) + 1 of them at Offset + (Start[k] >>
//    2), ... Out16(Planes.Port, Planes.Words[k]), then, where Step + 2^24
//    < 2^25 (unsigned) and L = Level[k] and L + (Count_k - 1) Step are
//    below Planes.High (unsigned 32-bit sums), FarLevels(Segment, that
//    offset, Count_k, 16 L + Planes.Base, 16 Step); otherwise a byte store
//    a pixel, pixel i (Base >> 24) + ((L + i Step) >> 20) held to 0 to
//    Darkest (modulo 256; the sum of 32 bits, shifted as a signed value);
//  - between rows both sides one row down their edges: X += XStep,
//    Numerator += NumeratorStep, less Denominator and X + 1 where it
//    reaches Denominator; U += Whole, Rest += Part, less Twice and U + 1
//    where it is 0 or more; Offset += Pitch.
// Planes gives the port, the words, High and Base (its other fields are
// the routine's to change, its Start and Level neither read nor changed).
// Between DoublePrecision and RestorePrecision; the caller sees to it that
// the rows lie on the page, that both sides have Count rows or more left
// on their edges, that High is at most 2^28 and the offsets within the
// segment. Rows lies in the program's segment (below 64 KiB).
struct LEVELSIDE {
  int16_t X, XStep;
  int32_t Numerator, NumeratorStep, Denominator;
  int32_t U, Rest, Whole, Part, Twice;
};
struct LEVELROWS {
  LEVELSIDE Sides[2];
  double Across;
  uint16_t Offset, Pitch;
  int32_t Width, Darkest;
  int32_t Start[4], Level[4];
  LEVELPLANES Planes;
};
inline void FarLevelRows(uint16_t Segment, LEVELROWS *Rows, int32_t Count);

// Video BIOS, int 10h. SetVideoMode: AH = 00h, AL = Mode, nothing else set.
// SetDacBlock: AX = 1012h, BX = First, CX = Count, ES:DX = Table of Count
// red, green, blue triples. Results and flags are not examined.
inline void SetVideoMode(uint8_t Mode);
inline void SetDacBlock(uint16_t First, uint16_t Count, const uint8_t *Table);
// Font8x16: AX = 1130h, BH = 06h; the address the BIOS returns in ES:BP of
// its 8 x 16 font: 256 glyphs of 16 bytes, code page 437, the top row
// first, bit 7 the leftmost pixel, read through Peek8.
inline void Font8x16(uint16_t *Segment, uint16_t *Offset);

// Console keyboard: one character without echo, waiting if none is there.
// A key the console delivers as two characters (0, then the scan code)
// takes two calls.
inline int16_t GetKey();
// Whether a character is waiting, so that GetKey would return it at once:
// for a frame loop that must not wait for the keyboard. Reading standard
// input redirected from a file, true while the file has characters left;
// at its end, false.
inline bool KeyReady();
// Whether nobody sees the screen: a host program run without a window
// (headless). False on a PC. A program that otherwise runs until a key
// ends it may end by itself there.
inline bool Headless();

// PC system-timer ticks (1193182 / 65536 a second) since the program started.
inline int32_t Clock();

// The fine clock: a count at the system timer's input rate, FINE_HZ a
// second, from the tick count and the timer's channel 0 counter, read as DOS
// programs read it. It never goes back; it is 32 bits wide, so it wraps
// after an hour (65536 ticks): differences of two readings taken less than
// an hour apart, in unsigned arithmetic, are the time between them. Its high
// 16 bits are Clock()'s low 16. The first reading sets channel 0 to mode 2
// with the BIOS's count of 65536, which keeps the tick rate.
const uint32_t FINE_HZ = 1193182;
inline uint32_t FineClock();

// The heap. Allocate yields a null pointer when the request cannot be met.
void *Allocate(size_t Size);
void Release(void *Block);
// Why the heap holds less than the machine has, as one phrase, or null when
// nothing was held back (e.g. on DOS under a memory manager: "extended
// memory not available: a memory manager holds the CPU in virtual-8086
// mode"). For the line a program prints when a large request fails.
const char *MemoryShortfall();

// Files, for reading, as the DOS services give them (int 21h): FileOpen
// (3Dh, read access) yields a handle, or -1 when the file cannot be opened;
// FileRead (3Fh) reads up to Count bytes into Data and yields how many it
// read (0 at the end of the file), or -1; FileSeek (42h) moves to Position
// counted from the start (Whence 0), the current place (1) or the end (2)
// and yields the new place from the start, or -1; FileClose (3Eh) gives
// the handle back. Names are the target's own (8.3 on DOS). On the host, a
// relative name that is not in the working directory is looked for in the
// program's own directory.
inline int16_t FileOpen(const char *Name);
inline int32_t FileRead(int16_t Handle, void *Data, uint16_t Count);
inline int32_t FileSeek(int16_t Handle, int32_t Position, int16_t Whence);
inline void FileClose(int16_t Handle);

// A far pointer into memory behind a segment, as the system's code uses one:
// `*p = v`, `p[i] = v`, `v = *p`, `p + n`, `p += n`. Only the offset moves;
// it wraps within the segment as a 16-bit value.
template <typename T> class FARREF {
public:
  FARREF(uint16_t Segment, uint16_t Offset) : Segment(Segment), Offset(Offset) {}
  FARREF &operator=(T Value) {
    Poke8(Segment, Offset, static_cast<uint8_t>(Value));
    return *this;
  }
  FARREF &operator=(const FARREF &Other) { return *this = static_cast<T>(Other); }
  operator T() const { return static_cast<T>(Peek8(Segment, Offset)); }

private:
  uint16_t Segment;
  uint16_t Offset;
};

template <typename T> class FAR {
  static_assert(sizeof(T) == 1, "video memory is reached a byte at a time");

public:
  FAR() : Seg(0), Off(0) {}
  FAR(uint16_t Segment, uint16_t Offset) : Seg(Segment), Off(Offset) {}
  FARREF<T> operator*() const { return FARREF<T>(Seg, Off); }
  FARREF<T> operator[](int32_t Index) const {
    return FARREF<T>(Seg, static_cast<uint16_t>(Off + Index));
  }
  FAR operator+(int32_t Count) const { return FAR(Seg, static_cast<uint16_t>(Off + Count)); }
  FAR &operator+=(int32_t Count) {
    Off = static_cast<uint16_t>(Off + Count);
    return *this;
  }
  bool operator==(const FAR &Other) const { return Seg == Other.Seg && Off == Other.Off; }
  bool operator!=(const FAR &Other) const { return !(*this == Other); }
  uint16_t Segment() const { return Seg; }
  uint16_t Offset() const { return Off; }

private:
  uint16_t Seg;
  uint16_t Off;
};

const uint16_t VIDEO_SEGMENT = 0xA000;

} // namespace pc

#include "pc_target.h"

namespace pc {

// 0.5 - v is -(v - 0.5) to the bit (a double's rounding is the same either
// side of 0), and truncation commutes with the sign: for v < 0 the formula
// above is the truncation of v - 0.5, so the sum with a half of v's sign,
// truncated, is it for every v.
inline int32_t Nearest(double v) { return Truncate(v + (v >= 0 ? 0.5 : -0.5)); }

} // namespace pc

// The 387's extended format, in which the system forms its floating-point
// expressions: pc::EXTENDED, with pc::EXTENDED_DIGITS significant bits (64).
// Each target's pc_extended.h names it: long double where the compiler has
// the format, a software model of it where it has not. pc::NarrowNow(x)
// rounds to float and signals a fault of that rounding at once.
#include "pc_extended.h"

#endif
