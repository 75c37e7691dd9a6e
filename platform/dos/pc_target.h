// DOS implementation of the platform interface: real port instructions, far
// accesses through a segment register, and software interrupts for the BIOS
// and DOS services. The code runs in real mode with 32-bit operands (g++
// -m16); every offset handed to the CPU here is a 16-bit value.
//
// Register conventions: DS = ES = SS = CS = the program's one segment, as
// the compiler assumes (it uses ES:EDI for its own string moves). Far
// accesses go through FS, which nothing else uses; the string instructions
// below load ES (and DS) themselves and put them back.
#ifndef PLATFORM_DOS_PC_TARGET_H
#define PLATFORM_DOS_PC_TARGET_H

#include <stddef.h>
#include <stdint.h>

namespace pc {

inline void Out8(uint16_t Port, uint8_t Value) {
  __asm__ volatile("outb %b0, %w1" : : "a"(Value), "Nd"(Port));
}
inline void Out16(uint16_t Port, uint16_t Value) {
  __asm__ volatile("outw %w0, %w1" : : "a"(Value), "Nd"(Port));
}
inline uint8_t In8(uint16_t Port) {
  uint8_t Value;
  __asm__ volatile("inb %w1, %b0" : "=a"(Value) : "Nd"(Port));
  return Value;
}
inline uint16_t In16(uint16_t Port) {
  uint16_t Value;
  __asm__ volatile("inw %w1, %w0" : "=a"(Value) : "Nd"(Port));
  return Value;
}

// The "memory" clobber keeps video-memory accesses in program order with
// each other and with the port writes that select planes.
inline uint8_t Peek8(uint16_t Segment, uint16_t Offset) {
  uint8_t Value;
  __asm__ volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %b0"
                   : "=q"(Value)
                   : "r"(Segment), "r"(static_cast<uint32_t>(Offset))
                   : "memory");
  return Value;
}
inline void Poke8(uint16_t Segment, uint16_t Offset, uint8_t Value) {
  __asm__ volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%1)"
                   :
                   : "r"(Segment), "r"(static_cast<uint32_t>(Offset)), "q"(Value)
                   : "memory");
}
// A word at offset 0xFFFF would run past the segment limit, which a 386 in
// real mode reports as a fault; there the two bytes are reached separately,
// the second at offset 0.
inline uint16_t Peek16(uint16_t Segment, uint16_t Offset) {
  if (Offset == 0xFFFF)
    return static_cast<uint16_t>(Peek8(Segment, 0xFFFF) | (Peek8(Segment, 0) << 8));
  uint16_t Value;
  __asm__ volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %w0"
                   : "=r"(Value)
                   : "r"(Segment), "r"(static_cast<uint32_t>(Offset))
                   : "memory");
  return Value;
}
inline void Poke16(uint16_t Segment, uint16_t Offset, uint16_t Value) {
  if (Offset == 0xFFFF) {
    Poke8(Segment, 0xFFFF, static_cast<uint8_t>(Value));
    Poke8(Segment, 0, static_cast<uint8_t>(Value >> 8));
    return;
  }
  __asm__ volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%1)"
                   :
                   : "r"(Segment), "r"(static_cast<uint32_t>(Offset)), "r"(Value)
                   : "memory");
}

// The string instructions are assembled as 16-bit code, so that SI, DI and
// CX are the 16-bit registers and the offsets wrap within the segment as
// the CPU's own string moves do.
//
// FarFill: a block of fewer than 24 bytes is one rep stosb here; a longer
// one goes to a routine of its own (far.S), which keeps every register but
// those named here: bytes up to a doubleword boundary, doublewords, then
// the bytes left. (A call for every block cost the flat polygon's short
// rows more than the doublewords saved.)
inline void FarFill(uint16_t Segment, uint16_t Offset, uint8_t Value, uint16_t Count) {
  uint32_t To = Offset, Left = Count, Fill = Value;
  __asm__ volatile(".code16\n\t"
                   "cmpw $24, %%cx\n\t"
                   "jb 1f\n\t"
                   "calll DosFarFill\n" // leaves CX = 0: the rep stosb after it stores nothing
                   "1:\n\t"
                   "pushw %%es\n\t"
                   "movw %%dx, %%es\n\t"
                   "rep stosb\n\t"
                   "popw %%es\n\t"
                   ".code16gcc"
                   : "+D"(To), "+c"(Left), "+a"(Fill)
                   : "d"(Segment)
                   : "memory", "cc");
}
inline void FarMove(uint16_t Segment, uint16_t To, uint16_t From, uint16_t Count) {
  uint32_t Dst = To, Src = From, Left = Count;
  if (From < To) {
    // Downward from the last byte, so that an overlapping source is read
    // before it is overwritten.
    Dst = static_cast<uint16_t>(To + Count - 1);
    Src = static_cast<uint16_t>(From + Count - 1);
    __asm__ volatile(".code16\n\t"
                     "pushw %%ds\n\t"
                     "pushw %%es\n\t"
                     "movw %w3, %%ds\n\t"
                     "movw %w3, %%es\n\t"
                     "std\n\t"
                     "rep movsb\n\t"
                     "cld\n\t"
                     "popw %%es\n\t"
                     "popw %%ds\n\t"
                     ".code16gcc"
                     : "+D"(Dst), "+S"(Src), "+c"(Left)
                     : "r"(Segment)
                     : "memory");
  } else {
    __asm__ volatile(".code16\n\t"
                     "pushw %%ds\n\t"
                     "pushw %%es\n\t"
                     "movw %w3, %%ds\n\t"
                     "movw %w3, %%es\n\t"
                     "rep movsb\n\t"
                     "popw %%es\n\t"
                     "popw %%ds\n\t"
                     ".code16gcc"
                     : "+D"(Dst), "+S"(Src), "+c"(Left)
                     : "r"(Segment)
                     : "memory");
  }
}

// The texel runs: a loop of 32-bit instructions, seven a pixel. EBX is the
// address of the texel itself, the map's row and column in one; u's
// fraction (CX) and v's fraction (DX) are 16-bit registers whose carries
// step it: the carry of v's fraction (EBP = -1 or 0) picks the address's
// step with a row more or without, Row[0] or Row[1] (each with u's whole
// step in it), and the carry of u's fraction goes in with the same add.
// Four pixels a pass, two a word store. The map is read with 32-bit
// offsets, so it may lie anywhere in the flat data segment. The steps live
// where the loop's instructions reach them without a register: the two
// address steps, the two fractions' steps, the shade, and for the run
// under way the pixels left after the passes of four (its low bits); DU
// and DV whole, as TexelSteps and FarTexelPlanes set them (the latter for
// its check of a plane's last texel). RowRun reads the map's address
// (Map) and sets the steps of its run. FarTexelPlanes reads the polygon's
// part (TexelPlanes(), whose Width and Shade its loop takes) and keeps the
// row's offset (less 0x20004, as its EDI starts) and end less 1 here too.
struct TEXELSTEPS {
  int32_t Row[2];
  uint16_t UPart, VPart;
  uint8_t Shade, Tail;
  int32_t Width;
  const uint8_t *Map;
  int32_t DU, DV;
  TEXELPLANES Planes;
  uint32_t Offset;
  int32_t End;
  // FarTexelRows's: the sides, a row's planes' first columns and texel
  // coordinates (before the left side's, less the bias), the left side's
  // U and V plus the bias (first the two sides' differences of U and V,
  // for the 387).
  TEXELROWS Rows;
  int32_t Starts[4], Us[4], Vs[4];
  int32_t LU, LV;
};
// Aligned to 4 as its fields ask (as optimized code, the compiler would
// give it 32 and the segment's room the difference).
alignas(4) inline TEXELSTEPS TexelRun;
// The 387's control words of DoublePrecision (below).
inline uint16_t RoundWords[3];

// The texels' loop, one copy in the program: a routine of its own, in a
// section of its own that every file's copy of this header shares (the
// linker keeps one), which FarTexels, FarTexelPlanes and FarTexelRows
// call, so that the loop's code is not repeated at each run's call (walk's
// room). FS the video segment, EBX the first texel's address, CX and DX
// u's and v's fractions; EDI the run's offset less 4, less (Count + 1)
// 2^16 (Count 1 or more): the add of 4 to the offset and 4 to the high
// half (once before the loop too) carries once fewer than four pixels are
// left, with 3 less those in the high half, whose bits 1 and 0 are clear
// where the tail has a pair and a last pixel. The steps are TexelRun's
// (its fields at the offsets below): the fractions' steps the low halves
// of DU and DV, the address's steps Row, the Shade. EAX and EBP are
// changed; the call and its return, two instructions a run. It lies in
// texels.cpp.
inline void TexelSteps(int32_t DU, int32_t DV, int32_t Width, uint8_t Shade) {
  TexelRun.Row[1] = (DV >> 16) * Width + (DU >> 16);
  TexelRun.Row[0] = TexelRun.Row[1] + Width;
  TexelRun.UPart = static_cast<uint16_t>(DU);
  TexelRun.VPart = static_cast<uint16_t>(DV);
  TexelRun.Shade = Shade;
  TexelRun.Width = Width;
  TexelRun.DU = DU;
  TexelRun.DV = DV;
}
inline void TexelMoves(int32_t DU, int32_t DV) {
  TexelRun.Row[1] = (DV >> 16) * TexelRun.Width + (DU >> 16);
  TexelRun.Row[0] = TexelRun.Row[1] + TexelRun.Width;
  TexelRun.UPart = static_cast<uint16_t>(DU);
  TexelRun.VPart = static_cast<uint16_t>(DV);
  TexelRun.DU = DU;
  TexelRun.DV = DV;
}

inline void FarTexels(uint16_t Segment, uint16_t Offset, int32_t Count, int32_t U, int32_t V,
                      const uint8_t *Texels) {
  if (Count < 1) return;
  uint32_t Dest = static_cast<uint32_t>(Offset) - 4 - (static_cast<uint32_t>(Count + 1) << 16);
  uint32_t UPart = static_cast<uint32_t>(U), VPart = static_cast<uint32_t>(V), Scratch = Segment;
  const uint8_t *At = Texels + (V >> 16) * TexelRun.Width + (U >> 16);
  __asm__ volatile("pushl %%ebp\n\t"
                   "movw %%ax, %%fs\n\t"
                   "calll pc_texel_run\n\t"
                   "popl %%ebp"
                   : "+a"(Scratch), "+b"(At), "+c"(UPart), "+d"(VPart), "+D"(Dest)
                   :
                   : "memory", "cc");
}

