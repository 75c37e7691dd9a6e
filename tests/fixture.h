// Shared set-up for the tests of the display mode, the colour ramps and the
// line: a fresh software adapter bound to the platform for every test, the
// program's own part of the adapter trace, pixel writes decoded from it, and
// peeks into the planes.
#ifndef TESTS_FIXTURE_H
#define TESTS_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host.h"
#include "mode/mode.h"
#include "vga/adapter.h"

namespace fixture {

// A GRAPHICSMODE whose row tables go back to the heap at the end of a test
// (the real object never releases them).
struct TestMode : GRAPHICSMODE {
  explicit TestMode(MODE ThisMode = _320by400in256) : GRAPHICSMODE(ThisMode) {}
  ~TestMode() {
    pc::Release(ScanTable);
    pc::Release(Maxima);
    pc::Release(Minima);
  }
};

// One pixel write as PUTPIXEL makes it: the Map Mask word, then one byte store.
struct Pixel {
  int x, y, colour;
  bool operator==(const Pixel &o) const { return x == o.x && y == o.y && colour == o.colour; }
  bool operator!=(const Pixel &o) const { return !(*this == o); }
};
inline std::ostream &operator<<(std::ostream &os, const Pixel &p) {
  return os << "(" << p.x << ", " << p.y << ") " << p.colour;
}

inline vga::Event OutWord(uint16_t port, uint16_t value) {
  return {vga::Event::Out, 2, false, port, value};
}
inline vga::Event OutByte(uint16_t port, uint8_t value) {
  return {vga::Event::Out, 1, false, port, value};
}
inline vga::Event InByte(uint16_t port, uint8_t value) {
  return {vga::Event::In, 1, false, port, value};
}
inline vga::Event WriteByte(uint32_t address, uint8_t value) {
  return {vga::Event::Write, 1, false, address, value};
}

inline bool SameEvent(const vga::Event &a, const vga::Event &b) {
  return a.kind == b.kind && a.width == b.width && a.where == b.where && a.value == b.value;
}
// One event as text, for failure messages.
inline std::string Show(const vga::Event &e) {
  static const char *const kinds[] = {"In", "Out", "Read", "Write", "Bios"};
  std::ostringstream os;
  os << kinds[e.kind] << static_cast<int>(e.width) << " " << std::hex << e.where << " = "
     << e.value;
  return os.str();
}

class AdapterTest : public ::testing::Test {
protected:
  std::unique_ptr<vga::Adapter> adapter = std::make_unique<vga::Adapter>();

  // Bound before any member of a derived fixture is built, unbound after
  // the last one is gone.
  AdapterTest() {
    host::Bind(adapter.get());
    host::LimitAllocations(-1);
  }
  ~AdapterTest() override {
    host::LimitAllocations(-1);
    host::Bind(nullptr);
  }

  void StartTrace() {
    adapter->trace.Clear();
    adapter->trace.on = true;
  }
  // The trace without the accesses the video BIOS made on a call's behalf
  // (the calls themselves stay, as Bios events). Stops the trace.
  std::vector<vga::Event> Own() {
    adapter->trace.on = false;
    std::vector<vga::Event> own;
    for (const vga::Event &e : adapter->trace.events)
      if (!e.from_bios) own.push_back(e);
    return own;
  }

  uint8_t Plane(int plane, uint32_t offset) const {
    return adapter->state().planes[plane][offset & 0xFFFF];
  }
  // Puts a value straight into the planes, as a snapshot load would.
  void Fill(const uint8_t (&values)[4], uint32_t from, uint32_t count) {
    vga::State s = adapter->state();
    for (int p = 0; p < 4; ++p)
      for (uint32_t i = 0; i < count; ++i)
        s.planes[p][(from + i) & 0xFFFF] = values[p];
    adapter->Load(s);
  }

