// qn-capture: runs the viewer's engine (the work object over the real log store, with record
// decoding and store maintenance) against a running trace server for a while, then prints
// where the store is and how many rows it holds. A demo and test tool, not a product feature.
//   qn-capture --com <n> [--seconds <s>] [--store-root <dir>] [--connect-wait <s>]
//              [--minute-ms <ms>]
// --com:          the COM number whose trace server to join (port 23323 + n, as the port
//                 dialog sets it)
// --seconds:      how long to capture (default 5)
// --store-root:   root of the capture folders (default "DevInfo" "TmpForderDir")
// --connect-wait: how long to keep trying to connect, for a server still starting (default 5)
// --minute-ms:    the store's maintenance counts a minute every <ms> milliseconds (default: a
//                 real minute), so that roll-over by age ("LogInfo" "LogMinute") and the
//                 archives after it come within seconds; names keep the wall clock
// Numbers are whole decimal numbers; a bad one is named on stderr.
// The program folder (QN_HOME, else the program's own) holds "qnDownLoadCfg.ini",
// "loginfo.info" with its version folders and the crash dumps; the signalling decoder
// "libsigunpack.so" is the one the suite built beside the program.
// Every signal that ends a program by default (SIGINT, SIGTERM, SIGHUP, SIGQUIT: stop_signals.h)
// ends the capture as the end of its time does, with the line "ended by SIGHUP" (or the signal
// that came) before the summary; one that comes before the trace server answered is told on
// standard error and ends it with status 1.
// Prints "file <path> rows <count>" for every store file and archive of the capture, "store
// <path>" (the last store file), "rows <total> in <n> files: <r> records, <k> rows of the
// capture's own (…)" (gap, restart and note rows apart from the records), a line of link figures
// and two lines of losses (the capture's own; the line's gaps and what the trace server told in its
// log); every reason the capture failed goes to standard error. Exit status: 0 when rows were
// stored and nothing was lost, 1 when none were, records or rows were lost (by the receive
// queue, the store, gaps on the line or the trace server), the trace server lost the modem's
// port, the link ended early, the server could not open its port or no connection came; 2 for
// wrong arguments or a refused numeric setting (each named on standard error; nothing is
// connected, stored or deleted).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_folder.h"
#include "platform/stop_signals.h"
#include "testkit/capture_summary.h"
#include "testkit/program_args.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/crash/crash_handler.h"
#include "tracelens/capture/crash/dump_name.h"
#include "tracelens/capture/decode/decode_library.h"
#include "tracelens/capture/decode/decode_settings.h"
#include "tracelens/capture/decode/sigunpack_binding.h"
#include "tracelens/capture/link/engine_settings.h"
#include "tracelens/capture/link/log_capture_store.h"
#include "tracelens/capture/link/trace_work.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFirstServerPort = 23323;
constexpr int kExitRefusedSetting = 2;

struct Options {
  long com = -1;
  long seconds = 5;
  long connect_wait = 5;
  long minute_ms = 0;  // 0: real minutes
  std::string store_root;
};

// Empty, or why the arguments are refused.
std::string Parse(int argc, char** argv, Options& o) {
  const qn::testkit::NumberOption numbers[] = {{"--com", &o.com, 0, 65535 - kFirstServerPort},
                                               {"--seconds", &o.seconds, 0, INT_MAX},
                                               {"--connect-wait", &o.connect_wait, 0, INT_MAX},
                                               {"--minute-ms", &o.minute_ms, 1, 60000}};
  const qn::testkit::TextOption texts[] = {{"--store-root", &o.store_root}};
  std::string problem = qn::testkit::ParseOptions(argc, argv, numbers, texts);
  if (problem.empty() && o.com < 0) problem = "--com is required";
  return problem;
}

