// The browser's binding of the platform interface: that of the host layer
// (platform/host/pc_target.h: every access goes to the bound software
// adapter, through the same functions of pc_host.cpp, which pc_host.h
// declares with the calls both take as they are), with what the page
// shows taken on the way, and each port read first offered to the start-up
// (program/session.cpp), which sleeps there while a program polls for
// retrace. Found before the host's header through the include path.
#ifndef PLATFORM_WEB_PC_TARGET_H
#define PLATFORM_WEB_PC_TARGET_H

#include "pc_host.h"

namespace web {
// What the program did last, for the page: its port writes and video BIOS
// calls (a ring), and the offset of its last store into segment A000.
struct Access {
  enum Kind : uint32_t { Out8, Out16, Bios };
  uint32_t kind;
  uint32_t where; // port, or 10h for a BIOS call
  uint32_t value; // value written, or AX of the call
  uint32_t unused;
};
const int ACCESSES = 8;
struct Accesses {
  Access ring[ACCESSES];
  uint32_t count;      // in the ring, up to ACCESSES
  uint32_t next;       // where the next one goes
  uint32_t last_store; // offset of the last store + 1; 0 none yet
  uint32_t changes;    // counts the accesses above, so that the page sees when none came
};
extern Accesses accesses;

inline void Took(Access::Kind kind, uint32_t where, uint32_t value) {
  accesses.ring[accesses.next] = {kind, where, value, 0};
  accesses.next = (accesses.next + 1) % ACCESSES;
  if (accesses.count < ACCESSES) ++accesses.count;
  ++accesses.changes;
}
inline void Stored(uint16_t Segment, uint16_t Offset) {
  if (Segment == 0xA000) accesses.last_store = Offset + 1u;
  ++accesses.changes;
}

// Before each port read: where a wait for retrace gives the browser its turn.
void BeforePortRead(uint16_t Port);
} // namespace web

namespace pc {

inline void Out8(uint16_t Port, uint8_t Value) {
  web::Took(web::Access::Out8, Port, Value);
  host::PortOut8(Port, Value);
}
inline void Out16(uint16_t Port, uint16_t Value) {
  web::Took(web::Access::Out16, Port, Value);
  if (__builtin_expect(host::NearTimer(Port), 0)) return host::PortOut16(Port, Value);
  host::Bus().Out16(Port, Value);
}
inline uint8_t In8(uint16_t Port) {
  web::BeforePortRead(Port);
  return host::PortIn8(Port);
}
inline uint16_t In16(uint16_t Port) {
  web::BeforePortRead(Port);
  return host::PortIn16(Port);
}

inline uint8_t Peek8(uint16_t Segment, uint16_t Offset) {
  return host::MemoryRead8(host::Linear(Segment, Offset));
}
inline void Poke8(uint16_t Segment, uint16_t Offset, uint8_t Value) {
  web::Stored(Segment, Offset);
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

inline void FarFill(uint16_t Segment, uint16_t Offset, uint8_t Value, uint16_t Count) {
  if (Count) web::Stored(Segment, static_cast<uint16_t>(Offset + Count - 1));
  host::Bus().Fill(Segment, Offset, Value, Count);
}
inline void FarMove(uint16_t Segment, uint16_t To, uint16_t From, uint16_t Count) {
  if (Count) web::Stored(Segment, From < To ? To : static_cast<uint16_t>(To + Count - 1));
  host::Bus().Move(Segment, To, From, Count, From < To);
}

// Doubles are the hardware's own here.
inline uint16_t DoublePrecision() { return 0; }
inline void RestorePrecision(uint16_t) {}

inline void SetVideoMode(uint8_t Mode) {
  web::Took(web::Access::Bios, 0x10, Mode);
  host::BiosSetVideoMode(Mode);
}
inline void SetDacBlock(uint16_t First, uint16_t Count, const uint8_t *Table) {
  web::Took(web::Access::Bios, 0x10, 0x1012);
  host::BiosSetDacBlock(First, Count, Table);
}
inline void Font8x16(uint16_t *Segment, uint16_t *Offset) {
  web::Took(web::Access::Bios, 0x10, 0x1130);
  host::BiosFont8x16(*Segment, *Offset);
}

} // namespace pc

#include "pc_texels.h"

#endif
