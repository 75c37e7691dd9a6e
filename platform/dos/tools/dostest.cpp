// DOSTEST: checks of the DOS run-time that need DOS to run; the test
// script (tests/dos) compares what it prints with the host's results.
//
//   DOSTEST        printf's %f on a table of doubles given by their bits,
//                  then the heap, the tick-clock quotients and the 387's
//                  square root, sine and cosine (as bits)
//   DOSTEST KEY    reads two characters (pc::GetKey) and prints their codes
//   DOSTEST FILE   the file calls on IN.TXT (two bytes) and on a file that
//                  is not there
//   DOSTEST VEC    prints interrupt vector 75h as it was before the program
//                  took it (the floating-point fault handler)
#include <stdio.h>

#include <math.h>
#include <string.h>

#include "args.h"
#include "pc.h"

namespace {

extern "C" struct { uint16_t Offset, Segment; } DosOldFpu;

struct Case {
  uint32_t High, Low;
};

// Ordinary values, ties at the sixth decimal and below, the extremes of the
// format, and the special values.
const Case FIXED[] = {
    {0x00000000, 0x00000000}, // 0
    {0x80000000, 0x00000000}, // -0
    {0x3FF00000, 0x00000000}, // 1
    {0x3FE00000, 0x00000000}, // 0.5
    {0x3EA0C6F7, 0xA0B5ED8D}, // 5e-7 (just below the tie)
    {0x3EB0C6F7, 0xA0B5ED8D}, // 1e-6
    {0x3FAC21C2, 0x1C21C21C}, // 1/18.2
    {0x3FF19519, 0x51951952}, // 20/18.2
    {0x40240000, 0x00000000}, // 10
    {0x419D6F34, 0x547E6B75}, // 123456789.123456789
    {0xC08F4000, 0x00000000}, // -1000
    {0x7FEFFFFF, 0xFFFFFFFF}, // the largest double
    {0x00000000, 0x00000001}, // the smallest denormal
    {0x3FEFFFFF, 0xFFFFFFFF}, // just below 1
    {0x3FEFFFFE, 0xF39085F5}, // 0.9999995 (just below the tie)
    {0x3FEFFFFE, 0xF39085F6}, // the next double: just above it
    {0x7FF00000, 0x00000000}, // infinity
    {0xFFF00000, 0x00000000}, // -infinity
    {0x7FF80000, 0x00000000}, // NaN
};

// Exact binary ties at a shorter precision: half-even rounding.
struct Tie {
  uint32_t High;
  int32_t Precision;
};
const Tie TIES[] = {
    {0x3FC00000, 2}, // 0.125 -> 0.12
    {0x3FD80000, 2}, // 0.375 -> 0.38
    {0x40040000, 0}, // 2.5 -> 2
    {0x400C0000, 0}, // 3.5 -> 4
    {0x3FE00000, 0}, // 0.5 -> 0
    {0x3F500000, 3}, // 0.0009765625 -> 0.001
};

double FromBits(uint32_t High, uint32_t Low) {
  uint32_t Word[2] = {Low, High};
  double Value;
  memcpy(&Value, Word, sizeof(Value));
  return Value;
}

void Bits(const char *Name, double Value) {
  uint32_t Word[2];
  memcpy(Word, &Value, sizeof(Word));
  printf("%s %08x%08x\n", Name, Word[1], Word[0]);
}

// Fills the heap with blocks of Size bytes, each marked, checks the marks,
// frees them all and does it again: both rounds must give the same count.
void Heap() {
  static void *Blocks[2048];
  int32_t Counts[2] = {0, 0};
  for (int32_t Round = 0; Round < 2; ++Round) {
    int32_t Count = 0;
    while (Count < 2048) {
      void *Block = pc::Allocate(100);
      if (Block == nullptr) break;
      memset(Block, static_cast<int>(Count & 0xFF), 100);
      Blocks[Count++] = Block;
    }
    bool Intact = true;
    for (int32_t i = 0; i < Count; ++i)
      for (int32_t j = 0; j < 100; ++j)
        if (static_cast<uint8_t *>(Blocks[i])[j] != static_cast<uint8_t>(i & 0xFF)) Intact = false;
    // Free every other block first, so that merging with both neighbours
    // happens.
    for (int32_t i = 0; i < Count; i += 2)
      pc::Release(Blocks[i]);
    for (int32_t i = 1; i < Count; i += 2)
      pc::Release(Blocks[i]);
    Counts[Round] = Count;
    printf("heap round %d: %s\n", Round, Intact ? "intact" : "OVERWRITTEN");
  }
  void *Whole = pc::Allocate(Counts[0] * 100);
  void *TooBig = pc::Allocate(0xFFFFFFF0u);
  printf("heap same %s, refill %s, too big %s\n",
         Counts[0] == Counts[1] && Counts[0] > 10 ? "yes" : "no", Whole != nullptr ? "yes" : "no",
         TooBig == nullptr ? "null" : "NOT NULL");
  pc::Release(Whole);
}

// Far accesses in a scratch segment: 64 KiB from the heap (memory beyond
// the program's own segment), at a paragraph. Offsets wrap within the
// segment; overlapping moves copy the source as it was.
void Far() {
  uint32_t Own;
  __asm__("movw %%ds, %w0" : "=r"(Own));
  void *Scratch = pc::Allocate(0x10010);
  const uint32_t Linear = (Own & 0xFFFF) * 16 + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Scratch));
  if (Scratch == nullptr || Linear + 0x10010 > 0xA0000) { // in conventional memory
    printf("far: no scratch segment\n");
    pc::Release(Scratch);
    return;
  }
  const uint16_t Seg = static_cast<uint16_t>((Linear + 15) >> 4);
  bool Ok = true;
  pc::FarFill(Seg, 0xFFE0, 0, 0x40); // FFE0-FFFF and 0000-001F
  pc::FarFill(Seg, 0xFFF0, 0x5A, 0x20);
  for (uint16_t i = 0; i < 0x20; ++i)
    Ok &= pc::Peek8(Seg, static_cast<uint16_t>(0xFFF0 + i)) == 0x5A;
  Ok &= pc::Peek8(Seg, 0xFFEF) == 0 && pc::Peek8(Seg, 0x10) == 0;
  pc::Poke16(Seg, 0xFFFF, 0xBEEF);
  Ok &= pc::Peek8(Seg, 0xFFFF) == 0xEF && pc::Peek8(Seg, 0) == 0xBE &&
        pc::Peek16(Seg, 0xFFFF) == 0xBEEF;
  pc::Poke16(Seg, 0x100, 0x1234);
  Ok &= pc::Peek8(Seg, 0x100) == 0x34 && pc::Peek16(Seg, 0x100) == 0x1234;
  printf("far wrap %s\n", Ok ? "ok" : "WRONG");
  // Fills from every alignment, short and long (byte stores, or bytes,
  // doublewords and bytes), within the segment and across its end: exactly
  // Count bytes from Offset (modulo 0x10000) hold the value, the 16 before
  // and after keep theirs.
  const uint16_t Starts[] = {0x100, 0x101, 0x102, 0x103, 0xFFE9, 0xFFEA, 0xFFEB, 0xFFEC, 0xFFFD, 0xFFFF};
  const uint16_t Longer[] = {95, 96, 97, 98, 1003};
  bool Filled = true;
  for (uint16_t Start : Starts)
    for (uint16_t n = 0; n < 50 + sizeof(Longer) / sizeof(Longer[0]); ++n) {
      const uint16_t Count = n < 50 ? n : Longer[n - 50];
      for (uint16_t i = 0; i < Count + 32; ++i)
        pc::Poke8(Seg, static_cast<uint16_t>(Start - 16 + i), 0xA5);
      pc::FarFill(Seg, Start, 0x3C, Count);
      for (uint16_t i = 0; i < Count + 32; ++i)
        Filled &= pc::Peek8(Seg, static_cast<uint16_t>(Start - 16 + i)) ==
                  (i >= 16 && i < Count + 16 ? 0x3C : 0xA5);
    }
  printf("far fill %s\n", Filled ? "ok" : "WRONG");
  for (uint16_t i = 0; i < 16; ++i)
    pc::Poke8(Seg, static_cast<uint16_t>(0x200 + i), static_cast<uint8_t>(i));
  pc::FarMove(Seg, 0x204, 0x200, 8); // upward: 0 1 2 3 0 1 2 3 4 5 6 7
  bool Up = true;
  for (uint16_t i = 0; i < 12; ++i)
    Up &= pc::Peek8(Seg, static_cast<uint16_t>(0x200 + i)) == (i < 4 ? i : i - 4);
  for (uint16_t i = 0; i < 16; ++i)
    pc::Poke8(Seg, static_cast<uint16_t>(0x200 + i), static_cast<uint8_t>(i));
  pc::FarMove(Seg, 0x200, 0x204, 8); // downward: 4 5 6 7 8 9 10 11 8 9 ...
  bool Down = true;
  for (uint16_t i = 0; i < 12; ++i)
    Down &= pc::Peek8(Seg, static_cast<uint16_t>(0x200 + i)) == (i < 8 ? i + 4 : i);
  pc::FarMove(Seg, 0x300, 0x200, 0); // nothing
  printf("far move up %s, down %s\n", Up ? "ok" : "WRONG", Down ? "ok" : "WRONG");
  pc::Release(Scratch);
}

} // namespace

