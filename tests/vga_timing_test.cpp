// The CRT timing: frame geometry, Input Status #1 and the start-address
// latch at the start of each vertical retrace.
#include <gtest/gtest.h>
#include <time.h>

#include "vga/adapter.h"
#include "vga_support.h"

using vga_test::Set;

namespace {

// Lines of the current frame during which `bit` of Input Status #1 was set,
// sampled once a line, half-way along it.
std::vector<uint32_t> LinesWith(vga::Adapter &a, uint8_t bit) {
  a.Advance(a.FrameDots() - a.FramePosition()); // to the next line 0
  std::vector<uint32_t> lines;
  a.Advance(a.LineDots() / 2);
  for (uint32_t line = 0; line < a.FrameLines(); ++line) {
    uint64_t before = a.Now();
    if (a.In8(0x3DA) & bit) lines.push_back(line);
    a.Advance(a.LineDots() - (a.Now() - before));
  }
  return lines;
}

TEST(VgaTiming, Mode13hFrameIs449LinesOf800Dots) {
  vga::Adapter a;
  vga::Bios(a).SetMode(0x13);
  EXPECT_EQ(a.LineDots(), 800u);
  EXPECT_EQ(a.FrameLines(), 449u);
  EXPECT_EQ(a.FrameDots(), 449u * 800u);
  vga::Adapter text; // 03h: 100 characters of 9 dots, 449 lines
  EXPECT_EQ(text.LineDots(), 900u);
  EXPECT_EQ(text.FrameLines(), 449u);
}

TEST(VgaTiming, RetraceIsLines412And413AndBlankingCoversTheRest) {
  vga::Adapter a;
  vga_test::Unchained(a);
  EXPECT_EQ(LinesWith(a, 0x08), (std::vector<uint32_t>{412, 413}));
  std::vector<uint32_t> blank = LinesWith(a, 0x01);
  ASSERT_EQ(blank.size(), 449u - 400u);
  EXPECT_EQ(blank.front(), 400u);
  // Within a displayed line, bit 0 is set over characters 80-99 only.
  a.Advance(a.FrameDots() - a.FramePosition());
  a.Advance(10 * 8);
  EXPECT_EQ(a.In8(0x3DA) & 0x01, 0);
  a.Advance(75 * 8);
  EXPECT_EQ(a.In8(0x3DA) & 0x01, 1);
}

TEST(VgaTiming, StatusFollowsEveryDotOfTwoFrames) {
  // Reads at steps of 1 to 41 dots, byte and word, with a change of the
  // geometry (the retrace moved) half-way: each value is that of the dot
  // where the read ends.
  vga::Adapter a;
  vga_test::Unchained(a);
  int step = 0;
  for (int frame = 0; frame < 2; ++frame) {
    // Vertical Retrace Start 190h: lines 400 up to the first whose low four
    // bits are those of Vertical Retrace End (E), 400-413.
    // The change comes in the middle of line 405, which it makes a retrace
    // line, right after a read there.
    if (frame == 1) {
      a.Advance(405 * a.LineDots() + 700 - a.FramePosition());
      ASSERT_EQ(a.In8(0x3DA), 0x01);
      Set(a, 0x3D4, 0x10, 0x90);
      ASSERT_EQ(a.In8(0x3DA), 0x09);
    }
    uint32_t retrace = frame == 0 ? 412 : 400, lines = frame == 0 ? 2 : 14;
    for (uint64_t end = a.Now() + a.FrameDots(); a.Now() < end;) {
      a.Advance(static_cast<uint64_t>(step++ % 41));
      uint8_t v = step % 3 ? a.In8(0x3DA) : static_cast<uint8_t>(a.In16(0x3DA));
      uint64_t pos = a.FramePosition();
      uint32_t line = static_cast<uint32_t>(pos / a.LineDots());
      uint32_t dot = static_cast<uint32_t>(pos % a.LineDots());
      uint8_t want = (line >= 400 || dot >= 640 ? 0x01 : 0) |
                     (line >= retrace && line < retrace + lines ? 0x08 : 0);
      ASSERT_EQ(v, want) << "line " << line << " dot " << dot;
    }
  }
}

TEST(VgaTiming, PollLoopsSeeBothStatesEveryFrame) {
  vga::Adapter a;
  vga_test::Unchained(a);
  for (int frame = 0; frame < 3; ++frame) {
    uint64_t polls = 0;
    while (a.In16(0x3DA) & 0x08)
      ASSERT_LT(++polls, 100000u);
    while (!(a.In16(0x3DA) & 0x08))
      ASSERT_LT(++polls, 100000u);
    EXPECT_TRUE(a.InRetrace());
  }
}

TEST(VgaTiming, StartAddressIsLatchedAtRetraceStart) {
  vga::Adapter a;
  vga_test::Unchained(a);
  std::vector<uint16_t> seen;
  a.OnFrame([&] { seen.push_back(a.LatchedStart()); });
  while (a.In8(0x3DA) & 0x08) {
  }
  Set(a, 0x3D4, 0x0D, 0x00);
  Set(a, 0x3D4, 0x0C, 0x80);
  EXPECT_EQ(a.LatchedStart(), 0); // still this frame's value
  EXPECT_TRUE(seen.empty());
  while (!(a.In8(0x3DA) & 0x08)) {
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 0x8000);
  // Written during retrace: waits for the next one.
  Set(a, 0x3D4, 0x0C, 0x00);
  EXPECT_EQ(a.LatchedStart(), 0x8000);
  a.Advance(a.FrameDots());
  EXPECT_EQ(a.LatchedStart(), 0);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(VgaTiming, AdvanceAnnouncesEveryFramePassed) {
  vga::Adapter a;
  int frames = 0;
  a.OnFrame([&] { ++frames; });
  a.Advance(10 * a.FrameDots());
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(a.Frames(), 10u);
  a.Advance(uint64_t(1) << 60); // absurdly far: one announcement, no hang
  EXPECT_GT(frames, 10);
  EXPECT_LE(frames, 10 + 1024);
}

TEST(VgaTiming, OddCrtcValuesStillGiveARetraceEveryFrame) {
  vga::Adapter a;
  vga_test::Unchained(a);
  Set(a, 0x3D4, 0x11, 0x0E); // unprotect
  Set(a, 0x3D4, 0x06, 0x10); // VT 110h: retrace start 19C lies beyond it
  Set(a, 0x3D4, 0x00, 0x00); // 5 characters a line
  EXPECT_EQ(a.FrameLines(), 0x112u);
  uint64_t polls = 0;
  while (!(a.In8(0x3DA) & 0x08))
    ASSERT_LT(++polls, 100000u);
  while (a.In8(0x3DA) & 0x08)
    ASSERT_LT(++polls, 100000u);
}

TEST(VgaTiming, WallClockFollowsRealTime) {
  vga::Adapter a;
  a.SetClock(vga::Adapter::Clock::Wall);
  uint64_t t0 = a.Now();
  struct timespec pause = {0, 20 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  EXPECT_GT(a.Now(), t0);
  a.In8(0x3DA);
  EXPECT_GE(a.Frames(), 1u); // 20 ms is more than one 14.3 ms frame
  // Bus cycles cost no time of their own on the wall clock.
  struct timespec r0, r1;
  clock_gettime(CLOCK_MONOTONIC, &r0);
  uint64_t w0 = a.Now();
  for (int i = 0; i < 100000; ++i)
    a.In8(0x3C4);
  uint64_t w1 = a.Now();
  clock_gettime(CLOCK_MONOTONIC, &r1);
  int64_t ns = (r1.tv_sec - r0.tv_sec) * 1000000000LL + (r1.tv_nsec - r0.tv_nsec);
  // Mode 03h runs on the 28.322 MHz dot clock.
  EXPECT_LE(w1 - w0, static_cast<uint64_t>(ns / 1000 * 29 + 29000));
  a.SetClock(vga::Adapter::Clock::Virtual);
  uint64_t t1 = a.Now();
  a.In8(0x3DA);
  EXPECT_EQ(a.Now(), t1 + vga::Adapter::PORT_DOTS);
}

} // namespace