// A row's four planes: one routine for the row, the loop of FarTexels
// once in it, everything it reads from the polygon's part at fixed
// addresses (TexelPlanes() lies in TexelRun), so that no register holds a
// description; the loop takes the polygon's Width and Shade, and the
// fractions' steps from the low halves of DU and DV. First the steps as
// TexelMoves makes them (from ECX and EDX), the row's offset and end
// kept. ESI counts the planes from
// k - 4 up to 0; the arrays are reached from Start alone (U and V lie 16
// and 32 bytes after it); End is kept less 1. For plane k with pixels
// (End - 1 - Start[k] >= 0): EAX = Count - 1 = (End - 1 - Start[k]) >> 2; the first texel's
// coordinates (ECX, EBP) and the last's (EBX) against the map's limits,
// unsigned (a negative one lies above them); only then EDI, the port write
// and the first texel's address, as FarTexels sets them up but for EDI's
// high half: EDI = the offset - 4 - (Count + 1) 2^16. The loop's add (4
// to the offset, 4 to the high half, once before the loop too) carries
// once fewer than four pixels are left, with 3 less those in the high half: its
// bits 1 and 0 are clear where the tail has a pair and a last pixel.
inline TEXELPLANES &TexelPlanes() { return TexelRun.Planes; }
inline int32_t FarTexelPlanes(uint16_t Segment, uint16_t Offset, int32_t End, int32_t DU,
                              int32_t DV, int32_t First) {
  uint32_t Plane = static_cast<uint32_t>(First), Scratch = Segment, At = Offset;
  uint32_t UStep = static_cast<uint32_t>(DU), VStep = static_cast<uint32_t>(DV);
  uint32_t Last = static_cast<uint32_t>(End);
  __asm__ volatile("pushl %%ebp\n\t"
                   "movw %%ax, %%fs\n\t"
                   "movb %c[psh], %%al\n\t" // the loop's shade
                   "movb %%al, %c[sh]\n\t"
                   "subl $0x20004, %%ebx\n\t"
                   "movl %%ebx, %c[offset]\n\t" // the offset, less 4 and 2 in the high half
                   "decl %%edi\n\t"
                   "movl %%edi, %c[end]\n\t" // End - 1
                   "movl %%ecx, %c[du]\n\t"
                   "movl %%edx, 4+%c[du]\n\t"
                   "sarl $16, %%edx\n\t"
                   "imull %c[width], %%edx\n\t"
                   "sarl $16, %%ecx\n\t"
                   "addl %%ecx, %%edx\n\t"
                   "movl %%edx, 4+%c[row]\n\t"
                   "addl %c[width], %%edx\n\t"
                   "movl %%edx, %c[row]\n\t"
                   "subl $4, %%esi\n\t"
                   "jns 9f\n"
                   "5:\n\t"
                   "movl %c[start], %%ebx\n\t"
                   "movl 16(%%ebx,%%esi,4), %%edx\n\t" // Start
                   "movl %c[end], %%eax\n\t"
                   "subl %%edx, %%eax\n\t"
                   "jl 7f\n\t" // no pixels in this plane
                   "shrl $2, %%eax\n\t" // Count - 1
                   "movl 48(%%ebx,%%esi,4), %%ebp\n\t" // V
                   "movl 32(%%ebx,%%esi,4), %%ecx\n\t" // U
                   "addl %c[bias], %%ecx\n\t"
                   "cmpl %c[uhigh], %%ecx\n\t"
                   "jae 9f\n\t"
                   "movl %c[du], %%ebx\n\t"
                   "imull %%eax, %%ebx\n\t"
                   "addl %%ecx, %%ebx\n\t"
                   "cmpl %c[uhigh], %%ebx\n\t"
                   "jae 9f\n\t"
                   "addl %c[bias], %%ebp\n\t"
                   "cmpl 4+%c[uhigh], %%ebp\n\t"
                   "jae 9f\n\t"
                   "movl 4+%c[du], %%ebx\n\t"
                   "imull %%eax, %%ebx\n\t"
                   "addl %%ebp, %%ebx\n\t"
                   "cmpl 4+%c[uhigh], %%ebx\n\t"
                   "jae 9f\n\t"
                   "shrl $2, %%edx\n\t"
                   "imull $-65536, %%eax\n\t"
                   "leal (%%eax,%%edx), %%edi\n\t"
                   "addl %c[offset], %%edi\n\t"
                   "movw %c[port], %%dx\n\t"
                   "movw 8+%c[words](,%%esi,2), %%ax\n\t"
                   "outw %%ax, %%dx\n\t"
                   "movl %%ebp, %%edx\n\t" // v's fraction in DX, u's in CX
                   "sarl $16, %%ebp\n\t"
                   "imull %c[width], %%ebp\n\t"
                   "addl %c[texels], %%ebp\n\t" // v's row of the map
                   "movl %%ecx, %%ebx\n\t"
                   "sarl $16, %%ebx\n\t"
                   "addl %%ebp, %%ebx\n\t" // the first texel
                   "calll pc_texel_run\n"
                   "7:\n\t"
                   "incl %%esi\n\t"
                   "jnz 5b\n"
                   "9:\n\t"
                   "popl %%ebp"
                   : "+S"(Plane), "+a"(Scratch), "+b"(At), "+c"(UStep), "+d"(VStep), "+D"(Last)
                   : [row] "i"(&TexelRun.Row[0]), [sh] "i"(&TexelRun.Shade),
                     [psh] "i"(&TexelRun.Planes.Shade), [du] "i"(&TexelRun.DU),
                     [width] "i"(&TexelRun.Planes.Width), [port] "i"(&TexelRun.Planes.Port),
                     [offset] "i"(&TexelRun.Offset), [end] "i"(&TexelRun.End),
                     [uhigh] "i"(&TexelRun.Planes.UHigh), [bias] "i"(&TexelRun.Planes.Bias),
                     [words] "i"(&TexelRun.Planes.Words[0]), [start] "i"(&TexelRun.Planes.Start),
                     [texels] "i"(&TexelRun.Planes.Texels)
                   : "memory", "cc");
  return static_cast<int32_t>(Plane) + 4;
}

// A run of a polygon's rows (pc.h): the sides at fixed addresses (their
// fields at the offsets below, from Sides[0] and Sides[1]), ESI and EDI
// the left and right one's for a row's set-up. The crossings and slopes
// in the 387's registers (its stack from the top: UHalf, VHalf, UAcross,
// VAcross, From), the steps and the planes' first coordinates as
// TexelStarts makes them, into Starts, Us and Vs; each half from the sign
// of its difference of whole numbers (the crossings lie at least a pixel
// apart, so the quotient has its sign, and 0 gives +0). Then the planes
// as FarTexelPlanes's loop draws them (ESI counting from -4), the left
// side's coordinates and the bias added at the check, and the sides'
// steps, one loop over both (EBX each side's fields).
static_assert(offsetof(TEXELSIDE, Y) == 2 && offsetof(TEXELSIDE, X) == 4 &&
                  offsetof(TEXELSIDE, XStep) == 6 && offsetof(TEXELSIDE, Numerator) == 8 &&
                  offsetof(TEXELSIDE, NumeratorStep) == 12 &&
                  offsetof(TEXELSIDE, Denominator) == 16 && offsetof(TEXELSIDE, U) == 20 &&
                  offsetof(TEXELSIDE, V) == 24 && offsetof(TEXELSIDE, URest) == 28 &&
                  offsetof(TEXELSIDE, UWhole) == 32 && offsetof(TEXELSIDE, UPart) == 36 &&
                  offsetof(TEXELSIDE, VRest) == 40 && offsetof(TEXELSIDE, VWhole) == 44 &&
                  offsetof(TEXELSIDE, VPart) == 48 && offsetof(TEXELSIDE, Twice) == 52 &&
                  sizeof(TEXELSIDE) == 56,
              "FarTexelRows reaches a side's fields at these offsets");
static_assert(offsetof(TEXELROWS, Table) == 112 && offsetof(TEXELROWS, Offset) == 116 &&
                  offsetof(TEXELROWS, Length) == 118 && offsetof(TEXELROWS, Width) == 120 &&
                  offsetof(TEXELROWS, Plane) == 124 && offsetof(TEXELROWS, At) == 128 &&
                  offsetof(TEXELROWS, Count) == 132 && offsetof(TEXELROWS, U) == 136 &&
                  offsetof(TEXELROWS, V) == 140 && offsetof(TEXELROWS, UStep) == 144 &&
                  offsetof(TEXELROWS, VStep) == 148,
              "FarTexelRows reaches the rows' fields at these offsets");
