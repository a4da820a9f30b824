// The signals that end a program by default when it did not ask for them: SIGINT (Ctrl+C),
// SIGTERM (the system or a user asks it to end), SIGHUP (its terminal closed, an ssh session
// lost) and SIGQUIT (Ctrl+\). A program that must finish its work before it ends (store what it
// holds, tell what it lost) catches them all with a handler of its own and ends in its own time,
// whichever of them came.
#pragma once

#include <string>

namespace qn {

// Sends every stop signal to `handler` from now on; the calls they interrupt are restarted
// where the system can. The handler may only do what a signal handler may (set a lock-free
// atomic, write to a pipe). False, with errno set, when they could not be caught.
bool CatchStopSignals(void (*handler)(int));

// "SIGTERM" for SIGTERM, as a message names the signal; "signal <n>" for one without a name.
std::string SignalName(int signal);

}  // namespace qn
