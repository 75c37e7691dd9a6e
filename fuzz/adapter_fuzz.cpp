// Fuzz target: the software adapter on its own, fed streams of port reads
// and writes (bytes and words, any port), video memory reads and writes at
// any address, time, the two BIOS services and whole register sets, with a
// scan-out at the end of each stream.
//
// Besides what the sanitizers catch, the planes are arrays inside the
// adapter's State, where an overrun would go unseen; so each stream is held
// against what the bus may change: memory cycles and port reads leave every
// register alone, and a plane byte changes only at a plane offset that some
// store of the stream could reach.
#include <stddef.h>
#include <string.h>

#include <memory>
#include <vector>

#include "input.h"
#include "vga/adapter.h"

namespace {

using vga::Event;

const int MAX_OPERATIONS = 512;
const int MAX_STREAMS = 4; // each ends in a scan-out of up to 1024 x 1024
const uint32_t MAX_BLOCK = 2048;
const uint32_t MAX_DAC_BLOCK = 1024; // wraps around the 256 entries 4 times

// Registers and DAC: everything in a State before the planes.
const size_t REGISTER_BYTES = offsetof(vga::State, planes);
const size_t PLANE_BYTES = sizeof(vga::State::planes);

// Where a run starts: after power-on, after a mode 13h set, and in the
// unchained two-page mode that the system uses.
std::vector<vga::State> Starts;

uint16_t Port(fuzz::Input &in) {
  uint8_t b = in.U8();
  return b < 0xF0 ? static_cast<uint16_t>(0x3B0 + b % 0x30) : in.U16();
}

// Mostly the 128 KiB behind A0000, where every window lies.
uint32_t Address(fuzz::Input &in) {
  uint8_t b = in.U8();
  return b < 0xE0 ? 0xA0000 + (in.U16() | ((b & 1u) << 16)) : in.U32();
}

void CheckFrame(const vga::Frame &f) {
  FUZZ_CHECK(f.width >= 1 && f.width <= 1024 && f.height >= 1 && f.height <= 1024);
  FUZZ_CHECK(f.rgb.size() == static_cast<size_t>(f.width) * f.height);
  uint32_t bits = 0;
  for (uint32_t p : f.rgb)
    bits |= p;
  FUZZ_CHECK((bits >> 24) == 0);
}

class Stream {
public:
  explicit Stream(vga::Adapter &a) : a_(a), planes_(new uint8_t[PLANE_BYTES]) { Begin(); }

  void Begin() {
    memcpy(planes_.get(), a_.state().planes, PLANE_BYTES);
    a_.trace.Clear();
  }

