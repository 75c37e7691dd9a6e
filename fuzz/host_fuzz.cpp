// The host layer's inputs: the settings VGA_DISPLAY, VGA_SCREENSHOTS,
// VGA_STATE and VGA_RECORD (ReadSettings), and the keyboard's byte stream
// from standard input (KeyReady and GetKey through the console, as a
// headless run has them).
//
// An input is: a byte that lays out a scratch directory (a file, a
// directory, a read-only one, symbolic links, a FIFO), a byte that leaves
// some settings unset (bit i for the i-th setting, in that order), the
// four values each ended by NUL, then a byte that orders the keyboard calls
// and the key bytes themselves. Paths stay inside the scratch directory
// (the working directory while the settings are read): a leading '/' means
// its top, and a ".." never climbs above it.
//
// Properties:
//   - VGA_DISPLAY takes exactly "", window, sdl and none (any case); a bad
//     value stops the check before the paths are looked at;
//   - the settings are checked in the order display, screenshots, record,
//     state, and a refusal stops there: a directory not reached yet is not
//     made;
//   - a path that is taken can be written as the program will write it
//     (a file made in either directory; the snapshot file opened), and one
//     that is refused cannot; a directory is made if missing; the check
//     leaves no file of its own behind;
//   - a refusal is one line without control characters that starts with
//     the setting's name;
//   - KeyReady is true exactly while bytes remain, GetKey gives each byte in
//     turn and 0x1A once input has ended, every time after that, and no
//     call waits.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "console.h"
#include "host.h"
#include "input.h"
#include "pc.h"
#include "settings.h"

namespace {

// In the input's order (VGA_RECORD last, so that inputs made before it was
// added keep their meaning with one more NUL).
const int kSettings = 4;
const int DISPLAY = 0, SCREENSHOTS = 1, STATE = 2, RECORD = 3;
const char *const kNames[kSettings] = {"VGA_DISPLAY", "VGA_SCREENSHOTS", "VGA_STATE", "VGA_RECORD"};
const size_t kMaxKeys = 256;

std::string scratch; // the scratch directory, absolute
int home = -1;       // the working directory the fuzzer was started in
int saved_stdin = -1;
std::string context; // what is being checked, said with a failure

// Back to the fuzzer's own directory before a failure is reported, so that
// the input is kept where it asked.
#define HOST_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      if (fchdir(home) != 0) {                                                                     \
      }                                                                                            \
      fprintf(stderr, "%s\n", context.c_str());                                                    \
      ::fuzz::Fail(__FILE__, __LINE__, #condition);                                                \
    }                                                                                              \
  } while (0)

