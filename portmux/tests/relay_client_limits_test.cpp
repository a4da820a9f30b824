// The trace server against clients that do not play by the rules: floods of connections,
// silent connections, commands that lie about their length, clients that outrun the modem,
// names with control characters, and a process out of descriptors.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "portmux/relay_protocol.h"
#include "portmux/socket_io.h"
#include "portmux/tests/relay_fakes.h"
#include "portmux/trace_relay.h"
#include "testkit/relay_client.h"

namespace qn::portmux {
namespace {

using testkit::RelayClient;

// True once every thread of the process has blocked at least once, that is has entered the
// loop it runs: a thread that first runs later (the machine is busy) is checked by the
// sanitizer through a pipe, which cannot be opened while the descriptors are all taken.
bool EveryThreadHasRun() {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream status(task.path() / "status");
    bool blocked = false;
    for (std::string line; std::getline(status, line);) {
      constexpr std::string_view kKey = "voluntary_ctxt_switches:";
      if (line.starts_with(kKey)) blocked = std::stoull(line.substr(kKey.size())) > 0;
    }
    if (status.is_open() && !blocked) return false;
  }
  return !error;
}

// A device message of `total` bytes whose L says `total` - 6.
Bytes Message(std::size_t total, std::uint8_t fill) {
  Bytes m(total, fill);
  m[4] = std::uint8_t(total - 6);
  m[5] = std::uint8_t((total - 6) >> 8);
  return m;
}

// True when the server closes `fd` within 5 s (the test's bound, not a speed requirement).
bool ClosedByServer(int fd) {
  pollfd p{fd, POLLIN, 0};
  std::uint8_t byte = 0;
  const bool closed = poll(&p, 1, 5000) == 1 && recv(fd, &byte, 1, 0) <= 0;
  close(fd);
  return closed;
}

class RelayClientLimitsTest : public ::testing::Test {
 protected:
  void Start() {
    log_.SetEvents(&events_);
    config_.server_port = 0;
    relay_ = std::make_unique<CTraceRelay>(device_, log_, events_, nullptr);
    relay_->Start(config_);
    ASSERT_NE(relay_->ListeningPort(), 0);
  }
  std::uint16_t Port() const { return relay_->ListeningPort(); }
  // A client still served: it registers and gets a record from the device.
  void ExpectServed(const char* name, std::size_t clients_after) {
    RelayClient client;
    ASSERT_TRUE(client.Connect(Port(), name));
    ASSERT_TRUE(events_.WaitClientCount(clients_after));
    device_.Play(Message(16, 0x21));
    std::vector<Bytes> items;
    EXPECT_TRUE(client.Receive(1, items));
  }
  void TearDown() override {
    device_.HoldWrites(false);
    if (relay_) relay_->Stop();
    log_.SetEvents(nullptr);
  }

  // The lines written that start with `start`, and how many lines they stand for.
  struct Told {
    std::size_t written = 0;
    std::uint64_t counted = 0;
  };
  static Told TellingOf(const std::vector<std::string>& lines) {
    Told told;
    for (const std::string& line : lines) {
      ++told.written;
      told.counted += LinesCounted(line);
    }
    return told;
  }
  Told TellingOf(const std::string& start) { return TellingOf(events_.LinesFrom(start)); }
  // The same for the lines of the application log alone.
  Told JotlineTellingOf(const std::string& start) {
    std::vector<std::string> lines = Jotline();
    std::erase_if(lines, [&](const std::string& line) { return !line.starts_with(start); });
    return TellingOf(lines);
  }
  // Whole seconds since `begun`, and the two more that the first line and the last flush take:
  // the most lines of one kind a client may cause since then.
  static std::size_t LinesAllowedSince(std::chrono::steady_clock::time_point begun) {
    const auto elapsed = std::chrono::steady_clock::now() - begun;
    return std::size_t(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()) + 2;
  }
  void ComeAgainAndAgain(const Bytes& sent, const std::vector<std::string>& counted);

  std::vector<std::string> Jotline() {
    std::lock_guard lock(jotline_mutex_);
    return jotline_;
  }

