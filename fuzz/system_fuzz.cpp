// Fuzz target: the display mode and the colour ramps through their public
// operations, with any arguments, on the software adapter.
//
// An input is a program of operations: PUTPIXEL, WuLine, Blitter, FlipPage,
// COLOUR::Set or a new COLOUR, time passing, and a new GRAPHICSMODE (any
// mode number, with the heap running out after a few blocks). After each operation the
// adapter's trace and state are held against what the operation may do:
// which ports it uses, which bytes of video memory it writes, what the DAC
// and the start address hold afterwards. A failed check aborts, like a
// sanitizer report, and libFuzzer keeps the input.
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "colour/colour.h"
#include "host.h"
#include "input.h"
#include "mode/mode.h"
#include "vga/adapter.h"

namespace {

using vga::Event;

const uint32_t WINDOW = 0xA0000; // segment 0xA000
const uint32_t ROW_BYTES = 80;
const int MAX_OPERATIONS = 256;
// FlipPage polls Input Status for up to two frames (some 30000 port reads):
// two flips an input, one to each page, each from a point of a frame that
// the input chooses (see Lead); a third would be the first again.
const int MAX_FLIPS = 2;
// Lines of any length, but not hundreds of 65535-pixel ones in one input.
const uint32_t LINE_STEPS = 1u << 18;

// The adapter as the mode set leaves it, and the object that set it. That
// object's row tables stay allocated for the whole run, as they always do.
// Every run starts from Start: a fresh adapter that has loaded Ready.
vga::State *Ready;
GRAPHICSMODE *First;
vga::Adapter *Start;
// The two runs' adapters, kept from input to input (a new adapter costs a
// quarter of a megabyte of fresh memory) and restored from Start.
vga::Adapter *Adapters[2];

struct Run {
  Run(vga::Adapter &adapter, bool checked) : adapter(adapter), checked(checked) {
    adapter.trace.on = checked;
  }
  vga::Adapter &adapter;
  bool checked; // traced, and held against the checks
  GRAPHICSMODE *mode = First;
  COLOUR own; // the ramp the lines use, until a new one is made
  COLOUR *colour = &own;
  std::vector<COLOUR *> colours; // made on the heap by this run
  int flips = 0;
  uint32_t line_steps = 0;
  bool mode_set = false; // a second full mode set per input adds nothing but time
  std::vector<GRAPHICSMODE *> made;

  const std::vector<Event> &Events() const { return adapter.trace.events; }
  const vga::State &State() const { return adapter.state(); }
};

// A coordinate: mostly on the page or near it (-256 to 767), any 16-bit
// value after an escape byte (F0-FF). Lines and blocks then mostly have the
// sizes a program draws, and each input does more of them; the far values,
// and the lines of tens of thousands of steps between them, stay in reach.
int16_t Coordinate(fuzz::Input &in) {
  uint8_t b = in.U8();
  if (b >= 0xF0) return in.I16();
  return static_cast<int16_t>(((b << 8) | in.U8()) % 1024 - 256);
}

// The far edge of a block that begins at `from`: mostly up to 63 pixels
// past it (or a few before it: an empty block), any 16-bit value after an
// escape byte.
int16_t Edge(fuzz::Input &in, int16_t from) {
  uint8_t b = in.U8();
  if (b >= 0xF0) return in.I16();
  return static_cast<int16_t>(from + b % 72 - 8);
}

// The bytes of the drawing page, as window offsets: Offset to Offset + 80 Length.
bool InDrawingPage(const GRAPHICSMODE &m, uint32_t address) {
  return address >= WINDOW + m.Offset &&
         address < WINDOW + m.Offset + ROW_BYTES * static_cast<uint32_t>(m.Length);
}

bool OnPage(const GRAPHICSMODE &m, int16_t x, int16_t y) {
  return x >= 0 && x < m.Width && y >= 0 && y < m.Length;
}

uint8_t PixelAt(const Run &r, int16_t x, int16_t y) {
  return r.State().planes[x & 3][r.mode->Offset + ROW_BYTES * y + (x >> 2)];
}

// A Map Mask write of one plane, as SELECTPAGE makes it.
bool IsPlaneSelect(const Event &e) {
  uint32_t mask = e.value >> 8;
  return e.kind == Event::Out && e.width == 2 && e.where == 0x3C4 && (e.value & 0xFF) == 2 &&
         (mask == 1 || mask == 2 || mask == 4 || mask == 8);
}

void PutPixel(Run &r, fuzz::Input &in) {
  int16_t x = Coordinate(in), y = Coordinate(in), colour = in.I16();
  r.mode->PUTPIXEL(x, y, colour);
  if (!r.checked) return;
  const std::vector<Event> &e = r.Events();
  if (!OnPage(*r.mode, x, y)) {
    FUZZ_CHECK(e.empty());
    return;
  }
  uint32_t at = r.mode->Offset + ROW_BYTES * y + (x >> 2);
  FUZZ_CHECK(e.size() == 2);
  FUZZ_CHECK(IsPlaneSelect(e[0]) && (e[0].value >> 8) == (1u << (x & 3)));
  FUZZ_CHECK(e[1].kind == Event::Write && e[1].where == WINDOW + at &&
             e[1].value == static_cast<uint8_t>(colour));
  FUZZ_CHECK(PixelAt(r, x, y) == static_cast<uint8_t>(colour));
}

void Line(Run &r, fuzz::Input &in) {
  int16_t x0 = Coordinate(in), y0 = Coordinate(in), x1 = Coordinate(in), y1 = Coordinate(in);
  int32_t dx = x1 - x0, dy = y1 - y0;
  uint32_t major = static_cast<uint32_t>(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
  if ((r.line_steps += major) > LINE_STEPS) return;
  r.mode->WuLine(x0, y0, x1, y1, r.colour);
  if (!r.checked) return;
  // Every store is a pixel of the drawing page, after its plane select; a
  // line of major length n makes at most 2 n + 2 of them.
  uint32_t stores = 0;
  const std::vector<Event> &e = r.Events();
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i].kind == Event::Write) {
      FUZZ_CHECK(InDrawingPage(*r.mode, e[i].where));
      FUZZ_CHECK(i > 0 && IsPlaneSelect(e[i - 1]));
      ++stores;
    } else {
      FUZZ_CHECK(IsPlaneSelect(e[i]));
    }
  }
  FUZZ_CHECK(stores <= 2 * major + 2);
  // Both end points are drawn at full intensity, and nothing draws over them.
  uint8_t full = static_cast<uint8_t>(r.colour->BaseColour);
  if (OnPage(*r.mode, x0, y0)) FUZZ_CHECK(PixelAt(r, x0, y0) == full);
  if (OnPage(*r.mode, x1, y1)) FUZZ_CHECK(PixelAt(r, x1, y1) == full);
}

