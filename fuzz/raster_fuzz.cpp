// Fuzz target: the display mode's spans, rectangles, text and polygons with
// any arguments, on the software adapter.
//
// An input is a program of operations: Clear, hLine, vLine, Rectangle,
// OutText (both forms), the flat RenderPolygon and the textured one (a map
// of any size up to 40 x 40 made from the input, any texel coordinates),
// and FlipPage's page swap without its waits. After each operation the
// trace is held against what every drawing operation promises: only Map
// Mask words on the ports (and the font call for text), every store inside
// the drawing page after a Map Mask word, no pixel written twice by one
// operation (Clear aside), and every pixel inside the box of the
// operation's arguments. hLine, vLine and Rectangle must write exactly
// their pixels; a polygon with fewer than three vertices nothing.
// Coordinates lie mostly round the page, any 16-bit value after an escape.
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "host.h"
#include "input.h"
#include "mode/mode.h"
#include "vga/adapter.h"

namespace {

using vga::Event;

const uint32_t WINDOW = 0xA0000;
const int MAX_OPERATIONS = 64;
const int MAX_VERTICES = 8;

GRAPHICSMODE *Mode;

struct Box {
  int32_t x0, y0, x1, y1; // inclusive
};

// The pixels one operation wrote, kept a page byte at a time (a byte holds
// four pixels, one a plane): a stamp (the operation's number marks the byte
// touched) and the planes written there, the pixels' count and the box
// round them. One store is one look-up whatever its Map Mask.
const int PAGE_BYTES = 32000; // 400 lines of 80 bytes
struct Written {
  uint32_t stamp[PAGE_BYTES] = {};
  uint8_t planes[PAGE_BYTES] = {};
  uint32_t now = 0;
  int64_t count = 0;
  Box box = {0, 0, -1, -1};
  void Start() {
    ++now;
    count = 0;
    box = {32767, 32767, -32768, -32768};
  }
};
Written *Pixels;

// Decodes the trace into Pixels; false when a store lies outside the
// drawing page, comes before any Map Mask word, or writes a pixel a second
// time (when `once`), or a port access is anything but a Map Mask word (or
// the font call, when `text`). The harness's own loop over every bus cycle:
// it has no coverage probes, which would say nothing about the code under
// test, and it keeps the box, the count and the rest in locals, which a
// byte store into the tables would otherwise make it read again each time.
__attribute__((no_sanitize("coverage"))) bool Decode(const std::vector<Event> &events, bool text,
                                                     bool once) {
  Written &w = *Pixels;
  w.Start();
  uint32_t *const stamp = w.stamp;
  uint8_t *const planes = w.planes;
  const uint32_t now = w.now, base = WINDOW + Mode->Offset;
  int64_t count = 0;
  Box box = w.box;
  int mask = -1;
  bool ok = true;
  for (const Event *e = events.data(), *end = e + events.size(); e != end; ++e) {
    if (e->from_bios) continue;
    if (e->kind == Event::Bios) {
      if (!text || e->where != 0x1130) {
        ok = false;
        break;
      }
      continue;
    }
    if (e->kind == Event::Out) {
      if (e->width != 2 || e->where != 0x3C4 || (e->value & 0xFF) != 2) {
        ok = false;
        break;
      }
      mask = static_cast<int>(e->value >> 8) & 0x0F;
      continue;
    }
    const uint32_t offset = e->where - base;
    if (e->kind != Event::Write || mask < 0 || offset >= PAGE_BYTES) {
      ok = false;
      break;
    }
    if (stamp[offset] != now) {
      stamp[offset] = now;
      planes[offset] = 0;
    }
    const int before = planes[offset];
    if (once && (before & mask)) {
      ok = false;
      break;
    }
    const int fresh = mask & ~before;
    if (fresh == 0) continue;
    planes[offset] = static_cast<uint8_t>(before | fresh);
    count += __builtin_popcount(static_cast<unsigned>(fresh));
    // Plane p holds the pixel at x = 4 * (offset % 80) + p.
    const int32_t x = static_cast<int32_t>(offset % 80 * 4);
    const int32_t y = static_cast<int32_t>(offset / 80);
    const int32_t left = x + __builtin_ctz(static_cast<unsigned>(fresh));
    const int32_t right = x + 31 - __builtin_clz(static_cast<unsigned>(fresh));
    if (left < box.x0) box.x0 = left;
    if (y < box.y0) box.y0 = y;
    if (right > box.x1) box.x1 = right;
    if (y > box.y1) box.y1 = y;
  }
  w.count = count;
  w.box = box;
  return ok;
}

bool Inside(const Box &b) {
  const Box &got = Pixels->box;
  return Pixels->count == 0 ||
         (got.x0 >= b.x0 && got.x1 <= b.x1 && got.y0 >= b.y0 && got.y1 <= b.y1);
}

// Every pixel of the box that lies on the page, and no other.
bool Exactly(const Box &b) {
  const int32_t x0 = std::max(b.x0, 0), x1 = std::min(b.x1, 319);
  const int32_t y0 = std::max(b.y0, 0), y1 = std::min(b.y1, 399);
  const int64_t want = x0 > x1 || y0 > y1 ? 0 : int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
  return Inside(b) && Pixels->count == want;
}

// A coordinate: mostly -256..767, round the page (320 x 400) with room on
// every side, so that ends and edges fall on the page as often as off it;
// after an escape (a first value of F000 or above) any 16-bit value.
int16_t Coordinate(fuzz::Input &in) {
  const uint16_t v = in.U16();
  if (v >= 0xF000) return in.I16();
  return static_cast<int16_t>(v % 1024 - 256);
}

Box Sorted(int32_t a, int32_t b, int32_t c, int32_t d) {
  return {std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)};
}

