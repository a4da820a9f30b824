// The portmux program as scripts run it (--headless): one instance per server port, relaying
// a simulated modem, ending with its last client or SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/tests/test_support.h"
#include "portmux/server_log.h"
#include "testkit/modem_frames.h"
#include "testkit/relay_client.h"
#include "testkit/sim_modem.h"
#include "tracelens/capture/link/server_log_watch.h"

extern char** environ;

namespace qn::portmux {
namespace {

using Clock = std::chrono::steady_clock;

// A program folder with an ini naming `com_no` (mapped to the modem's line) and its port.
// `server_port_text`, when given, is written as serverPort instead of 23323 + com_no;
// `server_lines` are more lines of [serverInfor].
class ServerHome {
 public:
  ServerHome(int com_no, const std::string& device_path, const std::string& server_port_text = "",
             const std::string& server_lines = "")
      : server_port_(23323 + com_no) {
    path_ = std::filesystem::temp_directory_path() /
            ("portmux_prog_" + std::to_string(com_no) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    std::ofstream(path_ / "qnDownLoadCfg.ini")
        << "[serverInfor]\nserverPort="
        << (server_port_text.empty() ? std::to_string(server_port_) : server_port_text) << "\n"
        << server_lines << "[DevInfo]\nComNo=" << com_no << "\nBaut=921600\n[PortMap]\nCom" << com_no << "="
        << device_path << "\n";
  }
  ~ServerHome() { std::filesystem::remove_all(path_); }
  std::uint16_t server_port() const { return std::uint16_t(server_port_); }
  std::string Dir() const { return path_.string() + "/"; }
  // What the program wrote to its standard output and error (each start overwrites them).
  std::string Out() const { return ReadText(path_ / "stdout.txt"); }
  std::string Err() const { return ReadText(path_ / "stderr.txt"); }

  // Starts `portmux` with `args` and this folder as program folder and lock folder; its
  // standard error goes to `err_fd` when given.
  pid_t Spawn(std::vector<std::string> args = {"--headless"}, int err_fd = -1) const {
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
    std::vector<char*> argv = {program};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (path_ / "stdout.txt").string(), err = (path_ / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    }
    // Started as a shell starts it: SIGPIPE at its default, whatever this test does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, &attributes, argv.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
  }

 private:
  static std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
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

// The resident size of process `pid` in KiB (VmRSS of /proc/<pid>/status); 0 when unknown.
std::size_t ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("VmRSS:")) continue;
    std::istringstream value(line.substr(6));
    std::size_t kib = 0;
    value >> kib;
    return kib;
  }
  return 0;
}

// How many lines of `text` containing `part` stand for, their counts included.
std::uint64_t LinesTold(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  std::uint64_t told = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) told += LinesCounted(line);
  }
  return told;
}

// Waits up to 20 s for `done`.
template <typename Done>
bool WaitUntil(Done done) {
  for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return done();
}

