// DOS file services through int 21h.
#include <string.h>

#include "dos.h"
#include "pc.h"

namespace dos {

namespace {
// Data beyond the program's segment (a heap block) goes to and from DOS
// through a buffer in the segment, on the stack while it is in use (DOS
// takes a buffer as DS:DX): BOUNCE bytes a call.
const uint16_t BOUNCE = 512;
bool Beyond(const void *Data, uint32_t Count) {
  return reinterpret_cast<uintptr_t>(Data) + Count > 0xFFFFu;
}

// Apart from Write, so that only a write from beyond the segment takes
// the buffer's room on the stack.
__attribute__((noinline)) int32_t WriteBeyond(uint16_t Handle, const void *Data, uint16_t Count) {
  uint8_t Bounce[BOUNCE];
  int32_t Done = 0;
  while (Done < Count) {
    const uint16_t Part = static_cast<uint16_t>(Count - Done > BOUNCE ? BOUNCE : Count - Done);
    memcpy(Bounce, static_cast<const uint8_t *>(Data) + Done, Part);
    const int32_t Wrote = Write(Handle, Bounce, Part);
    if (Wrote < 0) return -1;
    Done += Wrote;
    if (Wrote < Part) break;
  }
  return Done;
}
} // namespace

int32_t Write(uint16_t Handle, const void *Data, uint16_t Count) {
  if (Beyond(Data, Count)) return WriteBeyond(Handle, Data, Count);
  uint32_t Result, Failed;
  __asm__ volatile("int $0x21\n\t"
                   "sbbl %1, %1"
                   : "=a"(Result), "=r"(Failed)
                   : "a"(0x4000u), "b"(static_cast<uint32_t>(Handle)),
                     "c"(static_cast<uint32_t>(Count)), "d"(Data)
                   : "memory", "cc");
  return Failed ? -1 : static_cast<int32_t>(Result & 0xFFFF);
}

// Text goes out as DOS text files and the console expect it: each line end
// as carriage return and line feed.
void WriteText(uint16_t Handle, const char *Text) {
  const char *Run = Text;
  for (;; ++Text) {
    if (*Text != '\n' && *Text != 0) continue;
    if (Text > Run) Write(Handle, Run, static_cast<uint16_t>(Text - Run));
    if (*Text == 0) return;
    Write(Handle, "\r\n", 2);
    Run = Text + 1;
  }
}

int32_t Create(const char *Name) {
  uint32_t Result, Failed;
  __asm__ volatile("int $0x21\n\t"
                   "sbbl %1, %1"
                   : "=a"(Result), "=r"(Failed)
                   : "a"(0x3C00u), "c"(0u), "d"(Name)
                   : "memory", "cc");
  return Failed ? -1 : static_cast<int32_t>(Result & 0xFFFF);
}

void Close(uint16_t Handle) {
  uint32_t Result;
  __asm__ volatile("int $0x21"
                   : "=a"(Result)
                   : "a"(0x3E00u), "b"(static_cast<uint32_t>(Handle))
                   : "memory", "cc");
}

// Interrupt vectors through DOS functions 35h and 25h.
FarVector GetVector(uint8_t Number) {
  uint32_t Offset, Segment;
  __asm__ volatile("pushw %%es\n\t"
                   "int $0x21\n\t"
                   "movw %%es, %w1\n\t"
                   "popw %%es"
                   : "=b"(Offset), "=&c"(Segment)
                   : "a"(0x3500u | Number)
                   : "memory", "cc");
  FarVector Vector = {static_cast<uint16_t>(Offset), static_cast<uint16_t>(Segment)};
  return Vector;
}

void SetVector(uint8_t Number, FarVector Vector) {
  __asm__ volatile("pushw %%ds\n\t"
                   "movw %w2, %%ds\n\t"
                   "int $0x21\n\t"
                   "popw %%ds"
                   :
                   : "a"(0x2500u | Number), "d"(static_cast<uint32_t>(Vector.Offset)),
                     "r"(static_cast<uint32_t>(Vector.Segment))
                   : "memory", "cc");
}

uint16_t CodeSegment() {
  uint32_t Segment;
  __asm__("movw %%cs, %w0" : "=r"(Segment));
  return static_cast<uint16_t>(Segment);
}

} // namespace dos

namespace pc {
int32_t FileReadBeyond(int16_t Handle, void *Data, uint16_t Count) {
  uint8_t Bounce[dos::BOUNCE];
  int32_t Done = 0;
  while (Done < Count) {
    const uint16_t Part =
        static_cast<uint16_t>(Count - Done > dos::BOUNCE ? dos::BOUNCE : Count - Done);
    const int32_t Got = FileRead(Handle, Bounce, Part);
    if (Got < 0) return Done > 0 ? Done : -1;
    memcpy(static_cast<uint8_t *>(Data) + Done, Bounce, static_cast<size_t>(Got));
    Done += Got;
    if (Got < Part) break;
  }
  return Done;
}
} // namespace pc
