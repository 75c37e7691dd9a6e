// The adapter's fast paths (plain stores, Map Mask writes, block fills and
// moves) against the full path: the same bus program on two adapters, one
// with the trace on, which takes the full path for every access, must end in
// the same state, at the same time, with the retraces at the same moments.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <vector>

#include "vga/adapter.h"

namespace {

struct Run {
  vga::Adapter a;
  std::vector<uint64_t> retraces; // Now() at each retrace
  explicit Run(bool traced) {
    a.trace.on = traced;
    a.OnFrame([this] { retraces.push_back(a.Now()); });
  }
};

void Same(const Run &fast, const Run &full) {
  EXPECT_EQ(fast.a.Now(), full.a.Now());
  EXPECT_EQ(fast.retraces, full.retraces);
  EXPECT_EQ(fast.a.LatchedStart(), full.a.LatchedStart());
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(fast.a.Latch(p), full.a.Latch(p)) << "latch " << p;
  EXPECT_EQ(memcmp(&fast.a.state(), &full.a.state(), sizeof(vga::State)), 0);
}

void Twice(const std::function<void(vga::Adapter &)> &program) {
  Run fast(false), full(true);
  program(fast.a);
  program(full.a);
  EXPECT_FALSE(full.a.trace.events.empty());
  Same(fast, full);
}

void Mode13h(vga::Adapter &a) {
  vga::Bios bios(a);
  bios.SetMode(0x13);
}

// The 320 x 400 unchained mode's registers, all planes enabled.
void Unchained(vga::Adapter &a) {
  Mode13h(a);
  a.Out16(0x3C4, 0x0604); // Memory Mode: Chain-4 off, sequential
  a.Out16(0x3CE, 0x4005); // Graphics Mode: write mode 0, 256 colours
  a.Out16(0x3CE, 0x0506); // Miscellaneous: A000, 64 KiB, graphics
  a.Out16(0x3C4, 0x0F02);
}

TEST(PerfFastPath, StoresKeepStateAndRetraces) {
  // More than three frames of stores, in Chain-4 and then unchained with
  // every Map Mask, with status polls between.
  Twice([](vga::Adapter &a) {
    Mode13h(a);
    for (uint32_t i = 0; i < 300000; ++i)
      a.Write8(0xA0000 + (i * 7 & 0xFFFF), static_cast<uint8_t>(i));
    Unchained(a);
    for (uint32_t i = 0; i < 100000; ++i) {
      if (i % 1000 == 0) a.In8(0x3DA);
      a.Out16(0x3C4, static_cast<uint16_t>(((i % 16) << 8) | 2));
      a.Write8(0xA0000 + (i * 13 & 0xFFFF), static_cast<uint8_t>(i >> 3));
    }
    // Set/reset and the bit mask take the full path, also untraced.
    a.Out16(0x3CE, 0x0F01);
    a.Out16(0x3CE, 0x0A00);
    a.Out16(0x3CE, 0x3C08);
    for (uint32_t i = 0; i < 5000; ++i)
      a.Write8(0xA0000 + i, static_cast<uint8_t>(i));
  });
}

TEST(PerfFastPath, BlockFillsAndMovesMatchTheByteCycles) {
  Twice([](vga::Adapter &a) {
    Unchained(a);
    for (uint32_t i = 0; i < 0x10000; i += 61)
      a.Write8(0xA0000 + i, static_cast<uint8_t>(i * 3));
    a.Fill(0xA000, 0x100, 0x55, 4000);
    a.Fill(0xA000, 0xFF00, 0x66, 0x200); // wraps round in the segment
    a.Out16(0x3C4, 0x0402);
    a.Fill(0xA000, 0x2000, 0x77, 3000); // one plane
    a.Out16(0x3C4, 0x0F02);
    a.Out16(0x3CE, 0x4105); // write mode 1: latch copies
    a.Move(0xA000, 0x0000, 0x8000, 2500, false);
    a.Move(0xA000, 0x0010, 0x0000, 300, true);    // overlap, copied downward
    a.Move(0xA000, 0x0000, 0x0010, 300, false);   // overlap, copied upward
    a.Move(0xA000, 0x0020, 0x0000, 300, false);   // the wrong direction repeats bytes
    a.Move(0xA000, 0xFF80, 0x1000, 0x100, false); // wraps round
    a.Out16(0x3C4, 0x0502);
    a.Move(0xA000, 0x4000, 0x6000, 1000, false); // planes 0 and 2 only
    a.Out16(0x3CE, 0x4005);
    a.Move(0xA000, 0x3000, 0x7000, 500, false); // write mode 0: plain reads and stores
  });
}

TEST(PerfFastPath, BlocksReachingARetraceAreSplitAtIt) {
  // Fills and moves, either direction, that run past the next retrace: the
  // retrace must come at the byte that reaches it, and what a listener
  // changes there (here the Map Mask, in the middle of a block) holds for
  // the rest of the block.
  Twice([](vga::Adapter &a) {
    Unchained(a);
    while (!(a.In8(0x3DA) & 0x08)) {
    }
    for (int i = 0; i < 3; ++i)
      a.Fill(0xA000, 0, static_cast<uint8_t>(i), 60000);
    a.Out16(0x3CE, 0x4105); // write mode 1: latch copies
    a.Move(0xA000, 0x0000, 0x1000, 60000, false);
    a.Move(0xA000, 0x1000, 0x0000, 60000, true);
    int frames = 0;
    a.OnFrame([&a, &frames] { a.Out16(0x3C4, ++frames % 2 ? 0x0502 : 0x0F02); });
    a.Move(0xA000, 0x0000, 0x2000, 50000, false);
    a.Out16(0x3CE, 0x4005);
    a.Fill(0xA000, 0x100, 9, 60000);
    a.OnFrame(nullptr);
    // Empty blocks, after fast stores whose time is not yet on the clock.
    for (int i = 0; i < 100; ++i)
      a.Write8(0xA0000 + i, 3);
    a.Fill(0xA000, 0, 1, 0);
    for (int i = 0; i < 100; ++i)
      a.Write8(0xA0000 + i, 4);
    a.Move(0xA000, 0, 0x100, 0, false);
  });
}

TEST(PerfFastPath, NowCountsFastStoresBeforeTheNextSlowAccess) {
  vga::Adapter a;
  Mode13h(a);
  uint64_t before = a.Now();
  for (int i = 0; i < 10; ++i)
    a.Write8(0xA0000 + i, 1);
  EXPECT_EQ(a.Now(), before + 10 * vga::Adapter::MEMORY_DOTS);
  a.Out16(0x3C4, 0x0F02);
  EXPECT_EQ(a.Now(), before + 10 * vga::Adapter::MEMORY_DOTS + vga::Adapter::PORT_DOTS);
}

} // namespace

