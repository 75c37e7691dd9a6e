// What the monitor shows: the mode's pages as the adapter scans them out.
#include <vector>

#include "colour/colour.h"
#include "fixture.h"

namespace {

using fixture::AdapterTest;
using fixture::TestMode;

using ModeScanoutTest = AdapterTest;

uint32_t Rgb(const uint8_t *dac) {
  auto level = [](uint8_t v) { return (v * 255u + 31u) / 63u; };
  return level(dac[0]) << 16 | level(dac[1]) << 8 | level(dac[2]);
}

// Every pixel black except those listed, which show their DAC entries.
struct Dot {
  int x, y, colour;
};
void ExpectPicture(const vga::Adapter &adapter, const std::vector<Dot> &dots) {
  vga::Frame frame;
  adapter.Scanout(frame);
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 400);
  std::vector<uint32_t> want(320 * 400, 0);
  for (const Dot &d : dots)
    want[d.y * 320 + d.x] = Rgb(adapter.state().dac[d.colour]);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 320; ++x)
      if (frame.rgb[y * 320 + x] != want[y * 320 + x]) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << std::hex
                      << frame.rgb[y * 320 + x] << ", want " << want[y * 320 + x];
        return;
      }
}

TEST_F(ModeScanoutTest, DrawingPageIsShownFromTheFrameAfterTheFlip) {
  TestMode mode;
  COLOUR grey(16, 32, 5, 47, 47, 47);
  EXPECT_EQ(adapter->LatchedStart(), 0);
  ExpectPicture(*adapter, {});

  const std::vector<Dot> dots = {
      {0, 0, 16}, {319, 399, 16}, {5, 1, 30}, {130, 200, 21}, {131, 200, 4}};
  for (const Dot &d : dots)
    mode.PUTPIXEL(d.x, d.y, d.colour);
  ExpectPicture(*adapter, {}); // drawn out of sight

  std::vector<uint16_t> latched;
  adapter->OnFrame([&] { latched.push_back(adapter->LatchedStart()); });
  mode.FlipPage();
  EXPECT_EQ(latched, std::vector<uint16_t>{0x8000});
  ExpectPicture(*adapter, dots);

  mode.FlipPage();
  adapter->OnFrame(nullptr);
  ExpectPicture(*adapter, {}); // the first page again, still clear
}

TEST_F(ModeScanoutTest, DemoLineOnScreen) {
  TestMode mode;
  COLOUR grey(16, 32, 5, 47, 47, 47);
  StartTrace();
  mode.WuLine(10, 10, 300, 200, &grey);
  std::vector<fixture::Pixel> line = Pixels(Own());
  mode.FlipPage();
  std::vector<Dot> dots;
  for (const fixture::Pixel &p : line)
    dots.push_back({p.x, p.y, p.colour});
  ExpectPicture(*adapter, dots);
  // Then back to the first page, with the top-left block of the line copied onto it.
  mode.FlipPage();
  mode.Blitter(0, 0, 0, 0, 100, 100);
  std::vector<Dot> block;
  for (const Dot &d : dots)
    if (d.x < 100 && d.y < 100) block.push_back(d);
  ExpectPicture(*adapter, block);
}

} // namespace