bool StartsWith(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

void RemoveTree(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    chmod(path.c_str(), 0700);
    if (DIR *d = opendir(path.c_str())) {
      std::vector<std::string> names;
      while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      closedir(d);
      for (const std::string &n : names)
        RemoveTree(path + "/" + n);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Whether a file the settings check makes for itself (".vga-probe-" and
// six characters) is left anywhere; a setting may name one itself.
bool ProbeLeft(const std::string &path, const std::string (&values)[kSettings], int depth = 0) {
  DIR *d = opendir(path.c_str());
  if (d == nullptr) return false;
  bool left = false;
  while (struct dirent *e = readdir(d)) {
    std::string name = e->d_name;
    bool named = false; // a directory a setting names, made by the check
    for (const std::string &v : values)
      named |= v.find(name) != std::string::npos;
    if (name.size() == 17 && StartsWith(name, ".vga-probe-") && !named) left = true;
    if (e->d_type == DT_DIR && name[0] != '.' && depth < 4)
      left |= ProbeLeft(path + "/" + name, values, depth + 1);
  }
  closedir(d);
  return left;
}

void Touch(const char *name, mode_t mode) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd >= 0) close(fd);
}

void LayOut(uint8_t what) {
  if (what & 1) Touch("f", 0666);
  if (what & 2) {
    mkdir("d", 0777);
    Touch("d/f", 0666);
  }
  if (what & 4) mkdir("ro", 0555);
  if (what & 8) {
    if (symlink("d", "l") != 0) {
    }
  }
  if (what & 16) {
    if (symlink("nowhere", "dangling") != 0) {
    }
  }
  if (what & 32) mkfifo("p", 0666);
  if (what & 64) Touch("ro.f", 0444);
  if (what & 128) {
    if (symlink("f", "lf") != 0) {
    }
  }
}

// The value as a path inside the scratch directory.
std::string Confine(const std::string &value) {
  std::string out = value[0] == '/' ? scratch : "";
  int depth = 0;
  size_t start = value[0] == '/' ? 1 : 0;
  for (;;) {
    size_t slash = value.find('/', start);
    std::string part = value.substr(start, slash == std::string::npos ? slash : slash - start);
    if (part == "..") {
      if (depth == 0)
        part = "x";
      else
        --depth;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    if (!out.empty() || start > 0) out += '/';
    out += part;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

bool Exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// What the program will do with a screenshot directory: make a file in it.
bool CanMakeFileIn(const std::string &dir) {
  std::string path = dir + "/fuzz-check.png";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return false;
  close(fd);
  unlink(path.c_str());
  return true;
}

// What it will do with the snapshot's file: open it to write (without
// waiting for a reader, were it a FIFO).
bool CanWriteFile(const std::string &path) {
  bool existed = Exists(path);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  if (fd < 0) return false;
  close(fd);
  if (!existed) unlink(path.c_str());
  return true;
}

bool OneLine(const std::string &s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

void CheckSettings(uint8_t unset, const std::string (&raw)[kSettings]) {
  std::string value[kSettings];
  for (int i = 0; i < kSettings; ++i) {
    if (unset & (1 << i)) continue;
    value[i] = i == DISPLAY || raw[i].empty() ? raw[i] : Confine(raw[i]);
  }
  const bool screenshots_existed = !value[SCREENSHOTS].empty() && Exists(value[SCREENSHOTS]);
  const bool record_existed = !value[RECORD].empty() && Exists(value[RECORD]);
  host::Settings settings;
  std::string error;
  auto lookup = [&](const char *name) -> const char * {
    for (int i = 0; i < kSettings; ++i)
      if (strcmp(name, kNames[i]) == 0) return (unset & (1 << i)) ? nullptr : value[i].c_str();
    return nullptr;
  };
  const bool ok = host::ReadSettings(lookup, settings, error);
  context = "settings";
  for (int i = 0; i < kSettings; ++i)
    context += std::string(" ") + kNames[i] + "=" + ((unset & (1 << i)) ? "(unset)" : value[i]);
  context += ": " + (ok ? std::string("taken") : error);
  HOST_CHECK(!ProbeLeft(".", value));

  int failed = -1; // the setting that was refused
  if (!ok) {
    HOST_CHECK(!error.empty() && OneLine(error));
    for (int i = 0; i < kSettings; ++i)
      if (StartsWith(error, std::string(kNames[i]) + ": ")) failed = i;
    HOST_CHECK(failed >= 0);
  }
  // A directory the check did not reach is as it was (none made).
  auto untouched = [&](int i, bool existed) {
    HOST_CHECK(value[i].empty() || Exists(value[i]) == existed);
  };
  const std::string &d = value[DISPLAY];
  const bool display_good = d.empty() || strcasecmp(d.c_str(), "window") == 0 ||
                            strcasecmp(d.c_str(), "sdl") == 0 || strcasecmp(d.c_str(), "none") == 0;
  HOST_CHECK(display_good == (failed != DISPLAY));
  if (!display_good) {
    untouched(SCREENSHOTS, screenshots_existed);
    untouched(RECORD, record_existed);
    return;
  }
  if (ok)
    HOST_CHECK((settings.display == host::Settings::Display::None) ==
               (strcasecmp(d.c_str(), "none") == 0));
  if (!value[SCREENSHOTS].empty()) {
    HOST_CHECK(CanMakeFileIn(value[SCREENSHOTS]) == (failed != SCREENSHOTS));
    if (ok) HOST_CHECK(settings.screenshots == value[SCREENSHOTS]);
  }
  if (failed == SCREENSHOTS) {
    // Unless the screenshots' check made its directory (which may be the
    // record's, under another name) before it failed.
    if (Exists(value[SCREENSHOTS]) == screenshots_existed) untouched(RECORD, record_existed);
    return;
  }
  if (!value[RECORD].empty()) {
    HOST_CHECK(CanMakeFileIn(value[RECORD]) == (failed != RECORD));
    if (ok) HOST_CHECK(settings.record == value[RECORD]);
  }
  if (failed == RECORD) return;
  if (!value[STATE].empty()) {
    HOST_CHECK(CanWriteFile(value[STATE]) == (failed != STATE));
    if (ok) HOST_CHECK(settings.state == value[STATE]);
  }
}

// The keyboard: the bytes come through a pipe on standard input, all
// written before the first call, as from a file or a finished writer.
void CheckKeys(uint8_t order, const uint8_t *keys, size_t count) {
  int p[2];
  HOST_CHECK(pipe(p) == 0);
  HOST_CHECK(write(p[1], keys, count) == static_cast<ssize_t>(count));
  close(p[1]);
  dup2(p[0], STDIN_FILENO);
  close(p[0]);
  host::ConsoleReset();

  context = "keys: " + std::to_string(count) + " bytes, order " + std::to_string(order);
  std::deque<int> left(keys, keys + count);
  uint32_t lcg = order * 2654435761u + 1;
  int after_end = 0;
  while (after_end < 4) {
    lcg = lcg * 1103515245u + 12345u;
    if ((lcg >> 16) % 3 == 0) {
      HOST_CHECK(pc::KeyReady() == !left.empty());
    } else {
      const int expected = left.empty() ? 0x1A : left.front();
      if (!left.empty()) left.pop_front();
      HOST_CHECK(pc::GetKey() == expected);
    }
    if (left.empty()) ++after_end;
  }
  dup2(saved_stdin, STDIN_FILENO);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // In memory where there is a tmpfs: each run makes and removes files.
  const char *const bases[] = {"/dev/shm", getenv("TMPDIR"), "/tmp"};
  for (const char *base : bases) {
    if (base == nullptr || *base == 0) continue;
    std::string name = std::string(base) + "/vga-host-fuzz-XXXXXX";
    if (mkdtemp(&name[0]) != nullptr) {
      scratch = name;
      break;
    }
  }
  if (scratch.empty()) abort();
  home = open(".", O_RDONLY | O_DIRECTORY);
  saved_stdin = dup(STDIN_FILENO);
  if (home < 0 || saved_stdin < 0) abort();
  atexit([] { RemoveTree(scratch); });
  host::SetKeySource(host::ConsoleRead);
  host::SetKeyReadySource(host::ConsoleReady);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t layout = in.U8();
  const uint8_t unset = in.U8();
  std::string raw[kSettings];
  for (std::string &r : raw)
    while (!in.Empty()) {
      char c = static_cast<char>(in.U8());
      if (c == 0) break;
      r += c;
    }
  const uint8_t order = in.U8();
  std::vector<uint8_t> keys(in.Left() < kMaxKeys ? in.Left() : kMaxKeys);
  in.Bytes(keys.data(), keys.size());

  HOST_CHECK(chdir(scratch.c_str()) == 0);
  LayOut(layout);
  CheckSettings(unset, raw);
  HOST_CHECK(fchdir(home) == 0);
  RemoveTree(scratch);
  HOST_CHECK(mkdir(scratch.c_str(), 0700) == 0);

  CheckKeys(order, keys.data(), keys.size());
  return 0;
}
