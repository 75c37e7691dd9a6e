// Fuzz target: wiredemo's command line and the clipping of its lines (the stage's ClipLine).
//
// The first byte picks the part. Even: the rest is a command line, split
// into arguments at NUL bytes (as many as fit), parsed with a message
// buffer of any size from 1 to 200 bytes; the result must be a whole set of
// options within their ranges, help, or a refusal whose message is one line
// of printable characters within the buffer. Odd: the rest is segments
// (four 32-bit coordinates each) and a page size; each one clipped must end
// with both ends on the page, on the segment's line, or be refused, and be
// refused only when no part of it clearly lies on the page.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "input.h"
#include "options.h"
#include "wire.h"

namespace {

void CommandLine(fuzz::Input &in) {
  size_t room = in.U8() % 200 + 1;
  std::vector<std::string> args{"wiredemo"};
  std::string arg;
  while (!in.Empty() && args.size() < 64) {
    char c = static_cast<char>(in.U8());
    if (c == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += c;
    }
  }
  if (!arg.empty()) args.push_back(arg);
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back(&a[0]);
  argv.push_back(nullptr);

  // The message lands in the middle of a larger buffer, whose ends must
  // stay as they were.
  std::vector<char> buffer(room + 64, '#');
  char *message = buffer.data() + 32;
  wiredemo::Options o;
  wiredemo::Parsed p =
      wiredemo::Parse(static_cast<int>(args.size()), argv.data(), o, message, room);
  for (size_t i = 0; i < 32; ++i) {
    FUZZ_CHECK(buffer[i] == '#');
    FUZZ_CHECK(buffer[32 + room + i] == '#');
  }
  if (p == wiredemo::Parsed::Bad) {
    size_t n = strnlen(message, room);
    FUZZ_CHECK(n < room);
    for (size_t i = 0; i < n; ++i)
      FUZZ_CHECK(message[i] >= 0x20 && message[i] < 0x7F);
    return;
  }
  if (p == wiredemo::Parsed::Help) return;
  FUZZ_CHECK(p == wiredemo::Parsed::Run);
  bool known = false;
  for (const char *name : wire::OBJECT_NAMES)
    known |= strcmp(o.object, name) == 0;
  FUZZ_CHECK(known);
  FUZZ_CHECK(o.frames >= 0 && o.frames <= wiredemo::MAX_FRAMES);
  FUZZ_CHECK(o.erase == wiredemo::Erase::Fill || o.erase == wiredemo::Erase::Redraw);
}

// Which side of the line through (ax, ay) and (bx, by) the point lies on,
// times the segment's length: within about one pixel of the line for a
// point the clipping put there.
int64_t Across(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t x, int64_t y) {
  return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}

// Whether the segment passes through the page shrunk by half a pixel on
// every side (Liang-Barsky, in doubles): such a segment has a visible part
// that the clipping must keep.
bool ClearlyVisible(double x0, double y0, double x1, double y1, double w, double h) {
  double lo = 0, hi = 1;
  const double p[4] = {-(x1 - x0), x1 - x0, -(y1 - y0), y1 - y0};
  const double q[4] = {x0 - 0.5, w - 1.5 - x0, y0 - 0.5, h - 1.5 - y0};
  if (w < 2 || h < 2) return false;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > lo) lo = t;
    } else if (t < hi) {
      hi = t;
    }
  }
  return lo < hi;
}

void Segments(fuzz::Input &in) {
  int32_t width = static_cast<int32_t>(in.U16() % 1024) + 1;
  int32_t height = static_cast<int32_t>(in.U16() % 1024) + 1;
  for (int k = 0; k < 64 && !in.Empty(); ++k) {
    int32_t v[4];
    for (int32_t &c : v) {
      // Mostly near the page, sometimes anywhere.
      uint32_t raw = in.U32();
      c = raw & 0x80000000u ? static_cast<int32_t>(raw) : static_cast<int32_t>(raw % 4096) - 1500;
    }
    int32_t x0 = v[0], y0 = v[1], x1 = v[2], y1 = v[3];
    bool in_range = true;
    for (int32_t c : v)
      in_range &= c >= -STAGE_LINE_LIMIT && c <= STAGE_LINE_LIMIT;
    if (!ClipLine(x0, y0, x1, y1, width, height)) {
      FUZZ_CHECK(!in_range || !ClearlyVisible(v[0], v[1], v[2], v[3], width, height));
      continue;
    }
    FUZZ_CHECK(in_range);
    FUZZ_CHECK(x0 >= 0 && x0 < width && y0 >= 0 && y0 < height);
    FUZZ_CHECK(x1 >= 0 && x1 < width && y1 >= 0 && y1 < height);
    // Each end within a pixel of the segment's line (distance times length
    // at most the length, with rounding of both coordinates allowed).
    int64_t dx = v[2] - v[0], dy = v[3] - v[1];
    int64_t length = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    int64_t a0 = Across(v[0], v[1], v[2], v[3], x0, y0);
    int64_t a1 = Across(v[0], v[1], v[2], v[3], x1, y1);
    FUZZ_CHECK((a0 < 0 ? -a0 : a0) <= length);
    FUZZ_CHECK((a1 < 0 ? -a1 : a1) <= length);
    // Each end within the segment's bounding box, a pixel's rounding aside.
    int32_t lox = v[0] < v[2] ? v[0] : v[2], hix = v[0] < v[2] ? v[2] : v[0];
    int32_t loy = v[1] < v[3] ? v[1] : v[3], hiy = v[1] < v[3] ? v[3] : v[1];
    FUZZ_CHECK(x0 >= lox - 1 && x0 <= hix + 1 && y0 >= loy - 1 && y0 <= hiy + 1);
    FUZZ_CHECK(x1 >= lox - 1 && x1 <= hix + 1 && y1 >= loy - 1 && y1 <= hiy + 1);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  if (in.U8() & 1)
    Segments(in);
  else
    CommandLine(in);
  return 0;
}