  MemoryDevice device_;
  RecordingEvents events_;
  std::mutex jotline_mutex_;
  std::vector<std::string> jotline_;  // the application log's lines
  ServerLog log_{[this](std::string_view line) {
    std::lock_guard lock(jotline_mutex_);
    jotline_.emplace_back(line);
  }};
  RelayConfig config_;
  std::unique_ptr<CTraceRelay> relay_;
};

TEST_F(RelayClientLimitsTest, ConnectionsBeyondTheCapAreClosedAndLoggedOnce) {
  Start();
  std::vector<std::unique_ptr<RelayClient>> clients;
  for (std::size_t i = 0; i < kMaxClients; ++i) {
    clients.push_back(std::make_unique<RelayClient>());
    ASSERT_TRUE(clients.back()->Connect(Port(), "client" + std::to_string(i)));
  }
  ASSERT_TRUE(events_.WaitClientCount(kMaxClients));
  const auto begun = std::chrono::steady_clock::now();
  constexpr int kBeyond = 8;
  for (int i = 0; i < kBeyond; ++i) {
    const int fd = ConnectLoopback(Port());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ClosedByServer(fd)) << "connection " << i << " beyond the cap";
  }
  clients.pop_back();
  ASSERT_TRUE(events_.WaitClientCount(kMaxClients - 1));
  ExpectServed("after the flood", kMaxClients);
  relay_->Stop();  // writes what is still counted
  const Told told = TellingOf("client 127.0.0.1 refused: 32 clients connected");
  EXPECT_EQ(told.counted, std::uint64_t(kBeyond));
  EXPECT_LE(told.written, LinesAllowedSince(begun));
}

TEST_F(RelayClientLimitsTest, ConnectionWithoutHelloIsDropped) {
  config_.session.hello_timeout = std::chrono::milliseconds(200);
  Start();
  const int silent = ConnectLoopback(Port());
  ASSERT_GE(silent, 0);
  EXPECT_TRUE(ClosedByServer(silent));
  EXPECT_TRUE(events_.WaitLine("client 127.0.0.1 sent no hello within 200 ms: dropped"));
  ExpectServed("viewer", 1);
}

