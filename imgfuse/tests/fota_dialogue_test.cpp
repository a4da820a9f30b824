// The AT dialogue and the transfer end to end: the engine with its I/O thread, the bridge
// emulator on a pseudo-terminal and a scripted device. Silent device replies move the clock
// past the engine's time-outs, so no test waits for one.
#include <gtest/gtest.h>

#include <map>

#include "imgfuse/ble_fota_engine.h"
#include "imgfuse/tests/fota_device.h"
#include "imgfuse/tests/fota_observer_recorder.h"
#include "imgfuse/tests/fota_test_clocks.h"
#include "platform/tests/test_support.h"

namespace qn {
namespace {

using testing::BridgeEmulator;
using testing::DescribePacket;
using testing::Eventually;
using testing::FlowingClock;
using testing::FotaDevice;
using testing::PtyPair;
using testing::RecordingObserver;
using testing::TempDir;
using Texts = std::vector<std::string>;

// Each test scripts the replies of a device, starts one or more transfers and compares three
// records: the AT commands the device got, the FOTA packets it got, and what the observer was
// told. The fixture opens the port and waits for the link, so a test body starts from a connected
// engine. The engine, its worker and the emulator run on separate threads, so the tests wait on
// observer records or poll the device before they compare. A transfer that succeeds goes SET,
// packets, "++++", GET until a final status, then UPDATE; the other tests leave this path at one
// step each.
constexpr BleAddress kAddress = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
const std::string kSet130 = "AT+QNBLE=SET,FOTA,130\r\n";
const std::string kGet = "AT+QNBLE=GET,FOTA\r\n";
const std::string kUpdate = "AT+QNBLE=SET,FOTA,UPDATE\r\n";
const std::string kAgain = "AT+QNBLE=SET,FOTA,AGAIN\r\n";
const std::string kGiveUp = "AT+QNBLE=SET,FOTA,GIVEUP\r\n";

// Answers each command with the next reply of its list (the last one repeats); "" is silence.
FotaDevice::Script Replies(std::map<std::string, Texts> replies) {
  // The counters sit behind a shared pointer because std::function may copy the lambda, and its
  // copies must go on with the same count. It also lets the lambda change them although its
  // captures are const.
  auto served = std::make_shared<std::map<std::string, std::size_t>>();
  return [replies, served](const std::string& command) -> Texts {
    const auto it = replies.find(command);
    // A command without a list counts as silence, just like "". The empty-list check also keeps
    // size() - 1 below from wrapping round.
    if (it == replies.end() || it->second.empty()) return {};
    std::size_t& n = (*served)[command];
    // The counter grows with each call and min holds the index at the last reply: {"", "", "OK"}
    // is read at 0, 1, 2, 2 and so on.
    const std::string& reply = it->second[std::min(n++, it->second.size() - 1)];
    return reply.empty() ? Texts{} : Texts{reply};
  };
}

// A connected engine in front of a device that reports result 0. Tests change the script or the
// result before they start a transfer.
class FotaDialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    device_.SetResultOnEndQuery(0);
    ASSERT_EQ(engine_->OpenPort(pty_.slave_path(), 921600), SerialStatus::kOk);
    engine_->Connect(0x00, kAddress);
    // Connect returns before the link is up, and StartFota answers kNoBle without a link, so the
    // tests may start only after this event.
    ASSERT_TRUE(observer_.WaitFor([&] { return HasEvent(BleEvent::kLinkReady); }));
  }

