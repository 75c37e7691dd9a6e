// Standard input as the console keyboard of a headless run: one byte per
// key. On a terminal the bytes come raw and unechoed, as a DOS console read
// gives them; from a pipe or a file, as they come.
#ifndef PLATFORM_HOST_CONSOLE_H
#define PLATFORM_HOST_CONSOLE_H

namespace host {

// The next byte of standard input, waiting for it; -1 once input has ended,
// and on every call after that. On a terminal, raw mode lasts only while
// the call waits, so that a program ended by anything (a signal, a
// floating-point fault) leaves the terminal as it found it.
int ConsoleRead();

} // namespace host

#endif