// Every place taken, two of them by connections that have not sent their hello: a client that
// sends its hello as it connects takes the place of the one that has waited longest.
TEST_F(RelayClientLimitsTest, AConnectionWithoutHelloGivesWayToANewOne) {
  config_.max_clients = 3;
  config_.session.hello_timeout = std::chrono::minutes(1);  // no deadline passes in the test
  Start();
  RelayClient keeper;
  ASSERT_TRUE(keeper.Connect(Port(), "keeper"));
  ASSERT_TRUE(events_.WaitClientCount(1));
  const int first = ConnectLoopback(Port());
  ASSERT_GE(first, 0);
  const int second = ConnectLoopback(Port());
  ASSERT_GE(second, 0);
  ExpectServed("late", 2);
  EXPECT_TRUE(ClosedByServer(first));
  EXPECT_TRUE(events_.WaitLine(
      "client 127.0.0.1 dropped: no hello yet and 3 clients connected, a new connection came"));
  // The second still waits for its hello, within its deadline.
  pollfd p{second, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
  close(second);
}

TEST_F(RelayClientLimitsTest, SessionWhoseThreadCannotStartIsClosedAndLogged) {
  std::atomic<int> starts{0};
  config_.session.start_thread = [&starts](std::function<void()> body) {
    if (++starts == 2) throw std::system_error(std::make_error_code(std::errc::not_enough_memory));
    return std::thread(std::move(body));
  };
  Start();
  const int first = ConnectLoopback(Port());
  ASSERT_GE(first, 0);
  EXPECT_TRUE(ClosedByServer(first));
  EXPECT_TRUE(events_.WaitLine(
      "client 127.0.0.1 dropped: its session could not start: Cannot allocate memory"));
  EXPECT_TRUE(relay_->running());
  ExpectServed("viewer", 1);
}

TEST_F(RelayClientLimitsTest, CommandWhoseLengthFieldDisagreesIsRefusedAndLogged) {
  Start();
  RelayClient client;
  ASSERT_TRUE(client.Connect(Port(), "viewer"));
  ASSERT_TRUE(events_.WaitClientCount(1));
  // L = 10 (a 16-byte command), then raw text that would reach the modem behind the frame.
  Bytes forged = Message(16, 0);
  const std::string raw = "AT+RAWINJECT\r\n";
  forged.insert(forged.end(), raw.begin(), raw.end());
  ASSERT_TRUE(client.SendToDevice(forged));
  EXPECT_TRUE(events_.WaitLine(
      "ReadClientData: client \"viewer\" command of 30 bytes disagrees with its length field 10: "
      "refused"));
  const Bytes command = Message(20, 0x42);
  ASSERT_TRUE(client.SendToDevice(command));
  ASSERT_TRUE(device_.WaitWritten(1));
  EXPECT_EQ(device_.Written(), std::vector<Bytes>{command});
}

// A client sends bad commands as fast as it can: the log gets the first at once, then at most
// one line a second with the count, and what it wrote adds up to every command refused.
TEST_F(RelayClientLimitsTest, ABurstOfBadCommandsIsLoggedOnceASecondWithItsCount) {
  Start();
  const auto begun = std::chrono::steady_clock::now();
  RelayClient client;
  ASSERT_TRUE(client.Connect(Port(), "flood"));
  ASSERT_TRUE(events_.WaitClientCount(1));
  Bytes forged = Message(30, 0);
  forged[4] = 10;
  constexpr int kSent = 3000;
  for (int i = 0; i < kSent; ++i) ASSERT_TRUE(client.SendToDevice(forged));
  const std::string kind =
      "ReadClientData: client \"flood\" command of 30 bytes disagrees with its length field 10: "
      "refused";
  // The last count is written once its second has passed (10 s: the test's bound).
  for (int i = 0; i < 200 && TellingOf(kind).counted < kSent; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::size_t allowed = LinesAllowedSince(begun);
  const Told told = TellingOf(kind);
  EXPECT_EQ(told.counted, std::uint64_t(kSent));
  EXPECT_LE(told.written, allowed);
  EXPECT_EQ(TellingOf("ReadClientData").written, told.written) << "no other kind";
}

// A client stays while the same address connects again and again as "churn", each time
// sending `sent` before it leaves; the lines starting with `counted` must come at most once a
// second per kind, a new connection counted on, their counts adding up to the connections.
void RelayClientLimitsTest::ComeAgainAndAgain(const Bytes& sent,
                                              const std::vector<std::string>& counted) {
  Start();
  const auto begun = std::chrono::steady_clock::now();
  RelayClient keeper;
  ASSERT_TRUE(keeper.Connect(Port(), "keeper"));
  ASSERT_TRUE(events_.WaitLine("client \"keeper\" arrived"));
  constexpr int kRounds = 3, kPerRound = 30;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<RelayClient>> churn(kPerRound);
    for (auto& client : churn) {
      client = std::make_unique<RelayClient>();
      ASSERT_TRUE(client->Connect(Port(), "churn"));
    }
    ASSERT_TRUE(events_.WaitClientCount(1 + kPerRound));
    for (auto& client : churn) ASSERT_TRUE(sent.empty() || client->SendRaw(sent));
    churn.clear();
    ASSERT_TRUE(events_.WaitClientCount(1));
  }
  relay_->Stop();  // writes what is still counted
  const std::size_t allowed = LinesAllowedSince(begun);
  for (const std::string& start : counted) {
    const Told told = TellingOf(start);
    EXPECT_EQ(told.counted, std::uint64_t(kRounds * kPerRound)) << start;
    EXPECT_LE(told.written, allowed) << start;
  }
  const Told removed = JotlineTellingOf("DeleteSocket");
  EXPECT_EQ(removed.counted, std::uint64_t(kRounds * kPerRound));
  EXPECT_LE(removed.written, allowed);
}

// One client stays; another comes, leaves, and between the two the same address is refused,
// again and again: the refusals are written at most once a second, their counts adding up.
TEST_F(RelayClientLimitsTest, RefusalsBetweenConnectionsAreLoggedOnceASecondWithTheirCount) {
  config_.max_clients = 2;
  Start();
  const auto begun = std::chrono::steady_clock::now();
  RelayClient keeper;
  ASSERT_TRUE(keeper.Connect(Port(), "keeper"));
  ASSERT_TRUE(events_.WaitClientCount(1));
  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    RelayClient comer;
    ASSERT_TRUE(comer.Connect(Port(), "comer"));
    ASSERT_TRUE(events_.WaitClientCount(2));
    const int refused = ConnectLoopback(Port());
    ASSERT_GE(refused, 0);
    ASSERT_TRUE(ClosedByServer(refused));
    comer.Close();
    ASSERT_TRUE(events_.WaitClientCount(1));
  }
  relay_->Stop();  // writes what is still counted
  const Told told = TellingOf("client 127.0.0.1 refused: 2 clients connected");
  EXPECT_EQ(told.counted, std::uint64_t(kRounds));
  EXPECT_LE(told.written, LinesAllowedSince(begun));
}

