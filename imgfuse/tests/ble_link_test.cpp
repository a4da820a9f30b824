// The engine's link half against the bridge emulator on a pseudo-terminal, with the I/O passes
// run by hand on a clock that moves only when the test moves it.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "imgfuse/ble_fota_engine.h"
#include "imgfuse/tests/fota_device.h"
#include "imgfuse/tests/fota_observer_recorder.h"
#include "imgfuse/tests/fota_test_clocks.h"
#include "platform/byte_writer.h"
#include "platform/tests/test_support.h"

namespace qn {
namespace {

using std::chrono::milliseconds;
using testing::BridgeEmulator;
using testing::FotaDevice;
using testing::ManualClock;
using testing::PtyPair;
using testing::RecordingObserver;

// Six different bytes, so a reversed or shifted address would show in the byte-for-byte
// comparisons.
constexpr BleAddress kAddress = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

// Waits until `count` reaches `at_least` (bounded), then until it stops changing; its value.
std::size_t Settled(const std::function<std::size_t()>& count, std::size_t at_least = 0) {
  // The result is ignored on purpose: if the minimum is not reached within five seconds, the real
  // count is still returned and the caller's own check fails with that number.
  testing::Eventually([&] { return count() >= at_least; }, std::chrono::seconds(5));
  std::size_t last = count();
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(milliseconds(20));
    const std::size_t now = count();
    // At least three sleeps, 60 ms, must pass before an unchanged count is accepted, so a frame
    // that arrives a little late is still counted. The loop gives up after 100 sleeps, about two
    // seconds.
    if (now == last && i >= 2) return now;
    last = now;
  }
  return last;
}

// Joins an engine without an I/O thread to an emulated bridge. Engine time moves only through
// Pass, while the pseudo-terminal needs real time, so each pass provides both.
class BleLink : public ::testing::Test {
 protected:
  explicit BleLink(std::uint32_t credits = 2, int baud = 921600)
      : bridge_(pty_, credits), baud_(baud) {}

  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    ASSERT_EQ(engine_.OpenPort(pty_.slave_path(), baud_), SerialStatus::kOk);
  }

  // One pass per `step` of the clock and per real millisecond, until `done`; bounded.
  bool PumpUntil(const std::function<bool()>& done, milliseconds step = milliseconds(3)) {
    // The default step of 3 ms is just enough at 921600 baud to release one full record per pass,
    // because the gap has to exceed 2 ms. 5000 such passes cover 15 seconds of engine time.
    for (int pass = 0; pass < 5000; ++pass) {
      if (done()) return true;
      Pass(step);
    }
    // The last pass may have met the condition, so it is checked once more.
    return done();
  }
  void Pass(milliseconds step) {
    // The clock moves before the pump so that this pass already sees the new time; the real sleep
    // then lets bytes cross the terminal.
    clock_.Advance(step);
    engine_.PumpIo();
    std::this_thread::sleep_for(milliseconds(1));
  }
  bool Got(BleEvent event) {
    // Searches all events recorded so far, so waiting for a second event of the same kind would
    // succeed at once.
    const auto events = observer_.Get(observer_.events_);
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  void Connect() {
    engine_.Connect(0x01, kAddress);
    // A failed ASSERT leaves only this helper; the calling test records the failure and goes on.
    ASSERT_TRUE(PumpUntil([&] { return Got(BleEvent::kLinkReady); }));
  }

  PtyPair pty_;
  BridgeEmulator bridge_;
  const int baud_;
  ManualClock clock_;
  RecordingObserver observer_;
  // Declared last, so it is destroyed first, while the observer, clock and bridge it works with
  // still exist.
  BleFotaEngine engine_{observer_, clock_, {.run_io_thread = false}};
};

// A bridge that never grants send credits.
class StarvedBleLink : public BleLink {
 protected:
  // Connecting still works with zero credits, because only data frames wait for them.
  StarvedBleLink() : BleLink(0) {}
};

TEST(BridgePorts, AMappedPseudoTerminalIsOfferedWithItsPath) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const PortCatalogue catalogue({{"Com300", pty.slave_path()}, {"Com301", "/dev/qn-no-such-tty"}});
  const auto ports = ListBridgePorts(catalogue);
  // The machine may have ports of its own, so the entry is looked up by its number and not by its
  // position.
  const auto it = std::find_if(ports.begin(), ports.end(),
                               [](const BridgePort& port) { return port.com_number == 300; });
  ASSERT_NE(it, ports.end());
  EXPECT_EQ(it->path, pty.slave_path());
  EXPECT_FALSE(it->name.empty());
  EXPECT_TRUE(std::none_of(ports.begin(), ports.end(),
                           [](const BridgePort& port) { return port.com_number == 301; }));
}

