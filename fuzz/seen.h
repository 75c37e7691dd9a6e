// A memory of keys already seen, for checks whose outcome is decided by a
// small part of the input: the scan-out's control flow, memory accesses and
// picture size depend only on the registers and the start address (the
// planes and the DAC only index tables of fixed size), so a scan-out of a
// register set already drawn proves nothing new and is left out.
#ifndef FUZZ_SEEN_H
#define FUZZ_SEEN_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>

namespace fuzz {

class Seen {
public:
  static const size_t KEY_BYTES = 64;

  // True when `key` (at most KEY_BYTES) is one of the keys recently passed
  // here; false the first time, and remembered from then on. A direct-mapped
  // table: a key pushed out by another one with the same slot counts as new.
  bool Before(const uint8_t *key, size_t size) {
    uint8_t k[KEY_BYTES] = {};
    memcpy(k, key, size < KEY_BYTES ? size : KEY_BYTES);
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (uint8_t b : k)
      h = (h ^ b) * 1099511628211ull;
    Slot &s = slots_[h % SLOTS];
    if (s.used && memcmp(s.key, k, KEY_BYTES) == 0) return true;
    s.used = true;
    memcpy(s.key, k, KEY_BYTES);
    return false;
  }

private:
  static const size_t SLOTS = 1 << 14;
  struct Slot {
    bool used = false;
    uint8_t key[KEY_BYTES];
  };
  std::unique_ptr<Slot[]> slots_{new Slot[SLOTS]};
};

} // namespace fuzz

#endif