namespace {

// Status polls, byte and word, at both status ports (the CRTC moved to 3B4
// by Miscellaneous Output bit 0), mixed with stores and attribute writes:
// the same values, the same flip-flop, the same unknown-port count.
TEST(PerfFastPath, StatusPollsMatchTheFullPath) {
  std::vector<uint32_t> seen[2];
  int run = 0;
  auto program = [&](vga::Adapter &a) {
    std::vector<uint32_t> &values = seen[run++];
    Unchained(a);
    for (int frame = 0; frame < 3; ++frame) {
      while (!(a.In8(0x3DA) & 0x08))
        a.Write8(0xA0000 + (a.Now() & 0xFFFF), 7);
      while (a.In16(0x3DA) & 0x08) {
      }
      a.Out8(0x3C0, 0x11); // index; the next status read sends the flip-flop back
      values.push_back(a.In16(0x3DA));
      values.push_back(a.AttrExpectsData());
      values.push_back(static_cast<uint32_t>(a.UnknownAccesses()));
    }
    a.Out8(0x3C2, static_cast<uint8_t>(a.state().misc & ~1));
    for (int i = 0; i < 20000; ++i)
      values.push_back(a.In8(i & 1 ? 0x3BA : 0x3DA));
  };
  Twice(program);
  EXPECT_EQ(seen[0], seen[1]);
}

// A restored adapter goes on as the one it was restored from would: the
// same bus program on both ends in the same state, at the same time.
TEST(PerfFastPath, RestoredAdapterGoesOnAsTheSavedOne) {
  auto program = [](vga::Adapter &a) {
    for (uint32_t i = 0; i < 50000; ++i) {
      a.Out16(0x3C4, static_cast<uint16_t>(((i % 16) << 8) | 2));
      a.Write8(0xA0000 + (i * 13 & 0xFFFF), static_cast<uint8_t>(i));
      if (i % 700 == 0) a.Read8(0xA0000 + i);
      if (i % 900 == 0) a.In8(0x3DA);
    }
    a.Out16(0x3D4, 0x800C);
    a.Advance(a.FrameDots());
  };
  ::Run saved(false), restored(false);
  Unchained(saved.a);
  saved.a.In8(0x3DA);
  saved.a.Out8(0x3C0, 0x25); // attribute flip-flop on data, an index latch set
  saved.a.Out8(0x3C7, 0x10);
  saved.a.Out8(0x3C6, 0x3F);
  for (uint32_t i = 0; i < 1234; ++i) // fast-path dots not yet on the clock
    saved.a.Write8(0xA0000 + i, 1);
  restored.a.Restore(saved.a);
  EXPECT_EQ(restored.a.Now(), saved.a.Now());
  EXPECT_EQ(restored.a.Frames(), saved.a.Frames());
  EXPECT_EQ(restored.a.DacMask(), 0x3F);
  EXPECT_TRUE(restored.a.AttrExpectsData());
  EXPECT_EQ(restored.a.In8(0x3C9), saved.a.In8(0x3C9));
  saved.retraces.clear();
  program(saved.a);
  program(restored.a);
  Same(restored, saved);
}

} // namespace
