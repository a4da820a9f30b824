// CTracelensApp: the viewer program's start-up and exit.
// Start-up, in this order:
//   1. the crash handler (dump folder "dump/" of the program folder), so that a crash during
//      start-up leaves a dump;
//   2. "--help" is answered before any window system is touched;
//   3. the Qt application; the command line (an optional ".qnl" or ".qnz" to view, kept in
//      m_strCmdLineFile);
//   4. the application look from the application's registry file, ShowBle and the store root
//      (TmpForderDir, else the Documents folder); a numeric setting refused among these or the
//      engine's (EngineSettingRefusals) ends the start-up here, with status 2, each refused
//      value named and nothing written back;
//   5. the decode library named in "qnDownLoadCfg.ini" (a library that is missing or damaged
//      ends the start-up: the user was told why), then the dictionary;
//   6. the signalling decoder;
//   7. the engine, the main frame (its FOTA command opens the Imgfuse dialog through the
//      Imgfuse kit, which the frame releases at shutdown), and the window shown.
// Exit: the engine stops before the windows go; the unpacked decode-library files are
// removed with their private folder; the settings are saved.
// A stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) closes the window without the quit question
// (the session ends), through the same shutdown; before the window is up it closes the start-up's
// box that waits. Every end (the end of --run-for, a signal, a closed window) then stops the
// engine and tells the capture's losses on standard error and in the application log: a run
// that lost records ends with status 1.
// File types are not registered here: tracelens.desktop and the shared-mime-info entry
// qn-tracelens.xml in this folder are installed with the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qn {

inline constexpr int kExitRefusedSetting = 2;

struct CommandLine {
  bool help = false;
  std::string file;      // absolute path, or empty
  int connect_com = -1;  // --connect: the COM number to connect to, without the port dialog
  int run_seconds = -1;  // --run-for: seconds until the program ends by itself
  std::string snapshot;  // --snapshot: PNG of the main window, written as the program ends
  std::string error;     // set when the arguments are wrong
};

inline constexpr char kTracelensUsage[] =
    "usage: tracelens [options] [file]\n"
    "  file              a log store (.qnl) or archive (.qnz) to view\n"
    "  --connect <COM>   press Connect with this port instead of choosing it in the port\n"
    "                    dialog (its keys are written as the dialog writes them); tried again\n"
    "                    for up to 10 s while the trace server starts\n"
    "  --run-for <s>     end the program after this many seconds, as the session would;\n"
    "                    what fails is told on standard error and ends it with status 1\n"
    "  --snapshot <png>  with --run-for: save the main window as a PNG before the end\n"
    "  -h, --help        show this text\n"
    "With --connect the program prints \"store <path>\" of the capture as it ends, or why\n"
    "there was no capture. However it ends, the records it lost are told on standard error\n"
    "and end it with status 1.\n"
    "The program folder ($QN_HOME, else the folder of the program) holds qnDownLoadCfg.ini,\n"
    "AppConfig.xml, DecodeLibrary/ and loginfo.info.\n"
    "Exit status:\n"
    "  0  the window was closed, or --help\n"
    "  1  the start-up failed, --connect found no trace server, the snapshot was not written,\n"
    "     or under --run-for anything failed (see standard error)\n"
    "  2  wrong arguments, or a setting refused (named on standard error): nothing started\n";

// Arguments after the program name, with Qt's own options already removed.
// Exit status: 0, 1 when the start-up failed, --connect found no trace server, the capture lost
// records (however the program ended), the snapshot could not be written, or under --run-for
// anything failed (the file could not be opened, the link was lost, the store was unavailable or
// no store was written), 2 for wrong arguments or a refused setting.
// With --connect or --run-for a failed start-up is told on standard error, not in a box; under
// --run-for every failure is.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Runs the viewer; the process exit status.
int RunTracelens(int argc, char** argv);

}  // namespace qn
