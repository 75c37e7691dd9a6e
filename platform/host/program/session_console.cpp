#include "console.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace host {
namespace {

bool input_ended = false;
int ahead = -1; // a byte ConsoleReady has read ahead, or -1
struct termios saved;
volatile sig_atomic_t raw = 0;

// A signal that ends the program while the terminal is raw puts the
// terminal back first, then takes its ordinary course.
void RestoreAndRaise(int sig) {
  if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallRestoreHandlers() {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int sig : signals) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
      struct sigaction sa;
      memset(&sa, 0, sizeof sa);
      sa.sa_handler = RestoreAndRaise;
      sigemptyset(&sa.sa_mask);
      sigaction(sig, &sa, nullptr);
    }
  }
}

void EnterRaw() {
  static bool tried = false;
  if (tried) return;
  tried = true;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
  InstallRestoreHandlers();
  struct termios t = saved;
  // No line editing and no echo; Ctrl-C still interrupts, as it does a DOS
  // console read.
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  raw = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) raw = 0;
}

} // namespace

void ConsoleRestore() {
  if (!raw) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  raw = 0;
}

void ConsoleReset() {
  input_ended = false;
  ahead = -1;
}

namespace {
int ReadByte() {
  unsigned char c = 0;
  ssize_t n;
  for (;;) {
    n = read(STDIN_FILENO, &c, 1);
    if (n >= 0) break;
    if (errno == EINTR) continue;
    // Standard input left non-blocking by whoever started us: no byte yet
    // is not the end of input. Wait for one as a blocking read would.
    if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR) break;
  }
  if (n != 1) {
    input_ended = true;
    return -1;
  }
  return c;
}
} // namespace

int ConsoleRead() {
  if (ahead >= 0) {
    int c = ahead;
    ahead = -1;
    return c;
  }
  if (input_ended) return -1;
  EnterRaw();
  return ReadByte();
}

bool ConsoleReady() {
  if (ahead >= 0) return true;
  if (input_ended) return false;
  EnterRaw();
  if (isatty(STDIN_FILENO)) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    int n;
    do {
      n = poll(&p, 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    // A hang-up counts as ready: the read then finds the end of input.
  }
  ahead = ReadByte();
  return ahead >= 0;
}

} // namespace host
