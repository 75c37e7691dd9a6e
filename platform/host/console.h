// Standard input as the console keyboard of a headless run: one byte per
// key. On a terminal the bytes come raw and unechoed, as a DOS console read
// gives them; from a pipe or a file, as they come.
#ifndef PLATFORM_HOST_CONSOLE_H
#define PLATFORM_HOST_CONSOLE_H

namespace host {

// The next byte of standard input, waiting for it; -1 once input has ended,
// and on every call after that. A terminal goes raw at the first call and
// stays so, so that keys typed ahead between two waits are not echoed
// either; ConsoleRestore, or a signal that ends the program, puts it back.
int ConsoleRead();
// Whether ConsoleRead would return a byte without waiting. A terminal is
// polled. From a pipe or a file the next byte is read ahead, waiting for it
// if need be, so that a run fed from a pipe sees each key at the same point
// of the program whatever the writer's timing: true while input remains,
// false at its end.
bool ConsoleReady();
void ConsoleRestore();
// Forgets the end of input and a byte read ahead, for a new standard input
// (the tests and the fuzz target give one to each run).
void ConsoleReset();

} // namespace host

#endif
