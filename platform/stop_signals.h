// SIGINT (Ctrl+C) and SIGTERM: the two ways a user or the system asks a program to end. A
// program that must finish its work before it ends (store what it holds, tell what it lost)
// catches them with a handler of its own and ends in its own time.
#pragma once

#include <string>

namespace qn {

// Sends SIGINT and SIGTERM to `handler` from now on; the calls they interrupt are restarted
// where the system can. The handler may only do what a signal handler may (set a lock-free
// atomic, write to a pipe). False, with errno set, when they could not be caught.
bool CatchStopSignals(void (*handler)(int));

// "SIGTERM" for SIGTERM, as a message names the signal; "signal <n>" for one without a name.
std::string SignalName(int signal);

}  // namespace qn
