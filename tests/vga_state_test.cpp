// The snapshot file and Load().
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "vga/adapter.h"
#include "vga/state.h"
#include "vga_support.h"

namespace {

TEST(VgaState, FileLayoutIsMagicRegistersDacPlanes) {
  vga::Adapter a;
  vga_test::Unchained(a);
  a.Write8(0xAFFFF, 0x77); // all planes, last byte
  std::vector<uint8_t> f = vga::Serialize(a.state());
  ASSERT_EQ(f.size(), vga::STATE_FILE_SIZE);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 8), "VGASNAP1");
  EXPECT_EQ(f[8], 0x63);         // misc
  EXPECT_EQ(f[9 + 4], 0x06);     // SEQ 04
  EXPECT_EQ(f[14 + 5], 0x40);    // GC 05
  EXPECT_EQ(f[23 + 0x17], 0xE3); // CRTC 17
  EXPECT_EQ(f[48 + 0x10], 0x41); // ATTR 10
  EXPECT_EQ(f[69 + 3 * 15 + 2], 63);
  EXPECT_EQ(f[837 + 65535], 0x77);
  EXPECT_EQ(f[837 + 4 * 65536 - 1], 0x77);
}

TEST(VgaState, FileRoundTripAndLoadRestoresTheAdapter) {
  vga::Adapter a;
  vga::Bios(a).SetMode(0x13);
  for (uint32_t i = 0; i < 1000; ++i)
    a.Write8(0xA0000 + i * 61, static_cast<uint8_t>(i));
  std::string path = "/tmp/vga_state_test_" + std::to_string(getpid()) + ".snap";
  std::string error;
  ASSERT_TRUE(vga::WriteStateFile(path, a.state(), error)) << error;
  auto back = vga_test::NewState();
  ASSERT_TRUE(vga::ReadStateFile(path, *back, error)) << error;
  unlink(path.c_str());
  EXPECT_EQ(memcmp(back.get(), &a.state(), sizeof(vga::State)), 0);

  // A fresh adapter (text mode) that loads 13h decodes memory as 13h.
  vga::Adapter b;
  b.Load(*back);
  b.Write8(0xA0006, 0xAB);
  EXPECT_EQ(b.state().planes[2][4], 0xAB);
  EXPECT_EQ(b.Read8(0xA0000 + 61), 1);
}

// A file keeps every byte as it is, so two files that differ anywhere
// compare unequal; an adapter that loads it keeps 6 bits of each DAC value.
TEST(VgaState, DacBytesAreKeptAsReadAndMaskedOnlyByTheAdapter) {
  std::vector<uint8_t> f = vga::Serialize(vga::Adapter().state());
  f[69 + 3 * 5 + 1] = 0x7F; // DAC 5 green
  auto s = vga_test::NewState();
  std::string error;
  ASSERT_TRUE(vga::Parse(f.data(), f.size(), *s, error)) << error;
  EXPECT_EQ(s->dac[5][1], 0x7F);
  EXPECT_EQ(vga::Serialize(*s), f);
  vga::Adapter a;
  a.Load(*s);
  EXPECT_EQ(a.state().dac[5][1], 0x3F);
}

TEST(VgaState, ADirectoryIsRefusedWithTheReason) {
  auto s = vga_test::NewState();
  std::string error;
  EXPECT_FALSE(vga::ReadStateFile("/tmp", *s, error));
  EXPECT_EQ(error, "/tmp: Is a directory");
}

TEST(VgaState, BadSizeOrMagicIsRejectedSayingWhich) {
  std::vector<uint8_t> f = vga::Serialize(vga::Adapter().state());
  auto s = vga_test::NewState();
  std::string error;
  EXPECT_FALSE(vga::Parse(f.data(), 100, *s, error));
  EXPECT_EQ(error, "not a VGA snapshot: size is 100 bytes, expected 262981");
  f[7] = '2';
  EXPECT_FALSE(vga::Parse(f.data(), f.size(), *s, error));
  EXPECT_EQ(error, "not a VGA snapshot: does not begin with VGASNAP1");

  std::string path = "/tmp/vga_state_test_short_" + std::to_string(getpid()) + ".snap";
  FILE *out = fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  f.push_back(0);
  fwrite(f.data(), 1, f.size(), out);
  fclose(out);
  EXPECT_FALSE(vga::ReadStateFile(path, *s, error));
  EXPECT_NE(error.find("size is 262982 bytes"), std::string::npos) << error;
  unlink(path.c_str());
  EXPECT_FALSE(vga::ReadStateFile("/nonexistent/dir/x.snap", *s, error));
  EXPECT_NE(error.find("/nonexistent/dir/x.snap"), std::string::npos);
}

TEST(VgaState, ParseTakesAnyBytes) {
  std::mt19937 rng(7);
  std::vector<uint8_t> f(vga::STATE_FILE_SIZE);
  for (uint8_t &b : f)
    b = static_cast<uint8_t>(rng());
  memcpy(f.data(), "VGASNAP1", 8);
  auto s = vga_test::NewState();
  std::string error;
  ASSERT_TRUE(vga::Parse(f.data(), f.size(), *s, error));
  EXPECT_EQ(s->crtc[0], f[23]);
  // Whatever was loaded, the adapter keeps to its buffers and its DAC to 6 bits.
  vga::Adapter a;
  a.Load(*s);
  for (auto &e : a.state().dac)
    for (uint8_t c : e)
      ASSERT_LE(c, 63);
  for (uint32_t addr = 0x9FFF0; addr < 0xC0010; addr += 97) {
    a.Write8(addr, 1);
    a.Read8(addr);
  }
  for (uint16_t port = 0x3B0; port < 0x3E0; ++port)
    a.Out16(port, static_cast<uint16_t>(rng()));
  vga::Frame frame;
  a.Scanout(frame);
  EXPECT_LE(frame.width, 1024);
}

} // namespace
