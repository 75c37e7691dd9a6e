// Fuzz target: the software adapter on its own, fed streams of port reads
// and writes (bytes and words, any port), video memory reads and writes at
// any address, string fills and moves, time, the two BIOS services and
// whole register sets, with a scan-out at the end of each stream.
//
// Every operation goes to two adapters: one with the trace off, which takes
// the fast paths for plain stores, Map Mask writes and block operations,
// and one with the trace on, where every access goes the full way, one bus
// cycle at a time. The two must agree on every value read, on the time, and
// at the end of each stream on their whole state.
//
// Besides what the sanitizers catch, the planes are arrays inside the
// adapter's State, where an overrun would go unseen; so the traced stream is
// held against what the bus may change: memory cycles and port reads leave
// every register alone, and a plane byte changes only at a plane offset that
// some store of the stream could reach.
#include <stddef.h>
#include <string.h>

#include <memory>
#include <vector>

#include "input.h"
#include "seen.h"
#include "vga/adapter.h"

namespace {

using vga::Event;

const int MAX_OPERATIONS = 512;
const int MAX_STREAMS = 2; // each ends in a scan-out of up to 1024 x 1024
const uint32_t MAX_BLOCK = 2048;
const uint32_t MAX_DAC_BLOCK = 1024; // wraps around the 256 entries 4 times
// Fills and moves of any length, up to 64 KiB, but not more than one
// full-length move (or two fills) an input: each traced byte is a cycle.
const uint32_t BLOCK_BYTES = 1u << 17;

// Registers and DAC: everything in a State before the planes.
const size_t REGISTER_BYTES = offsetof(vga::State, planes);
// The registers alone (61 bytes), which with the start address decide a scan-out.
const size_t REGISTER_BYTES_BEFORE_DAC = offsetof(vga::State, dac);
const size_t PLANE_BYTES = sizeof(vga::State::planes);

// The harness's own loops over whole frames and planes carry no coverage
// probes: they would cost more time than the adapter's code itself.
#define NO_PROBES __attribute__((no_sanitize("coverage")))

// A full mode set is 64 KiB of traced stores: one an input. The starts
// already are what mode sets lead to (03h after power-on, 13h, the unchained
// mode), so one mode set still goes from any of them to any mode.
const int MAX_MODE_SETS = 1;

// Where a run starts: after power-on, after a mode 13h set, and in the
// unchained two-page mode that the system uses. Each input's adapters are
// restored from one of these.
std::vector<std::unique_ptr<vga::Adapter>> Starts;

uint16_t Port(fuzz::Input &in) {
  uint8_t b = in.U8();
  return b < 0xF0 ? static_cast<uint16_t>(0x3B0 + b % 0x30) : in.U16();
}

// Mostly the 128 KiB behind A0000, where every window lies.
uint32_t Address(fuzz::Input &in) {
  uint8_t b = in.U8();
  return b < 0xE0 ? 0xA0000 + (in.U16() | ((b & 1u) << 16)) : in.U32();
}

// Mostly the segments of the windows.
uint16_t Segment(fuzz::Input &in) {
  static const uint16_t common[4] = {0xA000, 0xA800, 0xB000, 0xB800};
  uint8_t b = in.U8();
  return b < 0xF0 ? common[b & 3] : in.U16();
}

// The length of a fill or move: mostly up to 1023 bytes, any 16-bit count
// after an escape byte (F0-FF). Short blocks reach every case of the block
// paths (the window's and the segment's ends, overlaps, a retrace within
// the block, which Advance can bring near); long ones stay in reach.
uint16_t Count(fuzz::Input &in) {
  uint8_t b = in.U8();
  if (b >= 0xF0) return in.U16();
  return static_cast<uint16_t>(((b << 8) | in.U8()) % 1024);
}

// Up to a million pixels: a plain loop over the buffer, which needs no
// sanitizer check of its own on each of them.
__attribute__((no_sanitize("coverage", "address", "undefined"))) void
CheckFrame(const vga::Frame &f) {
  FUZZ_CHECK(f.width >= 1 && f.width <= 1024 && f.height >= 1 && f.height <= 1024);
  FUZZ_CHECK(f.rgb.size() == static_cast<size_t>(f.width) * f.height);
  uint32_t bits = 0;
  for (const uint32_t *p = f.rgb.data(), *end = p + f.rgb.size(); p != end; ++p)
    bits |= *p;
  FUZZ_CHECK((bits >> 24) == 0);
}

// The same adapter twice: `fast` untraced, `slow` traced. One pair for the
// whole run (an adapter is a quarter of a megabyte), restored for each input.
struct Twins {
  vga::Adapter fast, slow;
  int streams = 0;
  int mode_sets = 0;
  uint32_t block_bytes = 0;
  std::unique_ptr<uint8_t[]> planes{new uint8_t[PLANE_BYTES]}; // slow's, at a later stream's start
  // Slow's planes at the stream's start: for the first stream those of the
  // adapter it was restored from, which nothing changes; then `planes`.
  const uint8_t *before = nullptr;
  std::unique_ptr<uint8_t[]> reachable{new uint8_t[0x4000]}; // by groups of four offsets
  vga::Frame frame; // one picture buffer for the whole run: up to 4 MiB
  // The scan-out is decided by the registers, the start address and the
  // attribute index's PAS bit (see seen.h): each such set is drawn once.
  fuzz::Seen scanned, rendered;

