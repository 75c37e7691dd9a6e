// Start-up and exit of a DOS program: memory and coprocessor checks, the
// floating-point control word and fault handler, global constructors,
// main (called from crt0.S), destructors and the return to DOS.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "dos.h"
#include "pc.h"

extern "C" {
// Provided by the linker script.
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
extern void (*__fini_array_start[])();
extern void (*__fini_array_end[])();
extern char __bss_end[];

// Entry points in crt0.S.
void DosFpuInterrupt();
void DosBreakInterrupt();

// Where the stack began (crt0.S): the fault handlers start their stack
// there again.
uint32_t DosStackTop;

FarVector DosOldBreak;
FarVector DosOldFpu; // what interrupt 75h pointed to before the program

// main's arguments: the command tail split at blanks and tabs (DOS passes
// no program name: argv[0] is empty), argv[argc] null.
const int32_t DOS_MAX_ARGS = 64;
int32_t DosArgc;
char *DosArgv[DOS_MAX_ARGS + 2];
extern volatile uint8_t DosPsp[256];
}

namespace {
using dos::CodeSegment;
using dos::GetVector;
using dos::SetVector;

// Kept free below the stack's start; the heap takes what is left of the
// segment below it, and memory beyond (memory.cpp). The deepest use
// measured (make dos-stack, in DOSBox, QEMU and Bochs) is WALK's, 3.6 KiB
// (a face cut to the view, in the frame's loop); WIREDEMO's is 3.1 KiB.
// 5 KiB leaves more than 1.4 KiB of it for the interrupt handlers of the
// BIOS, DOS and resident programs that run on this stack (the emulators'
// BIOS timer took 18 to 56 bytes); make dos-stack fails when a program
// leaves less than 1.25 KiB.
const uint16_t STACK_RESERVE = 0x1400;

// Coprocessor control word: precision control 11 (64-bit significand),
// rounding to nearest, invalid operation (bit 0), zero divide (bit 2) and
// overflow (bit 3) unmasked; denormal operand (1), underflow (4) and
// precision (5) masked; bit 6 is reserved and reads 1 on the 387.
const uint16_t FPU_CONTROL = 0x0372;

const uint8_t FPU_VECTOR = 0x75;   // IRQ 13 on the slave interrupt controller
const uint8_t BREAK_VECTOR = 0x23; // DOS's Ctrl-C exit

bool Hooked;
bool Irq13WasMasked;

// The command tail: its length at 80h of the program segment prefix, the
// text from 81h, ending in a carriage return.
char ArgText[128];
char NoName[1];

void SplitCommandTail() {
  int32_t Length = DosPsp[0x80];
  if (Length > 126) Length = 126;
  for (int32_t i = 0; i < Length && DosPsp[0x81 + i] != '\r'; ++i)
    ArgText[i] = static_cast<char>(DosPsp[0x81 + i]);
  DosArgv[0] = NoName;
  DosArgc = 1;
  for (char *p = ArgText; *p;) {
    while (*p == ' ' || *p == '\t')
      *p++ = 0;
    if (!*p) break;
    if (DosArgc <= DOS_MAX_ARGS) DosArgv[DosArgc++] = p;
    while (*p && *p != ' ' && *p != '\t')
      ++p;
  }
  DosArgv[DosArgc] = nullptr;
}


inline void Out8(uint16_t Port, uint8_t Value) {
  __asm__ volatile("outb %b0, %w1" : : "a"(Value), "Nd"(Port));
}
inline uint8_t In8(uint16_t Port) {
  uint8_t Value;
  __asm__ volatile("inb %w1, %b0" : "=a"(Value) : "Nd"(Port));
  return Value;
}

// FNINIT and FNSTSW do not wait for a coprocessor, so they are safe to run
// on a machine without one: the status word then keeps the value put there.
bool HasCoprocessor() {
  uint16_t Status = 0x5A5A, Control = 0;
  __asm__ volatile("fninit\n\tfnstsw %0\n\tfnstcw %1" : "+m"(Status), "+m"(Control));
  return (Status & 0xFF) == 0 && (Control & 0x103F) == 0x003F;
}

#ifdef DOS_STACK_PROBE
// A build made to measure the stack (make dos-stack): the free part of the
// stack's reserve is painted at start; at the end, the lowest byte no
// longer painted gives the deepest use, on standard output (which a test
// can redirect to a file) as "stack: N of M bytes used, interrupts K": K
// is what the interrupt handlers (the BIOS's timer, and whatever is hooked
// into it) took below the stack pointer while the start waited for a few
// timer ticks.
const uint8_t STACK_PAINT = 0x5A;
uint32_t StackFloor;
uint32_t InterruptUse;

// Both inlined: a call would write its own frame into what they paint and read.
__attribute__((always_inline)) inline void PaintStack(uint32_t Top) {
  for (uint32_t Byte = StackFloor; Byte < Top; ++Byte)
    *reinterpret_cast<volatile uint8_t *>(Byte) = STACK_PAINT;
}

__attribute__((always_inline)) inline uint32_t LowestTouched() {
  uint32_t Lowest = StackFloor;
  while (Lowest < DosStackTop && *reinterpret_cast<volatile uint8_t *>(Lowest) == STACK_PAINT)
    ++Lowest;
  return Lowest;
}

void ReportStack() {
  char Line[80];
  snprintf(Line, sizeof Line, "stack: %u of %u bytes used, interrupts %u\n",
           static_cast<unsigned>(DosStackTop - LowestTouched()), static_cast<unsigned>(DosStackTop - StackFloor),
           static_cast<unsigned>(InterruptUse));
  dos::WriteText(dos::STDOUT, Line);
}
#endif

[[noreturn]] void Terminate(uint8_t Status) {
  __asm__ volatile("int $0x21" : : "a"(0x4C00u | Status) : "memory");
  __builtin_unreachable();
}

} // namespace