  // Bytes of 01 make the sum in the start packet equal to the size: 130 bytes give 0x82 twice.
  // Files needed side by side in one test must have different names, as they share one folder.
  std::string File(std::size_t size, const std::string& name = "image.qnDelta") {
    const auto path = dir_.Path() / name;
    testing::WriteFile(path, std::string(size, '\x01'));
    return path.string();
  }
  // Call it only inside a WaitFor predicate, which already holds the lock. Using Get there would
  // lock the same mutex twice.
  bool HasEvent(BleEvent event) {  // under the observer's lock
    return std::find(observer_.events_.begin(), observer_.events_.end(), event) !=
           observer_.events_.end();
  }
  // The record must be exactly one start and one end, so this suits only the first transfer of a
  // test. Later ones have to count the entries of running_.
  bool Ended() {
    return observer_.WaitFor([&] { return observer_.running_ == std::vector<bool>{true, false}; });
  }
  // Waits until the device got `n` commands; bounded.
  Texts CommandsAfter(std::size_t n) {
    // The result of the wait is dropped on purpose: after a time-out the short list goes to the
    // caller, whose comparison then shows what is absent. The list may also be longer than n, so
    // surplus commands show up too.
    Eventually([&] { return device_.Commands().size() >= n; }, std::chrono::seconds(5));
    return device_.Commands();
  }
  // A 130-byte transfer whose result never comes: the stream sends its end queries.
  void StartUnendingTransfer() {
    // SetUp chose result 0, which would end the transfer; without a result the worker stays busy
    // until something stops it. Callers wrap this helper in ASSERT_NO_FATAL_FAILURE, since an
    // ASSERT here leaves only the helper.
    device_.SetResultOnEndQuery(std::nullopt);
    device_.SetScript(Replies({{kSet130, {"OK"}}}));
    ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
    // Five packets are the start, the data packets of 64, 64 and 2 bytes, and the first end query.
    ASSERT_TRUE(Eventually([&] { return device_.Packets().size() >= 5; }));
  }
  Texts PacketKinds() {
    Texts out;
    for (const auto& packet : device_.Packets()) out.push_back(DescribePacket(packet));
    return out;
  }
  // Compares whole lines, so the text needs its CR LF; the recorder has already cut off the time
  // stamp.
  int LineCount(const std::string& line) {
    const auto lines = observer_.Get(observer_.lines_);
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  // The order matters, as members are destroyed in reverse. The engine stands last so that it goes
  // first, while the observer and the clock it was built on still exist; the device likewise goes
  // before its bridge and clock.
  PtyPair pty_;
  BridgeEmulator bridge_{pty_, 4};
  FlowingClock clock_;
  FotaDevice device_{bridge_, clock_};
  RecordingObserver observer_;
  TempDir dir_;
  std::unique_ptr<BleFotaEngine> engine_ = std::make_unique<BleFotaEngine>(observer_, clock_);
};

// Status 2 means poll again and status 1 leads to UPDATE, so three GETs are expected. The replies
// come with and without a leading CR LF, and both forms must be accepted.
TEST_F(FotaDialogue, SetTransferTerminatorPollsAndUpdate) {
  device_.SetScript(
      Replies({{kSet130, {"\r\nOK\r\n"}},
               {kGet, {"+QNBLE:FOTA:2\r\n", "+QNBLE:FOTA:2\r\n", "+QNBLE:FOTA:1\r\n"}},
               {kUpdate, {"OK\r\n"}}}));
  ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
  ASSERT_TRUE(Ended());
  // The last command can reach the emulator thread after the worker has reported its end, hence
  // the wait for six.
  EXPECT_EQ(CommandsAfter(6), (Texts{kSet130, "++++", kGet, kGet, kGet, kUpdate}));
  const Texts kinds = PacketKinds();
  // At least five, not exactly: an end query may be repeated before the result arrives, so only
  // the first five are compared.
  ASSERT_GE(kinds.size(), 5u);
  EXPECT_EQ(Texts(kinds.begin(), kinds.begin() + 5),
            (Texts{"start", "1:0:64", "1:1:64", "2:2:2", "end"}));
  EXPECT_EQ(device_.Packets()[0], (Bytes{0x00, 0xFD, 0xFF, 0xFF, 0x82, 0, 0, 0, 0x82, 0, 0, 0}));
  EXPECT_EQ(LineCount("Translate File Start: Size:130\r\n"), 1);
  EXPECT_EQ(LineCount("Translate Successful\r\n"), 1);
  EXPECT_EQ(LineCount("Send pkt index:     2\r\n"), 1);
  const auto progress = observer_.Get(observer_.progress_);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().percent, 100);
  // Only the first 15 characters are fixed; what follows them is left open.
  EXPECT_EQ(progress.back().text.substr(0, 15), "100%    130/130");
  EXPECT_FALSE(engine_->IsFotaRunning());
}