  // Decodes the pixel writes of an own trace: each store must come right
  // after a single-plane Map Mask word, and lands in the page at page_offset.
  static std::vector<Pixel> Pixels(const std::vector<vga::Event> &events,
                                   uint32_t page_offset = 0x8000) {
    std::vector<Pixel> pixels;
    for (size_t i = 0; i < events.size(); ++i) {
      const vga::Event &e = events[i];
      if (e.kind != vga::Event::Write) continue;
      const vga::Event *mask = i > 0 ? &events[i - 1] : nullptr;
      int plane = -1;
      if (mask && mask->kind == vga::Event::Out && mask->width == 2 && mask->where == 0x3C4 &&
          (mask->value & 0xFF) == 2) {
        switch (mask->value >> 8) {
        case 1:
          plane = 0;
          break;
        case 2:
          plane = 1;
          break;
        case 4:
          plane = 2;
          break;
        case 8:
          plane = 3;
          break;
        }
      }
      EXPECT_NE(plane, -1) << "store " << Show(e) << " not preceded by a one-plane Map Mask word";
      uint32_t offset = e.where - 0xA0000 - page_offset;
      EXPECT_LT(offset, 32000u) << "store outside the page: " << Show(e);
      pixels.push_back({static_cast<int>(offset % 80 * 4) + plane, static_cast<int>(offset / 80),
                        static_cast<int>(e.value)});
    }
    return pixels;
  }

  // Every pixel the stores of an own trace write, in order, following the
  // Map Mask words: a store writes its byte into each plane the current
  // mask enables. A store before any Map Mask word, or outside the page at
  // page_offset, is a failure.
  static std::vector<Pixel> Stores(const std::vector<vga::Event> &events,
                                   uint32_t page_offset = 0x8000) {
    std::vector<Pixel> pixels;
    int mask = -1;
    for (const vga::Event &e : events) {
      if (e.kind == vga::Event::Out && e.width == 2 && e.where == 0x3C4 && (e.value & 0xFF) == 2)
        mask = static_cast<int>(e.value >> 8) & 0x0F;
      if (e.kind != vga::Event::Write) continue;
      EXPECT_NE(mask, -1) << "store " << Show(e) << " before any Map Mask word";
      uint32_t offset = e.where - 0xA0000 - page_offset;
      EXPECT_LT(offset, 32000u) << "store outside the page: " << Show(e);
      for (int plane = 0; plane < 4; ++plane)
        if (mask > 0 && (mask >> plane & 1))
          pixels.push_back({static_cast<int>(offset % 80 * 4) + plane,
                            static_cast<int>(offset / 80), static_cast<int>(e.value)});
    }
    return pixels;
  }
  static size_t StoreCount(const std::vector<vga::Event> &events) {
    size_t n = 0;
    for (const vga::Event &e : events)
      n += e.kind == vga::Event::Write;
    return n;
  }
};

// Exact comparison of two event sequences, with the first difference shown.
inline ::testing::AssertionResult SameEvents(const std::vector<vga::Event> &got,
                                             const std::vector<vga::Event> &want) {
  size_t n = got.size() < want.size() ? got.size() : want.size();
  for (size_t i = 0; i < n; ++i)
    if (!SameEvent(got[i], want[i]))
      return ::testing::AssertionFailure()
             << "event " << i << ": got " << Show(got[i]) << ", want " << Show(want[i]);
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " events, want " << want.size();
  return ::testing::AssertionSuccess();
}

// The polygon tests' own shapes, for the tests that hold another drawing
// of polygons against them: squares either way round, triangles either
// way, a sliver, a flat one, a diamond, a pentagon, a hexagon, tiny ones.
inline std::vector<std::vector<INTPOINT>> PolygonShapes() {
  return {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      {{0, 10}, {10, 10}, {10, 0}, {0, 0}},
      {{50, 20}, {90, 60}, {20, 80}},
      {{20, 80}, {90, 60}, {50, 20}},
      {{100, 100}, {101, 100}, {100, 300}},
      {{13, 7}, {250, 9}, {17, 11}},
      {{160, 50}, {230, 120}, {160, 190}, {90, 120}},
      {{30, 200}, {70, 190}, {95, 230}, {60, 270}, {25, 250}},
      {{200, 200}, {240, 200}, {260, 230}, {240, 260}, {200, 260}, {180, 230}},
      {{5, 5}, {6, 7}, {3, 20}},
      {{0, 0}, {7, 3}, {3, 7}},
  };
}

} // namespace fixture

#endif