// A second headless server says why it ends; the tray program ends without a word.
TEST(PortmuxProgram, SecondServerForTheSamePortEndsAtOnceAndAnotherPortRuns) {
  testkit::SimModem modem_a, modem_c;
  ServerHome home_a(7401, modem_a.DevicePath()), home_c(7402, modem_c.DevicePath());
  ServerProcess first(home_a.Spawn());
  ASSERT_GT(first.pid, 0);
  testkit::RelayClient client_a;
  ASSERT_TRUE(client_a.Connect(home_a.server_port(), "viewer", std::chrono::seconds(10)));

  ServerProcess second(home_a.Spawn());
  ASSERT_GT(second.pid, 0);
  EXPECT_EQ(second.WaitExit(std::chrono::seconds(10)), 4);
  // (The first server writes into the same file: only the second's line is looked for.)
  const std::string told = "portmux: another trace server serves port 30724\n";
  EXPECT_NE(home_a.Err().find(told), std::string::npos) << home_a.Err();
  ServerProcess tray(home_a.Spawn({}));
  ASSERT_GT(tray.pid, 0);
  EXPECT_EQ(tray.WaitExit(std::chrono::seconds(10)), 0);
  EXPECT_EQ(home_a.Err().find(told), std::string::npos) << home_a.Err();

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
  // The clients may be registered a moment after their hello was sent: a warm-up frame is
  // played until each has one, then every numbered frame must reach both, in order.
  const Bytes warm_up = testkit::SizedModemMessage(200, 1);
  std::vector<Bytes> first_items, items;
  for (int attempt = 0; attempt < 50 && (first_items.empty() || items.empty()); ++attempt) {
    ASSERT_TRUE(modem.Play(testkit::ModemFrame(warm_up)));
    first.Receive(first_items.size() + 1, first_items, std::chrono::milliseconds(100));
    second.Receive(items.size() + 1, items, std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(first_items.empty());
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(Bytes(items[0].begin() + 16, items[0].end()), warm_up);
  std::vector<Bytes> numbered;
  for (std::uint16_t seq = 10; seq < 30; ++seq) {
    numbered.push_back(testkit::SizedModemMessage(100 + seq, seq));
    ASSERT_TRUE(modem.Play(testkit::ModemFrame(numbered.back())));
  }
  for (testkit::RelayClient* client : {&first, &second}) {
    SCOPED_TRACE(client == &first ? "first client" : "second client");
    std::vector<Bytes> got, seen;
    for (int i = 0; i < 100 && seen.size() < numbered.size(); ++i) {
      if (!client->Receive(got.size() + 1, got, std::chrono::seconds(2))) break;
      const Bytes message(got.back().begin() + 16, got.back().end());
      if (message != warm_up) seen.push_back(message);  // late warm-up copies are skipped
    }
    EXPECT_EQ(seen, numbered);
  }
  items.clear();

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

TEST(PortmuxProgram, HelpPrintsTheUsageAndEndsWithZero) {
  ServerHome home(7405, "/dev/qn-no-such-tty");
  ServerProcess help(home.Spawn({"--help"}));
  ASSERT_GT(help.pid, 0);
  EXPECT_EQ(help.WaitExit(std::chrono::seconds(10)), 0);
  EXPECT_NE(home.Out().find("usage: portmux [--headless]"), std::string::npos) << home.Out();
  EXPECT_NE(home.Out().find("serverInfor QueueCeilingMB MiB (default 512)"), std::string::npos)
      << home.Out();
  // Each status the program can end with, with what it means.
  for (const char* status : {"\n  0  the server ended", "\n  2  an unknown argument, or a setting refused",
                             "\n  3  --headless: the server port could not be listened on",
                             "\n  4  --headless: another trace server serves the port"}) {
    EXPECT_NE(home.Out().find(status), std::string::npos) << status << " in\n" << home.Out();
  }
  ServerProcess unknown(home.Spawn({"--bogus"}));
  EXPECT_EQ(unknown.WaitExit(std::chrono::seconds(10)), 2);
  EXPECT_NE(home.Err().find("unknown argument: --bogus"), std::string::npos) << home.Err();
}

TEST(PortmuxProgram, QueueCeilingThatIsNotAWholeNumberInRangeIsRefused) {
  for (const char* value : {"0", "65537", "4x", "abc"}) {
    SCOPED_TRACE(value);
    ServerHome home(7409, "/dev/qn-no-such-tty", "", std::string("QueueCeilingMB=") + value + "\n");
    ServerProcess server(home.Spawn());
    ASSERT_GT(server.pid, 0);
    EXPECT_EQ(server.WaitExit(std::chrono::seconds(10)), 2);
    EXPECT_NE(home.Err().find(std::string("portmux: QueueCeilingMB=") + value +
                              " in [serverInfor] of " + home.Dir() + "qnDownLoadCfg.ini"
                              " is not a whole number of MiB in 1..65536\n"),
              std::string::npos)
        << home.Err();
  }
}

TEST(PortmuxProgram, ServerPortThatIsNoTcpPortIsRefused) {
  for (const char* value : {"0", "65536", "70000", "-5", "12abc", "23936x", "23936# note"}) {
    SCOPED_TRACE(value);
    ServerHome home(7406, "/dev/qn-no-such-tty", value);
    ServerProcess server(home.Spawn());
    ASSERT_GT(server.pid, 0);
    EXPECT_EQ(server.WaitExit(std::chrono::seconds(10)), 2);
    EXPECT_NE(home.Err().find(std::string("portmux: serverPort=") + value + " in [serverInfor] of "),
              std::string::npos)
        << home.Err();
  }
}

// A port that no COM number gives (below 23323) names the server's log after itself, and the
// capture looks for the log by that name.
TEST(PortmuxProgram, LogOfAPortBelowTheComPortsIsNamedAfterThePort) {
  testkit::SimModem modem;
  const int port = 20000 + getpid() % 3000;
  ServerHome home(7408, modem.DevicePath(), std::to_string(port));
  ServerProcess server(home.Spawn());
  ASSERT_GT(server.pid, 0);
  testkit::RelayClient client;
  ASSERT_TRUE(client.Connect(std::uint16_t(port), "viewer", std::chrono::seconds(10)))
      << home.Err();
  kill(server.pid, SIGTERM);
  ASSERT_EQ(server.WaitExit(std::chrono::seconds(10)), 0);

  std::vector<std::filesystem::path> logs;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(home.Dir() + "LogTmpData/portmux")) {
    if (entry.is_regular_file()) logs.push_back(entry.path());
  }
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_TRUE(logs[0].filename().string().starts_with("Port" + std::to_string(port) + "_"))
      << logs[0];
  EXPECT_EQ(logs[0].string(), ServerLogPath(home.Dir(), port, today));
}

TEST(PortmuxProgram, HeadlessServerThatCannotListenEndsWithAnError) {
  ServerHome home(7407, "/dev/qn-no-such-tty");
  // Another program holds the server port.
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(home.server_port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  ServerProcess server(home.Spawn());
  ASSERT_GT(server.pid, 0);
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(10)), 3);
  EXPECT_NE(home.Err().find("cannot listen on 127.0.0.1:30730"), std::string::npos) << home.Err();
  close(holder);
}

// The modem is not plugged in: the server says where it listens, tells that the port did not
// open, takes clients and waits for the device.
TEST(PortmuxProgram, MissingDeviceLeavesTheServerListening) {
  ServerHome home(7408, "/dev/qn-no-such-tty");
  ServerProcess server(home.Spawn());
  ASSERT_GT(server.pid, 0);
  testkit::RelayClient client;
  ASSERT_TRUE(client.Connect(home.server_port(), "viewer", std::chrono::seconds(10)));
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(0)), ServerProcess::kRunning);
  kill(server.pid, SIGTERM);
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(10)), 0);
  const std::string err = home.Err();
  EXPECT_NE(err.find("listening on 127.0.0.1:30731"), std::string::npos) << err;
  EXPECT_NE(err.find("COM7408 open fail "), std::string::npos) << err;
}