TEST(FotaFileSize, IsTheSizeOfARegularFileElseMinusOne) {
  testing::TempDir dir;
  testing::WriteFile(dir.Path() / "a.qnDelta", std::string(130, 'x'));
  testing::WriteFile(dir.Path() / "empty.qnDelta", "");
  // An empty file gives 0, which keeps it distinct from a missing file or a folder.
  EXPECT_EQ(FotaFileSize((dir.Path() / "a.qnDelta").string()), 130);
  EXPECT_EQ(FotaFileSize((dir.Path() / "empty.qnDelta").string()), 0);
  EXPECT_EQ(FotaFileSize((dir.Path() / "missing").string()), -1);
  EXPECT_EQ(FotaFileSize(dir.Path().string()), -1);
}

TEST_F(BleLink, ConnectSendsWhiteListAndCreateConnectionByteForByte) {
  Connect();
  // After 00 and 01 (HCI command) comes the opcode, low byte first, then the parameter length.
  // 0x2011 adds the address type and address to the white list. 0x200D creates the connection with
  // 25 (0x19) parameter bytes: among them the peer address, an interval of 6 as both minimum and
  // maximum, latency 0 and time-out 0x64 = 100.
  const std::vector<Bytes> expected = {
      {0x00, 0x01, 0x11, 0x20, 0x07, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66},
      {0x00, 0x01, 0x0D, 0x20, 0x19, 0x30, 0x00, 0x20, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44,
       0x55, 0x66, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00},
  };
  EXPECT_EQ(bridge_.Commands(), expected);
  EXPECT_TRUE(engine_.IsBleConnected());
  EXPECT_TRUE(observer_.HasLine("Connection compilete\r\n"));
  EXPECT_TRUE(observer_.HasLine("Connection establish\r\n"));
}

TEST_F(BleLink, ConnectionUpdateIsLoggedOnlyWhenItsValuesArePresent) {
  // LE Connection Update Complete: status, handle 0x0080, interval 6, latency 0, time-out 100.
  bridge_.SendBody({0x00, 0x04, 0x3E, 0x08, 0x03, 0x00, 0x80, 0x00, 0x06, 0x00, 0x00, 0x00});
  // The event before this one has length 8 and ends after the latency. This one has length 10 and
  // adds 64 00, the time-out of 100.
  bridge_.SendBody(
      {0x00, 0x04, 0x3E, 0x0A, 0x03, 0x00, 0x80, 0x00, 0x06, 0x00, 0x00, 0x00, 0x64, 0x00});
  ASSERT_TRUE(PumpUntil([&] { return Got(BleEvent::kConnectionUpdate); }));
  const auto lines = observer_.Get(observer_.lines_);
  // Comparing the whole list also proves that the short event left no line.
  EXPECT_EQ(lines,
            std::vector<std::string>{"Connection update: interval=6, latency=0, timeout=100\r\n"});
}

TEST_F(BleLink, DisconnectSendsClearWhiteListAndDisconnectByteForByte) {
  Connect();
  engine_.Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return Got(BleEvent::kDisconnected); }));
  const auto commands = bridge_.Commands();
  // Connect already sent commands 0 and 1, so the disconnect pair is 2 and 3.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[2], (Bytes{0x00, 0x01, 0x10, 0x20, 0x02, 0x00, 0x00}));
  // Opcode 0x0406 is Disconnect, with three parameter bytes: handle 0x0080, low byte first, and
  // reason 0x13.
  EXPECT_EQ(commands[3], (Bytes{0x00, 0x01, 0x06, 0x04, 0x03, 0x80, 0x00, 0x13}));
  EXPECT_FALSE(engine_.IsBleConnected());
  EXPECT_TRUE(observer_.HasLine("Disconnected\r\n"));
  EXPECT_TRUE(engine_.IsPortOpen());
}

