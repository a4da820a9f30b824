// CTracelensApp: the viewer program's start-up and exit.
// Start-up, in this order:
//   1. the crash handler (dump folder "dump/" of the program folder), so that a crash during
//      start-up leaves a dump;
//   2. "--help" is answered before any window system is touched;
//   3. the Qt application; the command line (an optional ".qnl" or ".qnz" to view, kept in
//      m_strCmdLineFile);
//   4. the application look from the application's registry file;
//   5. the decode library named in "qnDownLoadCfg.ini" (a library that is missing or damaged
//      ends the start-up: the user was told why), then the dictionary;
//   6. ShowBle and the store root (TmpForderDir, else the Documents folder);
//   7. the engine, the main frame, and the window shown.
// Exit: the engine stops before the windows go; the unpacked decode-library files are
// removed with their private folder; the settings are saved.
// SIGTERM and SIGINT close the window without the quit question (the session ends), through
// the same shutdown.
// File types are not registered here: tracelens.desktop and the shared-mime-info entry
// qn-tracelens.xml in this folder are installed with the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qn {

struct CommandLine {
  bool help = false;
  std::string file;   // absolute path, or empty
  std::string error;  // set when the arguments are wrong
};

inline constexpr char kTracelensUsage[] =
    "usage: tracelens [options] [file]\n"
    "  file        a log store (.qnl) or archive (.qnz) to view\n"
    "  -h, --help  show this text\n"
    "The program folder ($QN_HOME, else the folder of the program) holds qnDownLoadCfg.ini,\n"
    "AppConfig.xml, DecodeLibrary/ and loginfo.info.\n";

// Arguments after the program name, with Qt's own options already removed.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Runs the viewer; the process exit status.
int RunTracelens(int argc, char** argv);

}  // namespace qn