// What one reader got while clients that say hello and never read were connected too.
struct StalledRun {
  std::uint32_t received = 0;           // records in order, up to the first gap
  std::size_t resident_growth_kib = 0;  // the server's, at its most while the reader read
  bool told_every_silent = false;       // each silent client's drops told under its own address
  bool told_reader = false;             // drops told under the reader's address
  std::string err;                      // the server's standard error
};

// A server (`com_no`) whose queues may hold `ceiling_mib` MiB together serves `silent` clients
// that never read and one reader, while the modem plays `records` messages of `message_bytes`
// bytes numbered from 0 at `baud` (0: as fast as its line takes them).
StalledRun RunWithStalledClients(int com_no, std::size_t ceiling_mib, std::size_t silent,
                                 std::uint32_t records, std::size_t message_bytes, int baud) {
  StalledRun run;
  // A sanitizer build holds freed blocks back for a while; without that, the resident size
  // shows what the server holds.
  const char* sanitizer = getenv("ASAN_OPTIONS");
  qn::testing::ScopedEnv no_quarantine(
      "ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":quarantine_size_mb=0");
  testkit::SimModem modem;
  ServerHome home(com_no, modem.DevicePath(), "",
                  "QueueCeilingMB=" + std::to_string(ceiling_mib) + "\n");
  ServerProcess server(home.Spawn());
  std::vector<std::unique_ptr<testkit::RelayClient>> silent_clients;
  for (std::size_t i = 0; i < silent; ++i) {
    silent_clients.push_back(std::make_unique<testkit::RelayClient>());
    if (!silent_clients.back()->Connect(home.server_port(), "silent", std::chrono::seconds(10)))
      return run;
  }
  testkit::RelayClient reader;
  if (!reader.Connect(home.server_port(), "reader", std::chrono::seconds(10)) ||
      !WaitUntil([&] { return LinesTold(home.Err(), " arrived") == silent + 1; })) {
    run.err = home.Err();
    return run;
  }
  Bytes line;
  for (std::uint32_t i = 0; i < records; ++i) {
    const Bytes frame =
        testkit::ModemFrame(testkit::SizedModemMessage(message_bytes, std::uint16_t(i)));
    line.insert(line.end(), frame.begin(), frame.end());
  }
  const std::size_t resident_before = ResidentKiB(server.pid);
  // Sampled beside the reader, which reading /proc would slow down.
  std::atomic<bool> reading{true};
  std::atomic<std::size_t> resident_most{resident_before};
  std::thread sampler([&] {
    while (reading) {
      resident_most = std::max<std::size_t>(resident_most, ResidentKiB(server.pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  modem.PlayAsync(std::move(line), baud);
  std::vector<Bytes> items;
  bool in_order = true;
  while (in_order && run.received < records) {
    items.clear();
    if (!reader.Receive(1, items, std::chrono::seconds(10))) break;
    for (const Bytes& item : items) {
      const std::uint16_t sqe = std::uint16_t(item[16 + 6] | item[16 + 7] << 8);
      in_order =
          in_order && item.size() == 16 + message_bytes && sqe == std::uint16_t(run.received);
      if (in_order) ++run.received;
    }
  }
  reading = false;
  sampler.join();
  modem.JoinPlay();
  run.resident_growth_kib = resident_before ? resident_most - resident_before : SIZE_MAX;
  const auto told_for = [&](const testkit::RelayClient& client) {
    const std::string owner = "; queue of client " + client.LocalAddress();
    const std::string err = home.Err();
    return err.find(owner + ";") != std::string::npos || err.find(owner + "\n") != std::string::npos;
  };
  run.told_every_silent = WaitUntil([&] {
    return std::all_of(silent_clients.begin(), silent_clients.end(),
                       [&](const auto& client) { return told_for(*client); });
  });
  run.told_reader = told_for(reader);
  run.err = home.Err();
  return run;
}

// Two clients that never read and one that reads, on a server whose queues may hold 8 MiB
// together: 40 MB of 4 KB records reach the reader without a gap, the server's resident size
// grows by far less than what the silent ones were sent, and its log names their drops.
TEST(PortmuxProgram, ClientsThatNeverReadCannotTakeTheServersMemory) {
  constexpr std::size_t kCeilingMib = 8;
  constexpr std::uint32_t kRecords = 10000;
  const StalledRun run = RunWithStalledClients(7410, kCeilingMib, 2, kRecords, 4095,
                                               80'000'000);  // 8 MB/s
  EXPECT_EQ(run.received, kRecords) << "a gap in the reader's records\n" << run.err;
  // 40 MB went to each silent client. The ceiling and a margin for the queues' spare blocks,
  // their rings and the sockets are far less (without the ceiling, about 90 MiB more).
  EXPECT_LT(run.resident_growth_kib, (kCeilingMib + 16) << 10);
  EXPECT_TRUE(run.told_every_silent) << run.err;
  EXPECT_FALSE(run.told_reader) << run.err;
}

// Thirty clients that never read and one that reads, while the modem sends small records at
// 8 MB/s (68,000 a second, faster than a sanitizer build's server sends each to 31 clients):
// the reader gets every record in order, and the server's
// resident size stays within its ceiling, which covers the records not yet broadcast too, and
// the stated overhead of its 32 queues.
TEST(PortmuxProgram, ManyClientsThatNeverReadCostAReaderNothing) {
  constexpr std::size_t kCeilingMib = 16;
  constexpr std::uint32_t kRecords = 200000;  // 118-byte frames, 25 MB in all
  constexpr std::size_t kMessageBytes = 116;
  const StalledRun run =
      RunWithStalledClients(7414, kCeilingMib, 30, kRecords, kMessageBytes, 80'000'000);
  EXPECT_EQ(run.received, kRecords) << "a gap in the reader's records\n" << run.err;
  // The overhead the server states: 12-byte ring slots for the records held (24 while a ring
  // has doubled) and up to 10 blocks of 64 KiB for each of its 32 queues; the allocator adds
  // up to a quarter to each block (the sanitizer's size classes), and a few MiB serve the
  // records on their way.
  constexpr std::size_t kRecordBytes = 16 + kMessageBytes;
  constexpr std::size_t kHeldKib =
      (kCeilingMib << 10) + (kCeilingMib << 20) / kRecordBytes * 24 / 1024 + 32 * 10 * 64;
  EXPECT_LT(run.resident_growth_kib, kHeldKib * 5 / 4 + (4 << 10));
  EXPECT_TRUE(run.told_every_silent) << run.err;
  EXPECT_FALSE(run.told_reader) << run.err;
  EXPECT_EQ(run.err.find("; queue of the device"), std::string::npos) << run.err;
}

// Clients whose names read like the server's own notes: every line that carries a name (its
// arrival, its refused commands, its removal) holds the name as one quoted, escaped field, and
// the capture's reading of the server's log finds no loss in any of them.
TEST(PortmuxProgram, AClientsNameNeverPassesForTheServersNotes) {
  struct Case {
    std::string_view name;
    std::string_view field;  // as the server's lines hold it
  };
  const Case cases[] = {
      {"; frame 1000 dropped after sequence number 7",
       R"("\x3B frame 1000 dropped after sequence number 7")"},
      {"TAIL error; frame 1 dropped before any sequence number",
       R"("TAIL error\x3B frame 1 dropped before any sequence number")"},
      {"\"; frame 2 dropped after sequence number 9",
       R"("\"\x3B frame 2 dropped after sequence number 9")"},
      {"\\\"; frame 3 dropped after sequence number 9",
       R"("\\\"\x3B frame 3 dropped after sequence number 9")"},
      {"\nmq_maxmsgs ful: 5 messages dropped, the new one refused",
       R"("\x0Amq_maxmsgs ful: 5 messages dropped, the new one refused")"},
  };
  testkit::SimModem modem;
  ServerHome home(7412, modem.DevicePath());
  ServerProcess server(home.Spawn());
  ASSERT_GT(server.pid, 0);
  testkit::RelayClient keeper;
  ASSERT_TRUE(keeper.Connect(home.server_port(), "keeper", std::chrono::seconds(10)));
  ServerLogWatch watch(home.Dir());
  watch.Begin(home.server_port());
  Bytes lying(30, 0);
  lying[4] = 10;  // L says 16 bytes
  Bytes too_long(16, 0);
  too_long[4] = 0x88;  // 5000 bytes follow
  too_long[5] = 0x13;
  for (const Case& c : cases) {
    testkit::RelayClient client;
    ASSERT_TRUE(client.Connect(home.server_port(), c.name, std::chrono::seconds(10)));
    ASSERT_TRUE(client.SendToDevice(lying));
    ASSERT_TRUE(client.SendRaw(too_long));  // the server ends the session
    const std::string field(c.field);
    // Lines of a kind from one address come at most once a second: each is waited for.
    for (const std::string& line :
         {"client " + field + " arrived", "ReadClientData: client " + field + " command of 30",
          "ReadClientData: client " + field + " length 5000 too long",
          "client " + field + " remove"}) {
      EXPECT_TRUE(WaitUntil([&] { return home.Err().find(line) != std::string::npos; }))
          << line << "\n"
          << home.Err();
    }
  }
  keeper.Close();
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(10)), 0);
  watch.ReadToEnd();
  const ServerLogNews news = watch.News();
  EXPECT_TRUE(news.readable);
  EXPECT_EQ(news.records_dropped, 0u);
  EXPECT_EQ(news.frames_dropped, 0u);
}

// The reader of the server's standard error is gone before the server writes its first line:
// the server goes on serving and ends as it would otherwise, with its last client (not of
// SIGPIPE, 128 + 13).
TEST(PortmuxProgram, AReaderOfItsOutputThatWentAwayDoesNotEndTheServer) {
  testkit::SimModem modem;
  ServerHome home(7413, modem.DevicePath());
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  close(out[0]);
  ServerProcess server(home.Spawn({"--headless"}, out[1]));
  close(out[1]);
  ASSERT_GT(server.pid, 0);
  testkit::RelayClient client;
  ASSERT_TRUE(client.Connect(home.server_port(), "viewer", std::chrono::seconds(10)));
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(1)), ServerProcess::kRunning);
  client.Close();
  EXPECT_EQ(server.WaitExit(std::chrono::seconds(10)), 0);
}

// A client sends 5000 commands whose length field lies: the log of the real server gets at most
// one line a second of them, and their counts add up to 5000.
TEST(PortmuxProgram, ABurstOfBadCommandsIsLoggedOnceASecondWithItsCount) {
  testkit::SimModem modem;
  ServerHome home(7411, modem.DevicePath());
  ServerProcess server(home.Spawn());
  ASSERT_GT(server.pid, 0);
  const auto begun = Clock::now();
  testkit::RelayClient keeper, flood;  // the keeper keeps the server running
  ASSERT_TRUE(keeper.Connect(home.server_port(), "keeper", std::chrono::seconds(10)));
  ASSERT_TRUE(flood.Connect(home.server_port(), "flood", std::chrono::seconds(10)));
  Bytes forged(30, 0);
  forged[4] = 10;  // L says 16 bytes
  constexpr std::uint64_t kSent = 5000;
  for (std::uint64_t i = 0; i < kSent; ++i) ASSERT_TRUE(flood.SendToDevice(forged));
  flood.Close();
  const std::string kind = "ReadClientData: client \"flood\" command of 30 bytes disagrees";
  ASSERT_TRUE(WaitUntil([&] { return LinesTold(home.Err(), kind) >= kSent; })) << home.Err();
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - begun).count();
  const std::string err = home.Err();
  EXPECT_EQ(LinesTold(err, kind), kSent);
  std::size_t written = 0;
  for (std::size_t at = err.find(kind); at != std::string::npos; at = err.find(kind, at + 1))
    ++written;
  EXPECT_LE(written, std::size_t(seconds) + 2) << err;
}

}  // namespace
}  // namespace qn::portmux