  // A store at window offset o reaches plane offset o, o & ~1 or o & ~3
  // (planar, odd/even, Chain-4), and o is the address less A0000, B0000
  // or B8000: so the low 16 bits are those of the address, or those of
  // the address plus 8000h, within one group of four.
  void End() {
    std::vector<bool> reachable(0x4000);
    for (const Event &e : a_.trace.events) {
      if (e.kind != Event::Write || e.where < 0xA0000 || e.where >= 0xC0000) continue;
      reachable[(e.where & 0xFFFF) >> 2] = true;
      reachable[((e.where + 0x8000) & 0xFFFF) >> 2] = true;
    }
    const vga::State &s = a_.state();
    const uint32_t CHUNK = 256;
    for (int p = 0; p < 4; ++p)
      for (uint32_t at = 0; at < 0x10000; at += CHUNK) {
        const uint8_t *was = &planes_[p * 0x10000 + at], *now = &s.planes[p][at];
        if (memcmp(was, now, CHUNK) == 0) continue;
        for (uint32_t o = 0; o < CHUNK; ++o)
          if (was[o] != now[o]) FUZZ_CHECK(reachable[(at + o) >> 2]);
      }
    for (const auto &entry : s.dac)
      for (uint8_t c : entry)
        FUZZ_CHECK(c <= 0x3F);

    vga::Frame frame;
    a_.Scanout(frame);
    CheckFrame(frame);
    Begin();
  }

private:
  vga::Adapter &a_;
  std::unique_ptr<uint8_t[]> planes_;
};

// An operation that is no port write must leave the registers as they were.
template <typename F> void Unchanging(vga::Adapter &a, F f) {
  uint8_t before[REGISTER_BYTES];
  memcpy(before, &a.state(), REGISTER_BYTES);
  f();
  FUZZ_CHECK(memcmp(before, &a.state(), REGISTER_BYTES) == 0);
}

void Operation(vga::Adapter &a, fuzz::Input &in, Stream &stream, int &streams) {
  switch (in.U8() % 16) {
  case 0: {
    uint16_t port = Port(in);
    a.Out8(port, in.U8());
    break;
  }
  case 1: {
    uint16_t port = Port(in);
    a.Out16(port, in.U16());
    break;
  }
  case 2: {
    uint16_t port = Port(in);
    Unchanging(a, [&] { a.In8(port); });
    break;
  }
  case 3: {
    uint16_t port = Port(in);
    Unchanging(a, [&] { a.In16(port); });
    break;
  }
  case 4: {
    uint32_t address = Address(in);
    uint8_t value = in.U8();
    Unchanging(a, [&] { a.Write8(address, value); });
    break;
  }
  case 5: {
    uint32_t address = Address(in);
    Unchanging(a, [&] { a.Read8(address); });
    break;
  }
  case 6: { // a run of stores, as a fill or a copy makes it
    uint32_t address = Address(in);
    uint32_t count = in.U16() % MAX_BLOCK;
    uint8_t value = in.U8(), step = in.U8();
    Unchanging(a, [&] {
      for (uint32_t i = 0; i < count; ++i)
        a.Write8(address + i, static_cast<uint8_t>(value + i * step));
    });
    break;
  }
  case 7: {
    uint32_t address = Address(in);
    uint32_t count = in.U16() % MAX_BLOCK;
    Unchanging(a, [&] {
      for (uint32_t i = 0; i < count; ++i)
        a.Read8(address + i);
    });
    break;
  }
  case 8:
    a.Advance(in.U32());
    break;
  case 9:
    a.Advance(in.U64());
    break;
  case 10:
    vga::Bios(a).SetMode(in.U8());
    break;
  case 11: {
    uint16_t first = in.U16();
    uint16_t count = static_cast<uint16_t>(in.U16() % MAX_DAC_BLOCK);
    std::vector<uint8_t> table(3u * count);
    in.Bytes(table.data(), table.size());
    vga::Bios(a).SetDacBlock(first, count, table.data());
    break;
  }
  case 12: { // another register set, as a snapshot brings it; the planes stay
    auto s = std::make_unique<vga::State>(a.state());
    in.Bytes(reinterpret_cast<uint8_t *>(s.get()), REGISTER_BYTES);
    for (auto &entry : s->dac)
      for (uint8_t &c : entry)
        c &= 0x3F;
    a.Load(*s);
    break;
  }
  case 13:
    if (streams < MAX_STREAMS) {
      ++streams;
      stream.End();
    }
    break;
  case 14: {
    // The picture from any start address and pixel mask.
    if (streams >= MAX_STREAMS) break;
    ++streams;
    uint16_t start = in.U16();
    uint8_t mask = in.U8();
    vga::Frame frame;
    vga::Render(a.state(), start, mask, frame);
    CheckFrame(frame);
    break;
  }
  default: {
    // A listener sees the start address it was called for.
    if (in.U8() & 1) {
      a.OnFrame(nullptr);
      break;
    }
    vga::Adapter *adapter = &a;
    a.OnFrame([adapter] {
      const vga::State &s = adapter->state();
      FUZZ_CHECK(adapter->LatchedStart() == ((s.crtc[0x0C] << 8) | s.crtc[0x0D]));
    });
    break;
  }
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  vga::Adapter a;
  Starts.push_back(a.state());
  vga::Bios(a).SetMode(0x13);
  Starts.push_back(a.state());
  // Memory Mode 06, Maximum Scan Line 40, Underline 00, Mode Control E3.
  a.Out16(0x3C4, 0x0604);
  a.Out16(0x3D4, 0x4009);
  a.Out16(0x3D4, 0x0014);
  a.Out16(0x3D4, 0xE317);
  Starts.push_back(a.state());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  auto a = std::make_unique<vga::Adapter>();
  uint8_t start = in.U8() % Starts.size();
  if (start > 0) a->Load(Starts[start]);
  a->trace.on = true;
  Stream stream(*a);
  int streams = 0;
  for (int n = 0; n < MAX_OPERATIONS && !in.Empty(); ++n)
    Operation(*a, in, stream, streams);
  stream.End();
  return 0;
}
