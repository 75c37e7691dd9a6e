// Page flipping in step with vertical retrace.
#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::OutWord;
using fixture::SameEvents;
using fixture::TestMode;

using ModeFlipTest = AdapterTest;

bool StatusRead(const vga::Event &e) {
  return e.kind == vga::Event::In && e.width == 2 && e.where == 0x3DA;
}
bool Retrace(const vga::Event &e) { return (e.value & 0x08) != 0; }

// A flip's own trace: status reads while in retrace, one read outside it,
// the two start address words, then reads outside retrace up to the first
// one inside the next.
void ExpectFlipTrace(const std::vector<vga::Event> &own, uint16_t high_word, bool in_retrace) {
  size_t words = 0;
  while (words < own.size() && StatusRead(own[words]))
    ++words;
  ASSERT_GE(words, 1u);
  ASSERT_LE(words + 2, own.size());
  for (size_t i = 0; i + 1 < words; ++i)
    EXPECT_TRUE(Retrace(own[i])) << i;
  EXPECT_FALSE(Retrace(own[words - 1]));
  EXPECT_EQ(Retrace(own[0]), in_retrace);
  EXPECT_TRUE(SameEvents({own.begin() + words, own.begin() + words + 2},
                         {OutWord(0x3D4, 0x000D), OutWord(0x3D4, high_word)}));
  size_t after = words + 2;
  ASSERT_LT(after, own.size());
  for (size_t i = after; i < own.size(); ++i) {
    ASSERT_TRUE(StatusRead(own[i])) << fixture::Show(own[i]);
    EXPECT_EQ(Retrace(own[i]), i + 1 == own.size()) << i;
  }
}

TEST_F(ModeFlipTest, EachFlipSwapsThePagesAndShowsTheOneJustDrawn) {
  TestMode mode;
  struct Step {
    uint16_t page, offset, high_word, shown;
  } steps[] = {{0, 0, 0x800C, 0x8000}, {1, 0x8000, 0x000C, 0}, {0, 0, 0x800C, 0x8000}};
  for (const Step &s : steps) {
    // The first call comes outside retrace; each later one right after the
    // previous returned, at the start of a retrace.
    bool in_retrace = adapter->InRetrace();
    EXPECT_EQ(in_retrace, &s != steps);
    int frames = 0;
    adapter->OnFrame([&frames] { ++frames; });
    StartTrace();
    mode.FlipPage();
    ExpectFlipTrace(Own(), s.high_word, in_retrace);
    EXPECT_EQ(mode.Page, s.page);
    EXPECT_EQ(mode.Offset, s.offset);
    EXPECT_TRUE(adapter->InRetrace());
    EXPECT_EQ(frames, 1); // retraces begun during the call
    EXPECT_EQ(adapter->LatchedStart(), s.shown);
    adapter->OnFrame(nullptr);
  }
}

TEST_F(ModeFlipTest, CalledDuringRetraceWaitsForTheNextOne) {
  TestMode mode;
  while (!adapter->InRetrace())
    adapter->Advance(200);
  int frames = 0;
  adapter->OnFrame([&frames] { ++frames; });
  StartTrace();
  mode.FlipPage();
  ExpectFlipTrace(Own(), 0x800C, true);
  // It returned at the start of the following retrace, not inside the one
  // under way when it was called.
  EXPECT_TRUE(adapter->InRetrace());
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(adapter->LatchedStart(), 0x8000);
  adapter->OnFrame(nullptr);
}

TEST_F(ModeFlipTest, ShowingAPageLeavesTheDrawingPageAlone) {
  TestMode mode;
  for (int16_t page : {0, 1}) {
    StartTrace();
    mode.PAGE(page);
    EXPECT_TRUE(
        SameEvents(Own(), {OutWord(0x3D4, 0x000D), OutWord(0x3D4, page ? 0x800C : 0x000C)}));
    EXPECT_EQ(mode.Page, 1);
    EXPECT_EQ(mode.Offset, 0x8000);
  }
}

} // namespace
