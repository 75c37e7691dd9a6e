// A software model of an IBM VGA adapter: its registers behind the I/O
// ports, 256 KiB of video memory in four planes behind the CPU window, the
// DAC, the CRT timing with its vertical retrace, and the scan-out that a
// monitor would see. It knows registers, not the programs that drive them.
#ifndef VGA_ADAPTER_H
#define VGA_ADAPTER_H

#include <stdint.h>

#include <functional>
#include <vector>

#include "state.h"

namespace vga {

// One recorded access, in bus order. A 16-bit port write is one event (the
// whole word), recorded before the adapter splits it into index and value.
struct Event {
  enum Kind : uint8_t { In, Out, Read, Write, Bios };
  Kind kind;
  uint8_t width;  // 1 or 2 bytes; for Bios, 0
  bool from_bios; // made by the video BIOS on behalf of a call
  uint32_t where; // port, physical address, or for Bios the AX of the call
  uint32_t value; // value written or read; for Bios, 0
};

class Trace {
public:
  bool on = false;
  std::vector<Event> events;
  void Record(const Event &e) {
    if (on) events.push_back(e);
  }
  void Clear() { events.clear(); }
};

// The picture the monitor shows, one entry per VGA pixel, 0x00RRGGBB with
// 8 bits per channel (a DAC level v becomes v * 255 / 63, rounded).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
};

// Computes the picture for a state, from `start` (a CRTC start address), the
// way the CRTC, attribute controller and DAC would scan it out.
void Render(const State &s, uint16_t start, Frame &out);

class Adapter {
public:
  // Virtual: time moves only with bus activity, so runs are deterministic.
  // Wall: retrace follows the real clock at 70 Hz, for a person watching.
  enum class Clock { Virtual, Wall };

  Adapter(); // as after power-on and DOS: text mode 03h

  // The I/O bus.
  void Out8(uint16_t port, uint8_t value);
  void Out16(uint16_t port, uint16_t value);
  uint8_t In8(uint16_t port);
  uint16_t In16(uint16_t port);

  // The CPU's memory cycles at a physical address; only the window that the
  // Graphics Controller's memory map selects is decoded (reads elsewhere
  // return 0xFF, writes are lost).
  uint8_t Read8(uint32_t address);
  void Write8(uint32_t address, uint8_t value);

  // Timing.
  void SetClock(Clock c);
  uint64_t Now() const; // in dot clocks since power-on
  void Advance(uint64_t dots);
  bool InRetrace() const;
  // Called at the start of every vertical retrace, once the start address
  // has been latched for the next frame.
  void OnFrame(std::function<void()> listener);

  // What the monitor shows now: the latched start address applied to the
  // current memory and registers.
  void Scanout(Frame &out) const;
  uint16_t LatchedStart() const;

  // The whole state, as a snapshot file holds it.
  const State &state() const;
  void Load(const State &s);

  // The video BIOS brackets its work with these: the call is recorded as
  // one Bios event, and the accesses it makes are marked from_bios.
  void EnterBios(uint16_t ax);
  void LeaveBios();

  Trace trace;

private:
  // implementation
};

// The video BIOS, a client of the adapter: everything it does goes through
// the adapter's ports, as a program's own accesses would.
class Bios {
public:
  explicit Bios(Adapter &a) : adapter_(a) {}
  void SetMode(uint8_t al);                                                // int 10h AH = 00h
  void SetDacBlock(uint16_t first, uint16_t count, const uint8_t *table); // int 10h AX = 1012h

private:
  Adapter &adapter_;
};

} // namespace vga

#endif