// Every way out comes here: the extended memory goes back with the vectors.
extern "C" void DosRestoreVectors() {
  dos::MemoryRelease();
  if (!Hooked) return;
  Hooked = false;
  SetVector(FPU_VECTOR, DosOldFpu);
  SetVector(BREAK_VECTOR, DosOldBreak);
  if (Irq13WasMasked) Out8(0xA1, In8(0xA1) | 0x20);
}

extern "C" void DosStart() {
  uint32_t Stack;
  __asm__("movl %%esp, %0" : "=r"(Stack));
  uint32_t HeapStart = reinterpret_cast<uintptr_t>(__bss_end);
  if (HeapStart + STACK_RESERVE > Stack) {
    dos::WriteText(dos::STDERR, "Not enough memory\n");
    Terminate(1);
  }
  if (!HasCoprocessor()) {
    dos::WriteText(dos::STDERR, "This program needs a 387 or later floating-point unit\n");
    Terminate(1);
  }
#ifdef DOS_STACK_PROBE
  // Up to this function's own frame: nothing below it is in use yet (the
  // loops are inlined and push nothing).
  StackFloor = Stack - STACK_RESERVE;
  PaintStack(Stack);
  uint32_t Here;
  __asm__ volatile("movl %%esp, %0" : "=r"(Here));
  for (int32_t Tick = 0; Tick < 3; ++Tick)
    __asm__ volatile("sti\n\thlt" ::: "memory");
  InterruptUse = Here - LowestTouched();
  PaintStack(Stack);
#endif
  dos::MemoryInit(HeapStart, Stack - STACK_RESERVE);

  DosOldFpu = GetVector(FPU_VECTOR);
  DosOldBreak = GetVector(BREAK_VECTOR);
  const uint16_t Segment = CodeSegment();
  SetVector(
      FPU_VECTOR,
      FarVector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&DosFpuInterrupt)), Segment});
  SetVector(
      BREAK_VECTOR,
      FarVector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&DosBreakInterrupt)), Segment});
  Hooked = true;
  // IRQ 13 must reach the processor: unmask it on the slave controller
  // (an AT BIOS does so when it finds a coprocessor; not every one does).
  const uint8_t Mask = In8(0xA1);
  Irq13WasMasked = (Mask & 0x20) != 0;
  if (Irq13WasMasked) Out8(0xA1, Mask & ~0x20);

  __asm__ volatile("fninit\n\tfldcw %0" : : "m"(FPU_CONTROL));
  pc::TickCount(); // the clock counts from here
  SplitCommandTail();

  for (void (**Constructor)() = __init_array_start; Constructor != __init_array_end; ++Constructor)
    (*Constructor)();
}

namespace dos {
[[noreturn]] void Exit(uint8_t Status) {
  for (void (**Destructor)() = __fini_array_end; Destructor != __fini_array_start;)
    (*--Destructor)();
  // An exception of the last floating-point instruction is reported only
  // when the next one runs: let it come in while the handler is in place.
  __asm__ volatile("fwait" ::: "memory");
#ifdef DOS_STACK_PROBE
  ReportStack();
#endif
  HeapCheck();
  DosRestoreVectors();
  Terminate(Status);
}

[[noreturn]] void HeapBroken(uint32_t Size) {
  char Line[80];
  if (Size == 0)
    snprintf(Line, sizeof Line, "heap: a block was written past its end, over the next one\n");
  else
    snprintf(Line, sizeof Line, "heap: a block of %u bytes was written past its end\n",
             static_cast<unsigned>(Size));
  WriteText(STDERR, Line);
  DosRestoreVectors();
  Terminate(1);
}
} // namespace dos

extern "C" [[noreturn]] void DosExit(int32_t Status) { dos::Exit(static_cast<uint8_t>(Status)); }

// A divide overflow (interrupt 00h, from crt0.S): one line, as DOS says it,
// and status 3, as for the other faults.
extern "C" [[noreturn]] void DosDivideFault() {
  dos::WriteText(dos::STDERR, "Divide overflow\nAbnormal program termination\n");
  DosRestoreVectors();
  Terminate(3);
}

// Runs on a fresh stack (crt0.S) with interrupts enabled again; never returns to
// the interrupted code.
extern "C" [[noreturn]] void DosFpuFault() {
  Out8(0xF0, 0);    // release the coprocessor's busy latch
  Out8(0xA0, 0x20); // end of interrupt: slave controller
  Out8(0x20, 0x20); // and master
  uint16_t Status;
  __asm__ volatile("fnstsw %0\n\tfnclex" : "=m"(Status));
  const char *Kind = "Domain";
  if (!(Status & 0x01)) {
    if (Status & 0x04)
      Kind = "Divide by 0";
    else if (Status & 0x08)
      Kind = "Overflow";
  }
  dos::WriteText(dos::STDERR, "Floating point error: ");
  dos::WriteText(dos::STDERR, Kind);
  dos::WriteText(dos::STDERR, ".\nAbnormal program termination\n");
  __asm__ volatile("fninit" ::: "memory");
  DosRestoreVectors();
  Terminate(3);
}