alignas(8) inline const double TexelHalves[2] = {0.5, -0.5};
inline TEXELROWS &TexelRows() { return TexelRun.Rows; }
inline void FarTexelRows(uint16_t Segment) {
  uint32_t Scratch = Segment;
  __asm__ volatile(
      "pushl %%ebp\n\t"
      "movw %%ax, %%fs\n\t"
      "movb %c[psh], %%al\n\t" // the loop's shade
      "movb %%al, %c[sh]\n\t"
      "movl 124+%c[rows], %%esi\n\t" // on with a row's next plane, or its steps
      "testl %%esi, %%esi\n\t"
      "js 10f\n\t"
      "subl $4, %%esi\n\t"
      "jnz 5f\n\t"
      "jmp 50f\n"
      "10:\n\t"
      "cmpw $2, %c[rows]\n\t" // both sides' Rows
      "jl 99f\n\t"
      "cmpw $2, 56+%c[rows]\n\t"
      "jl 99f\n\t"
      "movzwl 2+%c[rows], %%eax\n\t" // Y
      "cmpw 118+%c[rows], %%ax\n\t"
      "jae 99f\n\t"
      "movswl 4+%c[rows], %%ecx\n\t"
      "cmpl $1, 8+%c[rows]\n\t"
      "sbbl $-1, %%ecx\n\t" // X + (Numerator > 0)
      "movswl 60+%c[rows], %%edx\n\t"
      "cmpl $1, 64+%c[rows]\n\t"
      "sbbl $-1, %%edx\n\t"
      "movl %[rows], %%esi\n\t"
      "leal 56(%%esi), %%edi\n\t"
      "cmpl %%edx, %%ecx\n\t"
      "jle 11f\n\t"
      "xchgl %%ecx, %%edx\n\t"
      "xchgl %%esi, %%edi\n"
      "11:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jns 12f\n\t"
      "xorl %%ecx, %%ecx\n"
      "12:\n\t"
      "movswl 120+%c[rows], %%ebx\n\t"
      "cmpl %%ebx, %%edx\n\t"
      "jle 13f\n\t"
      "movl %%ebx, %%edx\n"
      "13:\n\t"
      "cmpl %%edx, %%ecx\n\t"
      "jge 50f\n\t" // no pixels
      "decl %%edx\n\t"
      "movl %%edx, %c[end]\n\t" // End - 1
      "movswl 4(%%esi), %%ebx\n\t"
      "movswl 4(%%edi), %%eax\n\t"
      "subl %%ebx, %%eax\n\t" // the columns between the crossings
      "cmpl $-1, %%ebx\n\t"
      "jl 99f\n\t"
      "fildl 8(%%esi)\n\t"
      "fidivl 16(%%esi)\n\t"
      "fiadds 4(%%esi)\n\t" // From
      "cmpl $2, %%eax\n\t"
      "jge 14f\n\t"
      "decl %%eax\n\t"
      "jnz 97f\n\t"
      "movl 8(%%edi), %%eax\n\t"
      "imull 16(%%esi), %%eax\n\t"
      "movl 8(%%esi), %%edx\n\t"
      "imull 16(%%edi), %%edx\n\t"
      "cmpl %%edx, %%eax\n\t"
      "jl 97f\n"
      "14:\n\t"
      "fildl 8(%%edi)\n\t"
      "fidivl 16(%%edi)\n\t"
      "fiadds 4(%%edi)\n\t"
      "fsub %%st(1), %%st\n\t" // To - From, From
      "movl 20(%%edi), %%eax\n\t"
      "subl 20(%%esi), %%eax\n\t"
      "movl %%eax, %c[change]\n\t"
      "movl 24(%%edi), %%edx\n\t"
      "subl 24(%%esi), %%edx\n\t"
      "movl %%edx, 4+%c[change]\n\t"
      "fildl %c[change]\n\t"
      "fdiv %%st(1), %%st\n\t"
      "fildl 4+%c[change]\n\t"
      "fdiv %%st(2), %%st\n\t"
      "fstp %%st(2)\n\t" // UAcross, VAcross, From
      "shrl $31, %%edx\n\t"
      "fldl %c[halves](,%%edx,8)\n\t"
      "shrl $31, %%eax\n\t"
      "fldl %c[halves](,%%eax,8)\n\t" // UHalf, VHalf, UAcross, VAcross, From
      "fld %%st(2)\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(1), %%st\n\t"
      "fld %%st(4)\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(3), %%st\n\t"
      "fldcw %[toward]\n\t"
      "fistpl 4+%c[du]\n\t"
      "fistpl %c[du]\n\t"
      "fldcw %[near]\n\t"
      "movl %c[bias], %%eax\n\t"
      "movl 20(%%esi), %%edx\n\t"
      "addl %%eax, %%edx\n\t"
      "movl %%edx, %c[lu]\n\t"
      "addl 24(%%esi), %%eax\n\t"
      "movl %%eax, 4+%c[lu]\n\t"
      "leal 4(%%ecx), %%ebx\n"
      "1:\n\t"
      "movl %%ecx, %%edx\n\t"
      "andl $3, %%edx\n\t"
      "movl %%ecx, %c[starts](,%%edx,4)\n\t"
      "cmpl %c[end], %%ecx\n\t"
      "jg 2f\n\t"
      // x, UHalf, VHalf, UAcross, VAcross, From
      "fildl %c[starts](,%%edx,4)\n\t"
      "fsub %%st(5), %%st\n\t"
      "fld %%st(0)\n\t"
      "fmul %%st(4), %%st\n\t"
      "fadd %%st(2), %%st\n\t"
      "fxch %%st(1)\n\t"
      "fmul %%st(5), %%st\n\t"
      "fadd %%st(3), %%st\n\t"
      "fldcw %[toward]\n\t"
      "fistpl 32+%c[starts](,%%edx,4)\n\t"
      "fistpl 16+%c[starts](,%%edx,4)\n\t"
      "fldcw %[near]\n"
      "2:\n\t"
      "incl %%ecx\n\t"
      "cmpl %%ebx, %%ecx\n\t"
      "jne 1b\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "movl %c[du], %%ecx\n\t" // the steps within +-2^24
      "movl 4+%c[du], %%edx\n\t"
      "leal 0x1000000(%%ecx), %%eax\n\t"
      "leal 0x1000000(%%edx), %%ebx\n\t"
      "orl %%ebx, %%eax\n\t"
      "cmpl $0x2000000, %%eax\n\t"
      "jae 99f\n\t"
      "sarl $16, %%edx\n\t" // the texel address's steps, as TexelMoves
      "imull %c[width], %%edx\n\t"
      "sarl $16, %%ecx\n\t"
      "addl %%ecx, %%edx\n\t"
      "movl %%edx, 4+%c[row]\n\t"
      "addl %c[width], %%edx\n\t"
      "movl %%edx, %c[row]\n\t"
      "movzwl 2+%c[rows], %%eax\n\t" // the row's offset, less 4 and 2 in the high half
      "movl 112+%c[rows], %%ebx\n\t"
      "movzwl (%%ebx,%%eax,2), %%ebx\n\t"
      "addw 116+%c[rows], %%bx\n\t"
      "subl $0x20004, %%ebx\n\t"
      "movl %%ebx, %c[offset]\n\t"
      "movl $-4, %%esi\n"
      "5:\n\t"
      "movl 16+%c[starts](,%%esi,4), %%edx\n\t" // Start
      "movl %c[end], %%eax\n\t"
      "subl %%edx, %%eax\n\t"
      "jl 7f\n\t"
      "shrl $2, %%eax\n\t" // Count - 1
      "movl 48+%c[starts](,%%esi,4), %%ebp\n\t" // V
      "addl 4+%c[lu], %%ebp\n\t"
      "movl 32+%c[starts](,%%esi,4), %%ecx\n\t" // U
      "addl %c[lu], %%ecx\n\t"
      "cmpl %c[uhigh], %%ecx\n\t"
      "jae 98f\n\t"
      "movl %c[du], %%ebx\n\t"
      "imull %%eax, %%ebx\n\t"
      "addl %%ecx, %%ebx\n\t"
      "cmpl %c[uhigh], %%ebx\n\t"
      "jae 98f\n\t"
      "cmpl 4+%c[uhigh], %%ebp\n\t"
      "jae 98f\n\t"
      "movl 4+%c[du], %%ebx\n\t"
      "imull %%eax, %%ebx\n\t"
      "addl %%ebp, %%ebx\n\t"
      "cmpl 4+%c[uhigh], %%ebx\n\t"
      "jae 98f\n\t"
      "shrl $2, %%edx\n\t"
      "imull $-65536, %%eax\n\t"
      "leal (%%eax,%%edx), %%edi\n\t"
      "addl %c[offset], %%edi\n\t"
      "movw %c[port], %%dx\n\t"
      "movw 8+%c[words](,%%esi,2), %%ax\n\t"
      "outw %%ax, %%dx\n\t"
      "movl %%ebp, %%edx\n\t"
      "sarl $16, %%ebp\n\t"
      "imull %c[width], %%ebp\n\t"
      "addl %c[texels], %%ebp\n\t"
      "movl %%ecx, %%ebx\n\t"
      "sarl $16, %%ebx\n\t"
      "addl %%ebp, %%ebx\n\t"
      "calll pc_texel_run\n"
      "7:\n\t"
      "incl %%esi\n\t"
      "jnz 5b\n"
      "50:\n\t" // both sides a row down
      "movl %[rows], %%ebx\n"
      "51:\n\t"
      "decw (%%ebx)\n\t"
      "incw 2(%%ebx)\n\t"
      "movw 6(%%ebx), %%ax\n\t"
      "addw %%ax, 4(%%ebx)\n\t"
      "movl 8(%%ebx), %%eax\n\t"
      "addl 12(%%ebx), %%eax\n\t"
      "cmpl 16(%%ebx), %%eax\n\t"
      "jl 52f\n\t"
      "subl 16(%%ebx), %%eax\n\t"
      "incw 4(%%ebx)\n"
      "52:\n\t"
      "movl %%eax, 8(%%ebx)\n\t"
      "movl 32(%%ebx), %%eax\n\t"
      "addl %%eax, 20(%%ebx)\n\t"
      "movl 28(%%ebx), %%eax\n\t"
      "addl 36(%%ebx), %%eax\n\t"
      "js 53f\n\t"
      "subl 52(%%ebx), %%eax\n\t"
      "incl 20(%%ebx)\n"
      "53:\n\t"
      "movl %%eax, 28(%%ebx)\n\t"
      "movl 44(%%ebx), %%eax\n\t"
      "addl %%eax, 24(%%ebx)\n\t"
      "movl 40(%%ebx), %%eax\n\t"
      "addl 48(%%ebx), %%eax\n\t"
      "js 54f\n\t"
      "subl 52(%%ebx), %%eax\n\t"
      "incl 24(%%ebx)\n"
      "54:\n\t"
      "movl %%eax, 40(%%ebx)\n\t"
      "addl $56, %%ebx\n\t"
      "cmpl $112+%c[rows], %%ebx\n\t"
      "jne 51b\n\t"
      "jmp 10b\n"
      "97:\n\t"
      "fstp %%st(0)\n"
      "99:\n\t"
      "movl $-5, %%esi\n\t"
      "jmp 95f\n"
      "98:\n\t" // the plane's run for the caller
      "incl %%eax\n\t"
      "movl %%eax, 132+%c[rows]\n\t"
      "movl %%ecx, 136+%c[rows]\n\t"
      "movl %%ebp, 140+%c[rows]\n\t"
      "shrl $2, %%edx\n\t"
      "addl %c[offset], %%edx\n\t"
      "addl $0x20004, %%edx\n\t"
      "movw %%dx, 128+%c[rows]\n\t"
      "movl %c[du], %%eax\n\t"
      "movl %%eax, 144+%c[rows]\n\t"
      "movl 4+%c[du], %%eax\n\t"
      "movl %%eax, 148+%c[rows]\n"
      "95:\n\t"
      "addl $4, %%esi\n\t"
      "movl %%esi, 124+%c[rows]\n\t"
      "popl %%ebp"
      : "+a"(Scratch)
      : [rows] "i"(&TexelRun.Rows), [end] "i"(&TexelRun.End), [change] "i"(&TexelRun.LU),
        [halves] "i"(&TexelHalves[0]), [toward] "m"(RoundWords[1]), [near] "m"(RoundWords[0]),
        [du] "i"(&TexelRun.DU), [bias] "i"(&TexelRun.Planes.Bias), [lu] "i"(&TexelRun.LU),
        [starts] "i"(&TexelRun.Starts[0]), [width] "i"(&TexelRun.Planes.Width),
        [row] "i"(&TexelRun.Row[0]), [offset] "i"(&TexelRun.Offset),
        [uhigh] "i"(&TexelRun.Planes.UHigh), [port] "i"(&TexelRun.Planes.Port),
        [words] "i"(&TexelRun.Planes.Words[0]), [texels] "i"(&TexelRun.Planes.Texels),
        [sh] "i"(&TexelRun.Shade), [psh] "i"(&TexelRun.Planes.Shade)
      : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc", "st", "st(1)", "st(2)", "st(3)",
        "st(4)", "st(5)", "st(6)", "st(7)");
}