// No script is set, so each SET goes unanswered. No packet may leave before a SET is accepted, and
// no GIVEUP follows.
TEST_F(FotaDialogue, SetIsTriedThreeTimesBeforeTheWorkerGivesUp) {
  ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(device_.Commands(), (Texts{kSet130, kSet130, kSet130}));
  EXPECT_EQ(LineCount("timeout\r\n"), 3);
  EXPECT_TRUE(device_.Packets().empty());
}

TEST_F(FotaDialogue, ASetAnsweredOnTheThirdTryStartsTheTransfer) {
  device_.SetScript(
      Replies({{kSet130, {"", "", "OK"}}, {kGet, {"+QNBLE:FOTA:1"}}, {kUpdate, {"OK"}}}));
  ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(CommandsAfter(6), (Texts{kSet130, kSet130, kSet130, "++++", kGet, kUpdate}));
  // Two lines for the two silent SETs. The "++++" gets no reply either, yet adds no "timeout" line
  // and is not repeated.
  EXPECT_EQ(LineCount("timeout\r\n"), 2);
}

// The first GET is met with silence, so a leftover "OK" would be the only text at hand. Taken as a
// status it would raise the question; ignored, it leads to a second GET.
TEST_F(FotaDialogue, AnEarlierReplyDoesNotAnswerALaterCommand) {
  // SET is answered twice; the second "OK" must not count as the answer of the first GET.
  const auto replies = Replies({{kGet, {"", "+QNBLE:FOTA:1"}}, {kUpdate, {"OK"}}});
  device_.SetScript([replies](const std::string& command) {
    return command == kSet130 ? Texts{"OK", "OK"} : replies(command);
  });
  ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(CommandsAfter(5), (Texts{kSet130, "++++", kGet, kGet, kUpdate}));
  EXPECT_TRUE(observer_.Get(observer_.questions_).empty());
}

// One unanswered GET and 29 busy ones share a single limit of 30. After the last the worker ends
// without UPDATE, GIVEUP or a question.
TEST_F(FotaDialogue, GetIsPolledThirtyTimesWhetherUnansweredOrStillBusy) {
  device_.SetScript(Replies({{kSet130, {"OK"}}, {kGet, {"", "+QNBLE:FOTA:2"}}}));
  ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
  ASSERT_TRUE(Ended());
  Texts expected = {kSet130, "++++"};
  expected.insert(expected.end(), 30, kGet);
  EXPECT_EQ(device_.Commands(), expected);
}

// Status 3 is neither done (1) nor busy (2), so the worker asks and waits for AnswerQuestion. Yes
// sends AGAIN in the place of SET, then the whole file goes out once more, and the next GET takes
// the second reply, status 1.
TEST_F(FotaDialogue, AnotherStatusAsksAndYesSendsAgainAndRestreams) {
  device_.SetScript(Replies({{kSet130, {"OK"}},
                             {kGet, {"+QNBLE:FOTA:3", "+QNBLE:FOTA:1"}},
                             {kAgain, {"OK"}},
                             {kUpdate, {"OK"}}}));
  ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
  ASSERT_TRUE(observer_.WaitFor([&] { return !observer_.questions_.empty(); }));
  EXPECT_EQ(observer_.Get(observer_.questions_), Texts{"fota fail, fota again"});
  engine_->AnswerQuestion(true);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(CommandsAfter(7), (Texts{kSet130, "++++", kGet, kAgain, "++++", kGet, kUpdate}));
  const Texts kinds = PacketKinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "start"), 2);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "2:2:2"), 2);
}

