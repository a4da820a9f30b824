#include "tracelens/app/tracelens_app.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "imgfuse/imgfuse_kit.h"
#include "jotline/jotline.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "platform/stop_signals.h"
#include "tracelens/app/viewer_engine.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/crash/crash_handler.h"
#include "tracelens/capture/crash/dump_name.h"
#include "tracelens/capture/decode/nas_names.h"
#include "tracelens/capture/decode/sigunpack_binding.h"
#include "tracelens/capture/link/engine_settings.h"
#include "tracelens/shell/app_look.h"
#include "tracelens/shell/app_values.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/modal_loops.h"
#include "tracelens/ui/connect/port_choice.h"
#include "tracelens/ui/settings/app_layout_file.h"
#include "tracelens/ui/tools/at_console.h"

namespace qn {

namespace {

int g_signal_pipe[2] = {-1, -1};

// The signal's number goes through the socket pair to the event loop.
void OnTerminate(int signal) {
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] ssize_t written = write(g_signal_pipe[1], &byte, 1);
}

// The stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are caught from the start on: one that
// comes before the Qt application is up waits in the socket pair until StopSignalWatch reads it.
void CatchTerminationSignals() {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_pipe) != 0 ||
      !CatchStopSignals(OnTerminate)) {
    std::fprintf(stderr,
                 "tracelens: SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program without its "
                 "report: %s\n",
                 std::strerror(errno));
  }
}

// Ends the viewer on the first stop signal wherever it waits. Before the window is up, the box
// of the start-up that waits is closed (its failure ends the start-up as its OK would); once the
// window is up, it quits without the quit question, and the quit stops the engine and the end of
// RunTracelens tells the books. A later signal changes nothing: the end under way ends.
class StopSignalWatch {
 public:
  StopSignalWatch() {
    if (g_signal_pipe[0] < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnSignal(); });
  }
  // From now on a signal quits `frame` (nullptr: it is gone); one that came before quits it as
  // soon as its event loop runs.
  void QuitWith(MainFrame* frame) {
    frame_ = frame;
    if (frame && stopped_) QTimer::singleShot(0, frame, [frame] { frame->QuitNow(); });
  }

 private:
  void OnSignal() {
    notifier_->setEnabled(false);
    char signal = 0;
    [[maybe_unused]] ssize_t read_bytes = read(g_signal_pipe[0], &signal, 1);
    WriteJotlineText("tracelens: ended by " + SignalName(signal));
    stopped_ = true;
    if (frame_) {
      frame_->QuitNow();
    } else {
      EndNestedLoops();
    }
  }

  std::unique_ptr<QSocketNotifier> notifier_;
  MainFrame* frame_ = nullptr;
  bool stopped_ = false;
};

