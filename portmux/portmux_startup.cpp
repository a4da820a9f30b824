#include "portmux/portmux_startup.h"

#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string_view>

#include "jotline/jotline.h"
#include "platform/instance_lock.h"
#include "portmux/portmux_server.h"
#include "tracelens/capture/crash/crash_handler.h"
#include "tracelens/capture/crash/dump_name.h"

namespace qn::portmux {
namespace {

// The owner of a server without a window: log lines go to stderr, the last client ends it.
class HeadlessOwner : public RelayEvents {
 public:
  void OnLogLine(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
  void OnClientListChanged(const std::vector<ClientInfo>&) override {}
  void OnLastClientLeft() override { last_client_left_ = true; }
  bool LastClientLeft() const { return last_client_left_; }

 private:
  std::atomic<bool> last_client_left_{false};
};

void InstallPortmuxCrashHandler() {
  CrashHandlerConfig config;
  config.dump_folder = GetExeDir() + "dump/";
  config.dump_stem = PortmuxDumpStem(DumpStampNow());
  config.text_written = "Portmux app crash,please copy dump folder to quarn manager";
  config.text_not_written = "Portmux app crash,but no dump file";
  if (InstallCrashHandler(config) != CrashInstallStatus::kInstalled) {
    WriteJotlineText("crash handler not installed: no dump will be written");
  }
}

// The tray program ends silently when another server holds the port; a script that started
// a headless one must learn that its server is not the one listening.
int ReportAnotherServer(int server_port) {
  std::fprintf(stderr, "portmux: another trace server serves port %d\n", server_port);
  return kExitAnotherServer;
}

}  // namespace

std::string UsageText() {
  return "usage: portmux [--headless]\n"
         "The trace server: relays the modem's trace port (DevInfo ComNo, Baut, BLE) to its TCP\n"
         "clients on serverInfor serverPort, from qnDownLoadCfg.ini in the program folder (the\n"
         "folder of the program, or $QN_HOME). The records waiting for all clients together\n"
         "hold at most serverInfor QueueCeilingMB MiB (default " +
         std::to_string(kDefaultQueueCeilingMb) +
         "); past it the client furthest\n"
         "behind loses its oldest records.\n"
         "  --headless  run without a window, until the last client leaves or SIGINT/SIGTERM\n"
         "  --help      show this text\n"
         "Exit status:\n"
         "  0  the server ended: its last client left, SIGINT or SIGTERM came, or the window\n"
         "     closed; also --help, and a windowed start while another server serves the port\n"
         "  2  an unknown argument, or a setting refused (a serverPort that is no TCP port, a\n"
         "     numeric setting that is no whole number): stderr names it\n"
         "  3  --headless: the server port could not be listened on\n"
         "  4  --headless: another trace server serves the port\n";
}

bool ParseStartupOptions(int argc, char** argv, StartupOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else {
      error = "unknown argument: " + std::string(arg);
      return false;
    }
  }
  return true;
}

std::string InstanceMutexName(int server_port) {
  return "Global\\MutexPortmux" + std::to_string(server_port);
}

int PortmuxMain(int argc, char** argv, const DialogRunner& run_dialog,
                const ErrorReporter& show_error) {
  // A reader of its output that went away (a viewer that started it, a closed terminal) must
  // not end the server: a write to it fails with EPIPE, which the writer handles, and the
  // clients go on being served.
  signal(SIGPIPE, SIG_IGN);
  StartupOptions options;
  std::string error;
  if (!ParseStartupOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "portmux: %s\n%s", error.c_str(), UsageText().c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  const IniFile ini = PortmuxIni();
  std::vector<std::string> refusals;
  const PortmuxSettings settings = PortmuxSettings::Load(ini, refusals);
  if (!refusals.empty()) {
    std::string problems;
    for (const std::string& refusal : refusals) problems += "portmux: " + refusal + "\n";
    std::fputs(problems.c_str(), stderr);
    for (const std::string& refusal : refusals) WriteJotlineText("portmux: " + refusal);
    problems.pop_back();
    if (!options.headless && show_error) show_error(argc, argv, problems);
    return kExitUsage;
  }

  InstanceLock lock(InstanceMutexName(settings.serverPort));
  if (!lock.Held()) {
    if (lock.Error() == std::errc::resource_unavailable_try_again)
      return options.headless ? ReportAnotherServer(settings.serverPort) : 0;
    WriteJotline("instance lock %s not taken (%s): running as the only instance",
                 lock.LockPath().c_str(), lock.Error().message().c_str());
  }
  InstallPortmuxCrashHandler();
  return options.headless ? RunHeadless(settings, ini) : run_dialog(argc, argv, settings, ini);
}

int RunHeadless(const PortmuxSettings& settings, const IniFile& ini) {
  // SIGINT and SIGTERM are taken by sigtimedwait below; blocked before any thread starts, so
  // every thread inherits the mask and none of them is interrupted.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  HeadlessOwner owner;
  PortmuxServer server(settings, ini, owner);
  server.Start();
  const char* address = settings.listen_all ? "0.0.0.0" : "127.0.0.1";
  if (server.ListeningPort() == 0) {
    // The relay has logged why; a server nobody can reach must not pass for a running one.
    std::fprintf(stderr, "portmux: cannot listen on %s:%d\n", address, settings.serverPort);
    server.Stop();
    return kExitNoListener;
  }
  const timespec tick{0, 100 * 1000 * 1000};
  while (!owner.LastClientLeft()) {
    if (sigtimedwait(&stop_signals, nullptr, &tick) > 0) break;
  }
  server.Stop();
  return 0;
}

}  // namespace qn::portmux