void Blit(Run &r, fuzz::Input &in) {
  int16_t dx = Coordinate(in), dy = Coordinate(in), dl = Coordinate(in), dt = Coordinate(in);
  int16_t dr = Edge(in, dl), db = Edge(in, dt);
  static vga::State *const before = new vga::State;
  static vga::State *const expected = new vga::State;
  if (!r.checked) return r.mode->Blitter(dx, dy, dl, dt, dr, db);
  *before = r.State();
  r.mode->Blitter(dx, dy, dl, dt, dr, db);

  // Each store is a byte of the first page, right after the read of the
  // second-page byte it copies; one call moves its whole block by one
  // displacement. Write mode 1 stores the latches: all four planes of the
  // source byte.
  *expected = *before;
  const uint32_t page = ROW_BYTES * static_cast<uint32_t>(r.mode->Length);
  const std::vector<Event> &e = r.Events();
  bool have_shift = false;
  uint32_t shift = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i].kind == Event::Read) {
      FUZZ_CHECK(e[i].where >= WINDOW + 0x8000 && e[i].where < WINDOW + 0x8000 + page);
      FUZZ_CHECK(i + 1 < e.size() && e[i + 1].kind == Event::Write);
    } else if (e[i].kind == Event::Write) {
      FUZZ_CHECK(e[i].where >= WINDOW && e[i].where < WINDOW + page);
      FUZZ_CHECK(i > 0 && e[i - 1].kind == Event::Read);
      uint32_t from = e[i - 1].where - WINDOW, to = e[i].where - WINDOW;
      if (!have_shift) shift = from - to;
      have_shift = true;
      FUZZ_CHECK(from - to == shift);
      for (int p = 0; p < 4; ++p)
        expected->planes[p][to] = before->planes[p][from];
    }
  }
  FUZZ_CHECK(fuzz::Same(expected->planes, r.State().planes, sizeof expected->planes));
  FUZZ_CHECK((r.State().seq[2] & 0x0F) == 0x0F);
  FUZZ_CHECK(r.State().gc[5] == before->gc[5]);
}

