// The portmux program as scripts run it (--headless): one instance per server port, relaying
// a simulated modem, ending with its last client or SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testkit/modem_frames.h"
#include "testkit/relay_client.h"
#include "testkit/sim_modem.h"

extern char** environ;

namespace qn::portmux {
namespace {

using Clock = std::chrono::steady_clock;

// A program folder with an ini naming `com_no` (mapped to the modem's line) and its port.
class ServerHome {
 public:
  ServerHome(int com_no, const std::string& device_path) : server_port_(23323 + com_no) {
    path_ = std::filesystem::temp_directory_path() /
            ("portmux_prog_" + std::to_string(com_no) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    std::ofstream(path_ / "qnDownLoadCfg.ini")
        << "[serverInfor]\nserverPort=" << server_port_ << "\n[DevInfo]\nComNo=" << com_no
        << "\nBaut=921600\n[PortMap]\nCom" << com_no << "=" << device_path << "\n";
  }
  ~ServerHome() { std::filesystem::remove_all(path_); }
  std::uint16_t server_port() const { return std::uint16_t(server_port_); }

  // Starts `portmux --headless` with this folder as program folder and lock folder.
  pid_t Spawn() const {
    std::vector<std::string> env_text = {"QN_HOME=" + path_.string(),
                                         "XDG_RUNTIME_DIR=" + path_.string()};
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      if (!entry.starts_with("QN_HOME=") && !entry.starts_with("XDG_RUNTIME_DIR="))
        env.push_back(*e);
    }
    env.push_back(nullptr);
    char program[] = PORTMUX_BIN;
    char headless[] = "--headless";
    char* argv[] = {program, headless, nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, program, nullptr, nullptr, argv, env.data()) == 0 ? pid : -1;
  }

 private:
  int server_port_;
  std::filesystem::path path_;
};

// One started server; a server still running at the end of the test is stopped and reaped.
struct ServerProcess {
  explicit ServerProcess(pid_t started) : pid(started) {}
  ~ServerProcess() {
    if (pid <= 0 || status != kRunning) return;
    kill(pid, SIGTERM);
    WaitExit(std::chrono::seconds(10));
  }
  // The exit status once the server has ended within `timeout` (128 + signal when a signal
  // ended it); kRunning while it runs.
  int WaitExit(std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (status == kRunning) {
      int raw = 0;
      if (waitpid(pid, &raw, WNOHANG) == pid) {
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      } else if (Clock::now() >= deadline) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return status;
  }
  static constexpr int kRunning = -1;
  pid_t pid;
  int status = kRunning;
};

TEST(PortmuxProgram, SecondServerForTheSamePortEndsAtOnceAndAnotherPortRuns) {
  testkit::SimModem modem_a, modem_c;
  ServerHome home_a(7401, modem_a.DevicePath()), home_c(7402, modem_c.DevicePath());
  ServerProcess first(home_a.Spawn());
  ASSERT_GT(first.pid, 0);
  testkit::RelayClient client_a;
  ASSERT_TRUE(client_a.Connect(home_a.server_port(), "viewer", std::chrono::seconds(10)));

  ServerProcess second(home_a.Spawn());
  ASSERT_GT(second.pid, 0);
  EXPECT_EQ(second.WaitExit(std::chrono::seconds(10)), 0);

  ServerProcess other(home_c.Spawn());
  ASSERT_GT(other.pid, 0);
  testkit::RelayClient client_c;
  EXPECT_TRUE(client_c.Connect(home_c.server_port(), "viewer", std::chrono::seconds(10)));
  EXPECT_EQ(first.WaitExit(std::chrono::seconds(0)), ServerProcess::kRunning);
  EXPECT_EQ(other.WaitExit(std::chrono::seconds(0)), ServerProcess::kRunning);
}

TEST(PortmuxProgram, RelaysTheModemBothWaysAndEndsWithItsLastClient) {
  testkit::SimModem modem;
  ServerHome home(7403, modem.DevicePath());
  ServerProcess server(home.Spawn());
  ASSERT_GT(server.pid, 0);
  testkit::RelayClient first, second;
  ASSERT_TRUE(first.Connect(home.server_port(), "first", std::chrono::seconds(10)));
  ASSERT_TRUE(second.Connect(home.server_port(), "second", std::chrono::seconds(10)));

  // Both clients see every frame; the one that stays sees frames after the other left.
  const Bytes message = testkit::SizedModemMessage(200, 1);
  std::vector<Bytes> items;
  for (int attempt = 0; attempt < 50 && items.empty(); ++attempt) {
    // The clients may be registered a moment after their hello was sent.
    ASSERT_TRUE(modem.Play(testkit::ModemFrame(message)));
    second.Receive(1, items, std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(Bytes(items[0].begin() + 16, items[0].end()), message);

  const Bytes command = {0, 0, 0, 0, 10, 0, 9, 0, 0x66, 0, 0x50, 0, 0, 0, 0, 0};
  ASSERT_TRUE(second.SendToDevice(command));
  const Bytes written = modem.ReadFromDevice(command.size(), 5000);
  ASSERT_EQ(written.size(), command.size());
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{0x5A, 0xA5, 0xFE, 0xEF}));
  EXPECT_EQ(Bytes(written.begin() + 4, written.end()), Bytes(command.begin() + 4, command.end()));

  first.Close();
  const Bytes later = testkit::SizedModemMessage(300, 2);
  ASSERT_TRUE(modem.Play(testkit::ModemFrame(later)));
  items.clear();
  ASSERT_TRUE(second.Receive(1, items, std::chrono::seconds(5)));
  EXPECT_EQ(Bytes(items.back().begin() + 16, items.back().end()), later);
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(0)), ServerProcess::kRunning);

  second.Close();
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(10)), 0);
}

TEST(PortmuxProgram, TerminationSignalStopsAHeadlessServer) {
  testkit::SimModem modem;
  ServerHome home(7404, modem.DevicePath());
  ServerProcess server(home.Spawn());
  ASSERT_GT(server.pid, 0);
  testkit::RelayClient client;
  ASSERT_TRUE(client.Connect(home.server_port(), "viewer", std::chrono::seconds(10)));
  kill(server.pid, SIGTERM);
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(10)), 0);
  EXPECT_TRUE(client.WaitClosed(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace qn::portmux