// The loop into the row, seven instructions a pixel, as FarTexels's with
// ESI the texel's address: u's carry (CX) goes into it with the step of
// both whole parts, with or without v's carry (DX, EBP = -1 or 0), Row[1]
// or Row[0]. Four pixels a pass, one to each plane's part of the row (DI steps a
// byte a pass); the pixels left after the passes one at a time, counted
// down in Tail.
#define PC_ROW_TEXEL                                                                               \
  "movb (%%esi), %%al\n\t"                                                                         \
  "addb %c[sh], %%al\n\t"
#define PC_ROW_STEP                                                                                \
  "addw %c[vp], %%dx\n\t"                                                                          \
  "sbbl %%ebp, %%ebp\n\t"                                                                          \
  "addw %c[up], %%cx\n\t"                                                                          \
  "adcl 4+%c[adv](,%%ebp,4), %%esi\n\t"
#define PC_ROW_LOOP                                                                                \
  "testl $0xFFFF0000, %%edi\n\t"                                                                   \
  "jz 2f\n"                                                                                        \
  "1:\n\t" PC_ROW_TEXEL "movb %%al, (%%di)\n\t" PC_ROW_STEP PC_ROW_TEXEL                           \
  "movb %%al, %c[p1](%%di)\n\t" PC_ROW_STEP PC_ROW_TEXEL "movb %%al, %c[p2](%%di)\n\t" PC_ROW_STEP \
      PC_ROW_TEXEL "movb %%al, %c[p3](%%di)\n\t" PC_ROW_STEP                                       \
  "addl $0x10001, %%edi\n\t"                                                                       \
  "jnc 1b\n"                                                                                       \
  "2:\n\t"                                                                                         \
  "decb %c[tail]\n\t"                                                                              \
  "js 3f\n\t" PC_ROW_TEXEL "movb %%al, (%%di)\n\t" PC_ROW_STEP                                     \
  "addw %[p1], %%di\n\t"                                                                           \
  "jmp 2b\n"                                                                                       \
  "3:\n\t"
#define PC_ROW_OPERANDS                                                                            \
  [up] "i"(&TexelRun.UPart), [vp] "i"(&TexelRun.VPart), [adv] "i"(&TexelRun.Row[0]),          \
      [sh] "i"(&TexelRun.Shade), [tail] "i"(&TexelRun.Tail), [p1] "i"(ROW_PLANE),                  \
      [p2] "i"(2 * ROW_PLANE), [p3] "i"(3 * ROW_PLANE)

inline void RowTexels(uint8_t *Row, int32_t Count, int32_t U, int32_t V, const uint8_t *Texels) {
  if (Count < 1) return;
  TexelRun.Tail = static_cast<uint8_t>(Count & 3);
  uint32_t Dest = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Row)) |
                  static_cast<uint32_t>(-(Count >> 2)) << 16;
  uint32_t UPart = static_cast<uint32_t>(U), VPart = static_cast<uint32_t>(V), Scratch;
  const uint8_t *From = Texels + (V >> 16) * TexelRun.Width + (U >> 16);
  __asm__ volatile("pushl %%ebp\n\t" PC_ROW_LOOP "popl %%ebp"
                   : "=&a"(Scratch), "+c"(UPart), "+d"(VPart), "+S"(From), "+D"(Dest)
                   : PC_ROW_OPERANDS
                   : "memory", "cc");
}

// RowRun's set-up in the same registers, before the loop: EAX and EDX the
// two ends' differences (EBP holds the second during the first division,
// then u's whole step), ECX the count, then u's fraction; EBX u; ESI v,
// then the texel's address; EDI the row's offset, then the passes in its
// high half, as in RowTexels. It sets Row[] and the fractions' steps for
// its run: FarTexels and RowTexels after it take a TexelSteps or
// TexelMoves first (pc.h).
inline void RowMap(const uint8_t *Texels) { TexelRun.Map = Texels; }
__attribute__((always_inline)) inline void RowRun(uint8_t *Row, int32_t Count, int32_t U, int32_t V,
                                                 int32_t U1, int32_t V1) {
  if (Count < 1) return;
  uint32_t UChange = static_cast<uint32_t>(U1 - U), VChange = static_cast<uint32_t>(V1 - V);
  uint32_t Left = static_cast<uint32_t>(Count), UAt = static_cast<uint32_t>(U),
           VAt = static_cast<uint32_t>(V);
  uint32_t Dest = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Row));
  __asm__ volatile("pushl %%ebp\n\t"
                   "movl %%edx, %%ebp\n\t"
                   "cltd\n\t"
                   "idivl %%ecx\n\t"
                   "movw %%ax, %c[up]\n\t"
                   "sarl $16, %%eax\n\t"
                   "xchgl %%eax, %%ebp\n\t"
                   "cltd\n\t"
                   "idivl %%ecx\n\t"
                   "movw %%ax, %c[vp]\n\t"
                   "sarl $16, %%eax\n\t"
                   "imull %c[wd], %%eax\n\t"
                   "addl %%ebp, %%eax\n\t"
                   "movl %%eax, 4+%c[adv]\n\t"
                   "addl %c[wd], %%eax\n\t"
                   "movl %%eax, %c[adv]\n\t"
                   "movb %%cl, %%al\n\t"
                   "andb $3, %%al\n\t"
                   "movb %%al, %c[tail]\n\t"
                   "shrl $2, %%ecx\n\t"
                   "negl %%ecx\n\t"
                   "shll $16, %%ecx\n\t"
                   "orl %%ecx, %%edi\n\t"
                   "movl %%ebx, %%ecx\n\t"
                   "movl %%esi, %%edx\n\t"
                   "sarl $16, %%esi\n\t"
                   "imull %c[wd], %%esi\n\t"
                   "sarl $16, %%ebx\n\t"
                   "addl %%ebx, %%esi\n\t"
                   "addl %c[map], %%esi\n\t" PC_ROW_LOOP "popl %%ebp"
                   : "+a"(UChange), "+b"(UAt), "+c"(Left), "+d"(VChange), "+S"(VAt), "+D"(Dest)
                   : PC_ROW_OPERANDS, [wd] "i"(&TexelRun.Width), [map] "i"(&TexelRun.Map)
                   : "memory", "cc");
}

#undef PC_ROW_OPERANDS
#undef PC_ROW_LOOP
#undef PC_ROW_STEP
#undef PC_ROW_TEXEL

// The level runs: the two pixels of a word from two sums a step apart,
// each stepped by two steps a word (EDX the first, EBX the second, ECX the
// two steps), their top bytes shifted into AX second first, so that the
// first lands in AL: five instructions a word, two words a pass. EDI: the
// offset in its low half, minus the passes of four in its high half, as
// in FarTexels; SI the count, whose low bits say what is left after them.
#define PC_LEVEL_PAIR(to)                                                                          \
  "shldl $8, %%ebx, %%eax\n\t"                                                                     \
  "shldl $8, %%edx, %%eax\n\t"                                                                     \
  "addl %%ecx, %%edx\n\t"                                                                          \
  "addl %%ecx, %%ebx\n\t"                                                                          \
  "movw %%ax, %%fs:" to "(%%di)\n\t"

inline void FarLevels(uint16_t Segment, uint16_t Offset, int32_t Count, uint32_t Level,
                      uint32_t Step) {
  if (Count < 1) return;
  uint32_t Dest = Offset | static_cast<uint32_t>(-(Count >> 2)) << 16;
  uint32_t Scratch = Segment, Second = Level + Step;
  __asm__ volatile("movw %%ax, %%fs\n\t"
                   "testl $0xFFFF0000, %%edi\n\t"
                   "jz 2f\n"
                   "1:\n\t" PC_LEVEL_PAIR("") PC_LEVEL_PAIR("2")
                   "addl $0x10004, %%edi\n\t"
                   "jnc 1b\n"
                   "2:\n\t"
                   "testw $2, %%si\n\t"
                   "jz 3f\n\t" PC_LEVEL_PAIR("")
                   "addw $2, %%di\n"
                   "3:\n\t"
                   "testw $1, %%si\n\t"
                   "jz 4f\n\t"
                   "shldl $8, %%edx, %%eax\n\t"
                   "movb %%al, %%fs:(%%di)\n"
                   "4:"
                   : "+a"(Scratch), "+b"(Second), "+d"(Level), "+D"(Dest)
                   : "c"(Step * 2), "S"(Count)
                   : "memory", "cc");
}