int main() {
  char Text[16];
  tools::CommandLine(Text, sizeof(Text));
  if (strcmp(Text, "VEC") == 0) {
    printf("int 75h %04x:%04x\n", DosOldFpu.Segment, DosOldFpu.Offset);
    return 0;
  }
  if (strcmp(Text, "FILE") == 0) {
    const int16_t Handle = pc::FileOpen("IN.TXT");
    const int32_t Size = pc::FileSeek(Handle, 0, 2);
    const int32_t Start = pc::FileSeek(Handle, 0, 0);
    char Data[8] = "";
    const int32_t Got = pc::FileRead(Handle, Data, 7);
    const int32_t More = pc::FileRead(Handle, Data + 4, 3);
    const int32_t Middle = pc::FileSeek(Handle, 1, 0);
    pc::FileClose(Handle);
    printf("file %d %d %d %d %s %d %d\n", Handle >= 0, static_cast<int>(Size),
           static_cast<int>(Start), static_cast<int>(Got), Data, static_cast<int>(More),
           static_cast<int>(Middle));
    printf("missing %d\n", pc::FileOpen("NOTHERE.TXT"));
    return 0;
  }
  if (strcmp(Text, "KEY") == 0) {
    const int16_t First = pc::GetKey();
    const int16_t Second = pc::GetKey();
    printf("keys %d %d\n", First, Second);
    return 0;
  }
  for (const Case &C : FIXED) {
    const double Value = FromBits(C.High, C.Low);
    printf("f %08x%08x %f|%.0f|%.3f|%.10f|%12.2f|%-9.1f|\n", C.High, C.Low, Value, Value, Value,
           Value, Value, Value);
  }
  for (const Tie &T : TIES)
    printf("t %08x00000000 %d %.*f\n", T.High, T.Precision, T.Precision, FromBits(T.High, 0));
  printf("d %d|%5d|%-5d|%05d|%u|%x|%X|%c|%s|%.2s|%%\n", -42, 42, 42, -42, 4000000000u, 0xBEEFu,
         0xBEEFu, 'Q', "text", "text");
  const int32_t Ticks[] = {0, 1, 20, 182};
  for (int32_t T : Ticks)
    printf("clock %d %f\n", T, static_cast<double>(T) / 18.2);
  Heap();
  Far();
  const double Inputs[] = {2.0, 0.5, 1e-300, 3.0, 0.7853981633974483, 1.0, -2.5, 100.0};
  for (double X : Inputs) {
    Bits("x", X);
    Bits("sqrt", sqrt(X < 0 ? -X : X));
    Bits("sin", sin(X));
    Bits("cos", cos(X));
  }
  const int32_t Before = pc::Clock();
  const int32_t After = pc::Clock();
  printf("clock %s\n", After >= Before && Before >= 0 ? "forward" : "BACKWARD");
  return 0;
}
