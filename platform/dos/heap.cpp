// The heap: first fit over a list of free blocks kept in address order, so
// that a released block merges with free neighbours. Every block starts
// with a 4-byte header; sizes are multiples of 4 and include the header.
#include <stddef.h>
#include <stdint.h>

#include "dos.h"
#include "pc.h"

namespace {

struct Block {
  uint16_t Size;
  uint16_t Next; // offset of the next free block, 0 at the end (free blocks only)
};

const uint16_t HEADER = sizeof(Block);
const uint16_t SMALLEST = 8;

uint16_t FreeList;
uint16_t HeapStart;
uint16_t HeapEnd;

Block *At(uint16_t Offset) { return reinterpret_cast<Block *>(static_cast<uintptr_t>(Offset)); }
uint16_t OffsetOf(const void *Pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Pointer));
}

} // namespace

namespace dos {
void HeapInit(uint16_t Start, uint16_t End) {
  HeapStart = static_cast<uint16_t>((Start + 3) & ~3);
  HeapEnd = static_cast<uint16_t>(End & ~3);
  FreeList = 0;
  if (HeapEnd > HeapStart && HeapEnd - HeapStart >= SMALLEST) {
    FreeList = HeapStart;
    At(HeapStart)->Size = static_cast<uint16_t>(HeapEnd - HeapStart);
    At(HeapStart)->Next = 0;
  }
}
} // namespace dos

namespace pc {

void *Allocate(size_t Size) {
  if (Size > 0xFFF0u) return nullptr;
  uint16_t Need = static_cast<uint16_t>((Size + HEADER + 3) & ~3u);
  if (Need < SMALLEST) Need = SMALLEST;
  for (uint16_t *Link = &FreeList; *Link != 0; Link = &At(*Link)->Next) {
    Block *Free = At(*Link);
    if (Free->Size < Need) continue;
    if (Free->Size - Need >= SMALLEST) {
      const uint16_t Rest = static_cast<uint16_t>(*Link + Need);
      At(Rest)->Size = static_cast<uint16_t>(Free->Size - Need);
      At(Rest)->Next = Free->Next;
      *Link = Rest;
      Free->Size = Need;
    } else {
      *Link = Free->Next;
    }
    return reinterpret_cast<uint8_t *>(Free) + HEADER;
  }
  return nullptr;
}

// A pointer that the heap did not hand out is left alone.
void Release(void *Pointer) {
  if (Pointer == nullptr) return;
  const uint16_t Offset = static_cast<uint16_t>(OffsetOf(Pointer) - HEADER);
  if (Offset < HeapStart || Offset >= HeapEnd || (Offset & 3) != 0) return;
  Block *Freed = At(Offset);
  uint16_t Previous = 0;
  uint16_t *Link = &FreeList;
  while (*Link != 0 && *Link < Offset) {
    Previous = *Link;
    Link = &At(*Link)->Next;
  }
  if (*Link == Offset) return; // already free
  Freed->Next = *Link;
  *Link = Offset;
  if (Freed->Next != 0 && Offset + Freed->Size == Freed->Next) {
    Freed->Size = static_cast<uint16_t>(Freed->Size + At(Freed->Next)->Size);
    Freed->Next = At(Freed->Next)->Next;
  }
  if (Previous != 0 && Previous + At(Previous)->Size == Offset) {
    At(Previous)->Size = static_cast<uint16_t>(At(Previous)->Size + Freed->Size);
    At(Previous)->Next = Freed->Next;
  }
}

} // namespace pc

// The language's own allocation functions use the same heap. Without
// exceptions a failed `new` cannot throw; classes that must see a null
// pointer declare their own non-throwing operator new.
void *operator new(size_t Size) { return pc::Allocate(Size); }
void *operator new[](size_t Size) { return pc::Allocate(Size); }
void operator delete(void *Pointer) noexcept { pc::Release(Pointer); }
void operator delete[](void *Pointer) noexcept { pc::Release(Pointer); }
void operator delete(void *Pointer, size_t) noexcept { pc::Release(Pointer); }
void operator delete[](void *Pointer, size_t) noexcept { pc::Release(Pointer); }