// A row's four planes of levels, FarLevels's loop once in it. ESI holds
// the row's description throughout; the plane's number less 4 lies on the
// stack (at ESP: -4 to -1, so that its increment says when the last plane
// is done), 16 Step under it, EBP is the plane's number less 4, then its
// Count (whose low bits the tail's tests read), ECX the two steps for
// every plane. For plane k with pixels (End - Start[k] > 0): Count - 1 =
// (End - Start[k] - 1) >> 2 (EDX); the first level (EBX) and the last
// (EAX) against High, unsigned; only then the port write, EDI (the offset,
// minus the passes of four in its high half when there are any) and the
// two sums, as FarLevels sets them up. EDI ends as the plane the routine
// stopped at, 4 when it drew them all (or First was 4).
__attribute__((always_inline)) inline int32_t FarLevelPlanes(uint16_t Segment,
                                                          const LEVELPLANES *Row, int32_t First) {
  uint32_t Plane = static_cast<uint32_t>(First), Scratch = Segment;
  __asm__ volatile("pushl %%ebp\n\t"
                   "movw %%ax, %%fs\n\t"
                   "movl %c[step](%%esi), %%ecx\n\t"
                   "shll $4, %%ecx\n\t"
                   "pushl %%ecx\n\t" // 16 Step: 4(%%esp) from here on
                   "addl %%ecx, %%ecx\n\t"
                   "subl $4, %%edi\n\t"
                   "pushl %%edi\n\t" // the plane less 4: (%%esp)
                   "jae 9f\n"
                   "5:\n\t"
                   "movl (%%esp), %%ebp\n\t"
                   "movl %c[start](%%esi), %%ebx\n\t"
                   "movl 16(%%ebx,%%ebp,4), %%edi\n\t" // Start
                   "movl %c[end](%%esi), %%edx\n\t"
                   "subl %%edi, %%edx\n\t"
                   "jle 7f\n\t" // no pixels in this plane
                   "decl %%edx\n\t"
                   "shrl $2, %%edx\n\t" // Count - 1
                   "movl %c[level](%%esi), %%ebx\n\t"
                   "movl 16(%%ebx,%%ebp,4), %%ebx\n\t"
                   "cmpl %c[high](%%esi), %%ebx\n\t"
                   "jae 9f\n\t"
                   "movl %%edx, %%eax\n\t"
                   "imull %c[step](%%esi), %%eax\n\t"
                   "addl %%ebx, %%eax\n\t"
                   "cmpl %c[high](%%esi), %%eax\n\t"
                   "jae 9f\n\t"
                   "movw 8+%c[words](%%esi,%%ebp,2), %%ax\n\t"
                   "leal 1(%%edx), %%ebp\n\t" // Count
                   "movw %c[port](%%esi), %%dx\n\t"
                   "outw %%ax, %%dx\n\t"
                   "shrl $2, %%edi\n\t"
                   "addw %c[offset](%%esi), %%di\n\t"
                   "shll $4, %%ebx\n\t"
                   "addl %c[base](%%esi), %%ebx\n\t"
                   "movl %%ebx, %%edx\n\t" // the first sum
                   "addl 4(%%esp), %%ebx\n\t" // the second
                   "movl %%ebp, %%eax\n\t"
                   "shrl $2, %%eax\n\t" // the passes of four
                   "jz 2f\n\t"
                   "negl %%eax\n\t"
                   "shll $16, %%eax\n\t"
                   "orl %%eax, %%edi\n"
                   "1:\n\t" PC_LEVEL_PAIR("") PC_LEVEL_PAIR("2")
                   "addl $0x10004, %%edi\n\t"
                   "jnc 1b\n"
                   "2:\n\t"
                   "testw $2, %%bp\n\t"
                   "jz 3f\n\t" PC_LEVEL_PAIR("")
                   "addw $2, %%di\n"
                   "3:\n\t"
                   "testw $1, %%bp\n\t"
                   "jz 7f\n\t"
                   "shldl $8, %%edx, %%eax\n\t"
                   "movb %%al, %%fs:(%%di)\n"
                   "7:\n\t"
                   "incl (%%esp)\n\t"
                   "jnz 5b\n"
                   "9:\n\t"
                   "popl %%edi\n\t"
                   "addl $4, %%edi\n\t"
                   "popl %%ecx\n\t"
                   "popl %%ebp"
                   : "+D"(Plane), "+a"(Scratch)
                   : "S"(Row), [port] "i"(offsetof(LEVELPLANES, Port)),
                     [offset] "i"(offsetof(LEVELPLANES, Offset)),
                     [end] "i"(offsetof(LEVELPLANES, End)),
                     [high] "i"(offsetof(LEVELPLANES, High)),
                     [step] "i"(offsetof(LEVELPLANES, Step)),
                     [base] "i"(offsetof(LEVELPLANES, Base)),
                     [words] "i"(offsetof(LEVELPLANES, Words)),
                     [start] "i"(offsetof(LEVELPLANES, Start)),
                     [level] "i"(offsetof(LEVELPLANES, Level))
                   : "ebx", "ecx", "edx", "memory", "cc");
  return static_cast<int32_t>(Plane);
}


// The row's bytes with the string move (ESI, EDI, ECX: From may lie beyond
// the segment), a word a step, then the odd byte.
inline void FarCopy(uint16_t Segment, uint16_t Offset, const uint8_t *From, uint16_t Count) {
  uint32_t To = Offset, Left = Count;
  __asm__ volatile("pushw %%es\n\t"
                   "movw %w3, %%es\n\t"
                   "shrl $1, %%ecx\n\t"
                   "rep movsw %%ds:(%%esi), %%es:(%%edi)\n\t"
                   "adcl %%ecx, %%ecx\n\t"
                   "rep movsb %%ds:(%%esi), %%es:(%%edi)\n\t"
                   "popw %%es"
                   : "+D"(To), "+S"(From), "+c"(Left)
                   : "r"(Segment)
                   : "memory", "cc");
}

// A row's planes in one routine: EBX the row's description, EBP the plane,
// ES the segment (put back after). For a plane with pixels: ESI its part of
// the row, EDI its first byte (one further below First: the carry of the
// comparison), ECX its bytes, then an odd byte, an odd word and the
// doublewords with the string moves, in address order.
inline void FarRowPlanes(uint16_t Segment, ROWPLANES *Row, int32_t Plane) {
  uint32_t Scratch = Segment, At = static_cast<uint32_t>(Plane);
  __asm__ volatile("pushl %%ebp\n\t"
                   "pushw %%es\n\t"
                   "movw %%ax, %%es\n\t"
                   "movl %%ecx, %%ebp\n\t"
                   "cmpl $4, %%ebp\n\t"
                   "jae 9f\n"
                   "1:\n\t"
                   "movl %%ebp, %%eax\n\t"
                   "subl %c[first](%%ebx), %%eax\n\t"
                   "andl $3, %%eax\n\t" // Phase
                   "movl %c[count](%%ebx), %%ecx\n\t"
                   "subl %%eax, %%ecx\n\t"
                   "jle 5f\n\t" // no pixels in this plane
                   "imull %[plane], %%eax, %%esi\n\t"
                   "addl %c[row](%%ebx), %%esi\n\t"
                   "cmpl %c[last](%%ebx), %%ebp\n\t"
                   "je 2f\n\t"
                   "movl %%ebp, %c[last](%%ebx)\n\t"
                   "movw %c[words](%%ebx,%%ebp,2), %%ax\n\t"
                   "movw %c[port](%%ebx), %%dx\n\t"
                   "outw %%ax, %%dx\n"
                   "2:\n\t"
                   "movzwl %c[offset](%%ebx), %%edi\n\t"
                   "cmpl %c[first](%%ebx), %%ebp\n\t"
                   "adcw $0, %%di\n\t"
                   "addl $3, %%ecx\n\t"
                   "shrl $2, %%ecx\n\t" // the plane's bytes
                   "shrl $1, %%ecx\n\t"
                   "jnc 3f\n\t"
                   "movsb %%ds:(%%esi), %%es:(%%edi)\n"
                   "3:\n\t"
                   "shrl $1, %%ecx\n\t"
                   "jnc 4f\n\t"
                   "movsw %%ds:(%%esi), %%es:(%%edi)\n"
                   "4:\n\t"
                   "rep movsl %%ds:(%%esi), %%es:(%%edi)\n"
                   "5:\n\t"
                   "addl %c[way](%%ebx), %%ebp\n\t"
                   "cmpl $4, %%ebp\n\t"
                   "jb 1b\n"
                   "9:\n\t"
                   "popw %%es\n\t"
                   "popl %%ebp"
                   : "+a"(Scratch), "+c"(At)
                   : "b"(Row), [plane] "i"(ROW_PLANE), [first] "i"(offsetof(ROWPLANES, First)),
                     [count] "i"(offsetof(ROWPLANES, Count)), [row] "i"(offsetof(ROWPLANES, Row)),
                     [last] "i"(offsetof(ROWPLANES, Last)), [words] "i"(offsetof(ROWPLANES, Words)),
                     [port] "i"(offsetof(ROWPLANES, Port)),
                     [offset] "i"(offsetof(ROWPLANES, Offset)), [way] "i"(offsetof(ROWPLANES, Way))
                   : "edx", "esi", "edi", "memory", "cc");
}

// The column of bits: FS the segment, ESI the bits, DI the offset, CX the
// rows (loop counts CX: the code is 16-bit-addressed), BL the mask, DL the
// set pixel's value, DH the clear one's; the strides stay where the
// compiler keeps them. Five or six instructions a row, seven with the clear
// pixels stored.
__attribute__((always_inline)) inline void FarBits(uint16_t Segment, uint16_t Offset,
                                                   uint16_t Stride, const uint8_t *Bits,
                                                   uint16_t Step, uint16_t Count, uint8_t Mask,
                                                   uint8_t Set, uint8_t Clear, bool Opaque) {
  if (Count == 0) return;
  uint32_t To = Offset, Left = Count, Scratch = Segment;
  const uint32_t Values = Set | static_cast<uint32_t>(Clear) << 8, Next = Step;
  if (Opaque)
    __asm__ volatile("movw %%ax, %%fs\n"
                     "1:\n\t"
                     "movb %%dh, %%al\n\t"
                     "testb %%bl, (%%esi)\n\t"
                     "jz 2f\n\t"
                     "movb %%dl, %%al\n"
                     "2:\n\t"
                     "movb %%al, %%fs:(%%di)\n\t"
                     "addl %[step], %%esi\n\t"
                     "addw %w[stride], %%di\n\t"
                     "loop 1b"
                     : "+a"(Scratch), "+S"(Bits), "+D"(To), "+c"(Left)
                     : "b"(static_cast<uint32_t>(Mask)), "d"(Values), [stride] "g"(Stride),
                       [step] "g"(Next)
                     : "memory", "cc");
  else
    __asm__ volatile("movw %%ax, %%fs\n"
                     "1:\n\t"
                     "testb %%bl, (%%esi)\n\t"
                     "jz 2f\n\t"
                     "movb %%dl, %%fs:(%%di)\n"
                     "2:\n\t"
                     "addl %[step], %%esi\n\t"
                     "addw %w[stride], %%di\n\t"
                     "loop 1b"
                     : "+a"(Scratch), "+S"(Bits), "+D"(To), "+c"(Left)
                     : "b"(static_cast<uint32_t>(Mask)), "d"(Values), [stride] "g"(Stride),
                       [step] "g"(Next)
                     : "memory", "cc");
}

// The row looked up: ES the segment (put back after), ESI and EDI with the
// string moves, CL the shift, CH the whole words, bits 16 and 17 of ECX a
// first high byte and a last low byte, EBX the mask (it clears the rest of
// EAX), EDX the table. Seven instructions a word.
#define PC_LOOKUP                                                                                  \
  "lodsb %%ds:(%%esi), %%al\n\t"                                                                   \
  "shrb %%cl, %%al\n\t"                                                                            \
  "andl %%ebx, %%eax\n\t"                                                                          \
  "movw (%%edx,%%eax,2), %%ax\n\t"