// Where in a frame a flip starts. Its two waits poll Input Status, a port
// read at a time, until a retrace under way ends and the next one begins:
// the time up to that retrace says nothing that the checks do not see from
// a few lines before it, and costs thousands of reads a frame. So a flip
// mostly starts 1 to 3200 dots (four lines) before a retrace begins, where
// it also meets a retrace that begins between its two start address writes;
// when the first byte's low five bits are 10h (one value in 32, and neither
// 00 nor FF, the bytes that inputs are full of), up to four lines after one
// has begun: in the retrace, or just past it, each a wait of a whole frame.
void Lead(Run &r, fuzz::Input &in) {
  vga::Adapter &a = r.adapter;
  uint8_t how = in.U8();
  const uint64_t lines = 4 * static_cast<uint64_t>(a.LineDots());
  uint64_t near = in.U16() % lines;
  uint64_t to = a.DotsToRetrace();
  if ((how & 0x1F) == 0x10) {
    a.Advance(to + near);
    return;
  }
  // 100 dots before for a 0, as at the end of the input: within a port
  // cycle of the retrace, the first poll already finds it begun.
  uint64_t before = (near + 100) % lines + 1;
  a.Advance(to > before ? to - before : 0);
}

void Flip(Run &r, fuzz::Input &in) {
  Lead(r, in);
  if (r.flips++ >= MAX_FLIPS) return;
  uint16_t page = r.mode->Page;
  // The polls are not traced (tens of thousands of them); instead, the
  // start address is the only register that may change, and no memory.
  static vga::State *const before = new vga::State;
  *before = r.State();
  uint64_t frames = r.adapter.Frames();
  r.adapter.trace.on = false;
  r.mode->FlipPage();
  r.adapter.trace.on = r.checked;
  bool in_retrace = r.adapter.InRetrace();
  uint64_t frames_after = r.adapter.Frames();
  uint16_t latched = r.adapter.LatchedStart();
  // The retrace it returns in has latched the new start address, and the
  // page that is not drawn on is shown from the next frame on; unless the
  // call came a few port cycles before a retrace, which then began between
  // the two start address writes and latched the old address: the CRTC
  // takes the new one at the following retrace, a frame late.
  uint16_t shown = r.mode->Page == 0 ? 0x8000 : 0;
  if (latched != shown) r.adapter.Advance(r.adapter.FrameDots());
  if (!r.checked) return;
  FUZZ_CHECK(r.adapter.LatchedStart() == shown);

  before->crtc[0x0C] = r.State().crtc[0x0C];
  before->crtc[0x0D] = r.State().crtc[0x0D];
  FUZZ_CHECK(fuzz::Same(before, &r.State(), sizeof *before));
  FUZZ_CHECK(r.State().crtc[0x0C] == (shown >> 8) && r.State().crtc[0x0D] == 0);
  FUZZ_CHECK(r.mode->Page == (page == 0 ? 1 : 0));
  FUZZ_CHECK(r.mode->Offset == (r.mode->Page == 0 ? 0 : 0x8000));
  // It returns in a retrace, never in one that was under way when it was
  // called: one retrace has begun in the call, or two when the first poll
  // already found the next one begun.
  FUZZ_CHECK(in_retrace);
  FUZZ_CHECK(frames_after == frames + 1 || frames_after == frames + 2);
}

// A ramp: Set on the ramp in use, or (bit 1 of the first byte) a new COLOUR
// made with the values on the heap, which may give out after 0 or 1 blocks;
// the new one is the ramp the later lines use.
void Colour(Run &r, fuzz::Input &in) {
  uint8_t how = in.U8();
  int16_t base = in.I16(), levels = in.I16();
  uint16_t bits = in.U16();
  int16_t red = in.I16(), green = in.I16(), blue = in.I16();
  uint8_t dac[256][3];
  memcpy(dac, r.State().dac, sizeof dac);
  if (how & 2) {
    int limit = (how >> 2) % 3 - 1;
    host::LimitAllocations(limit);
    COLOUR *made = new COLOUR(base, levels, bits, red, green, blue);
    host::LimitAllocations(-1);
    if (made == nullptr) { // no memory: nothing reaches the adapter
      if (!r.checked) return;
      FUZZ_CHECK(limit == 0 && r.Events().empty());
      FUZZ_CHECK(memcmp(dac, r.State().dac, sizeof dac) == 0);
      return;
    }
    r.colours.push_back(made);
    r.colour = made;
  } else {
    r.colour->Set(base, levels, bits, red, green, blue);
  }
  if (!r.checked) return;

  const COLOUR &c = *r.colour;
  FUZZ_CHECK(c.BaseColour == base && c.NumLevels == levels && c.IntensityBits == bits &&
             c.MaxRed == red && c.MaxGreen == green && c.MaxBlue == blue);
  for (const Event &e : r.Events())
    FUZZ_CHECK(e.kind == Event::Bios ||
               (e.kind == Event::Out && e.width == 1 && (e.where == 0x3C8 || e.where == 0x3C9)));
  // The registers of 0-255 that the ramp covers hold its rows; the others
  // keep what they had.
  int32_t count = levels > 256 ? 256 : levels;
  for (int32_t i = 0; i < 256; ++i) {
    int32_t j = i - base;
    const uint8_t *want = j >= 0 && j < count ? PaletteBlock[j] : dac[i];
    FUZZ_CHECK(memcmp(r.State().dac[i], want, 3) == 0);
  }
  if (count < 1) return;
  // Level 0 is the peak, clamped to the DAC's range; the last is black.
  const int16_t peak[3] = {red, green, blue};
  for (int k = 0; k < 3; ++k) {
    int16_t clamped = peak[k] < 0 ? 0 : peak[k] > 63 ? 63 : peak[k];
    FUZZ_CHECK(PaletteBlock[0][k] == GammaTable[clamped]);
    if (count > 1) FUZZ_CHECK(PaletteBlock[count - 1][k] == 0);
  }
}