// `cleared`: the pages whose Clear this input has checked (bit 0 page 0,
// bit 1 page 1).
void Operate(vga::Adapter &adapter, fuzz::Input &in, unsigned &cleared) {
  const uint8_t op = in.U8() % 8;
  adapter.trace.Clear();
  switch (op) {
  case 0: { // hLine
    const int16_t x0 = Coordinate(in), x1 = Coordinate(in), y = Coordinate(in);
    Mode->hLine(x0, x1, y, in.U8());
    FUZZ_CHECK(Decode(adapter.trace.events, false, true));
    FUZZ_CHECK(Exactly(Sorted(x0, y, x1, y)));
    break;
  }
  case 1: { // vLine
    const int16_t x = Coordinate(in), y0 = Coordinate(in), y1 = Coordinate(in);
    Mode->vLine(x, y0, y1, in.U8());
    FUZZ_CHECK(Decode(adapter.trace.events, false, true));
    FUZZ_CHECK(Exactly(Sorted(x, y0, x, y1)));
    break;
  }
  case 2: { // Rectangle
    const int16_t x0 = Coordinate(in), y0 = Coordinate(in), x1 = Coordinate(in),
                  y1 = Coordinate(in);
    Mode->Rectangle(x0, y0, x1, y1, in.U8());
    FUZZ_CHECK(Decode(adapter.trace.events, false, true));
    FUZZ_CHECK(Exactly(Sorted(x0, y0, x1, y1)));
    break;
  }
  case 3: { // OutText, either form, up to 24 bytes of any value
    const int16_t x = Coordinate(in), y = Coordinate(in);
    const bool opaque = in.U8() & 1;
    char text[25];
    const size_t n = in.U8() % 25;
    for (size_t i = 0; i < n; ++i)
      text[i] = static_cast<char>(in.U8());
    text[n] = 0;
    const size_t length = strlen(text);
    if (opaque)
      Mode->OutText(x, y, text, in.U8(), in.U8());
    else
      Mode->OutText(x, y, text, in.U8());
    FUZZ_CHECK(Decode(adapter.trace.events, true, true));
    FUZZ_CHECK(Inside({x, y, x + 8 * static_cast<int32_t>(length) - 1, y + 15}));
    if (opaque) FUZZ_CHECK(Exactly({x, y, x + 8 * static_cast<int32_t>(length) - 1, y + 15}));
    break;
  }
  case 4:   // flat polygon
  case 5: { // textured polygon
    const int16_t n = static_cast<int16_t>(in.U8() % (MAX_VERTICES + 1));
    INTPOINT points[MAX_VERTICES], texels[MAX_VERTICES];
    Box box = {32767, 32767, -32768, -32768};
    for (int16_t i = 0; i < n; ++i) {
      // Mostly near the page, sometimes anywhere.
      const bool far = in.U8() < 16;
      points[i].x = far ? in.I16() : static_cast<int16_t>(in.I16() % 700 - 190);
      points[i].y = far ? in.I16() : static_cast<int16_t>(in.I16() % 800 - 200);
      texels[i] = {in.I16(), in.I16()};
      box = {std::min(box.x0, int32_t(points[i].x)), std::min(box.y0, int32_t(points[i].y)),
             std::max(box.x1, int32_t(points[i].x)), std::max(box.y1, int32_t(points[i].y))};
    }
    if (op == 4) {
      Mode->RenderPolygon(n, points, in.U8());
    } else {
      static uint8_t texture[40 * 40];
      const uint16_t w = static_cast<uint16_t>(in.U8() % 41),
                     h = static_cast<uint16_t>(in.U8() % 41);
      for (int i = 0; i < w * h; ++i)
        texture[i] = in.U8();
      const TEXTUREMAP map = {w, h, texture};
      const int16_t shade = in.I16();
      const uint8_t key = in.U8();
      const int16_t keyed = in.U8() & 1;
      Mode->RenderPolygon(n, points, texels, &map, shade, key, keyed);
    }
    FUZZ_CHECK(Decode(adapter.trace.events, false, true));
    // The rule covers no pixel on the right or bottom of the box.
    FUZZ_CHECK(Inside({box.x0, box.y0, box.x1 - 1, box.y1 - 1}));
    if (n < 3) FUZZ_CHECK(adapter.trace.events.empty());
    break;
  }
  case 6: // Clear: every byte of the drawing page, all four planes at once
    // Its stores depend on the drawing page alone (the colour is only their
    // value, which no check reads): a page's first Clear in an input is
    // checked, a repeat runs untraced.
    if (cleared >> Mode->Page & 1) {
      adapter.trace.on = false;
      Mode->Clear(in.U8());
      adapter.trace.on = true;
      break;
    }
    cleared |= 1u << Mode->Page;
    Mode->Clear(in.U8());
    FUZZ_CHECK(Decode(adapter.trace.events, false, false));
    FUZZ_CHECK(Pixels->count == 320 * 400);
    break;
  default: // the other page becomes the drawing page
    Mode->Page = static_cast<uint16_t>(Mode->Page ^ 1);
    Mode->Offset = static_cast<uint16_t>(Mode->Page ? 0x8000 : 0);
    break;
  }
}

} // namespace

// The adapter every input starts from (a new adapter with the mode's state
// loaded), and the one each input runs on: restored from it, so that its
// memory and its trace's storage are kept for the whole run.
vga::Adapter *Prepared, *Run;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static vga::Adapter setup;
  host::Bind(&setup);
  Mode = new GRAPHICSMODE(_320by400in256);
  Pixels = new Written;
  host::Bind(nullptr);
  Prepared = new vga::Adapter;
  Prepared->Load(setup.state());
  Run = new vga::Adapter;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vga::Adapter &adapter = *Run;
  adapter.Restore(*Prepared);
  host::Bind(&adapter);
  Mode->Page = 1;
  Mode->Offset = 0x8000;
  adapter.trace.Clear();
  adapter.trace.on = true;
  fuzz::Input in(data, size);
  unsigned cleared = 0;
  for (int n = 0; n < MAX_OPERATIONS && !in.Empty(); ++n)
    Operate(adapter, in, cleared);
  host::Bind(nullptr);
  return 0;
}