inline void FarLookup(uint16_t Segment, uint16_t Offset, const uint8_t *From, uint16_t Start,
                      uint16_t Count, uint8_t Shift, uint8_t Mask, const uint16_t *Table) {
  if (Count == 0) return;
  const uint32_t Lead = Start & 1, Rest = Count - Lead;
  uint32_t To = Offset, Scratch = Segment;
  uint32_t Counts = Shift | (Rest >> 1) << 8 | Lead << 16 | (Rest & 1) << 17;
  __asm__ volatile("pushw %%es\n\t"
                   "movw %%ax, %%es\n\t"
                   "testl $0x10000, %%ecx\n\t"
                   "jz 1f\n\t" PC_LOOKUP "movb %%ah, %%al\n\t"
                   "stosb %%al, %%es:(%%edi)\n"
                   "1:\n\t"
                   "testb %%ch, %%ch\n\t"
                   "jz 3f\n"
                   "2:\n\t" PC_LOOKUP "stosw %%ax, %%es:(%%edi)\n\t"
                   "decb %%ch\n\t"
                   "jnz 2b\n"
                   "3:\n\t"
                   "testl $0x20000, %%ecx\n\t"
                   "jz 4f\n\t" PC_LOOKUP "stosb %%al, %%es:(%%edi)\n"
                   "4:\n\t"
                   "popw %%es"
                   : "+a"(Scratch), "+S"(From), "+D"(To), "+c"(Counts)
                   : "b"(static_cast<uint32_t>(Mask)), "d"(Table)
                   : "memory", "cc");
}
#undef PC_LOOKUP

// The 387's precision control (bits 8 and 9 of its control word) at 53
// bits; the control word as it was, to be loaded again. The control word
// set, and the same with the rounding control at "toward zero" (bits 10
// and 11), are kept for Truncate and Ceiling: RoundWords[0] to round as
// the arithmetic does, [1] toward zero, [2] up (defined with the texel
// runs, whose FarTexelRows takes them too).
inline uint16_t DoublePrecision() {
  uint16_t Saved;
  __asm__ volatile("fnstcw %0" : "=m"(Saved) : : "memory");
  const uint16_t Control = static_cast<uint16_t>((Saved & ~0x0300u) | 0x0200u);
  RoundWords[0] = Control;
  RoundWords[1] = static_cast<uint16_t>(Control | 0x0C00u);
  RoundWords[2] = static_cast<uint16_t>((Control & ~0x0C00u) | 0x0800u);
  __asm__ volatile("fldcw %0" : : "m"(RoundWords[0]) : "memory");
  return Saved;
}
inline void RestorePrecision(uint16_t Saved) {
  __asm__ volatile("fldcw %0" : : "m"(Saved) : "memory");
}

// The conversion with the control words made by DoublePrecision: three
// instructions and the store (a conversion of the compiler's own reads the
// control word, makes the truncating one and loads both, some seven). Not
// volatile: the same v gives the same whole number, and RoundWords is read
// through its operands, so that no conversion moves before the
// DoublePrecision that made them.
inline int32_t Truncate(double v) {
  int32_t Whole;
  __asm__("fldcw %2\n\tfistpl %0\n\tfldcw %3"
          : "=m"(Whole)
          : "t"(v), "m"(RoundWords[1]), "m"(RoundWords[0])
          : "st");
  return Whole;
}
inline void Truncate(double a, double b, int32_t *A, int32_t *B) {
  __asm__("fldcw %4\n\tfistpl %1\n\tfistpl %0\n\tfldcw %5"
          : "=m"(*A), "=m"(*B)
          : "u"(a), "t"(b), "m"(RoundWords[1]), "m"(RoundWords[0])
          : "st", "st(1)");
}
inline int32_t Ceiling(double v) {
  int32_t Whole;
  __asm__("fldcw %2\n\tfistpl %0\n\tfldcw %3"
          : "=m"(Whole)
          : "t"(v), "m"(RoundWords[2]), "m"(RoundWords[0])
          : "st");
  return Whole;
}

inline double Crossing(const int16_t &Whole, const int32_t &Numerator, const int32_t &Denominator) {
  double Sum;
  __asm__("fildl %1\n\tfidivl %2\n\tfiadds %3"
          : "=t"(Sum)
          : "m"(Numerator), "m"(Denominator), "m"(Whole), "m"(RoundWords[0]));
  return Sum;
}