// Status 0 raises the question just as 3 does.
TEST_F(FotaDialogue, NoSendsGiveUpAndEnds) {
  device_.SetScript(Replies({{kSet130, {"OK"}}, {kGet, {"+QNBLE:FOTA:0"}}, {kGiveUp, {"OK"}}}));
  ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
  ASSERT_TRUE(observer_.WaitFor([&] { return !observer_.questions_.empty(); }));
  engine_->AnswerQuestion(false);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(CommandsAfter(4), (Texts{kSet130, "++++", kGet, kGiveUp}));
}

// A request index for packet 2, in the 5 bytes of the table and in the 4 that the index needs.
class FotaRequestIndex : public FotaDialogue, public ::testing::WithParamInterface<Bytes> {};

TEST_P(FotaRequestIndex, ARequestedIndexRewindsTheStream) {
  // Without a result the transfer cannot finish, so the rewound stream runs on to its end query
  // and StopFota ends it.
  device_.SetResultOnEndQuery(std::nullopt);
  bool requested = false;  // emulator thread only
  device_.SetPacketHook([&](const Bytes& packet) {
    // The hook runs before the packet is recorded. With "start" at position 0, packet 6 lands at
    // position 7, so what follows the request begins at position 8. The flag keeps the second pass
    // over packet 6 from asking again.
    if (!requested && DescribePacket(packet) == "1:6:64") {
      requested = true;
      bridge_.SendNotification(0x0024, GetParam());
    }
  });
  device_.SetScript(Replies({{"AT+QNBLE=SET,FOTA,640\r\n", {"OK"}}}));
  ASSERT_EQ(engine_->StartFota(File(640)), FotaStartResult::kStarted);
  ASSERT_TRUE(Eventually([&] {
    for (const auto& packet : device_.Packets())
      if (DescribePacket(packet) == "end") return true;
    return false;
  }));
  engine_->StopFota();
  const Texts kinds = PacketKinds();
  // After the request the stream goes on from packet 2; up to three packets were queued.
  const auto rewind = std::find(kinds.begin() + 8, kinds.end(), "1:2:64");
  ASSERT_NE(rewind, kinds.end());
  EXPECT_EQ(Texts(rewind, rewind + 8), (Texts{"1:2:64", "1:3:64", "1:4:64", "1:5:64", "1:6:64",
                                              "1:7:64", "1:8:64", "2:9:64"}));
  EXPECT_EQ(LineCount("Request Index: 2\r\n"), 1);
  EXPECT_EQ(engine_->DroppedNotifications(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FiveAndFourBytes, FotaRequestIndex,
                         ::testing::Values(Bytes{0x03, 0x00, 0x02, 0x00, 0x00},
                                           Bytes{0x03, 0x00, 0x02, 0x00}));

// The result never came, so neither "++++" nor GET may appear between SET and GIVEUP.
TEST_F(FotaDialogue, StoppingDuringTheTransferSendsGiveUp) {
  ASSERT_NO_FATAL_FAILURE(StartUnendingTransfer());
  engine_->StopFota();
  EXPECT_FALSE(engine_->IsFotaRunning());
  EXPECT_EQ(CommandsAfter(2), (Texts{kSet130, kGiveUp}));
  const std::size_t packets = device_.Packets().size();
  clock_.Advance(std::chrono::milliseconds(2000));  // end queries would be due again
  // This is real time: it gives a stream that wrongly lives on the chance to write before the
  // count is compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(device_.Packets().size(), packets);
}

TEST_F(FotaDialogue, ClosingThePortDuringTheTransferGivesUpAndDisconnects) {
  ASSERT_NO_FATAL_FAILURE(StartUnendingTransfer());
  engine_->ClosePort();
  EXPECT_FALSE(engine_->IsPortOpen());
  EXPECT_FALSE(engine_->IsBleConnected());
  EXPECT_EQ(CommandsAfter(2), (Texts{kSet130, kGiveUp}));
  // The wait accepts four or more and the assertion below exactly four, so a surplus bridge
  // command fails the test.
  ASSERT_TRUE(Eventually([&] { return bridge_.Commands().size() >= 4; }));
  const auto commands = bridge_.Commands();
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[2], (Bytes{0x00, 0x01, 0x10, 0x20, 0x02, 0x00, 0x00}));
  EXPECT_EQ(commands[3], (Bytes{0x00, 0x01, 0x06, 0x04, 0x03, 0x80, 0x00, 0x13}));
}

// The old transfer must leave no command or packet behind that a newly opened port would send out.
TEST_F(FotaDialogue, ALostPortEndsTheWorkerAndTheNextBridgeGetsNothingOfIt) {
  ASSERT_NO_FATAL_FAILURE(StartUnendingTransfer());
  pty_.CloseMaster();  // the bridge is unplugged
  ASSERT_TRUE(Ended());
  EXPECT_EQ(observer_.Get(observer_.messages_), Texts{"fota stopped: serial port lost"});
  EXPECT_EQ(LineCount("serial port lost\r\n"), 1);
  EXPECT_TRUE(observer_.WaitFor([&] { return HasEvent(BleEvent::kDisconnected); }));
  EXPECT_TRUE(observer_.WaitFor([&] { return HasEvent(BleEvent::kPortLost); }));
  EXPECT_FALSE(engine_->IsBleConnected());
  EXPECT_FALSE(engine_->IsPortOpen());

  // Another bridge: its device sees a new dialogue from its start, nothing of the old one.
  PtyPair other_pty;
  BridgeEmulator other_bridge{other_pty, 4};
  FotaDevice other_device{other_bridge, clock_};
  other_device.SetResultOnEndQuery(0);
  other_device.SetScript(Replies({{kSet130, {"OK"}}, {kGet, {"+QNBLE:FOTA:1"}}, {kUpdate, {"OK"}}}));
  ASSERT_EQ(engine_->OpenPort(other_pty.slave_path(), 921600), SerialStatus::kOk);
  // An open port alone is not enough: the link went with the old bridge and needs a new Connect.
  // This refused start adds nothing to running_.
  EXPECT_EQ(engine_->StartFota(File(130)), FotaStartResult::kNoBle);
  engine_->Connect(0x00, kAddress);
  ASSERT_TRUE(observer_.WaitFor([&] {
    // The event from SetUp is still in the record, so the wait is for the second one; HasEvent
    // would hold at once.
    return std::count(observer_.events_.begin(), observer_.events_.end(), BleEvent::kLinkReady) ==
           2;
  }));
  ASSERT_EQ(engine_->StartFota(File(130)), FotaStartResult::kStarted);
  // Two transfers, each with a true and a false, make four entries.
  ASSERT_TRUE(observer_.WaitFor([&] { return observer_.running_.size() == 4; }));
  EXPECT_EQ(other_device.Commands(), (Texts{kSet130, "++++", kGet, kUpdate}));
  ASSERT_FALSE(other_device.Packets().empty());
  EXPECT_EQ(DescribePacket(other_device.Packets()[0]), "start");
  // The second pair and its emulator are locals and go before engine_, so the port is closed while
  // they still exist.
  engine_->ClosePort();
}

// Only the link is lost here: the worker ends with its own message, while the port stays open for
// another Connect.
TEST_F(FotaDialogue, ADisconnectionDuringTheTransferStopsTheStreamAndEndsTheWorker) {
  ASSERT_NO_FATAL_FAILURE(StartUnendingTransfer());
  bridge_.SendBody({0x00, 0x04, 0x05, 0x04, 0x00, 0x80, 0x00, 0x13});  // Disconnection Complete
  ASSERT_TRUE(Ended());
  EXPECT_EQ(observer_.Get(observer_.messages_), Texts{"fota stopped: disconnected"});
  EXPECT_EQ(LineCount("Disconnected\r\n"), 1);
  EXPECT_EQ(device_.Commands(), Texts{kSet130});  // no GIVEUP to a device that is gone
  EXPECT_FALSE(engine_->IsBleConnected());
  EXPECT_TRUE(engine_->IsPortOpen());
}

TEST_F(FotaDialogue, RefusedStartsSayWhy) {
  EXPECT_EQ(engine_->StartFota(""), FotaStartResult::kEmptyPath);
  // Read without a wait, so StartFota must report the refusal before it returns.
  EXPECT_EQ(observer_.Get(observer_.messages_), Texts{"fota file empty"});
  engine_->Disconnect();
  ASSERT_TRUE(observer_.WaitFor([&] { return HasEvent(BleEvent::kDisconnected); }));
  EXPECT_EQ(engine_->StartFota(File(130)), FotaStartResult::kNoBle);
  EXPECT_EQ(observer_.Get(observer_.messages_).back(), "NO BLE");
  // A refused start never reports running, unlike a started worker that fails on its file.
  EXPECT_TRUE(observer_.Get(observer_.running_).empty());
}

// StartFota accepts these paths, because the worker is the one that opens and checks the file. The
// failure therefore arrives as a message between running true and false.
TEST_F(FotaDialogue, FilesThatCannotBeSentEndTheWorkerBeforeAnyCommand) {
  const std::string too_large = File(kMaxFotaFileSize + 1);
  const std::string empty = File(0, "empty.qnDelta");
  const std::string missing = (dir_.Path() / "missing.qnDelta").string();
  const struct {
    std::string path, message;
  } cases[] = {
      {missing, "Path: " + missing + " Not Existed"},
      {empty, "fota file is empty (0 bytes): " + empty},
      {too_large, "fota file too large: " + too_large + " (more than 4194304 bytes)"},
      {"/proc/self/mem", "fota file read fail: /proc/self/mem"},  // a read fails with EIO
  };
  for (const auto& c : cases) {
    // The records pile up over the cases, so each waits for two entries more than it found.
    const std::size_t before = observer_.Get(observer_.running_).size();
    ASSERT_EQ(engine_->StartFota(c.path), FotaStartResult::kStarted) << c.path;
    ASSERT_TRUE(observer_.WaitFor([&] { return observer_.running_.size() == before + 2; }))
        << c.path;
    EXPECT_EQ(observer_.Get(observer_.messages_).back(), c.message);
  }
  EXPECT_TRUE(device_.Commands().empty());
}

// The limit is 65536 packets of 64 bytes, which makes 0xFFFF the last index and fills the two
// index bytes.
TEST_F(FotaDialogue, TheLargestFileIsAcceptedWithItsSizeInSetAndTheStartPacket) {
  device_.SetScript(Replies({{"AT+QNBLE=SET,FOTA,4194304\r\n", {"OK"}}}));
  ASSERT_EQ(engine_->StartFota(File(kMaxFotaFileSize)), FotaStartResult::kStarted);
  EXPECT_EQ(engine_->StartFota(File(130, "other.qnDelta")), FotaStartResult::kBusy);
  // The start packet is all that is checked, so the test stops early instead of streaming the
  // whole file.
  ASSERT_TRUE(Eventually([&] { return device_.Packets().size() >= 2; }));
  engine_->StopFota();
  // Size and sum are both 0x00400000, low byte first. FF+FF+40+40 = 0x27E, and NOT 7E = 81.
  EXPECT_EQ(device_.Packets()[0],
            (Bytes{0x00, 0x81, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00}));
  EXPECT_EQ(CommandsAfter(2), (Texts{"AT+QNBLE=SET,FOTA,4194304\r\n", kGiveUp}));
}

}  // namespace
}  // namespace qn