// "<dump folder><stem>" for the store's pending record, or empty when no handler is in place.
std::string InstallViewerCrashHandler() {
  const std::string folder = GetExeDir() + "dump/";
  const std::string stem = TracelensDumpStem(DumpStampNow());
  const CrashHandlerConfig config{folder, stem,
                                  "tracelens app crash,please copy dump folder to quarn manager.",
                                  "tracelens app crash,but no dump file"};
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

// The trace server of COM n listens on 23323 + n.
constexpr int kMaxComNumber = 65535 - kServerPortBase;
constexpr int kMaxRunSeconds = 24 * 3600;
constexpr int kConnectTries = 40;
constexpr int kConnectRetryMs = 250;

bool ParseNumberOption(const std::string& text, int max, int& value) {
  if (text.empty() || text.size() > 6 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int number = std::stoi(text);
  if (number > max) return false;
  value = number;
  return true;
}

// --connect: the port the dialog would have written, with the ini's baud rate kept.
std::optional<ChosenPort> ChooseGivenPort(int com_number) {
  const IniFile shared(SharedIniPath());
  PortChoice choice;
  choice.com_number = com_number;
  choice.baud = shared.GetString("DevInfo", "Baut", kDefaultBaud);
  if (const std::error_code error = WritePortChoice(shared, choice)) {
    WriteJotline("tracelens: the port choice was not written: %s", error.message().c_str());
    return std::nullopt;
  }
  return ChosenPort{com_number, false};
}

// What the options --connect and --run-for brought about.
struct RunOutcome {
  bool unattended = false;  // --run-for: failures go to standard error, not to boxes
  bool connected = false;
  std::string connect_failure;  // why the last try failed
  bool failure_told = false;    // the last failure went to standard error already
  bool snapshot_failed = false;
};

// Every loss of the run on standard error and in the application log.
bool TellLosses(const ViewerEngine& engine) {
  const std::vector<std::string> reasons = engine.RunLosses();
  for (const std::string& reason : reasons) {
    std::fprintf(stderr, "tracelens: %s\n", reason.c_str());
    WriteJotline("tracelens: the run ends with %s", reason.c_str());
  }
  return !reasons.empty();
}

// A failure at the end, on standard error and in the application log.
void TellEndFailure(const std::string& text) {
  std::fprintf(stderr, "tracelens: %s\n", text.c_str());
  WriteJotlineText("tracelens: " + text);
}

// --run-for: the snapshot, then the end without questions.
void EndRunFor(MainFrame& frame, const CommandLine& line, RunOutcome& outcome) {
  if (!line.snapshot.empty() && !frame.grab().save(QString::fromStdString(line.snapshot), "PNG")) {
    TellEndFailure("the snapshot " + line.snapshot + " could not be written");
    outcome.snapshot_failed = true;
  }
  frame.QuitNow();
}

// Connects until the capture runs, every kConnectRetryMs, at most kConnectTries times; the
// last failure is told, and a run under --run-for ends with it, as nothing is left to capture.
// Once the window is closed (the program ends) no try is made.
void ConnectWhenServerAnswers(MainFrame& frame, const CommandLine& line, RunOutcome& outcome,
                              int tries_left) {
  if (!frame.isVisible()) return;
  const std::string failure = frame.Connection().TryConnect();
  outcome.connected = failure.empty();
  outcome.connect_failure = failure;
  if (outcome.connected) return;
  if (tries_left <= 1) {
    frame.Context().prompt.TellError(failure);
    outcome.failure_told = outcome.unattended;
    if (outcome.unattended) EndRunFor(frame, line, outcome);
    return;
  }
  QTimer::singleShot(kConnectRetryMs, &frame, [&frame, &line, &outcome, tries_left] {
    ConnectWhenServerAnswers(frame, line, outcome, tries_left - 1);
  });
}

// --connect: why there was no capture, else the store it wrote ("store <path>" on standard
// output). False when there was no capture, or an unattended run wrote no store (a user may have
// discarded it).
bool TellCapture(const ViewerEngine& engine, const CommandLine& line, const RunOutcome& outcome) {
  if (!outcome.connected) {
    // The program ended while the tries went on, or after the last: the last failure is why.
    if (!outcome.failure_told) {
      TellEndFailure(outcome.connect_failure.empty()
                         ? "the program ended before the trace server of COM " +
                               std::to_string(line.connect_com) + " was tried"
                         : outcome.connect_failure);
    }
    return false;
  }
  const std::string store = engine.StorePath();
  std::error_code error;
  if (!store.empty() && std::filesystem::exists(store, error)) {
    std::printf("store %s\n", store.c_str());
    return true;
  }
  if (!outcome.unattended) return true;
  TellEndFailure("no store was written");
  return false;
}

// Every end of the program (the end of --run-for, a stop signal, a closed window, a quit from a
// dialog) comes here once the event loop has returned. The engine is stopped first (the
// window's shutdown did it, else it is done here), so the books hold what the store counted as
// it stopped; then they are told; status 1 when anything failed or was lost.
int EndOfRun(ViewerEngine& engine, const CommandLine& line, const RunOutcome& outcome) {
  engine.Shutdown();
  bool failed = outcome.snapshot_failed;
  if (line.connect_com >= 0 && !TellCapture(engine, line, outcome)) failed = true;
  if (TellLosses(engine)) failed = true;
  return failed ? 1 : 0;
}

std::vector<std::string> Arguments(const QStringList& arguments) {
  std::vector<std::string> args;
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  return args;
}

// The viewer's Sigunpack binding belongs to the program: the air-message pane names RRC
// messages with it and the log tab decodes them, so no window unloads it; it is released after
// the last window has gone. Without the library both show what they can without it, and the
// user is told once: on standard error at once, in a box once the window is up (unattended,
// standard error alone). Empty when the library was loaded; else what was told.
std::string LoadViewerSigunpack() {
  const std::filesystem::path library = SuiteSigunpackPath();
  if (CSigunpackBinding::GetInstance()->Load(library) == 1) return {};
  const std::string text = "The signalling decoder " + library.string() +
                           " could not be loaded: RRC and LPP messages are neither named nor "
                           "decoded";
  std::fprintf(stderr, "tracelens: %s\n", text.c_str());
  WriteJotlineText("tracelens: " + text);
  return text;
}

// The viewer never runs on a default in place of a setting it refused: every refused one is
// named on standard error, in the application log and (attended) in a box. False when any was.
bool StartupSettingsTaken(UserPrompt& prompt, const CAppConfig& config,
                          std::vector<std::string> refusals) {
  const std::vector<std::string> engine = EngineSettingRefusals(config);
  refusals.insert(refusals.end(), engine.begin(), engine.end());
  if (refusals.empty()) return true;
  LogSettingRefusals(refusals);
  prompt.TellError(RefusedSettingsText(refusals));
  return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool valued = arg == "--connect" || arg == "--run-for" || arg == "--snapshot";
    if (!options_done && valued) {
      if (i + 1 >= args.size()) {
        line.error = arg + " needs a value";
        break;
      }
      const std::string& value = args[++i];
      if (arg == "--snapshot") {
        line.snapshot = value;
      } else if (!ParseNumberOption(value, arg == "--connect" ? kMaxComNumber : kMaxRunSeconds,
                                    arg == "--connect" ? line.connect_com : line.run_seconds)) {
        line.error = "wrong value for " + arg + ": " + value;
      }
    } else if (!options_done && arg == "--") {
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
  if (line.error.empty() && !line.snapshot.empty() && line.run_seconds < 0) {
    line.error = "--snapshot needs --run-for";
  }
  return line;
}

int RunTracelens(int argc, char** argv) {
  const std::string crash_base = InstallViewerCrashHandler();
  if (WantsHelp(argc, argv)) {
    std::fputs(kTracelensUsage, stdout);
    return 0;
  }
  CatchTerminationSignals();
  QApplication qt(argc, argv);
  QApplication::setApplicationName("tracelens");
  StopSignalWatch stop_watch;
  const CommandLine line = ParseCommandLine(Arguments(QApplication::arguments()));
  if (!line.error.empty()) {
    std::fprintf(stderr, "tracelens: %s\n%s", line.error.c_str(), kTracelensUsage);
    return 2;
  }

  AppValues app;
  app.m_strCmdLineFile = line.file;
  std::vector<std::string> refusals;
  app.m_nAppLook = ReadApplicationLook(refusals);
  ApplyApplicationLook(qt, app.m_nAppLook);
  QtUserPrompt prompt;
  // With --connect or --run-for a failure of the start-up goes to standard error; a run that
  // ends by itself has nobody to answer a box at all.
  prompt.SetUnattended(line.connect_com >= 0 || line.run_seconds >= 0);
  CAppConfig& config = *CAppConfig::GetInstance();
  ReadStartupValues(app, refusals);
  if (!StartupSettingsTaken(prompt, config, refusals)) {
    CAppConfig::DiscardInstance();  // both files stay as the user wrote them
    return kExitRefusedSetting;
  }
  RecordDispatcher dispatcher;  // outlives the engine, which dispatches into it
  int status = 0;
  {
    ViewerEngine engine(prompt, dispatcher, config);
    if (!engine.LoadDecodeLibrary()) {
      WriteJotline("tracelens: no usable decode library, start-up ended");
      status = 1;
    } else {
      const std::string decoder_missing = LoadViewerSigunpack();
      engine.StartEngine(app.m_strStoreRoot, crash_base);
      const std::string layout = GetExeDir() + kAppConfigFileName;
      if (LoadAppConfig(&config, layout) != kAppConfigRead) {
        WriteJotline("%s not read: no window title, one status pane", layout.c_str());
      }
      ImgfuseKit imgfuse;  // the FOTA command's dialog; released by the frame's shutdown
      ShellContext context{app, config, prompt, engine, dispatcher};
      context.imgfuse = &imgfuse;
      if (line.connect_com >= 0) {
        context.choose_port = [com = line.connect_com](QWidget*) { return ChooseGivenPort(com); };
      }
      MainFrame frame(context);
      prompt.SetParent(&frame);
      engine.SetView(frame.View());
      frame.View()->AtConsole()->SetTarget(engine.CommandTarget());
      stop_watch.QuitWith(&frame);
      frame.show();
      WriteJotline("tracelens started, program folder %s", GetExeDir().c_str());
      prompt.SetUnattended(line.run_seconds >= 0);
      if (!decoder_missing.empty() && line.run_seconds < 0) {
        QTimer::singleShot(0, &frame, [&prompt, decoder_missing] { prompt.Tell(decoder_missing); });
      }
      RunOutcome outcome{.unattended = line.run_seconds >= 0};
      if (line.connect_com >= 0) {
        QTimer::singleShot(0, &frame, [&frame, &line, &outcome] {
          ConnectWhenServerAnswers(frame, line, outcome, kConnectTries);
        });
      }
      if (line.run_seconds >= 0) {
        QTimer::singleShot(line.run_seconds * 1000, &frame,
                           [&] { EndRunFor(frame, line, outcome); });
      }
      status = QApplication::exec();
      stop_watch.QuitWith(nullptr);
      status = std::max(status, EndOfRun(engine, line, outcome));
      prompt.SetParent(nullptr);
    }
  }
  if (prompt.UnattendedErrors() > 0) status = 1;
  CAppConfig::ReleaseInstance();
  CSigunpackBinding::ReleaseInstance();  // after every window that names or decodes with it
  CNasNames::ReleaseInstance();
  ReleaseLogDb();
  return status;
}

}  // namespace qn