// Tells on stderr what the engine reports; the view's timers and records are only counted.
class ConsoleHost final : public qn::TraceWorkHost, public qn::StoreHost {
 public:
  void OnLinkLost(const std::string& reason) override {
    std::lock_guard lock(mutex_);
    link_lost_ = reason.empty() ? "closed" : reason;
  }
  void OnTraceRecord(std::uint32_t, std::span<const std::uint8_t>) override { ++dispatched_; }
  void SetViewTimer(int, std::chrono::milliseconds) override {}
  void KillViewTimer(int) override {}
  void OnUeVersionReport(const std::string& loaded, const std::string& reported) override {
    std::fprintf(stderr, "qn-capture: loginfo version %s, UE version %s\n", loaded.c_str(),
                 reported.c_str());
  }
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override {
    std::fprintf(stderr, "qn-capture: store unavailable %s: %s\n", path.c_str(), reason.c_str());
  }
  std::uint64_t Dispatched() const { return dispatched_.load(); }
  std::string LinkLost() const {
    std::lock_guard lock(mutex_);
    return link_lost_;
  }

 private:
  std::atomic<std::uint64_t> dispatched_{0};
  mutable std::mutex mutex_;  // guards link_lost_
  std::string link_lost_;
};

// The store's clock with minutes of `minute_ms` real milliseconds; the wall clock as it is.
class QuickMinuteClock final : public qn::StoreClock {
 public:
  explicit QuickMinuteClock(long minute_ms) : speed_(60000 / minute_ms) {}
  std::chrono::steady_clock::time_point Now() const override {
    return start_ + (std::chrono::steady_clock::now() - start_) * speed_;
  }
  std::time_t WallNow() const override { return std::time(nullptr); }

 private:
  const long speed_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The crash handler of a viewer; the base of its pending-record file, or empty.
std::string InstallViewerCrashHandler() {
  const std::string folder = qn::GetExeDir() + "dump/";
  const std::string stem = qn::TracelensDumpStem(qn::DumpStampNow());
  const qn::CrashHandlerConfig config{folder, stem, "qn-capture crashed, dump written",
                                      "qn-capture crashed, no dump written"};
  if (qn::InstallCrashHandler(config) != qn::CrashInstallStatus::kInstalled) return {};
  return folder + stem;
}

// A stop signal ends the capture as its time would: the number of the first one, 0 before.
// A later one changes nothing; the orderly end goes on.
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) {
  int none = 0;
  g_stop_signal.compare_exchange_strong(none, signal);
}

bool StopAsked() { return g_stop_signal.load() != 0; }

std::string StopSignalName() { return qn::SignalName(g_stop_signal.load()); }