TEST_F(RelayClientLimitsTest, ConnectionsThatComeAgainAndAgainAreLoggedOnceASecondWithTheirCount) {
  ComeAgainAndAgain({}, {"client \"churn\" arrived", "client \"churn\" remove"});
}

TEST_F(RelayClientLimitsTest, LengthsTooLongFromNewConnectionsAreLoggedOnceASecondWithTheirCount) {
  Bytes too_long(kDiagItemHeaderSize, 0);
  PatchLe(too_long, 4, std::uint32_t(5000));
  ComeAgainAndAgain(too_long, {"client \"churn\" arrived", "client \"churn\" remove",
                               "ReadClientData: client \"churn\" length 5000 too long"});
}

// Two clients that never read and one that reads, under a ceiling of 1 MiB: the queues hold
// no more than the ceiling together, the reader gets every record in order, and the drops are
// told under the names of those that do not read.
TEST_F(RelayClientLimitsTest, UnderTheCeilingClientsThatDoNotReadLoseAndTheReaderLosesNothing) {
  config_.queue_ceiling = std::size_t{1} << 20;
  Start();
  RelayClient silent_a, silent_b, reader;
  ASSERT_TRUE(silent_a.Connect(Port(), "silent_a"));
  ASSERT_TRUE(silent_b.Connect(Port(), "silent_b"));
  ASSERT_TRUE(reader.Connect(Port(), "reader"));
  ASSERT_TRUE(events_.WaitClientCount(3));
  // 24 MB in all: far more than the sockets of the silent ones take.
  constexpr std::uint32_t kRecords = 6000, kRound = 16;
  std::size_t most_waiting = 0;
  std::vector<Bytes> items;
  std::uint32_t next = 0;
  for (std::uint32_t played = 0; played < kRecords;) {
    for (std::uint32_t end = played + kRound; played < end; ++played) {
      Bytes message = Message(4095, 0x33);
      PatchLe(message, 16, played);
      device_.Play(message);
    }
    items.clear();
    ASSERT_TRUE(reader.Receive(kRound, items)) << "record " << next;
    for (const Bytes& item : items) {
      ASSERT_EQ(item.size(), kDiagItemHeaderSize + 4095);
      ASSERT_EQ(U32At(item, kDiagItemHeaderSize + 16), next) << "a gap in the reader's records";
      ++next;
    }
    most_waiting = std::max(most_waiting, relay_->RecordBytesWaiting());
  }
  EXPECT_EQ(next, kRecords);
  EXPECT_LE(most_waiting, config_.queue_ceiling);
  // Each drop is told, under the address of the client that lost it.
  std::map<std::string, std::size_t> drop_lines;
  constexpr std::string_view kOwner = "; queue of client ";
  for (const std::string& line : events_.LinesFrom("mq_maxmsgs ful: ")) {
    const std::size_t at = line.find(kOwner);
    ASSERT_NE(at, std::string::npos) << line;
    const std::string rest = line.substr(at + kOwner.size());
    ++drop_lines[rest.substr(0, rest.find(';'))];
  }
  EXPECT_GE(drop_lines[silent_a.LocalAddress()], 1u);
  EXPECT_GE(drop_lines[silent_b.LocalAddress()], 1u);
  EXPECT_EQ(drop_lines.count(reader.LocalAddress()), 0u);
  EXPECT_GT(relay_->RecordsDropped(), 0u);
  EXPECT_FALSE(reader.StreamBroken());
}