TEST_F(BleLink, A200ByteWriteGoesOutAsChunksOf74And74And52) {
  Bytes data(200);
  // Each byte holds its own offset, so a lost, repeated or swapped chunk changes the comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(engine_.SendAttWrite(0x0015, data));
  ASSERT_TRUE(PumpUntil([&] { return bridge_.AclWrites().size() == 3; }));
  // 00 02 | 00 20 | ACL length n+7 | L2CAP length n+3 | 04 00 | 52 | 15 00 | n bytes
  const Bytes heads[] = {
      {0x00, 0x02, 0x00, 0x20, 0x51, 0x00, 0x4D, 0x00, 0x04, 0x00, 0x52, 0x15, 0x00},
      {0x00, 0x02, 0x00, 0x20, 0x51, 0x00, 0x4D, 0x00, 0x04, 0x00, 0x52, 0x15, 0x00},
      {0x00, 0x02, 0x00, 0x20, 0x3B, 0x00, 0x37, 0x00, 0x04, 0x00, 0x52, 0x15, 0x00}};
  // For n = 74 the two lengths are 81 (0x51) and 77 (0x4D); for n = 52 they are 59 (0x3B) and 55
  // (0x37). The starts 0, 74 and 148 cover all 200 bytes without a gap.
  const std::size_t starts[] = {0, 74, 148}, sizes[] = {74, 74, 52};
  const auto writes = bridge_.AclWrites();
  for (int i = 0; i < 3; ++i) {
    Bytes expected = heads[i];
    expected.insert(expected.end(), data.begin() + starts[i], data.begin() + starts[i] + sizes[i]);
    EXPECT_EQ(writes[i], expected) << "chunk " << i;
  }
}

TEST_F(BleLink, DataFramesWaitForTheBridgesCredits) {
  Connect();
  // Five frames at two credits a grant need grants for 2, 2 and 1, hence at least three status
  // requests.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(engine_.SendAttWrite(0x0028, Bytes(10, 0x01)));
  ASSERT_TRUE(PumpUntil([&] { return bridge_.AclWrites().size() == 5; }));
  EXPECT_EQ(bridge_.Overdrawn(), 0);
  EXPECT_GE(bridge_.StatusRequests(), 3);  // two credits a grant
}

TEST_F(StarvedBleLink, WithoutCreditsNoFrameLeavesAndStatusIsAskedAtMostEvery100Ms) {
  Connect();
  ASSERT_TRUE(engine_.SendAttWrite(0x0028, Bytes(10, 0x01)));
  const std::size_t before = Settled([&] { return std::size_t(bridge_.StatusRequests()); });
  // 1000 ms in steps of 1 ms leave room for ten requests 100 ms apart; the bounds of 9 and 11
  // allow for where in an interval the count began.
  for (int ms = 0; ms < 1000; ++ms) Pass(milliseconds(1));
  const std::size_t after =
      Settled([&] { return std::size_t(bridge_.StatusRequests()); }, before + 9);
  EXPECT_GE(after - before, 9u);
  EXPECT_LE(after - before, 11u);
  EXPECT_TRUE(bridge_.AclWrites().empty());
}

// Two 89-byte records: the second leaves only once more than the first one's line time
// (89 * 10,000 / baud ms, whole ms: 92, 7 and 0) plus 2 ms has passed.
TEST(BleLinkPacing, RecordsArePacedByTheBaudRate) {
  struct Case {
    int baud;
    int held_ms;  // the second record is still held at this gap, and leaves one ms later
  };
  for (const Case c : {Case{9600, 94}, Case{115200, 9}, Case{921600, 2}}) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    BridgeEmulator bridge(pty, 2);
    ManualClock clock;
    RecordingObserver observer;
    BleFotaEngine engine(observer, clock, {.run_io_thread = false});
    ASSERT_EQ(engine.OpenPort(pty.slave_path(), c.baud), SerialStatus::kOk);
    // 13 header bytes and 74 data bytes make the 87-byte body. A value that needed escaping would
    // lengthen the record and shift the expected times.
    const Bytes data(74, 0x01);  // one chunk, body 87 bytes, nothing to escape
    engine.SendAttWrite(0x0028, data);
    engine.SendAttWrite(0x0028, data);
    engine.PumpIo();
    clock.Advance(milliseconds(c.held_ms));
    engine.PumpIo();
    // Waits for the first record and then for the count to settle, so a second one released too
    // early would be seen.
    EXPECT_EQ(Settled([&] { return bridge.AclWrites().size(); }, 1), 1u) << c.baud;
    clock.Advance(milliseconds(1));
    engine.PumpIo();
    EXPECT_EQ(Settled([&] { return bridge.AclWrites().size(); }, 2), 2u) << c.baud;
  }
}

