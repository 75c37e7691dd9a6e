// The adapter's whole visible state, as the snapshot file (version 1) holds
// it: registers as a program reads them back, the DAC, and the four planes.
#ifndef VGA_STATE_H
#define VGA_STATE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace vga {

struct State {
  uint8_t misc = 0;      // Miscellaneous Output (read at 0x3CC)
  uint8_t seq[5] = {};   // Sequencer 0-4
  uint8_t gc[9] = {};    // Graphics Controller 0-8
  uint8_t crtc[25] = {}; // CRTC 0x00-0x18
  uint8_t attr[21] = {}; // Attribute Controller 0x00-0x14
  uint8_t dac[256][3] = {};
  uint8_t planes[4][65536] = {};
};

const size_t STATE_FILE_SIZE = 262981;

// File form. Parse and Read fail with a message that says what is wrong
// (the size, or the first eight bytes); Write fails with the system's reason.
std::vector<uint8_t> Serialize(const State &s);
void Serialize(const State &s, std::vector<uint8_t> &out); // into out, reusing its storage
bool Parse(const uint8_t *data, size_t size, State &out, std::string &error);
bool ReadStateFile(const std::string &path, State &out, std::string &error);
bool WriteStateFile(const std::string &path, const State &s, std::string &error);

} // namespace vga

#endif
