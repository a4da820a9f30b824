#include "tracelens/app/tracelens_app.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <filesystem>

#include "jotline/jotline.h"
#include "platform/program_folder.h"
#include "tracelens/app/viewer_engine.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/crash/crash_handler.h"
#include "tracelens/capture/crash/dump_name.h"
#include "tracelens/capture/decode/nas_names.h"
#include "tracelens/ui/settings/app_layout_file.h"
#include "tracelens/ui/shell/app_look.h"
#include "tracelens/ui/shell/app_values.h"
#include "tracelens/ui/shell/main_frame.h"
#include "tracelens/ui/shell/main_view.h"
#include "tracelens/ui/tools/at_console.h"

namespace qn {

namespace {

int g_signal_pipe[2] = {-1, -1};

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(g_signal_pipe[1], &byte, 1);
}

// "<dump folder><stem>" for the store's pending record, or empty when no handler is in place.
std::string InstallViewerCrashHandler() {
  const std::string folder = GetExeDir() + "dump/";
  const std::string stem = TracelensDumpStem(DumpStampNow());
  const CrashHandlerConfig config{folder, stem, "tracelens crashed, dump written",
                                  "tracelens crashed, no dump written"};
  if (InstallCrashHandler(config) != CrashInstallStatus::kInstalled) {
    std::fprintf(stderr, "tracelens: no crash handler (dump folder %s)\n", folder.c_str());
    WriteJotline("crash handler not installed, dump folder %s", folder.c_str());
    return {};
  }
  return folder + stem;
}

bool WantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help") return true;
  }
  return false;
}

// SIGTERM and SIGINT reach the event loop through a socket pair.
void WatchTerminationSignals(MainFrame& frame) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &frame);
  QObject::connect(notifier, &QSocketNotifier::activated, &frame, [&frame, notifier] {
    notifier->setEnabled(false);
    WriteJotline("tracelens: ended by a signal");
    frame.QuitNow();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

std::vector<std::string> Arguments(const QStringList& arguments) {
  std::vector<std::string> args;
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  return args;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options_done = false;
  for (const std::string& arg : args) {
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "-h" || arg == "--help")) {
      line.help = true;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      line.error = "unknown option " + arg;
    } else if (!line.file.empty()) {
      line.error = "more than one file given";
    } else {
      std::error_code ec;
      const std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
      line.file = ec ? arg : absolute.lexically_normal().string();
    }
  }
  return line;
}

int RunTracelens(int argc, char** argv) {
  const std::string crash_base = InstallViewerCrashHandler();
  if (WantsHelp(argc, argv)) {
    std::fputs(kTracelensUsage, stdout);
    return 0;
  }
  QApplication qt(argc, argv);
  QApplication::setApplicationName("tracelens");
  const CommandLine line = ParseCommandLine(Arguments(QApplication::arguments()));
  if (!line.error.empty()) {
    std::fprintf(stderr, "tracelens: %s\n%s", line.error.c_str(), kTracelensUsage);
    return 2;
  }

  AppValues app;
  app.m_strCmdLineFile = line.file;
  app.m_nAppLook = ReadApplicationLook();
  ApplyApplicationLook(qt, app.m_nAppLook);
  QtUserPrompt prompt;
  RecordDispatcher dispatcher;  // outlives the engine, which dispatches into it
  CAppConfig& config = *CAppConfig::GetInstance();
  int status = 0;
  {
    ViewerEngine engine(prompt, dispatcher, config);
    if (!engine.LoadDecodeLibrary()) {
      WriteJotline("tracelens: no usable decode library, start-up ended");
      status = 1;
    } else {
      ReadStartupValues(app);
      engine.StartEngine(app.m_strStoreRoot, crash_base);
      const std::string layout = GetExeDir() + kAppConfigFileName;
      if (LoadAppConfig(&config, layout) != kAppConfigRead) {
        WriteJotline("%s not read: no window title, one status pane", layout.c_str());
      }
      MainFrame frame(ShellContext{app, config, prompt, engine, dispatcher});
      prompt.SetParent(&frame);
      engine.SetView(frame.View());
      frame.View()->AtConsole()->SetTarget(engine.CommandTarget());
      WatchTerminationSignals(frame);
      frame.show();
      WriteJotline("tracelens started, program folder %s", GetExeDir().c_str());
      status = QApplication::exec();
      engine.Shutdown();
      prompt.SetParent(nullptr);
    }
  }
  CAppConfig::ReleaseInstance();
  CNasNames::ReleaseInstance();
  ReleaseLogDb();
  return status;
}

}  // namespace qn