TEST_F(BleLink, MalformedAndShortNotificationsAreDroppedAndCounted) {
  // ReplyFrame adds 22 bytes around its text, so 129 gives 107 characters and 128 gives 106. Sizes
  // below 22 would wrap around.
  const auto long_text = [](std::size_t value_size) { return std::string(value_size - 22, 'x'); };
  bridge_.SendNotification(0x0024, {0x04, 0x00, 0x01, 0x00});  // a result without its result
  bridge_.SendNotification(0x0015, FotaDevice::ReplyFrame(long_text(129)));  // over 128
  Bytes bad_check = FotaDevice::ReplyFrame("OK");
  // The byte before the last is the XOR check; flipping one bit leaves the rest of the frame
  // sound.
  bad_check[bad_check.size() - 2] ^= 0x01;
  bridge_.SendNotification(0x0015, bad_check);
  // L2CAP length one more than the value present.
  bridge_.SendBody({0x00, 0x02, 0x20, 0x0C, 0x09, 0x00, 0x04, 0x00, 0x1B, 0x24, 0x00, 0x03, 0x00,
                    0x01, 0x00, 0x00});
  bridge_.SendBody({0x00, 0x02, 0x20, 0x05, 0x01, 0x00, 0x04, 0x00, 0x1B});  // no handle
  bridge_.SendBody({0x00, 0x02, 0x20, 0x09, 0x05, 0x00, 0x04, 0x00, 0x1B, 0x24, 0x00, 0x03,
                    0x00});  // ACL length byte 9 over 8 bytes
  bridge_.SendNotification(0x0015, FotaDevice::ReplyFrame(long_text(128)));  // fits
  bridge_.SendNotification(0x0024, {0x03, 0x00, 0x07, 0x00, 0x00});          // sound
  // This notification was sent last, so once its line appears the ones before it have been handled
  // and the drop count is final.
  ASSERT_TRUE(PumpUntil([&] { return observer_.HasLine("Request Index: 7\r\n"); }));
  EXPECT_EQ(engine_.DroppedNotifications(), 6u);
  EXPECT_TRUE(observer_.HasLine(long_text(128)));
  EXPECT_FALSE(observer_.HasLine("Translate Successful\r\n"));
  EXPECT_FALSE(observer_.HasLine("Translate Failed\r\n"));
}

TEST(BleLinkFuzz, RandomPacketsAndEventsNeverReadPastTheirEnd) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  BridgeEmulator bridge(pty, 2);
  RecordingObserver observer;
  // Nothing pumps this engine by hand; it relies on its default options to run the I/O itself.
  BleFotaEngine engine(observer);
  ASSERT_EQ(engine.OpenPort(pty.slave_path(), 921600), SerialStatus::kOk);
  // The fixed seed gives the same packets in each run, so a failure can be repeated.
  std::mt19937 random(3103);
  const std::uint8_t codes[] = {0x05, 0x3E, 0x0E, 0x1B};
  for (int round = 0; round < 4000; ++round) {
    Bytes rest(random() % 48);
    for (auto& byte : rest) byte = static_cast<std::uint8_t>(random());
    const bool acl = round % 2 == 0;
    // In an LE meta event this byte is the status. Keeping it within 0 to 3 makes success
    // frequent, so the code behind that check is reached too.
    if (!acl && rest.size() > 1 && round % 3 == 0)
      rest[1] = static_cast<std::uint8_t>(random() % 4);
    if (acl && rest.size() > 7 && round % 3 == 0) rest[5] = 0x1B, rest[6] = 0x24, rest[7] = 0x00;
    // Every fifth round the length byte is random, and so mostly disagrees with the bytes that
    // follow.
    const std::uint8_t length = round % 5 == 0 ? static_cast<std::uint8_t>(random())
                                               : static_cast<std::uint8_t>(rest.size());
    Bytes body = {0x00, std::uint8_t(acl ? 0x02 : 0x04), codes[random() % 4], length};
    PutBytes(body, rest);
    bridge.SendBody(body);
  }
  // A sound marker after the noise: 77 77 is 0x7777 = 30583, and its line shows that the engine
  // got through all 4000 bodies.
  bridge.SendNotification(0x0024, {0x03, 0x00, 0x77, 0x77, 0x00});
  EXPECT_TRUE(observer.WaitFor([&] {
    for (const auto& line : observer.lines_)
      if (line == "Request Index: 30583\r\n") return true;
    return false;
  }));
  EXPECT_GT(engine.DroppedNotifications(), 0u);
}

}  // namespace
}  // namespace qn