// A new object: any mode number, the heap giving out after 0-3 blocks (or
// not at all). It becomes the object the later operations use.
void NewMode(Run &r, fuzz::Input &in) {
  MODE mode = static_cast<MODE>(in.I16());
  int limit = in.U8() % 5 - 1;
  if (mode == _320by400in256 && r.mode_set) return;
  r.mode_set = r.mode_set || mode == _320by400in256;
  host::LimitAllocations(limit);
  // A mode set is some 130000 stores: untraced; from whatever state the
  // adapter was in, it must come to the state of the first one.
  r.adapter.trace.on = r.checked && mode != _320by400in256;
  GRAPHICSMODE *m = new GRAPHICSMODE(mode);
  r.adapter.trace.on = r.checked;
  host::LimitAllocations(-1);
  if (m == nullptr) {
    FUZZ_CHECK(limit == 0 && r.Events().empty());
    return;
  }
  r.made.push_back(m);
  r.mode = m;
  FUZZ_CHECK(m->Mode == mode && m->Page == 1 && m->Offset == 0x8000);
  if (mode != _320by400in256) {
    FUZZ_CHECK(r.Events().empty() && m->Width == 0 && m->Length == 0);
  } else {
    FUZZ_CHECK(m->Width == 320 && m->Length == (m->ScanTable == nullptr ? 0 : 400));
    FUZZ_CHECK(fuzz::Same(&r.State(), Ready, sizeof *Ready));
  }
  for (int16_t y = 0; y < m->Length; ++y)
    FUZZ_CHECK(m->ScanTable[y] == ROW_BYTES * y);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static vga::Adapter setup;
  host::Bind(&setup);
  First = new GRAPHICSMODE(_320by400in256);
  Ready = new vga::State(setup.state());
  host::Bind(nullptr);
  Start = new vga::Adapter;
  Start->Load(*Ready);
  Adapters[0] = new vga::Adapter;
  Adapters[1] = new vga::Adapter;
  return 0;
}

namespace {

// One run of the program on an adapter as fresh, in the mode.
vga::Adapter *Execute(const uint8_t *data, size_t size, bool checked) {
  vga::Adapter *adapter = Adapters[checked ? 0 : 1];
  adapter->Restore(*Start);
  adapter->trace.Clear();
  host::Bind(adapter);
  First->Page = 1;
  First->Offset = 0x8000;
  Run r(*adapter, checked);

  fuzz::Input in(data, size);
  for (int n = 0; n < MAX_OPERATIONS && !in.Empty(); ++n) {
    adapter->trace.Clear();
    switch (in.U8() % 7) {
    case 0:
      PutPixel(r, in);
      break;
    case 1:
      Line(r, in);
      break;
    case 2:
      Blit(r, in);
      break;
    case 3:
      Flip(r, in);
      break;
    case 4:
      Colour(r, in);
      break;
    case 5:
      adapter->Advance(in.U32());
      break;
    default:
      NewMode(r, in);
      break;
    }
  }

  // The objects made here give their tables back, so that a long run does
  // not grow; the program's own objects never do.
  for (GRAPHICSMODE *m : r.made) {
    pc::Release(m->ScanTable);
    pc::Release(m->Maxima);
    pc::Release(m->Minima);
    delete m;
  }
  for (COLOUR *c : r.colours)
    delete c;
  host::Bind(nullptr);
  return adapter;
}

} // namespace

// The program runs twice: traced, where every access is a single bus cycle
// and each operation is checked, and untraced, where the adapter takes its
// fast paths (plain stores, Map Mask writes, block fills and moves). Both
// must end in the same state at the same time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vga::Adapter *traced = Execute(data, size, true);
  vga::Adapter *fast = Execute(data, size, false);
  FUZZ_CHECK(fuzz::Same(&traced->state(), &fast->state(), sizeof(vga::State)));
  FUZZ_CHECK(traced->Now() == fast->Now() && traced->Frames() == fast->Frames());
  FUZZ_CHECK(traced->LatchedStart() == fast->LatchedStart());
  for (int p = 0; p < 4; ++p)
    FUZZ_CHECK(traced->Latch(p) == fast->Latch(p));
  return 0;
}