TEST_F(RelayClientLimitsTest, ClientThatOutrunsTheModemIsHeldBack) {
  Start();
  device_.HoldWrites(true);
  const int fd = ConnectLoopback(Port());
  ASSERT_GE(fd, 0);
  const Bytes hello = MakeClientHello("pump");
  ASSERT_EQ(send(fd, hello.data(), hello.size(), 0), ssize_t(hello.size()));
  ASSERT_TRUE(events_.WaitClientCount(1));
  ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
  const Bytes command = MakeClientMessage(Message(4095, 0x55));
  // Up to 64 MB of commands; held back means the socket stays full for a second.
  constexpr std::uint64_t kOffered = std::uint64_t{64} << 20;
  std::uint64_t sent = 0;
  bool held_back = false;
  while (sent < kOffered && !held_back) {
    const std::size_t at = sent % command.size();
    const ssize_t n = send(fd, command.data() + at, command.size() - at, MSG_NOSIGNAL);
    if (n > 0) {
      sent += std::uint64_t(n);
      continue;
    }
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
    pollfd p{fd, POLLOUT, 0};
    held_back = poll(&p, 1, 1000) == 0;
  }
  EXPECT_TRUE(held_back) << sent << " bytes taken";
  EXPECT_LE(relay_->CommandBytesWaiting(), 2 * kCommandQueueLimits.byte_budget);
  device_.HoldWrites(false);
  ASSERT_TRUE(device_.WaitWritten(1));
  EXPECT_EQ(device_.Written().front(), Message(4095, 0x55));
  close(fd);
}

TEST_F(RelayClientLimitsTest, ControlCharactersOfAClientNameAreEscapedInTheLog) {
  Start();
  RelayClient client;
  ASSERT_TRUE(client.Connect(Port(), "x\r\nLog 2026-01-01 00:00:00;forged\x1B[2J"));
  const std::string escaped =
      "client \"x\\x0D\\x0ALog 2026-01-01 00:00:00\\x3Bforged\\x1B[2J\" arrived";
  EXPECT_TRUE(events_.WaitLine(escaped));
  // The application log gets the line just after the window's events do.
  const auto in_jotline = [&] {
    const std::vector<std::string> jotline = Jotline();
    return std::find(jotline.begin(), jotline.end(), escaped) != jotline.end();
  };
  for (int i = 0; i < 500 && !in_jotline(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(in_jotline());
}

// Every descriptor taken: accept fails with EMFILE while the connection waits. The listener
// logs that once and waits between tries instead of polling again at once.
TEST_F(RelayClientLimitsTest, OutOfDescriptorsTheListenerBacksOffAndLogsOnce) {
  Start();
  // One line before the descriptors run out, and every thread in its loop: the sanitizer checks
  // a virtual call's object the first time it meets it through a pipe, which it cannot open
  // once none are left.
  log_.Line("descriptors run out next");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!EveryThreadHasRun() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(EveryThreadHasRun());
  const int waiting = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(waiting, 0);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = std::min<rlim_t>(old.rlim_cur, 1024);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> fillers;
  for (int fd; (fd = dup(waiting)) >= 0;) fillers.push_back(fd);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(Port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int connected = connect(waiting, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  const bool logged = connected == 0 &&
                      events_.WaitLine("accept failed: Too many open files; waiting before the next try");
  if (logged) std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::uint64_t failures = relay_->AcceptFailures();
  for (int fd : fillers) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  ASSERT_EQ(connected, 0);
  EXPECT_TRUE(logged);
  EXPECT_LE(failures, 10u);  // about 5 tries in that second; without a pause, millions
  EXPECT_EQ(events_.LinesStartingWith("accept failed"), 1u);
  const Bytes hello = MakeClientHello("late");
  ASSERT_EQ(send(waiting, hello.data(), hello.size(), 0), ssize_t(hello.size()));
  EXPECT_TRUE(events_.WaitClientCount(1));
  close(waiting);
}

}  // namespace
}  // namespace qn::portmux
