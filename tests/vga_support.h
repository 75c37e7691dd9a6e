// Small helpers shared by the adapter's tests.
#ifndef TESTS_VGA_SUPPORT_H
#define TESTS_VGA_SUPPORT_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vga/adapter.h"

namespace vga_test {

inline void Set(vga::Adapter &a, uint16_t index_port, uint8_t index, uint8_t value) {
  a.Out16(index_port, static_cast<uint16_t>(index | (value << 8)));
}

inline uint8_t Get(vga::Adapter &a, uint16_t index_port, uint8_t index) {
  a.Out8(index_port, index);
  return a.In8(static_cast<uint16_t>(index_port + 1));
}

// Mode 13h, then the six changes that make the unchained two-page 320 x 400
// mode: Memory Mode 06, Maximum Scan Line 40, Underline 00, Mode Control E3.
inline void Unchained(vga::Adapter &a) {
  vga::Bios(a).SetMode(0x13);
  Set(a, 0x3C4, 0x04, 0x06);
  Set(a, 0x3D4, 0x09, 0x40);
  Set(a, 0x3D4, 0x14, 0x00);
  Set(a, 0x3D4, 0x17, 0xE3);
}

// A register dump in the measured format ("SEQ 04 = 0E") as a State's
// register part; DACMASK goes to *dac_mask.
inline vga::State ParseDump(const char *text, int *dac_mask = nullptr) {
  vga::State s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    char name[16];
    unsigned index = 0, value = 0;
    if (sscanf(line.c_str(), "%15s %x = %x", name, &index, &value) == 3) {
      std::string n = name;
      if (n == "SEQ") s.seq[index] = static_cast<uint8_t>(value);
      if (n == "GC") s.gc[index] = static_cast<uint8_t>(value);
      if (n == "CRTC") s.crtc[index] = static_cast<uint8_t>(value);
      if (n == "ATTR") s.attr[index] = static_cast<uint8_t>(value);
    } else if (sscanf(line.c_str(), "%15s = %x", name, &value) == 2) {
      if (std::string(name) == "MISC") s.misc = static_cast<uint8_t>(value);
      if (std::string(name) == "DACMASK" && dac_mask) *dac_mask = static_cast<int>(value);
    }
  }
  return s;
}

// 256 "r g b" triples.
inline std::vector<uint8_t> ParsePalette(const char *text) {
  std::vector<uint8_t> out;
  std::istringstream in(text);
  int v;
  while (in >> v)
    out.push_back(static_cast<uint8_t>(v));
  return out;
}

inline std::unique_ptr<vga::State> NewState() {
  return std::unique_ptr<vga::State>(new vga::State());
}

} // namespace vga_test

#endif
