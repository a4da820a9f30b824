// Start-up of the trace server program:
//   1. read serverPort and BLE from "qnDownLoadCfg.ini" in the program folder;
//   2. take the instance lock "Global\MutexPortmux<serverPort>": when another server holds it,
//      end at once, silently, with status 0 (headless: with kExitAnotherServer and a line on
//      stderr); when the lock file cannot be made, log it and run as the only instance;
//   3. install the crash handler (dump/portmux<date>_<minute of day>.dmp next to the program);
//   4. run the main dialog, or with --headless run without any window until the last client
//      leaves or SIGINT / SIGTERM comes.
// A refused setting (a serverPort outside 1..65535, a QueueCeilingMB outside 1..65536, any
// numeric setting that is no whole number) ends the program before step 2 with kExitUsage,
// naming each; a headless
// server that cannot listen ends with kExitNoListener. --help prints the usage and ends with 0.
#pragma once

#include <functional>
#include <string>

#include "platform/ini_file.h"
#include "portmux/portmux_settings.h"

namespace qn::portmux {

struct StartupOptions {
  bool headless = false;
  bool help = false;
};

inline constexpr int kExitUsage = 2;       // an unknown argument, or a refused setting
inline constexpr int kExitNoListener = 3;  // the server port could not be listened on
// Headless: another server holds the port.
inline constexpr int kExitAnotherServer = 4;

// The text of --help.
std::string UsageText();

// False, with the reason in `error`, for an argument the program does not know.
bool ParseStartupOptions(int argc, char** argv, StartupOptions& options, std::string& error);

// "Global\MutexPortmux<serverPort>".
std::string InstanceMutexName(int server_port);

// Runs the main dialog until it ends; returns the exit status.
using DialogRunner =
    std::function<int(int argc, char** argv, const PortmuxSettings& settings, const IniFile& ini)>;

// Shows a start-up failure to a user who started the windowed program (stderr and the
// application log get it in any case).
using ErrorReporter = std::function<void(int argc, char** argv, const std::string& message)>;

int PortmuxMain(int argc, char** argv, const DialogRunner& run_dialog,
                const ErrorReporter& show_error = {});

// Without a window: until the last client leaves, or SIGINT or SIGTERM.
int RunHeadless(const PortmuxSettings& settings, const IniFile& ini);

}  // namespace qn::portmux