// False when no connection came within `wait_s` or a signal asked to stop first.
bool Connect(qn::CTraceWork& work, const std::string& name, int wait_s) {
  const auto deadline = Clock::now() + std::chrono::seconds(wait_s);
  while (!work.StartWork(name)) {
    if (Clock::now() >= deadline || StopAsked()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

// The decode library's notices, on the console.
class ConsoleNotifier final : public qn::DecodeNotifier {
 public:
  void Notify(qn::DecodeNoticeId, const std::string& text) override {
    std::fprintf(stderr, "qn-capture: decode library: %s\n", text.c_str());
  }
};

// The capture never runs on a default in place of a setting it refused: each is named on
// standard error and in the application log. False when any was.
bool SettingsTaken(const qn::CAppConfig& config) {
  const std::vector<std::string> refusals = qn::EngineSettingRefusals(config);
  for (const std::string& refusal : refusals)
    std::fprintf(stderr, "qn-capture: %s\n", refusal.c_str());
  qn::LogSettingRefusals(refusals);
  return refusals.empty();
}

int Run(const Options& options) {
  qn::CAppConfig config;
  if (!SettingsTaken(config)) return kExitRefusedSetting;
  const std::string program_dir = qn::GetExeDir();
  const std::string crash_base = InstallViewerCrashHandler();
  // Names come from the program folder's decode library when it has one; without it the
  // capture goes on and its rows carry numbers only.
  ConsoleNotifier notifier;
  qn::DecodeLibraryLoader library(notifier);
  qn::LoadConfiguredDecodeLibrary(library, notifier, program_dir);
  qn::CDecodeDict dict;
  qn::DecodeDictSources sources;
  sources.program_dir = program_dir;
  sources.all_tmp_path = library.AllTmpPath();
  sources.mini_tmp_path = library.MiniTmpPath();
  sources.mini_decode_lib = library.MiniDecodeLib();
  dict.Init(sources);
  // The signalling decoder names RRC and LPP messages, as the viewer's air-message window binds
  // it; without the library those rows stay unnamed.
  qn::CSigunpackBinding binding;
  const std::filesystem::path decoder = qn::SuiteSigunpackPath();
  if (binding.Load(decoder) != 1)
    std::fprintf(stderr, "qn-capture: signalling decoder %s not loaded\n", decoder.c_str());
  qn::CNasNames nas;
  ConsoleHost host;
  const QuickMinuteClock quick_minutes(options.minute_ms ? options.minute_ms : 60000);
  const qn::StoreClock& clock = options.minute_ms ? quick_minutes : qn::DefaultStoreClock();
  qn::LogCaptureStore store(host, {*qn::GetLogDb(), config, dict, binding, nas, clock});
  if (!options.store_root.empty()) store.SetStoreRoot(options.store_root);
  store.SetCrashPendingBase(crash_base);

  qn::CTraceWork work(store, host, dict, program_dir);
  work.SetServerPort(static_cast<std::uint16_t>(kFirstServerPort + options.com));
  const std::string name = "Com" + std::to_string(options.com);
  if (!Connect(work, name, options.connect_wait)) {
    const long port = kFirstServerPort + options.com;
    if (StopAsked()) {
      std::fprintf(stderr, "qn-capture: %s came before the trace server on port %ld answered\n",
                   StopSignalName().c_str(), port);
    } else {
      std::fprintf(stderr, "qn-capture: no trace server on port %ld\n", port);
    }
    return 1;
  }

  const auto until = Clock::now() + std::chrono::seconds(options.seconds);
  while (Clock::now() < until && work.IsConnected() && !StopAsked()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The store's stop takes what is queued, or counts it: the figures are read after it.
  work.StopWork();
  if (StopAsked()) std::printf("ended by %s\n", StopSignalName().c_str());

  qn::testkit::CaptureFigures figures;
  figures.store = store.StorePath();
  figures.files =
      qn::testkit::CaptureFiles(store.CaptureDir(), figures.store, store.CaptureDir() + ".rows");
  figures.stats = work.GetStats();
  figures.rejected = work.RecordsRejected();
  figures.malformed = store.RecordsMalformed();
  figures.dispatched = host.Dispatched();
  const qn::UeVersionState version = work.VersionState();
  figures.ue_version = version.ue_version;
  figures.formats_loaded = !version.unconfirmed;
  figures.link_lost = host.LinkLost();
  const qn::testkit::CaptureSummary summary = qn::testkit::SummariseCapture(figures);
  std::fputs(summary.out.c_str(), stdout);
  std::fputs(summary.err.c_str(), stderr);
  return summary.exit_status;
}

}  // namespace

constexpr char kUsage[] =
    "usage: qn-capture --com <n> [--seconds <s>] [--store-root <dir>] [--connect-wait <s>]\n"
    "                  [--minute-ms <ms>]\n"
    "Exit status:\n"
    "  0  rows were stored and nothing was lost, or --help\n"
    "  1  no rows were stored, records or rows were lost or the trace server's drops are not\n"
    "     known, the trace server lost the modem's port or could not open it, the link ended\n"
    "     early, or no connection came (also when ended by SIGINT, SIGTERM, SIGHUP or\n"
    "     SIGQUIT)\n"
    "  2  wrong arguments, or a setting refused (named on standard error): nothing captured\n";

int main(int argc, char** argv) {
  if (qn::testkit::AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!qn::CatchStopSignals(OnStopSignal)) {
    std::fprintf(stderr,
                 "qn-capture: SIGINT, SIGTERM, SIGHUP and SIGQUIT end it without its summary: "
                 "%s\n",
                 std::strerror(errno));
  }
  Options options;
  if (const std::string problem = Parse(argc, argv, options); !problem.empty()) {
    std::fprintf(stderr, "qn-capture: %s\n%s", problem.c_str(), kUsage);
    return 2;
  }
  const int status = Run(options);
  qn::ReleaseLogDb();
  return status;
}
