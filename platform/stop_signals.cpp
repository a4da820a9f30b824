/*
 * Installs one handler for a fixed list of signals and names signals for messages.
 */
#include "platform/stop_signals.h"

#include <signal.h>
#include <string.h>

namespace qn {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

bool CatchStopSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A failure ends the loop; signals earlier in the list keep the new handler.
  for (const int signal : kStopSignals) {
    if (sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

std::string SignalName(int signal) {
  // Gives "TERM" without the prefix, or null.
  const char* name = sigabbrev_np(signal);
  return name ? "SIG" + std::string(name) : "signal " + std::to_string(signal);
}

}  // namespace qn
