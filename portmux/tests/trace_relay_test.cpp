/*
 * Drives a CTraceRelay through real loopback sockets, with a MemoryDevice in place of the serial
 * port. Records played on the device travel through the relay's queues to the clients and are
 * compared byte for byte, and commands go the other way. The relay works on its own threads, so a
 * test first waits for an event, a line or a closed socket and then checks state. Some tests leave
 * the relay out and exercise a ClientSession, RepeatGate, ComPortPresence or ListenTcp directly.
 */
#include "portmux/trace_relay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "portmux/client_session.h"
#include "portmux/diag_item.h"
#include "portmux/port_presence.h"
#include "portmux/relay_protocol.h"
#include "portmux/socket_io.h"
#include "portmux/tests/relay_fakes.h"
#include "testkit/relay_client.h"

namespace qn::portmux {
namespace {

using testkit::RelayClient;

// A device message of `total` bytes (at least 16): sync, L = total - 6, SqeNum = `seq`,
// then bytes counting up from `seq`.
Bytes Message(std::size_t total, std::uint16_t seq) {
  // L and SqeNum are written low byte first: for total = 300, L is 294 = 0x0126, stored as 0x26
  // 0x01. The fill bytes wrap past 255, so a lost, swapped or shifted record shows up in a
  // comparison.
  Bytes m = {0x5A,
             0xA5,
             0xFE,
             0xEF,
             std::uint8_t(total - 6),
             std::uint8_t((total - 6) >> 8),
             std::uint8_t(seq),
             std::uint8_t(seq >> 8)};
  while (m.size() < total) m.push_back(std::uint8_t(seq + m.size()));
  return m;
}

// Drops the 16 bytes that precede the message in a diag item; the item must be at least that long.
Bytes MessageOf(const Bytes& item) { return Bytes(item.begin() + 16, item.end()); }

// Holds one relay and all it refers to. Members are destroyed in reverse order, so what the
// relay's threads use has to be declared above relay_.
class TraceRelayTest : public ::testing::Test {
 protected:
  // A null presence makes the relay's port watcher end at once, so nothing reopens the port behind
  // such a test. A failed ASSERT in here leaves only this helper, not the calling test.
  void StartRelay(PortPresence* presence = nullptr, std::size_t capacity = 1000) {
    relay_ = std::make_unique<CTraceRelay>(device_, log_, events_, presence);
    // Set before Start, because a failed open is logged from inside Start.
    log_.SetEvents(&events_);
    RelayConfig config;
    // Port 0 lets the system pick a free port; ListeningPort() tells which one.
    config.server_port = 0;
    config.com_no = 7;
    config.queue_limits = {capacity, 65536, 0};
    relay_->Start(config);
    ASSERT_NE(relay_->ListeningPort(), 0);
  }
  // `clients_after` is the length of the client list once this client has joined. The wait
  // matters: SendData skips sessions that are not registered, so a record played too early would
  // never reach this client.
  void Connect(RelayClient& client, const char* name, std::size_t clients_after) {
    ASSERT_TRUE(client.Connect(relay_->ListeningPort(), name));
    ASSERT_TRUE(events_.WaitClientCount(clients_after));
  }
  // Stop joins the relay's threads, so none of them can use the events once they are detached.
  // After a test that called Stop itself, this second call returns at once.
  void TearDown() override {
    if (relay_) relay_->Stop();
    log_.SetEvents(nullptr);
  }

  MemoryDevice device_;
  RecordingEvents events_;
  // Declared before relay_: the port watcher uses them until TearDown stops the relay.
  FakePresence presence_;
  ComPortPresence port_presence_;
  std::vector<std::string> jotline_;
  // The log's sink can run on relay threads while the test thread reads the lines.
  std::mutex jotline_mutex_;
  ServerLog log_{[this](std::string_view line) {
    std::lock_guard lock(jotline_mutex_);
    jotline_.emplace_back(line);
  }};
  // Last member, so it is destroyed first, while the device, log and events it holds references to
  // still exist.
  std::unique_ptr<CTraceRelay> relay_;

