#include "statediff.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace vgastate {
namespace {

const char *const kSequencer[5] = {"Reset", "Clocking Mode", "Map Mask", "Character Map Select",
                                   "Memory Mode"};
const char *const kGraphics[9] = {"Set/Reset",     "Enable Set/Reset", "Color Compare",
                                  "Data Rotate",   "Read Map Select",  "Graphics Mode",
                                  "Miscellaneous", "Color Don't Care", "Bit Mask"};
const char *const kCrtc[25] = {"Horizontal Total",
                               "End Horizontal Display",
                               "Start Horizontal Blanking",
                               "End Horizontal Blanking",
                               "Start Horizontal Retrace",
                               "End Horizontal Retrace",
                               "Vertical Total",
                               "Overflow",
                               "Preset Row Scan",
                               "Maximum Scan Line",
                               "Cursor Start",
                               "Cursor End",
                               "Start Address High",
                               "Start Address Low",
                               "Cursor Location High",
                               "Cursor Location Low",
                               "Vertical Retrace Start",
                               "Vertical Retrace End",
                               "Vertical Display End",
                               "Offset",
                               "Underline Location",
                               "Start Vertical Blanking",
                               "End Vertical Blanking",
                               "CRTC Mode Control",
                               "Line Compare"};

std::string Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *fmt, ...) {
  char line[256];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  return line;
}

std::string AttributeName(int i) {
  if (i < 16) return Format("Palette %X", i);
  const char *const rest[5] = {"Attribute Mode Control", "Overscan Color", "Color Plane Enable",
                               "Horizontal Pixel Panning", "Color Select"};
  return rest[i - 16];
}

void Registers(std::vector<std::string> &out, const char *block, const uint8_t *a, const uint8_t *b,
               int count, std::string (*name)(int)) {
  for (int i = 0; i < count; ++i)
    if (a[i] != b[i])
      out.push_back(Format("%s %02X (%s): %02X -> %02X", block, i, name(i).c_str(), a[i], b[i]));
}

// Runs of neighbouring entries whose old and new colours are both the same
// make one line.
void Dac(std::vector<std::string> &out, const vga::State &a, const vga::State &b) {
  auto same = [](const uint8_t *x, const uint8_t *y) {
    return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
  };
  int i = 0;
  while (i < 256) {
    if (same(a.dac[i], b.dac[i])) {
      ++i;
      continue;
    }
    int last = i;
    while (last + 1 < 256 && !same(a.dac[last + 1], b.dac[last + 1]) &&
           same(a.dac[last + 1], a.dac[i]) && same(b.dac[last + 1], b.dac[i]))
      ++last;
    std::string where = last == i ? Format("DAC %d", i) : Format("DAC %d-%d", i, last);
    out.push_back(Format("%s: %d %d %d -> %d %d %d", where.c_str(), a.dac[i][0], a.dac[i][1],
                         a.dac[i][2], b.dac[i][0], b.dac[i][1], b.dac[i][2]));
    i = last + 1;
  }
}

// Video memory, per plane and per 32 KiB page (a page is 0x8000 bytes of a
// plane: 400 rows of 80 bytes, and the 768 bytes behind them as rows 400 to
// 409). Rows with differences that lie at most kGap rows apart make one band
// (a line drawn across a plane touches only every few rows of it), reported
// with the rows and bytes it spans, the count, and its first difference.
const int kGap = 16;

void Planes(std::vector<std::string> &out, const vga::State &a, const vga::State &b) {
  const int kRow = 80;
  const int kPage = 0x8000;
  for (int plane = 0; plane < 4; ++plane) {
    const uint8_t *pa = a.planes[plane];
    const uint8_t *pb = b.planes[plane];
    for (int page = 0; page < 2; ++page) {
      if (memcmp(pa + page * kPage, pb + page * kPage, kPage) == 0) continue;
      const int rows = (kPage + kRow - 1) / kRow;
      // Rows r to r + count - 1 (those of them on the page) are equal.
      auto same = [&](int r, int count) {
        int o = page * kPage + r * kRow;
        int n = std::min(count * kRow, (page + 1) * kPage - o);
        return memcmp(pa + o, pb + o, static_cast<size_t>(n)) == 0;
      };
      auto row_differs = [&](int r) { return !same(r, 1); };
      // Equal stretches go by a block of rows at a time.
      const int kBlock = 16;
      int row = 0;
      while (row < rows) {
        if (row % kBlock == 0 && same(row, kBlock)) {
          row += kBlock;
          continue;
        }
        if (!row_differs(row)) {
          ++row;
          continue;
        }
        int first = row, last = row;
        for (int next = row + 1; next < rows && next - last <= kGap; ++next)
          if (row_differs(next)) last = next;
        int low = kRow, high = -1, count = 0, first_offset = -1;
        for (int r = first; r <= last; ++r)
          for (int x = 0; x < kRow; ++x) {
            int o = page * kPage + r * kRow + x;
            if (o >= (page + 1) * kPage || pa[o] == pb[o]) continue;
            if (first_offset < 0) first_offset = o;
            if (x < low) low = x;
            if (x > high) high = x;
            ++count;
          }
        std::string rows_text =
            first == last ? Format("row %d", first) : Format("rows %d-%d", first, last);
        std::string bytes_text =
            low == high ? Format("byte %d", low) : Format("bytes %d-%d", low, high);
        int fr = (first_offset - page * kPage) / kRow, fx = (first_offset - page * kPage) % kRow;
        out.push_back(Format("plane %d page %d %s %s: %d byte%s differ%s (first at row %d byte %d, "
                             "offset %04X: %02X -> %02X)",
                             plane, page, rows_text.c_str(), bytes_text.c_str(), count,
                             count == 1 ? "" : "s", count == 1 ? "s" : "", fr, fx, first_offset,
                             pa[first_offset], pb[first_offset]));
        row = last + 1;
      }
    }
  }
}

} // namespace

std::vector<std::string> Diff(const vga::State &a, const vga::State &b) {
  std::vector<std::string> out;
  if (a.misc != b.misc) out.push_back(Format("Miscellaneous Output: %02X -> %02X", a.misc, b.misc));
  Registers(out, "SEQ", a.seq, b.seq, 5, [](int i) { return std::string(kSequencer[i]); });
  Registers(out, "GC", a.gc, b.gc, 9, [](int i) { return std::string(kGraphics[i]); });
  Registers(out, "CRTC", a.crtc, b.crtc, 25, [](int i) { return std::string(kCrtc[i]); });
  Registers(out, "ATTR", a.attr, b.attr, 21, AttributeName);
  Dac(out, a, b);
  Planes(out, a, b);
  return out;
}

} // namespace vgastate
