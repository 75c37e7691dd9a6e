// Fuzz target: the snapshot reader that vgastate uses, with any file, and
// what the tools do with a file they have read: draw it, compare it, write
// it again.
//
// The input is the file. A file that is not a snapshot must give a clear
// error (what is wrong, after the file's name), never a crash. A short input
// is also made into a well-formed snapshot (its bytes as the registers and
// DAC, then repeated through the planes), so that drawing and comparing get
// any register contents without the fuzzer having to build 256 KiB files.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "input.h"
#include "seen.h"
#include "statediff.h"
#include "vga/adapter.h"
#include "vga/state.h"

namespace {

const char MAGIC[] = "VGASNAP1";
const size_t MAGIC_BYTES = 8;
const size_t REGISTER_BYTES = offsetof(vga::State, dac);
const size_t DAC_BYTES = sizeof(vga::State::dac);
const size_t SHORT_INPUT = 4096;

// The inputs as they come go to a file, rewritten for each: it stays open
// and is overwritten in place, so that its pages are not given back and
// taken again for every input. The writer's file is the other.
struct File {
  std::string path;
  int fd = -1;
  void Write(const uint8_t *data, size_t size) {
    if (fd < 0) fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    FUZZ_CHECK(ftruncate(fd, static_cast<off_t>(size)) == 0);
  }
};
File Files[2]; // the inputs, the writer's

// Kept from input to input: each is a quarter of a megabyte.
vga::State *Parsed, *FromFile;
std::vector<uint8_t> *Made; // the snapshot made of a short input

bool StartsWith(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The number after the first ": " of a line ("plane 2 page 0 row 7 byte 3:
// 1 byte differs ..."), or -1.
int CountAfterColon(const std::string &line) {
  size_t at = line.find(": ");
  int n = -1;
  if (at == std::string::npos || sscanf(line.c_str() + at + 2, "%d", &n) != 1) return -1;
  return n;
}

// What vgastate diff says between s and a neighbour of it, a state that
// differs from s where this function changes it: no register (so every
// register s has set is named, whatever its value), no DAC entry, and up to
// eight plane bytes, placed by s's own bytes. Each difference is reported,
// and only those: a line per register, DAC lines that cover the entries that
// differ, plane lines whose counts add up to the plane bytes changed. (That
// s has no difference with itself is Examine's check.)
// `n` comes in equal to s and becomes the neighbour. Without
// `registers_too` the neighbour keeps s's registers: the lines that name
// them depend on the registers alone, and were checked when the register
// set was new.
void DiffWithNeighbour(const vga::State &s, vga::State &n, bool registers_too) {
  if (registers_too) {
    n.misc = 0;
    memset(n.seq, 0, sizeof n.seq);
    memset(n.gc, 0, sizeof n.gc);
    memset(n.crtc, 0, sizeof n.crtc);
    memset(n.attr, 0, sizeof n.attr);
  }
  memset(n.dac, 0, sizeof n.dac);
  uint8_t *planes = &n.planes[0][0];
  int changed = 0;
  for (int i = 0; i < 8; ++i) {
    uint32_t at =
        (static_cast<uint32_t>(s.crtc[i]) << 10 | s.attr[i] << 2 | s.dac[i][0]) % sizeof n.planes;
    if (planes[at] == (&s.planes[0][0])[at]) {
      planes[at] = static_cast<uint8_t>(~planes[at]);
      ++changed;
    }
  }
  int registers = 0, dac = 0;
  for (size_t i = 0; registers_too && i < REGISTER_BYTES; ++i)
    registers += (&s.misc)[i] != 0;
  for (const auto &entry : s.dac)
    dac += (entry[0] | entry[1] | entry[2]) != 0;

  int register_lines = 0, dac_entries = 0, plane_bytes = 0;
  for (const std::string &line : vgastate::Diff(s, n)) {
    if (StartsWith(line, "plane ")) {
      int count = CountAfterColon(line);
      FUZZ_CHECK(count > 0);
      plane_bytes += count;
    } else if (StartsWith(line, "DAC ")) {
      int first = -1, last = -1;
      int got = sscanf(line.c_str(), "DAC %d-%d", &first, &last);
      FUZZ_CHECK(got >= 1 && first >= 0 && first < 256);
      if (got == 1) last = first;
      FUZZ_CHECK(last >= first && last < 256);
      dac_entries += last - first + 1;
    } else {
      ++register_lines;
    }
  }
  FUZZ_CHECK(register_lines == registers);
  FUZZ_CHECK(dac_entries == dac);
  FUZZ_CHECK(plane_bytes == changed);
}

// What was seen before (see seen.h). The scan-out's work and size depend
// only on the registers it reads (below); the file writer's and reader's
// work, the serializer's and the diff of a state with itself do not depend
// on the contents at all: each copies or compares every byte the same way.
// Every input that is itself a snapshot file goes through all of them, an
// input of any other size through the reader once for each size. For a
// snapshot made of a short input, the serializer and the diff with itself
// are checked once for each set of the scan-out's registers, and the
// writer's file (a quarter of a megabyte through the file system each time)
// once for each length of the pattern that fills its planes. The diff's
// lines for the registers depend on all of them: once for each register
// set.
fuzz::Seen Drawn, Named, Sized, Patterned;

// The registers that the scan-out reads (the reg:: accessors of
// vga/render.cpp), with the start address; the palette entries, which give
// colours only, aside. Keep in step with render.cpp.
size_t ScanoutKey(const vga::State &s, uint8_t key[fuzz::Seen::KEY_BYTES]) {
  const uint8_t bytes[] = {s.seq[0],     s.seq[1],     s.gc[5],      s.crtc[0x01],
                           s.crtc[0x07], s.crtc[0x09], s.crtc[0x0C], s.crtc[0x0D],
                           s.crtc[0x12], s.crtc[0x13], s.crtc[0x14], s.crtc[0x17],
                           s.crtc[0x18], s.attr[0x10], s.attr[0x12], s.attr[0x14]};
  memcpy(key, bytes, sizeof bytes);
  return sizeof bytes;
}

// A snapshot read back: what vgastate png and vgastate diff do with it.
// `copy` is equal to s; it is used up. `as_file`: s was read from an input
// that is a snapshot file; `fresh`: s has new scan-out registers; `write`:
// s goes through the writer and back.
void Examine(const vga::State &s, vga::State &copy, const uint8_t *file, bool as_file, bool fresh,
             bool write) {
  // The file's bytes come back as they were; a state has no difference with
  // itself.
  static std::vector<uint8_t> written;
  if (as_file || fresh) {
    vga::Serialize(s, written);
    FUZZ_CHECK(written.size() == vga::STATE_FILE_SIZE &&
               fuzz::Same(written.data(), file, vga::STATE_FILE_SIZE));
    FUZZ_CHECK(vgastate::Diff(s, s).empty());
  }
  // The form that makes a new vector is the one above into a vector of its
  // own: a quarter of a megabyte of fresh memory each time, so it is held
  // against the file for inputs that are files, not for each register set.
  if (as_file) FUZZ_CHECK(vga::Serialize(s) == written);
  // The writer of vgastate and the programs writes what reads back as the
  // same state.
  if (write) {
    std::string error;
    FUZZ_CHECK(vga::WriteStateFile(Files[1].path, s, error));
    // Byte for byte the file that s was read from: the reader's check below
    // covers that file too.
    static std::vector<uint8_t> bytes(vga::STATE_FILE_SIZE + 1);
    const int fd = open(Files[1].path.c_str(), O_RDONLY);
    FUZZ_CHECK(fd >= 0);
    const ssize_t got = read(fd, bytes.data(), bytes.size());
    close(fd);
    FUZZ_CHECK(got == static_cast<ssize_t>(vga::STATE_FILE_SIZE) &&
               fuzz::Same(bytes.data(), file, vga::STATE_FILE_SIZE));
    FUZZ_CHECK(vga::ReadStateFile(Files[1].path, copy, error));
    FUZZ_CHECK(fuzz::Same(&copy, &s, sizeof s));
  }
  // The picture.
  if (fresh) {
    uint16_t start = static_cast<uint16_t>((s.crtc[0x0C] << 8) | s.crtc[0x0D]);
    static vga::Frame frame; // up to 4 MiB: one buffer for the whole run
    vga::Render(s, start, frame);
    FUZZ_CHECK(frame.width >= 1 && frame.width <= 1024 && frame.height >= 1 &&
               frame.height <= 1024);
    FUZZ_CHECK(frame.rgb.size() == static_cast<size_t>(frame.width) * frame.height);
  }

  DiffWithNeighbour(s, copy, !Named.Before(&s.misc, REGISTER_BYTES));
}

// `made`: a snapshot made of a short input, well-formed by construction,
// whose planes repeat a pattern of `pattern` bytes; when that length is
// new, the writer's file of it, which has its bytes, goes through the file
// reader. Any other input goes through it as it is.
void Read(const uint8_t *data, size_t size, bool made, size_t pattern = 0) {
  File &file = Files[0];
  const std::string &path = file.path;
  vga::State &s = *Parsed;
  std::string error;
  bool ok = vga::Parse(data, size, s, error);
  bool snapshot = size == vga::STATE_FILE_SIZE && memcmp(data, MAGIC, MAGIC_BYTES) == 0;
  FUZZ_CHECK(ok == snapshot);
  FUZZ_CHECK(ok || StartsWith(error, "not a VGA snapshot: "));
  // The file reader hands the bytes of a file of any other size than a
  // snapshot's to nothing: what it says depends on the size alone, checked
  // once for each.
  if (size != vga::STATE_FILE_SIZE) {
    const uint64_t bytes = size;
    if (Sized.Before(reinterpret_cast<const uint8_t *>(&bytes), sizeof bytes)) return;
  }
  uint8_t key[fuzz::Seen::KEY_BYTES];
  bool fresh = ok && !Drawn.Before(key, ScanoutKey(s, key));

  vga::State &r = *FromFile;
  if (made) {
    const uint64_t length = pattern;
    bool write = !Patterned.Before(reinterpret_cast<const uint8_t *>(&length), sizeof length);
    if (!write) r = s;
    Examine(s, r, data, false, fresh, write);
    return;
  }
  // The same bytes as a file, through the reader that vgastate calls.
  file.Write(data, size);
  std::string file_error;
  bool read = vga::ReadStateFile(path, r, file_error);
  FUZZ_CHECK(read == ok);
  if (!read) {
    FUZZ_CHECK(file_error == path + ": " + error);
    return;
  }
  FUZZ_CHECK(fuzz::Same(&s, &r, sizeof s));
  Examine(s, r, data, true, fresh, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // In memory where there is a memory file system: the file is written and
  // read back for every input.
  const char *dir = getenv("TMPDIR");
  std::string in = dir != nullptr && *dir != '\0'         ? dir
                   : access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm"
                                                          : "/tmp";
  std::string base = in + "/snapshot-fuzz-" + std::to_string(getpid());
  Files[0].path = base + ".snap";
  Files[1].path = base + "-written.snap";
  // Neither a missing file nor no data at all is a crash.
  vga::State s;
  std::string error;
  FUZZ_CHECK(!vga::ReadStateFile(base + ".missing", s, error) && StartsWith(error, base));
  FUZZ_CHECK(!vga::Parse(nullptr, vga::STATE_FILE_SIZE, s, error));
  // A directory opens but does not read: the reason follows its name.
  FUZZ_CHECK(!vga::ReadStateFile(in, s, error) && error == in + ": " + strerror(EISDIR));
  FUZZ_CHECK(!vga::WriteStateFile(base + ".missing/x.snap", s, error) &&
             StartsWith(error, base + ".missing/x.snap: "));
  atexit([] {
    for (File &f : Files)
      unlink(f.path.c_str());
  });
  Parsed = new vga::State;
  FromFile = new vga::State;
  Made = new std::vector<uint8_t>(vga::STATE_FILE_SIZE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Read(data, size, false);
  if (size > SHORT_INPUT) return 0;

  std::vector<uint8_t> &file = *Made;
  memcpy(file.data(), MAGIC, MAGIC_BYTES);
  fuzz::Input in(data, size);
  in.Bytes(&file[MAGIC_BYTES], REGISTER_BYTES + DAC_BYTES);
  size_t rest = in.Left();
  const uint8_t *pattern = data + (size - rest);
  size_t planes = MAGIC_BYTES + REGISTER_BYTES + DAC_BYTES;
  if (rest == 0) {
    memset(&file[planes], 0, file.size() - planes);
  } else {
    // The pattern, then copies of what is already there, doubling.
    size_t filled = std::min(rest, file.size() - planes);
    memcpy(&file[planes], pattern, filled);
    while (planes + filled < file.size()) {
      size_t n = std::min(filled, file.size() - planes - filled);
      memcpy(&file[planes + filled], &file[planes], n);
      filled += n;
    }
  }
  Read(file.data(), file.size(), true, rest);
  return 0;
}
