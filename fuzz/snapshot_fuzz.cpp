// Fuzz target: the snapshot reader that vgastate uses, with any file, and
// what the tool does with a file it has read: draw it, compare it.
//
// The input is the file. A file that is not a snapshot must give a clear
// error (what is wrong, after the file's name), never a crash. A short input
// is also made into a well-formed snapshot (its bytes as the registers and
// DAC, then repeated through the planes), so that drawing and comparing get
// any register contents without the fuzzer having to build 256 KiB files.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "input.h"
#include "statediff.h"
#include "vga/adapter.h"
#include "vga/state.h"

namespace {

const char MAGIC[] = "VGASNAP1";
const size_t MAGIC_BYTES = 8;
const size_t REGISTER_BYTES = offsetof(vga::State, dac);
const size_t DAC_BYTES = sizeof(vga::State::dac);
const size_t SHORT_INPUT = 4096;

std::string Path; // one file per process, rewritten for each input

bool StartsWith(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A snapshot read back: what vgastate png and vgastate diff do with it.
void Examine(const vga::State &s, const uint8_t *file) {
  // The file's bytes come back as they were.
  std::vector<uint8_t> expected(file, file + vga::STATE_FILE_SIZE);
  FUZZ_CHECK(vga::Serialize(s) == expected);

  uint16_t start = static_cast<uint16_t>((s.crtc[0x0C] << 8) | s.crtc[0x0D]);
  static vga::Frame frame; // up to 4 MiB: one buffer for the whole run
  vga::Render(s, start, frame);
  FUZZ_CHECK(frame.width >= 1 && frame.width <= 1024 && frame.height >= 1 && frame.height <= 1024);
  FUZZ_CHECK(frame.rgb.size() == static_cast<size_t>(frame.width) * frame.height);

  static const vga::State zero;
  FUZZ_CHECK(vgastate::Diff(zero, s).empty() == (memcmp(&zero, &s, sizeof s) == 0));
}

void Read(const uint8_t *data, size_t size) {
  auto s = std::make_unique<vga::State>();
  std::string error;
  bool ok = vga::Parse(data, size, *s, error);
  bool snapshot = size == vga::STATE_FILE_SIZE && memcmp(data, MAGIC, MAGIC_BYTES) == 0;
  FUZZ_CHECK(ok == snapshot);
  FUZZ_CHECK(ok || StartsWith(error, "not a VGA snapshot: "));

  // The same bytes as a file, through the reader that vgastate calls.
  FILE *f = fopen(Path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(fwrite(data, 1, size, f) == size);
  FUZZ_CHECK(fclose(f) == 0);
  auto r = std::make_unique<vga::State>();
  std::string file_error;
  bool read = vga::ReadStateFile(Path, *r, file_error);
  FUZZ_CHECK(read == ok);
  if (!read) {
    FUZZ_CHECK(file_error == Path + ": " + error);
    return;
  }
  FUZZ_CHECK(memcmp(s.get(), r.get(), sizeof *s) == 0);
  Examine(*s, data);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *dir = getenv("TMPDIR");
  Path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/snapshot-fuzz-" +
         std::to_string(getpid()) + ".snap";
  // Neither a missing file nor no data at all is a crash.
  vga::State s;
  std::string error;
  FUZZ_CHECK(!vga::ReadStateFile(Path + ".missing", s, error) && StartsWith(error, Path));
  FUZZ_CHECK(!vga::Parse(nullptr, vga::STATE_FILE_SIZE, s, error));
  atexit([] { unlink(Path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Read(data, size);
  if (size > SHORT_INPUT) return 0;

  std::vector<uint8_t> file(vga::STATE_FILE_SIZE);
  memcpy(file.data(), MAGIC, MAGIC_BYTES);
  fuzz::Input in(data, size);
  in.Bytes(&file[MAGIC_BYTES], REGISTER_BYTES + DAC_BYTES);
  size_t rest = in.Left();
  const uint8_t *pattern = data + (size - rest);
  for (size_t i = MAGIC_BYTES + REGISTER_BYTES + DAC_BYTES, k = 0; rest > 0 && i < file.size();
       ++i, k = (k + 1) % rest)
    file[i] = pattern[k];
  Read(file.data(), file.size());
  return 0;
}