  Twins() { slow.trace.on = true; }

  void Start(const vga::Adapter &from) {
    for (vga::Adapter *a : {&fast, &slow}) {
      a->Restore(from);
      a->OnFrame(nullptr);
      a->trace.Clear();
    }
    before = &from.state().planes[0][0];
    streams = 0;
    mode_sets = 0;
    block_bytes = 0;
  }

  void Load(const vga::State &s) {
    fast.Load(s);
    slow.Load(s);
  }

  // Applies f to both; what each returns must be the same.
  template <typename F> void Both(F f) {
    auto a = f(fast);
    auto b = f(slow);
    FUZZ_CHECK(a == b);
    FUZZ_CHECK(fast.Now() == slow.Now());
  }

  // An operation that is no port write must leave the registers as they were.
  template <typename F> void Unchanging(F f) {
    uint8_t before[REGISTER_BYTES];
    memcpy(before, &slow.state(), REGISTER_BYTES);
    Both(f);
    FUZZ_CHECK(fuzz::Same(before, &slow.state(), REGISTER_BYTES));
  }

  void Begin() {
    memcpy(planes.get(), slow.state().planes, PLANE_BYTES);
    before = planes.get();
    slow.trace.Clear();
  }

  // A store at window offset o reaches plane offset o, o & ~1 or o & ~3
  // (planar, odd/even, Chain-4), and o is the address less A0000, B0000
  // or B8000: so the low 16 bits are those of the address, or those of
  // the address plus 8000h, within one group of four.
  // `last`: no stream follows, so none begins.
  NO_PROBES void End(bool last) {
    const vga::State &s = slow.state();
    FUZZ_CHECK(fuzz::Same(&fast.state(), &s, sizeof s));
    FUZZ_CHECK(fast.Frames() == slow.Frames() && fast.LatchedStart() == slow.LatchedStart());
    FUZZ_CHECK(fast.LineDots() == slow.LineDots() && fast.FrameLines() == slow.FrameLines() &&
               fast.FrameDots() == slow.FrameDots() && fast.clock() == slow.clock());
    for (int p = 0; p < 4; ++p)
      FUZZ_CHECK(fast.Latch(p) == slow.Latch(p));
    FUZZ_CHECK(fast.DacMask() == slow.DacMask() && fast.AttrIndex() == slow.AttrIndex() &&
               fast.AttrExpectsData() == slow.AttrExpectsData() &&
               fast.UnknownAccesses() == slow.UnknownAccesses());

    memset(reachable.get(), 0, 0x4000);
    for (const Event &e : slow.trace.events) {
      if (e.kind != Event::Write || e.where < 0xA0000 || e.where >= 0xC0000) continue;
      reachable[(e.where & 0xFFFF) >> 2] = true;
      reachable[((e.where + 0x8000) & 0xFFFF) >> 2] = true;
    }
    const uint32_t CHUNK = 256;
    for (int p = 0; p < 4; ++p)
      for (uint32_t at = 0; at < 0x10000; at += CHUNK) {
        const uint8_t *was = &before[p * 0x10000 + at], *now = &s.planes[p][at];
        if (fuzz::Same(was, now, CHUNK)) continue;
        for (uint32_t o = 0; o < CHUNK; ++o)
          if (was[o] != now[o]) FUZZ_CHECK(reachable[(at + o) >> 2]);
      }
    for (const auto &entry : s.dac)
      for (uint8_t c : entry)
        FUZZ_CHECK(c <= 0x3F);

    uint8_t key[fuzz::Seen::KEY_BYTES];
    memcpy(key, &s, REGISTER_BYTES_BEFORE_DAC);
    uint16_t start = fast.LatchedStart();
    memcpy(key + REGISTER_BYTES_BEFORE_DAC, &start, 2);
    key[REGISTER_BYTES_BEFORE_DAC + 2] = fast.AttrIndex() & 0x20;
    if (!scanned.Before(key, REGISTER_BYTES_BEFORE_DAC + 3)) {
      fast.Scanout(frame);
      CheckFrame(frame);
    }
    if (!last) Begin();
  }
};

void Operation(Twins &t, fuzz::Input &in) {
  switch (in.U8() % 18) {
  case 0: {
    uint16_t port = Port(in);
    uint8_t value = in.U8();
    t.Both([&](vga::Adapter &a) { return a.Out8(port, value), 0; });
    break;
  }
  case 1: {
    uint16_t port = Port(in);
    uint16_t value = in.U16();
    t.Both([&](vga::Adapter &a) { return a.Out16(port, value), 0; });
    break;
  }
  case 2: {
    uint16_t port = Port(in);
    t.Unchanging([&](vga::Adapter &a) { return a.In8(port); });
    break;
  }
  case 3: {
    uint16_t port = Port(in);
    t.Unchanging([&](vga::Adapter &a) { return a.In16(port); });
    break;
  }
  case 4: {
    uint32_t address = Address(in);
    uint8_t value = in.U8();
    t.Unchanging([&](vga::Adapter &a) { return a.Write8(address, value), 0; });
    break;
  }
  case 5: {
    uint32_t address = Address(in);
    t.Unchanging([&](vga::Adapter &a) { return a.Read8(address); });
    break;
  }
  case 6: { // a run of stores, as a loop of single stores makes it
    uint32_t address = Address(in);
    uint32_t count = in.U16() % MAX_BLOCK;
    uint8_t value = in.U8(), step = in.U8();
    t.Unchanging([&](vga::Adapter &a) {
      for (uint32_t i = 0; i < count; ++i)
        a.Write8(address + i, static_cast<uint8_t>(value + i * step));
      return 0;
    });
    break;
  }
  case 7: {
    uint32_t address = Address(in);
    uint32_t count = in.U16() % MAX_BLOCK;
    t.Unchanging([&](vga::Adapter &a) {
      uint32_t sum = 0;
      for (uint32_t i = 0; i < count; ++i)
        sum = sum * 31 + a.Read8(address + i);
      return sum;
    });
    break;
  }
  case 8:
    t.Both([&, dots = in.U32()](vga::Adapter &a) { return a.Advance(dots), 0; });
    break;
  case 9:
    t.Both([&, dots = in.U64()](vga::Adapter &a) { return a.Advance(dots), 0; });
    break;
  case 10: {
    uint8_t mode = in.U8();
    if (t.mode_sets++ >= MAX_MODE_SETS) break;
    t.Both([&](vga::Adapter &a) { return vga::Bios(a).SetMode(mode), 0; });
    break;
  }
  case 11: {
    uint16_t first = in.U16();
    uint16_t count = static_cast<uint16_t>(in.U16() % MAX_DAC_BLOCK);
    std::vector<uint8_t> table(3u * count);
    in.Bytes(table.data(), table.size());
    t.Both(
        [&](vga::Adapter &a) { return vga::Bios(a).SetDacBlock(first, count, table.data()), 0; });
    break;
  }
  case 12: { // another register set, as a snapshot brings it; the planes stay
    auto s = std::make_unique<vga::State>(t.slow.state());
    in.Bytes(reinterpret_cast<uint8_t *>(s.get()), REGISTER_BYTES);
    for (auto &entry : s->dac)
      for (uint8_t &c : entry)
        c &= 0x3F;
    t.Load(*s);
    break;
  }
  case 13:
    if (t.streams < MAX_STREAMS) {
      ++t.streams;
      t.End(false);
    }
    break;
  case 14: {
    // The picture from any start address and pixel mask.
    if (t.streams >= MAX_STREAMS) break;
    ++t.streams;
    uint16_t start = in.U16();
    uint8_t mask = in.U8();
    uint8_t key[fuzz::Seen::KEY_BYTES];
    memcpy(key, &t.fast.state(), REGISTER_BYTES_BEFORE_DAC);
    memcpy(key + REGISTER_BYTES_BEFORE_DAC, &start, 2);
    if (t.rendered.Before(key, REGISTER_BYTES_BEFORE_DAC + 2)) break;
    vga::Render(t.fast.state(), start, mask, t.frame);
    CheckFrame(t.frame);
    break;
  }
  case 15: { // rep stosb
    uint16_t segment = Segment(in), offset = in.U16();
    uint8_t value = in.U8();
    uint16_t count = Count(in);
    if ((t.block_bytes += count) > BLOCK_BYTES) break;
    t.Unchanging([&](vga::Adapter &a) { return a.Fill(segment, offset, value, count), 0; });
    break;
  }
  case 16: { // rep movsb, either direction
    uint16_t segment = Segment(in), to = in.U16(), from = in.U16(), count = Count(in);
    bool down = in.U8() & 1;
    if ((t.block_bytes += 2u * count) > BLOCK_BYTES) break;
    t.Unchanging([&](vga::Adapter &a) { return a.Move(segment, to, from, count, down), 0; });
    break;
  }
  default: {
    // A listener sees the start address it was called for.
    bool off = in.U8() & 1;
    for (vga::Adapter *a : {&t.fast, &t.slow}) {
      if (off) {
        a->OnFrame(nullptr);
        continue;
      }
      a->OnFrame([a] {
        const vga::State &s = a->state();
        FUZZ_CHECK(a->LatchedStart() == ((s.crtc[0x0C] << 8) | s.crtc[0x0D]));
      });
    }
    break;
  }
  }
}

Twins *Pair;

} // namespace

// Each start is a fresh adapter that has loaded the state, as a run began
// before the adapters were kept: the clock at 0, the index latches of
// power-on.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  vga::Adapter a;
  std::vector<vga::State> states;
  states.push_back(a.state());
  vga::Bios(a).SetMode(0x13);
  states.push_back(a.state());
  // Memory Mode 06, Maximum Scan Line 40, Underline 00, Mode Control E3.
  a.Out16(0x3C4, 0x0604);
  a.Out16(0x3D4, 0x4009);
  a.Out16(0x3D4, 0x0014);
  a.Out16(0x3D4, 0xE317);
  states.push_back(a.state());
  for (size_t i = 0; i < states.size(); ++i) {
    Starts.push_back(std::make_unique<vga::Adapter>());
    if (i > 0) Starts.back()->Load(states[i]);
  }
  Pair = new Twins;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  Twins &t = *Pair;
  t.Start(*Starts[in.U8() % Starts.size()]);
  for (int n = 0; n < MAX_OPERATIONS && !in.Empty(); ++n)
    Operation(t, in);
  t.End(true);
  return 0;
}
