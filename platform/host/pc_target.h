// Host implementation of the platform interface: every port and memory
// access goes to the software VGA adapter that the host layer has bound.
// The adapter's Write8, Out16, In8 and In16 are inline: a store, a Map Mask
// write or a status poll that needs no register logic costs no call (see
// vga/adapter.h), and so are the calls here that lead to them, in sanitizer
// builds too (VGA_FAST_PATH).
#ifndef PLATFORM_HOST_PC_TARGET_H
#define PLATFORM_HOST_PC_TARGET_H

#include "pc_host.h"

namespace pc {

// Ports 40h-43h are the interval timer's (pit.h), beside the adapter.
inline void Out8(uint16_t Port, uint8_t Value) { host::PortOut8(Port, Value); }
VGA_FAST_PATH void Out16(uint16_t Port, uint16_t Value) {
  if (__builtin_expect(host::NearTimer(Port), 0)) return host::PortOut16(Port, Value);
  host::Bus().Out16(Port, Value);
}
VGA_FAST_PATH uint8_t In8(uint16_t Port) {
  if (__builtin_expect(host::IsTimerPort(Port), 0)) return host::PortIn8(Port);
  return host::Bus().In8(Port);
}
VGA_FAST_PATH uint16_t In16(uint16_t Port) {
  if (__builtin_expect(host::NearTimer(Port), 0)) return host::PortIn16(Port);
  return host::Bus().In16(Port);
}

inline uint8_t Peek8(uint16_t Segment, uint16_t Offset) {
  return host::MemoryRead8(host::Linear(Segment, Offset));
}
VGA_FAST_PATH void Poke8(uint16_t Segment, uint16_t Offset, uint8_t Value) {
  host::Bus().Write8(host::Linear(Segment, Offset), Value);
}
// A word access is two byte cycles, low byte first; the offset wraps.
inline uint16_t Peek16(uint16_t Segment, uint16_t Offset) {
  uint16_t Low = Peek8(Segment, Offset);
  return static_cast<uint16_t>(Low | (Peek8(Segment, static_cast<uint16_t>(Offset + 1)) << 8));
}
inline void Poke16(uint16_t Segment, uint16_t Offset, uint16_t Value) {
  Poke8(Segment, Offset, static_cast<uint8_t>(Value));
  Poke8(Segment, static_cast<uint16_t>(Offset + 1), static_cast<uint8_t>(Value >> 8));
}

// The adapter does a block as the byte cycles would, in one call.
inline void FarFill(uint16_t Segment, uint16_t Offset, uint8_t Value, uint16_t Count) {
  host::Bus().Fill(Segment, Offset, Value, Count);
}
inline void FarMove(uint16_t Segment, uint16_t To, uint16_t From, uint16_t Count) {
  host::Bus().Move(Segment, To, From, Count, From < To);
}

// Doubles are the hardware's own here.
inline uint16_t DoublePrecision() { return 0; }
inline void RestorePrecision(uint16_t) {}

inline void SetVideoMode(uint8_t Mode) { host::BiosSetVideoMode(Mode); }
inline void SetDacBlock(uint16_t First, uint16_t Count, const uint8_t *Table) {
  host::BiosSetDacBlock(First, Count, Table);
}
inline void Font8x16(uint16_t *Segment, uint16_t *Offset) {
  host::BiosFont8x16(*Segment, *Offset);
}

} // namespace pc

#include "pc_texels.h"

#endif
