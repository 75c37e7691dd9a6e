// The snapshot file, version 1: "VGASNAP1", Miscellaneous Output, Sequencer
// 0-4, Graphics Controller 0-8, CRTC 00-18, Attribute 00-14, the DAC (256 x
// red, green, blue) and the four planes one after another: 262981 bytes.
#include "state.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace vga {

namespace {

const char MAGIC[8] = {'V', 'G', 'A', 'S', 'N', 'A', 'P', '1'};

// The fields in file order; each is a plain byte array of State.
template <typename S, typename F> void Fields(S &s, F f) {
  f(&s.misc, sizeof s.misc);
  f(s.seq, sizeof s.seq);
  f(s.gc, sizeof s.gc);
  f(s.crtc, sizeof s.crtc);
  f(s.attr, sizeof s.attr);
  f(&s.dac[0][0], sizeof s.dac);
  f(&s.planes[0][0], sizeof s.planes);
}

} // namespace

std::vector<uint8_t> Serialize(const State &s) {
  std::vector<uint8_t> out;
  Serialize(s, out);
  return out;
}

void Serialize(const State &s, std::vector<uint8_t> &out) {
  if (out.size() != STATE_FILE_SIZE) out.resize(STATE_FILE_SIZE);
  memcpy(out.data(), MAGIC, sizeof MAGIC);
  size_t at = sizeof MAGIC;
  Fields(s, [&](const uint8_t *p, size_t n) {
    memcpy(out.data() + at, p, n);
    at += n;
  });
}

bool Parse(const uint8_t *data, size_t size, State &out, std::string &error) {
  if (size != STATE_FILE_SIZE) {
    error = "not a VGA snapshot: size is " + std::to_string(size) + " bytes, expected " +
            std::to_string(STATE_FILE_SIZE);
    return false;
  }
  if (data == nullptr || memcmp(data, MAGIC, sizeof MAGIC) != 0) {
    error = "not a VGA snapshot: does not begin with VGASNAP1";
    return false;
  }
  // The bytes are kept as they are, so that two files compare byte for
  // byte; a DAC value above 63 keeps its top bits here and loses them only
  // when an adapter loads the state (its DAC holds 6 bits).
  size_t at = sizeof MAGIC;
  Fields(out, [&](uint8_t *p, size_t n) {
    memcpy(p, data + at, n);
    at += n;
  });
  return true;
}

bool ReadStateFile(const std::string &path, State &out, std::string &error) {
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = path + ": " + strerror(errno);
    return false;
  }
  // One byte more than a snapshot holds is enough to tell a longer file.
  // The buffer stays from call to call: a tool that reads many files does
  // not map and clear a quarter of a megabyte for each.
  static thread_local std::vector<uint8_t> data;
  data.resize(STATE_FILE_SIZE + 1);
  errno = 0;
  size_t n = fread(data.data(), 1, data.size(), f);
  bool failed = ferror(f) != 0;
  if (!failed && n == data.size()) {
    fseek(f, 0, SEEK_END);
    long end = ftell(f);
    n = end > 0 ? static_cast<size_t>(end) : n;
  }
  fclose(f);
  if (failed) {
    error = path + ": " + (errno != 0 ? strerror(errno) : "read error");
    return false;
  }
  if (!Parse(n == STATE_FILE_SIZE ? data.data() : nullptr, n, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// The fields go to the file as they are, in file order: no copy of the
// whole state is made.
bool WriteStateFile(const std::string &path, const State &s, std::string &error) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = path + ": " + strerror(errno);
    return false;
  }
  bool ok = fwrite(MAGIC, 1, sizeof MAGIC, f) == sizeof MAGIC;
  Fields(s, [&](const uint8_t *p, size_t n) { ok = ok && fwrite(p, 1, n, f) == n; });
  ok = (fclose(f) == 0) && ok;
  if (!ok) error = path + ": write failed";
  return ok;
}

} // namespace vga