// TexelStarts and LevelStarts: From and UAcross handed over on the 387's
// stack, the other doubles pushed once (the stack from the top: VAcross,
// the halves, From, UAcross), a step's quadruple as two exact doublings,
// then a loop of the four columns, x in ECX, its plane's index in EDX: the
// start stored, then, where x < End, x loaded from it, less From, times
// each slope plus its half, truncated (the control word loaded for the
// pair) and U or V added in place. Every 387 register is declared
// clobbered, so that the compiler holds none of its own there.
inline void TexelStarts(int32_t First, int32_t End, const double &From, const double &UAcross,
                        const double &VAcross, const double &UHalf, const double &VHalf,
                        int32_t U, int32_t V, int32_t *Starts, int32_t *Us, int32_t *Vs,
                        int32_t *UStep, int32_t *VStep) {
  const int32_t Last = First + 4;
  uint32_t Plane, Scratch;
  __asm__ volatile(
      "fldl %[VHalf]\n\t"
      "fldl %[UHalf]\n\t"
      "fldl %[VAcross]\n\t"
      // VAcross, UHalf, VHalf, From, UAcross
      "fld %%st(4)\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(2), %%st\n\t"
      "fld %%st(1)\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(4), %%st\n\t"
      "fldcw %[Toward]\n\t"
      "fistpl %[VStep]\n\t"
      "fistpl %[UStep]\n\t"
      "fldcw %[Near]\n"
      "1:\n\t"
      "movl %%ecx, %%edx\n\t"
      "andl $3, %%edx\n\t"
      "movl %%ecx, (%%ebx,%%edx,4)\n\t"
      "cmpl %[End], %%ecx\n\t"
      "jge 2f\n\t"
      // x, VAcross, UHalf, VHalf, From, UAcross
      "fildl (%%ebx,%%edx,4)\n\t"
      "fsub %%st(4), %%st\n\t"
      "fld %%st(0)\n\t"
      // Across, Across, VAcross, UHalf, VHalf, From, UAcross
      "fmul %%st(6), %%st\n\t"
      "fadd %%st(3), %%st\n\t"
      "fxch %%st(1)\n\t"
      "fmul %%st(2), %%st\n\t"
      "fadd %%st(4), %%st\n\t"
      "fldcw %[Toward]\n\t"
      "fistpl (%%edi,%%edx,4)\n\t"
      "fistpl (%%esi,%%edx,4)\n\t"
      "fldcw %[Near]\n\t"
      "movl %[U], %%eax\n\t"
      "addl %%eax, (%%esi,%%edx,4)\n\t"
      "movl %[V], %%eax\n\t"
      "addl %%eax, (%%edi,%%edx,4)\n"
      "2:\n\t"
      "incl %%ecx\n\t"
      "cmpl %[Last], %%ecx\n\t"
      "jne 1b\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)"
      : "+c"(First), "=&d"(Plane), "=&a"(Scratch), [UStep] "=m"(*UStep), [VStep] "=m"(*VStep)
      : "t"(From), "u"(UAcross), "b"(Starts), "S"(Us), "D"(Vs), [End] "m"(End), [Last] "m"(Last),
        [U] "m"(U), [V] "m"(V), [VAcross] "m"(VAcross), [UHalf] "m"(UHalf), [VHalf] "m"(VHalf),
        [Toward] "m"(RoundWords[1]), [Near] "m"(RoundWords[0])
      : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}
inline void LevelStarts(int32_t First, const int32_t &End, const double &From,
                        const double &UAcross, const double &UHalf, const int32_t &U,
                        int32_t *Starts, int32_t *Us, int32_t *UStep) {
  const int32_t Last = First + 4;
  uint32_t Plane, Scratch;
  __asm__ volatile(
      "fldl %[UHalf]\n\t"
      // UHalf, From, UAcross
      "fld %%st(2)\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(1), %%st\n\t"
      "fldcw %[Toward]\n\t"
      "fistpl %[UStep]\n\t"
      "fldcw %[Near]\n"
      "1:\n\t"
      "movl %%ecx, %%edx\n\t"
      "andl $3, %%edx\n\t"
      "movl %%ecx, (%%ebx,%%edx,4)\n\t"
      "cmpl %[End], %%ecx\n\t"
      "jge 2f\n\t"
      // x, UHalf, From, UAcross
      "fildl (%%ebx,%%edx,4)\n\t"
      "fsub %%st(2), %%st\n\t"
      "fmul %%st(3), %%st\n\t"
      "fadd %%st(1), %%st\n\t"
      "fldcw %[Toward]\n\t"
      "fistpl (%%esi,%%edx,4)\n\t"
      "fldcw %[Near]\n\t"
      "movl %[U], %%eax\n\t"
      "addl %%eax, (%%esi,%%edx,4)\n"
      "2:\n\t"
      "incl %%ecx\n\t"
      "cmpl %[Last], %%ecx\n\t"
      "jne 1b\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)"
      : "+c"(First), "=&d"(Plane), "=&a"(Scratch), [UStep] "=m"(*UStep)
      : "t"(From), "u"(UAcross), "b"(Starts), "S"(Us), [End] "m"(End), [Last] "m"(Last),
        [U] "m"(U), [UHalf] "m"(UHalf), [Toward] "m"(RoundWords[1]), [Near] "m"(RoundWords[0])
      : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

// A run of shaded rows (pc.h) in one routine, ESI the rows' description
// throughout, EBP the rows left. A row with both sides left of the page
// goes at once to the steps. A row's columns: EBX the left side, EDI
// the right, ECX First, EDX End. Whether the row's slope is its own (Own)
// in integers; then the left crossing (From), the slope ((right U - left
// U) / (To - From), or Across), and EDI 1 where the row needs Held (not
// Quick), else 0. On the 387 from the top: UHalf and Held's limit of the
// slope's sign (HF, +-2^28, both pushed as doubles from the sign), the
// slope and From; the step and the planes' first levels as LevelStarts
// makes them, each product held (PC_HELD) where EDI says so. Then the
// planes: 16 Step at 4(%%esp), the plane less 4 at (%%esp), High at
// 8(%%esp) (0 where the step is not small, so that every plane takes the
// clamp), ECX the two steps; each plane's port write, then its run as in
// FarLevelPlanes where its levels lie in the ramp, else a byte a pixel,
// clamped. Between rows both sides' steps. Every 387 register is declared
// clobbered.
// A side's fields at these offsets (the routine's operands are too many
// for one each).
#define PC_SIDE_X "0"
#define PC_SIDE_XSTEP "2"
#define PC_SIDE_NUM "4"
#define PC_SIDE_NUMSTEP "8"
#define PC_SIDE_DEN "12"
#define PC_SIDE_U "16"
#define PC_SIDE_REST "20"
#define PC_SIDE_WHOLE "24"
#define PC_SIDE_PART "28"
#define PC_SIDE_TWICE "32"
static_assert(offsetof(LEVELSIDE, X) == 0 && offsetof(LEVELSIDE, XStep) == 2 &&
                  offsetof(LEVELSIDE, Numerator) == 4 && offsetof(LEVELSIDE, NumeratorStep) == 8 &&
                  offsetof(LEVELSIDE, Denominator) == 12 && offsetof(LEVELSIDE, U) == 16 &&
                  offsetof(LEVELSIDE, Rest) == 20 && offsetof(LEVELSIDE, Whole) == 24 &&
                  offsetof(LEVELSIDE, Part) == 28 && offsetof(LEVELSIDE, Twice) == 32,
              "the offsets FarLevelRows uses");
#define PC_ROWS(field) "i"(offsetof(LEVELROWS, field))
#define PC_PLANES(field) "i"(offsetof(LEVELROWS, Planes) + offsetof(LEVELPLANES, field))
// The product on top (v, then HF) held to HF's magnitude where EDI is not 0.
#define PC_HELD(to)                                                                                \
  "testl %%edi, %%edi\n\t"                                                                         \
  "jz " to "f\n\t"                                                                                 \
  "fld %%st(0)\n\t"                                                                                \
  "fabs\n\t"                                                                                       \
  "fld %%st(2)\n\t"                                                                                \
  "fabs\n\t"                                                                                       \
  "fcompp\n\t"                                                                                     \
  "fnstsw %%ax\n\t"                                                                                \
  "sahf\n\t"                                                                                       \
  "jae " to "f\n\t"                                                                                \
  "fstp %%st(0)\n\t"                                                                               \
  "fld %%st(0)\n" to ":\n\t"
// One side a row down, its fields at Side plus the offsets above from ESI.
#define PC_SIDE_STEP(Side, to)                                                                     \
  "movw " Side PC_SIDE_XSTEP "(%%esi), %%ax\n\t"                                                  \
  "addw %%ax, " Side PC_SIDE_X "(%%esi)\n\t"                                                      \
  "movl " Side PC_SIDE_NUM "(%%esi), %%eax\n\t"                                                   \
  "addl " Side PC_SIDE_NUMSTEP "(%%esi), %%eax\n\t"                                               \
  "cmpl " Side PC_SIDE_DEN "(%%esi), %%eax\n\t"                                                   \
  "jl 1" to "f\n\t"                                                                               \
  "subl " Side PC_SIDE_DEN "(%%esi), %%eax\n\t"                                                   \
  "incw " Side PC_SIDE_X "(%%esi)\n"                                                               \
  "1" to ":\n\t"                                                                                  \
  "movl %%eax, " Side PC_SIDE_NUM "(%%esi)\n\t"                                                   \
  "movl " Side PC_SIDE_WHOLE "(%%esi), %%eax\n\t"                                                 \
  "addl %%eax, " Side PC_SIDE_U "(%%esi)\n\t"                                                     \
  "movl " Side PC_SIDE_REST "(%%esi), %%eax\n\t"                                                  \
  "addl " Side PC_SIDE_PART "(%%esi), %%eax\n\t"                                                  \
  "js 2" to "f\n\t"                                                                               \
  "subl " Side PC_SIDE_TWICE "(%%esi), %%eax\n\t"                                                 \
  "incl " Side PC_SIDE_U "(%%esi)\n"                                                               \
  "2" to ":\n\t"                                                                                  \
  "movl %%eax, " Side PC_SIDE_REST "(%%esi)\n\t"
inline void FarLevelRows(uint16_t Segment, LEVELROWS *Rows, int32_t Count) {
  uint32_t Scratch = Segment;
  __asm__ volatile(
      "pushl %%ebp\n\t"
      "movw %%ax, %%fs\n\t"
      "movl %%ecx, %%ebp\n"
      "1:\n\t"
      "movw " PC_SIDE_X "(%%esi), %%ax\n\t"
      "andw %c[side]+" PC_SIDE_X "(%%esi), %%ax\n\t"
      "js 8f\n\t"
      "movl %%esi, %%ebx\n\t"
      "leal %c[side](%%esi), %%edi\n\t"
      "movswl " PC_SIDE_X "(%%ebx), %%ecx\n\t"
      "cmpl $1, " PC_SIDE_NUM "(%%ebx)\n\t"
      "sbbl $-1, %%ecx\n\t"
      "movswl " PC_SIDE_X "(%%edi), %%edx\n\t"
      "cmpl $1, " PC_SIDE_NUM "(%%edi)\n\t"
      "sbbl $-1, %%edx\n\t"
      "cmpl %%edx, %%ecx\n\t"
      "jle 2f\n\t"
      "xchgl %%ecx, %%edx\n\t"
      "xchgl %%ebx, %%edi\n"
      "2:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jns 3f\n\t"
      "xorl %%ecx, %%ecx\n"
      "3:\n\t"
      "cmpl %c[width](%%esi), %%edx\n\t"
      "jle 4f\n\t"
      "movl %c[width](%%esi), %%edx\n"
      "4:\n\t"
      "cmpl %%edx, %%ecx\n\t"
      "jge 8f\n\t"
      "movl %%edx, %c[pend](%%esi)\n\t"
      // Own: the columns 2 apart or more, or 1 and the fractions in order.
      "movswl " PC_SIDE_X "(%%edi), %%eax\n\t"
      "movswl " PC_SIDE_X "(%%ebx), %%edx\n\t"
      "subl %%edx, %%eax\n\t"
      "cmpl $1, %%eax\n\t"
      "jg 5f\n\t"
      "jne 6f\n\t"
      "movl " PC_SIDE_NUM "(%%edi), %%eax\n\t"
      "imull " PC_SIDE_DEN "(%%ebx), %%eax\n\t"
      "movl " PC_SIDE_NUM "(%%ebx), %%edx\n\t"
      "imull " PC_SIDE_DEN "(%%edi), %%edx\n\t"
      "cmpl %%edx, %%eax\n\t"
      "jge 5f\n"
      // The polygon's slope: Quick where it is at most 2^26 either way (its
      // bits) and the left side's X at least -1.
      "6:\n\t"
      "fildl " PC_SIDE_NUM "(%%ebx)\n\t"
      "fidivl " PC_SIDE_DEN "(%%ebx)\n\t"
      "fiadds " PC_SIDE_X "(%%ebx)\n\t"
      "fldl %c[across](%%esi)\n\t"
      "movl %c[across]+4(%%esi), %%eax\n\t"
      "movl %%eax, %%edx\n\t"
      "andl $0x7FFFFFFF, %%edx\n\t"
      "cmpl $0x41900000, %%edx\n\t"
      "jb 7f\n\t"
      "ja 24f\n\t"
      "cmpl $0, %c[across](%%esi)\n\t"
      "je 7f\n"
      "24:\n\t"
      "movl $1, %%edi\n\t"
      "jmp 10f\n"
      "5:\n\t"
      "fildl " PC_SIDE_NUM "(%%ebx)\n\t"
      "fidivl " PC_SIDE_DEN "(%%ebx)\n\t"
      "fiadds " PC_SIDE_X "(%%ebx)\n\t"
      "fildl " PC_SIDE_NUM "(%%edi)\n\t"
      "fidivl " PC_SIDE_DEN "(%%edi)\n\t"
      "fiadds " PC_SIDE_X "(%%edi)\n\t"
      "fsub %%st(1), %%st\n\t"
      "movl " PC_SIDE_U "(%%edi), %%eax\n\t"
      "subl " PC_SIDE_U "(%%ebx), %%eax\n\t"
      "pushl %%eax\n\t"
      "fidivrl (%%esp)\n\t"
      "popl %%edx\n"
      "7:\n\t"
      "xorl %%edi, %%edi\n\t"
      "cmpw $-1, " PC_SIDE_X "(%%ebx)\n\t"
      "jge 10f\n\t"
      "incl %%edi\n"
      // The slope's sign in EAX's top bit: HF, UHalf, UAcross, From.
      "10:\n\t"
      "andl $0x80000000, %%eax\n\t"
      "movl %%eax, %%edx\n\t"
      "orl $0x41B00000, %%eax\n\t"
      "orl $0x3FE00000, %%edx\n\t"
      "pushl %%eax\n\t"
      "pushl $0\n\t"
      "pushl %%edx\n\t"
      "pushl $0\n\t"
      "fldl (%%esp)\n\t"
      "fldl 8(%%esp)\n\t"
      "addl $16, %%esp\n\t"
      "fld %%st(2)\n\t"
      "fadd %%st(0), %%st\n\t"
      "fadd %%st(0), %%st\n\t" PC_HELD("26") "fadd %%st(2), %%st\n\t"
      "fldcw %[Toward]\n\t"
      "fistpl %c[pstep](%%esi)\n\t"
      "fldcw %[Near]\n\t"
      "leal 4(%%ecx), %%eax\n\t"
      "pushl %%eax\n"
      "11:\n\t"
      "movl %%ecx, %%edx\n\t"
      "andl $3, %%edx\n\t"
      "movl %%ecx, %c[start](%%esi,%%edx,4)\n\t"
      "cmpl %c[pend](%%esi), %%ecx\n\t"
      "jge 12f\n\t"
      // x, HF, UHalf, UAcross, From
      "fildl %c[start](%%esi,%%edx,4)\n\t"
      "fsub %%st(4), %%st\n\t"
      "fmul %%st(3), %%st\n\t" PC_HELD("27") "fadd %%st(2), %%st\n\t"
      "fldcw %[Toward]\n\t"
      "fistpl %c[level](%%esi,%%edx,4)\n\t"
      "fldcw %[Near]\n\t"
      "movl " PC_SIDE_U "(%%ebx), %%eax\n\t"
      "addl %%eax, %c[level](%%esi,%%edx,4)\n"
      "12:\n\t"
      "incl %%ecx\n\t"
      "cmpl (%%esp), %%ecx\n\t"
      "jne 11b\n\t"
      "popl %%eax\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      // The planes.
      "movl %c[pstep](%%esi), %%eax\n\t"
      "movl %%eax, %%ecx\n\t"
      "shll $4, %%ecx\n\t"
      "leal 0x1000000(%%eax), %%edx\n\t"
      "cmpl $0x1FFFFFF, %%edx\n\t"
      "movl %c[high](%%esi), %%edx\n\t"
      "jbe 13f\n\t"
      "xorl %%edx, %%edx\n"
      "13:\n\t"
      "pushl %%ebp\n\t"
      "pushl %%edx\n\t"
      "pushl %%ecx\n\t"
      "addl %%ecx, %%ecx\n\t"
      "pushl $-4\n"
      "15:\n\t"
      "movl (%%esp), %%ebp\n\t"
      "movl 16+%c[start](%%esi,%%ebp,4), %%edi\n\t"
      "movl %c[pend](%%esi), %%edx\n\t"
      "subl %%edi, %%edx\n\t"
      "jle 17f\n\t"
      "decl %%edx\n\t"
      "shrl $2, %%edx\n\t"
      "movl 16+%c[level](%%esi,%%ebp,4), %%ebx\n\t"
      "movw 8+%c[words](%%esi,%%ebp,2), %%ax\n\t"
      "leal 1(%%edx), %%ebp\n\t"
      "imull %c[pstep](%%esi), %%edx\n\t"
      "addl %%ebx, %%edx\n\t"
      "shrl $2, %%edi\n\t"
      "addw %c[offset](%%esi), %%di\n\t"
      // The last level's check, its flags kept through the port write.
      "cmpl 8(%%esp), %%edx\n\t"
      "movw %c[port](%%esi), %%dx\n\t"
      "outw %%ax, %%dx\n\t"
      "jae 23f\n\t"
      "cmpl 8(%%esp), %%ebx\n\t"
      "jae 23f\n\t"
      "shll $4, %%ebx\n\t"
      "addl %c[base](%%esi), %%ebx\n\t"
      "movl %%ebx, %%edx\n\t"
      "addl 4(%%esp), %%ebx\n\t"
      "movl %%ebp, %%eax\n\t"
      "shrl $2, %%eax\n\t"
      "jz 16f\n\t"
      "negl %%eax\n\t"
      "shll $16, %%eax\n\t"
      "orl %%eax, %%edi\n"
      "18:\n\t" PC_LEVEL_PAIR() PC_LEVEL_PAIR("2")
      "addl $0x10004, %%edi\n\t"
      "jnc 18b\n"
      "16:\n\t"
      "testw $2, %%bp\n\t"
      "jz 19f\n\t" PC_LEVEL_PAIR()
      "addw $2, %%di\n"
      "19:\n\t"
      "testw $1, %%bp\n\t"
      "jz 17f\n\t"
      "shldl $8, %%edx, %%eax\n\t"
      "movb %%al, %%fs:(%%di)\n\t"
      "jmp 17f\n"
      // A plane with the clamp: a byte a pixel.
      "23:\n\t"
      "movl %c[pstep](%%esi), %%edx\n"
      "28:\n\t"
      "movl %%ebx, %%eax\n\t"
      "sarl $20, %%eax\n\t"
      "jns 29f\n\t"
      "xorl %%eax, %%eax\n"
      "29:\n\t"
      "cmpl %c[darkest](%%esi), %%eax\n\t"
      "jle 30f\n\t"
      "movl %c[darkest](%%esi), %%eax\n"
      "30:\n\t"
      "addb %c[base]+3(%%esi), %%al\n\t"
      "movb %%al, %%fs:(%%di)\n\t"
      "incw %%di\n\t"
      "addl %%edx, %%ebx\n\t"
      "decl %%ebp\n\t"
      "jnz 28b\n"
      "17:\n\t"
      "incl (%%esp)\n\t"
      "jnz 15b\n\t"
      "addl $12, %%esp\n\t"
      "popl %%ebp\n"
      // Both sides a row down, then the row's offset.
      "8:\n\t"
      "decl %%ebp\n\t"
      "jz 9f\n\t"
      PC_SIDE_STEP("", "20") PC_SIDE_STEP("%c[side]+", "21")
      "movw %c[pitch](%%esi), %%ax\n\t"
      "addw %%ax, %c[offset](%%esi)\n\t"
      "jmp 1b\n"
      "9:\n\t"
      "popl %%ebp"
      : "+a"(Scratch), "+c"(Count)
      : "S"(Rows), [side] "i"(sizeof(LEVELSIDE)),
        [across] PC_ROWS(Across), [offset] PC_ROWS(Offset), [pitch] PC_ROWS(Pitch),
        [width] PC_ROWS(Width), [darkest] PC_ROWS(Darkest), [start] PC_ROWS(Start),
        [level] PC_ROWS(Level), [port] PC_PLANES(Port), [pend] PC_PLANES(End),
        [high] PC_PLANES(High), [pstep] PC_PLANES(Step), [base] PC_PLANES(Base),
        [words] PC_PLANES(Words), [Toward] "m"(RoundWords[1]), [Near] "m"(RoundWords[0])
      : "ebx", "edx", "edi", "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)",
        "st(6)", "st(7)");
}
#undef PC_HELD
#undef PC_SIDE_STEP
#undef PC_SIDE_X
#undef PC_SIDE_XSTEP
#undef PC_SIDE_NUM
#undef PC_SIDE_NUMSTEP
#undef PC_SIDE_DEN
#undef PC_SIDE_U
#undef PC_SIDE_REST
#undef PC_SIDE_WHOLE
#undef PC_SIDE_PART
#undef PC_SIDE_TWICE
#undef PC_ROWS
#undef PC_PLANES
#undef PC_LEVEL_PAIR

// BIOS and DOS services may change any 16-bit register they do not return
// a result in (some video BIOSes change BP, SI and DI), so every call saves
// the 32-bit registers around the interrupt.
inline void SetVideoMode(uint8_t Mode) {
  __asm__ volatile("pushal\n\tint $0x10\n\tpopal"
                   :
                   : "a"(static_cast<uint32_t>(Mode))
                   : "memory", "cc");
}
// ES:DX = the table: ES already holds the program's segment.
inline void SetDacBlock(uint16_t First, uint16_t Count, const uint8_t *Table) {
  __asm__ volatile("pushal\n\tint $0x10\n\tpopal"
                   :
                   : "a"(0x1012u), "b"(static_cast<uint32_t>(First)),
                     "c"(static_cast<uint32_t>(Count)), "d"(Table)
                   : "memory", "cc");
}

// ES and BP carry the result: both are put back after it is taken.
inline void Font8x16(uint16_t *Segment, uint16_t *Offset) {
  uint32_t Ax = 0x1130u, Bx = 0x0600u;
  __asm__ volatile("pushl %%ebp\n\tpushw %%es\n\t"
                   "int $0x10\n\t"
                   "movw %%es, %%ax\n\tmovl %%ebp, %%ebx\n\t"
                   "popw %%es\n\tpopl %%ebp"
                   : "+a"(Ax), "+b"(Bx)
                   :
                   : "ecx", "edx", "esi", "edi", "memory", "cc");
  *Segment = static_cast<uint16_t>(Ax);
  *Offset = static_cast<uint16_t>(Bx);
}

// DOS function 08h: one character from standard input without echo. It
// reads the BIOS keyboard buffer when standard input is the console and the
// file or device otherwise, so redirected input works as DOS makes it work,
// and it checks for Ctrl-C, so a waiting program can still be stopped.
inline int16_t GetKey() {
  uint32_t Result;
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                   "int $0x21\n\t"
                   "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "=a"(Result)
                   : "a"(0x0800u)
                   : "ebx", "ecx", "edx", "memory", "cc");
  return static_cast<int16_t>(Result & 0xFF);
}

// DOS function 0Bh: AL = FFh when a character is waiting on standard
// input, 00h when none is. Like 08h it reads the BIOS keyboard buffer for
// the console and the file or device when input is redirected (at the end
// of a file: none), and it checks for Ctrl-C.
inline bool KeyReady() {
  uint32_t Result;
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                   "int $0x21\n\t"
                   "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "=a"(Result)
                   : "a"(0x0B00u)
                   : "ebx", "ecx", "edx", "memory", "cc");
  return (Result & 0xFF) != 0;
}

// A PC always has its screen.
inline bool Headless() { return false; }

// Ticks since the program started, from the BIOS tick count (see clock.cpp).
int32_t TickCount();
inline int32_t Clock() { return TickCount(); }

// DOS functions 3Dh (open, AL = 0: read access), 3Fh (read), 42h (move
// the file pointer, CX:DX the distance, DX:AX the place it yields) and 3Eh
// (close). The carry flag says a call failed; names lie in the program's
// segment (DS), buffers anywhere.
inline int16_t FileOpen(const char *Name) {
  uint32_t Result, Failed;
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                   "int $0x21\n\t"
                   "sbbl %1, %1\n\t"
                   "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "=a"(Result), "=&b"(Failed)
                   : "a"(0x3D00u), "d"(Name)
                   : "ecx", "memory", "cc");
  return Failed ? -1 : static_cast<int16_t>(Result & 0x7FFF);
}
// A buffer beyond the program's segment (the heap reaches past it), which
// DOS's 16-bit DX cannot name, is read through one in the segment (dos.cpp).
int32_t FileReadBeyond(int16_t Handle, void *Data, uint16_t Count);
inline int32_t FileRead(int16_t Handle, void *Data, uint16_t Count) {
  if (reinterpret_cast<uintptr_t>(Data) + Count > 0xFFFFu) return FileReadBeyond(Handle, Data, Count);
  uint32_t Result, Failed;
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                   "int $0x21\n\t"
                   "sbbl %%ebx, %%ebx\n\t"
                   "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "=a"(Result), "=b"(Failed)
                   : "a"(0x3F00u), "b"(static_cast<uint32_t>(static_cast<uint16_t>(Handle))),
                     "c"(static_cast<uint32_t>(Count)), "d"(Data)
                   : "memory", "cc");
  return Failed ? -1 : static_cast<int32_t>(Result & 0xFFFF);
}
inline int32_t FileSeek(int16_t Handle, int32_t Position, int16_t Whence) {
  uint32_t Low, High, Failed;
  const uint32_t Distance = static_cast<uint32_t>(Position);
  uint32_t Upper = Distance >> 16;
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                   "int $0x21\n\t"
                   "sbbl %%ebx, %%ebx\n\t"
                   "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "=a"(Low), "=d"(High), "=b"(Failed), "+c"(Upper)
                   : "a"(0x4200u | (static_cast<uint32_t>(Whence) & 0xFF)),
                     "b"(static_cast<uint32_t>(static_cast<uint16_t>(Handle))),
                     "d"(Distance & 0xFFFF)
                   : "memory", "cc");
  if (Failed) return -1;
  return static_cast<int32_t>(((High & 0xFFFF) << 16) | (Low & 0xFFFF));
}
inline void FileClose(int16_t Handle) {
  uint32_t Result;
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                   "int $0x21\n\t"
                   "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "=a"(Result)
                   : "a"(0x3E00u), "b"(static_cast<uint32_t>(static_cast<uint16_t>(Handle)))
                   : "ecx", "edx", "memory", "cc");
}
// The fine clock from the timer's channel 0 and the tick count (clock.cpp).
uint32_t FineCount();
inline uint32_t FineClock() { return FineCount(); }
// Readings FineClock had to take from the last one's tick, the tick count
// not yet advanced past a reload of the counter (for the timer's test).
uint32_t FineCorrections();

} // namespace pc

#endif