  // Matches a whole line, not a part of one.
  bool JotlineHas(const std::string& line) {
    std::lock_guard lock(jotline_mutex_);
    return std::find(jotline_.begin(), jotline_.end(), line) != jotline_.end();
  }
};

TEST_F(TraceRelayTest, DeviceMessagesReachTheClientInOrderAsDiagItems) {
  StartRelay();
  RelayClient client;
  Connect(client, "viewer", 1);
  // From the smallest message Message() builds up to 4095 bytes, the largest the relay takes; the
  // index serves as SqeNum, so order is checked along with content.
  const std::size_t sizes[] = {16, 17, 300, 4080, 4095};
  for (std::size_t i = 0; i < std::size(sizes); ++i) device_.Play(Message(sizes[i], i));

  std::vector<Bytes> items;
  ASSERT_TRUE(client.Receive(std::size(sizes), items));
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(items[i].size(), sizes[i] + 16);  // a 4095-byte message arrives whole
    EXPECT_EQ(U32At(items[i], 0), 0u);          // IndexId
    EXPECT_EQ(U32At(items[i], 4), sizes[i]);    // Length
    EXPECT_NE(U32At(items[i], 8), 0u);          // PCDate stamped
    EXPECT_EQ(MessageOf(items[i]), Message(sizes[i], i));
  }
  EXPECT_EQ(events_.Clients().at(0).name, "viewer");
  EXPECT_EQ(events_.Clients().at(0).ip, "127.0.0.1");
  EXPECT_TRUE(events_.WaitLine("client \"viewer\" arrived"));
}

TEST_F(TraceRelayTest, EveryClientGetsEveryRecord) {
  StartRelay();
  RelayClient first, second;
  Connect(first, "one", 1);
  Connect(second, "two", 2);
  constexpr int kCount = 500;
  // The 500 items are 32 to 231 bytes long, 60750 bytes in all, which stays below both the 1000
  // and the 65536 that StartRelay puts in the queue limits.
  for (int i = 0; i < kCount; ++i) device_.Play(Message(16 + i % 200, i));
  for (RelayClient* client : {&first, &second}) {
    std::vector<Bytes> items;
    ASSERT_TRUE(client->Receive(kCount, items));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(MessageOf(items[i]), Message(16 + i % 200, i));
  }
}

// Items queued for one client at once leave in batches closed after 100 items, or by the item
// that brings the batch to 2596 bytes or more:
//   150 items of 22 bytes (6-byte messages): 100 items (2200 bytes), then 50;
//   10 items of 316 bytes (300-byte messages): 9 items (2844 bytes), then 1.
TEST(ClientSessionBatches, BatchesStayWithinTheirLimits) {
  struct Case {
    std::size_t message_size, count;
    // Items expected in each batch, in the order the batches arrive.
    std::vector<std::size_t> batch_items;
  };
  const Case cases[] = {{6, 150, {100, 50}}, {300, 10, {9, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message_size);
    int fds[2];
    // A connected pair stands in for the network: the session owns fds[0], and the test reads the
    // raw batches from fds[1].
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ServerLog log;
    ClientSession session(
        fds[0], "local", 0, log, {1000, 1 << 20, 0},
        {.on_hello = [](ClientSession&) {},
         .on_dead = [] {},
         .on_message = [] {},
         .on_repeated_line = [](std::string_view, std::string_view) {}});
    Bytes message(c.message_size, 0x11);
    // All items are queued before Start. A send thread that was already running could take the
    // first few alone, and the batches would then be cut by timing instead of by the limits.
    for (std::size_t i = 0; i < c.count; ++i) {
      Bytes item;
      ASSERT_TRUE(AppendDiagItem(item, message, 0, 0));
      ASSERT_EQ(item.size(), c.message_size + 16);
      ASSERT_TRUE(session.send_queue().Push(item));
    }
    std::string error;
    ASSERT_TRUE(session.Start(error));  // the send thread finds every item already queued
    const std::atomic<bool> running{true};
    for (std::size_t expected : c.batch_items) {
      std::uint8_t head[8];
      ASSERT_TRUE(RecvExact(fds[1], head, 8, running));
      // A batch starts with 8 bytes; the second four hold the byte count of the items that follow,
      // low byte first.
      const std::uint32_t byte_count = U32At(Bytes(head, head + 8), 4);
      EXPECT_EQ(byte_count, expected * (c.message_size + 16));
      Bytes batch(byte_count);
      ASSERT_TRUE(RecvExact(fds[1], batch.data(), byte_count, running));
    }
    close(fds[1]);  // the session closes its end when it goes
  }
}

TEST_F(TraceRelayTest, MixedSizesStayWithinTheBatchLimits) {
  StartRelay();
  // A plain socket instead of RelayClient, so that the batch headers can be seen.
  const int fd = ConnectLoopback(relay_->ListeningPort());
  ASSERT_GE(fd, 0);
  const Bytes hello = MakeClientHello("raw");
  ASSERT_EQ(send(fd, hello.data(), hello.size(), 0), 64);
  ASSERT_TRUE(events_.WaitClientCount(1));
  constexpr int kCount = 400;
  // Items alternate between 1016 and 32 bytes. A full batch that starts with a large one grows
  // 1016, 1048, 2064, 2096, 3112 and closes at its fifth item.
  for (int i = 0; i < kCount; ++i) device_.Play(Message(i % 2 ? 16 : 1000, i));

  const std::atomic<bool> running{true};
  int items = 0;
  // How many items share a batch depends on how fast the send thread runs, so only the limits are
  // checked per batch, and the loop ends on the total of items.
  while (items < kCount) {
    std::uint8_t head[8];
    ASSERT_TRUE(RecvExact(fd, head, 8, running));
    const std::uint32_t byte_count = head[4] | head[5] << 8 | head[6] << 16 | head[7] << 24;
    EXPECT_EQ(head[0] | head[1] | head[2] | head[3], 0);
    Bytes batch(byte_count);
    ASSERT_TRUE(RecvExact(fd, batch.data(), byte_count, running));
    int in_batch = 0;
    std::size_t at = 0;
    while (at < batch.size()) {
      // An item's Length field counts the message alone, so 16 is added to step over the whole
      // item. `at` is the number of bytes in the batch before this item.
      const std::size_t item = 16 + U32At(batch, at + 4);
      // A batch is closed by the item that brings it to 2596 bytes or more.
      EXPECT_LT(at, 2596u);
      at += item;
      ++in_batch;
    }
    // Landing exactly on the end shows that no item is split between two batches.
    EXPECT_EQ(at, batch.size());
    EXPECT_LE(in_batch, 100);
    items += in_batch;
  }
  close(fd);
}

TEST_F(TraceRelayTest, ClientCommandReachesTheDeviceUnchanged) {
  StartRelay();
  RelayClient client;
  Connect(client, "viewer", 1);
  const Bytes command = Message(26, 0x42);
  ASSERT_TRUE(client.SendToDevice(command));
  ASSERT_TRUE(device_.WaitWritten(1));
  // The device gets the bare message, without the header the client sent in front of it.
  EXPECT_EQ(device_.Written().at(0), command);
}

TEST_F(TraceRelayTest, CommandOfEmptyLengthIsRefusedAndTheSessionGoesOn) {
  StartRelay();
  RelayClient client;
  Connect(client, "viewer", 1);
  ASSERT_TRUE(client.SendToDevice({}));
  // Waiting for the refusal first shows that the next command travels on a session that has
  // already refused one.
  ASSERT_TRUE(events_.WaitLine("ReadClientData"));
  const Bytes command = Message(20, 1);
  ASSERT_TRUE(client.SendToDevice(command));
  ASSERT_TRUE(device_.WaitWritten(1));
  // A count of one shows that the empty command was not passed on as an empty write.
  EXPECT_EQ(device_.Written().size(), 1u);
  EXPECT_EQ(device_.Written().at(0), command);
}

TEST_F(TraceRelayTest, LengthAboveTheLargestMessageEndsTheSessionUnread) {
  StartRelay();
  RelayClient bad, good;
  // This client stays connected, so the removal of the other one does not empty the list and must
  // not count as the last client leaving.
  Connect(good, "good", 1);
  Connect(bad, "bad", 2);
  // Length 4096, then bytes that would be a valid command if they were read as one.
  Bytes header = {0, 0, 0, 0, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Had the relay skipped the bad header and read on, this valid command would have reached the
  // device.
  const Bytes follow = MakeClientMessage(Message(20, 9));
  header.insert(header.end(), follow.begin(), follow.end());
  ASSERT_TRUE(bad.SendRaw(header));
  EXPECT_TRUE(bad.WaitClosed(std::chrono::seconds(5)));
  ASSERT_TRUE(events_.WaitClientCount(1));
  EXPECT_EQ(events_.Clients().at(0).name, "good");
  EXPECT_TRUE(device_.Written().empty());
  EXPECT_EQ(events_.LastClientLeftCount(), 0);
}

TEST_F(TraceRelayTest, ClientThatClosesBeforeItsHelloIsDroppedQuietly) {
  StartRelay();
  {
    const int fd = ConnectLoopback(relay_->ListeningPort());
    ASSERT_GE(fd, 0);
    // 10 of the hello's 64 bytes, so the session never registers. DeleteSocket then finds no
    // client entry to erase and does not report a last client leaving, although no client is
    // connected.
    const std::uint8_t part[10] = {'s', 'h', 'o', 'r', 't'};
    ASSERT_EQ(send(fd, part, sizeof part, 0), 10);
    close(fd);
  }
  // A full exchange with a new client shows that the relay still accepts and serves after the
  // broken hello.
  RelayClient next;
  Connect(next, "next", 1);
  device_.Play(Message(16, 1));
  std::vector<Bytes> items;
  EXPECT_TRUE(next.Receive(1, items));
  EXPECT_EQ(events_.LastClientLeftCount(), 0);
}

TEST_F(TraceRelayTest, ProgramEndsWhenTheLastClientLeaves) {
  StartRelay();
  RelayClient first, second;
  Connect(first, "one", 1);
  Connect(second, "two", 2);
  first.Close();
  ASSERT_TRUE(events_.WaitLine("client \"one\" remove"));
  ASSERT_TRUE(events_.WaitClientCount(1));
  // DeleteSocket reports the last client only when erasing an entry leaves the list empty; here
  // "two" is still in it.
  EXPECT_EQ(events_.LastClientLeftCount(), 0);
  second.Close();
  ASSERT_TRUE(events_.WaitLastClientLeft());
  EXPECT_TRUE(events_.Clients().empty());
  // No wait is needed for these two lines: the relay writes both before it calls OnLastClientLeft,
  // which the test has already seen.
  EXPECT_TRUE(JotlineHas("DeleteSocket"));
  EXPECT_TRUE(JotlineHas("m_clientInfo.size() == 0"));
}

TEST_F(TraceRelayTest, StopClosesClientsWithoutEndingTheProgram) {
  StartRelay();
  RelayClient client;
  Connect(client, "viewer", 1);
  // Stop joins the timer thread that removes dead sessions and then clears the list itself, so
  // OnLastClientLeft is not called on this path.
  relay_->Stop();
  EXPECT_TRUE(client.WaitClosed(std::chrono::seconds(5)));
  EXPECT_TRUE(relay_->Clients().empty());
  EXPECT_EQ(events_.LastClientLeftCount(), 0);
  EXPECT_FALSE(relay_->running());
}

TEST_F(TraceRelayTest, StartTwiceDoesNothingMore) {
  StartRelay();
  const std::uint16_t port = relay_->ListeningPort();
  // A running relay returns 1 before it looks at the new config, so the port and the open device
  // stay as they were.
  EXPECT_EQ(relay_->Start(RelayConfig{}), 1);
  EXPECT_EQ(relay_->ListeningPort(), port);
  EXPECT_EQ(device_.Opens(), 1);
}

TEST_F(TraceRelayTest, FailedOpenIsLoggedAndTheRelayRunsOn) {
  device_.SetOpenResult(false);
  // Without a presence nothing retries the open. Start still goes on to listen and start its
  // threads, which is why a client can connect below.
  StartRelay();
  EXPECT_TRUE(events_.WaitLine("COM7 open fail "));
  EXPECT_FALSE(relay_->port_open());
  RelayClient client;
  Connect(client, "viewer", 1);
}

// A present port that will not open is tried every 100 ms; its failure is logged once (and
// again as a reminder after a minute), not twice every try.
TEST_F(TraceRelayTest, PortThatWillNotOpenIsLoggedOnceWhileTheWatcherRetries) {
  device_.SetOpenResult(false);
  StartRelay(&presence_);
  // Waits up to 2 seconds (100 times 20 ms) for five opens; at one try every 100 ms they take
  // about half a second.
  for (int i = 0; i < 100 && device_.Opens() < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(device_.Opens(), 5);
  EXPECT_EQ(events_.LineCount("COM7 open fail "), 1u);
  // ReopenPort resets the gate before it tries, so the same line passes once more; the watcher's
  // later tries are held back again.
  relay_->ReopenPort();  // the user asks again: told again
  EXPECT_EQ(events_.LineCount("COM7 open fail "), 2u);
  device_.SetOpenResult(true);
  ASSERT_TRUE(events_.WaitLine("COM7 open success "));
}

TEST(RepeatGate, PassesChangesAndAReminderAMinuteApart) {
  using namespace std::chrono_literals;
  // Times are handed to the gate, so a minute passes without any waiting.
  const RepeatGate::Clock::time_point t0{};
  struct Step {
    const char* what;
    const char* line;
    std::chrono::seconds at;
    // Calls Reset before the step, as the relay does after a successful open.
    bool reset_before;
    bool passes;
  };
  const Step steps[] = {
      {"first failure", "open fail", 0s, false, true},
      {"same at once", "open fail", 1s, false, false},
      {"same 59 s later", "open fail", 59s, false, false},
      {"reminder a minute after the last", "open fail", 60s, false, true},
      {"same again after the reminder", "open fail", 61s, false, false},
      {"another failure", "no device", 62s, false, true},
      {"back to the first", "open fail", 63s, false, true},
      {"after a success", "open fail", 64s, true, true},
  };
  // One gate serves all steps, so their order matters. The minute runs from the last line let
  // through: 60 s passes, 61 s does not. "no device" at 62 s replaces the remembered line, so
  // "open fail" passes again at 63 s, only 3 s after its reminder.
  RepeatGate gate;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.reset_before) gate.Reset();
    EXPECT_EQ(gate.Pass(step.line, t0 + step.at), step.passes);
  }
}

TEST_F(TraceRelayTest, PortWatcherClosesAnAbsentPortAndReopensItWhenBack) {
  StartRelay(&presence_);
  ASSERT_TRUE(relay_->port_open());
  presence_.present = false;
  ASSERT_TRUE(events_.WaitLine("close port 7 success"));
  // Can be checked at once: the relay clears port_open_ before it writes the close line, and sets
  // it before the success line. With the port absent the watcher will not reopen it in between.
  EXPECT_FALSE(relay_->port_open());
  presence_.present = true;
  ASSERT_TRUE(events_.WaitLine("COM7 open success "));
  EXPECT_TRUE(relay_->port_open());
}

TEST_F(TraceRelayTest, LostPortIsReopenedByTheWatcher) {
  StartRelay(&presence_);
  // Taken before the loss, so that the opens of Start are not mistaken for the reopen.
  const int opens = device_.Opens();
  device_.LosePort();
  ASSERT_TRUE(events_.WaitLine("close port 7 success"));
  // This line comes only from a reopen; the first open in Start logs nothing when it succeeds.
  ASSERT_TRUE(events_.WaitLine("COM7 open success "));
  EXPECT_GT(device_.Opens(), opens);
}

TEST_F(TraceRelayTest, PortWatcherLogsWhyPortChangesArePolled) {
  // Set before the start, because the watcher thread asks for the notice once, before its loop.
  presence_.notice = "COM port changes are polled: no udev service";
  StartRelay(&presence_);
  EXPECT_TRUE(events_.WaitLine(presence_.notice));
}

TEST(ComPortPresence, TellsThatChangesArePolledOnlyOnce) {
  ComPortPresence presence;
  presence.BeginWatch();  // the notice, on a machine without a udev service
  EXPECT_EQ(presence.BeginWatch(), "");
}

// The udev monitor's arrivals and removals of tty devices reach the App Log page; a wait that
// saw nothing, or only asks for a rescan, adds no line.
TEST(ComPortPresence, DeviceArrivalAndRemovalAreLogged) {
  RecordingEvents events;
  ServerLog log;
  log.SetEvents(&events);
  ComPortPresence presence;
  presence.SetLog(&log);
  presence.OnPortChange(PortChange::kNone);
  presence.OnPortChange(PortChange::kRescan);
  presence.OnPortChange(PortChange::kAdded);
  presence.OnPortChange(PortChange::kRemoved);
  EXPECT_EQ(events.LineCount("DBT_DEVICEARRIVAL"), 1u);
  EXPECT_EQ(events.LineCount("DBT_DEVICEREMOVECOMPLETE"), 1u);
  EXPECT_EQ(events.LinesStartingWith(""), 2u);
  log.SetEvents(nullptr);
}

// A PortMap device (a pseudo-terminal, here a plain file) is never announced by udev; the
// watcher still sees it leave and come back.
TEST_F(TraceRelayTest, PortWatcherFollowsAPortMapDeviceThroughTheRealPresence) {
  // mkstemp writes the chosen name over the X's, so this must be a writable array.
  char path_template[] = "/tmp/qn-com7-XXXXXX";
  const int fd = mkstemp(path_template);
  ASSERT_GE(fd, 0);
  // Only the file's existence matters here, so the descriptor is not kept.
  close(fd);
  const std::string path = path_template;
  port_presence_.SetPort(7, PortCatalogue({{"Com7", path}}));
  StartRelay(&port_presence_);
  ASSERT_TRUE(relay_->port_open());
  unlink(path.c_str());
  ASSERT_TRUE(events_.WaitLine("close port 7 success"));
  EXPECT_FALSE(relay_->port_open());
  // The temporary stream creates the file again and closes it at the end of the statement.
  std::ofstream(path) << "";
  ASSERT_TRUE(events_.WaitLine("COM7 open success "));
  EXPECT_TRUE(relay_->port_open());
  unlink(path.c_str());
}

TEST_F(TraceRelayTest, PushRefusesMessagesAboveTheLargestSize) {
  StartRelay();
  // The size is checked before anything is queued: 4096 is refused with 0 and 4095 taken with 1.
  // The content is not examined, so zero bytes will do.
  EXPECT_EQ(relay_->PushDiagItem(Bytes(4096, 0)), 0);
  EXPECT_EQ(relay_->PushDiagItem(Bytes(4095, 0)), 1);
}

struct ListenCase {
  const char* name;
  bool listen_all;
  // In host byte order, like the INADDR_ constants.
  std::uint32_t address;
};
const ListenCase kListenCases[] = {{"loopback by default", false, INADDR_LOOPBACK},
                                   {"every interface when asked", true, INADDR_ANY}};

TEST(ListenTcp, BindsTheAddressTheSettingAsks) {
  for (const auto& c : kListenCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const int fd = ListenTcp(0, c.listen_all, error);
    ASSERT_GE(fd, 0) << error;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // Asks the socket itself which address it was bound to; the answer is in network byte order,
    // hence ntohl below.
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), c.address);
    close(fd);
  }
}

}  // namespace
}  // namespace qn::portmux
