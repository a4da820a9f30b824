// Hooks for the tests of libjotline.so: a clock that stands in for the local time, and a wait for
// the writer to have written everything queued so far.
#pragma once

#include <chrono>
#include <ctime>

namespace qn {

// Returns the local date and time a line is stamped and filed with.
using JotlineClock = std::tm (*)();

// Installs `clock`; nullptr restores the system's local time.
void SetJotlineClockForTest(JotlineClock clock);

// Waits until the queue is empty and no line is being written; false when `timeout` passed first.
bool WaitJotlineIdleForTest(std::chrono::milliseconds timeout);

}  // namespace qn
