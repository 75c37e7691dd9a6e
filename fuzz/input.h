// What the fuzz targets share: reading typed values from the fuzzer's bytes,
// and the check that stops a run with a message when a property fails.
#ifndef FUZZ_INPUT_H
#define FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace fuzz {

// Little-endian values taken from the front of the input. Past its end every
// value is 0, so that any input, however short, is a whole program.
class Input {
public:
  Input(const uint8_t *data, size_t size) : data_(data), left_(size) {}
  bool Empty() const { return left_ == 0; }
  size_t Left() const { return left_; }
  uint8_t U8() {
    if (left_ == 0) return 0;
    --left_;
    return *data_++;
  }
  uint16_t U16() {
    uint16_t low = U8();
    return static_cast<uint16_t>(low | (U8() << 8));
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
  }
  uint64_t U64() {
    uint64_t low = U32();
    return low | (static_cast<uint64_t>(U32()) << 32);
  }
  // n bytes into out; the part past the input's end is zero.
  void Bytes(uint8_t *out, size_t n) {
    size_t take = n < left_ ? n : left_;
    if (take > 0) memcpy(out, data_, take);
    if (n > take) memset(out + take, 0, n - take);
    data_ += take;
    left_ -= take;
  }

private:
  const uint8_t *data_;
  size_t left_;
};

// Whether n bytes at a and at b are the same: memcmp for the harness's own
// comparisons of whole states and planes. Those buffers are the harness's
// and of fixed size, so the sanitizer's range checks on each call (which
// took a tenth of a target's time) check nothing; this loop has none, and
// compares eight bytes at a time.
__attribute__((no_sanitize("address", "undefined", "coverage"))) inline bool
Same(const void *a, const void *b, size_t n) {
  const unsigned char *p = static_cast<const unsigned char *>(a);
  const unsigned char *q = static_cast<const unsigned char *>(b);
  uint64_t diff = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    __builtin_memcpy(&x, p + i, 8);
    __builtin_memcpy(&y, q + i, 8);
    diff |= x ^ y;
  }
  for (; i < n; ++i)
    diff |= p[i] ^ q[i];
  return diff == 0;
}

[[noreturn]] inline void Fail(const char *file, int line, const char *what) {
  fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
  abort();
}

} // namespace fuzz

// A property of the code under test; a failure is a finding, like a crash.
#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) ::fuzz::Fail(__FILE__, __LINE__, #condition);                                \
  } while (0)

#endif
