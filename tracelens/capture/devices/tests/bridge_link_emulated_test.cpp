// CPortLink and CLinkPort against the bridge emulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tracelens/capture/devices/port_link.h"
#include "tracelens/capture/devices/tests/bridge_emulator.h"
#include "tracelens/capture/devices/tests/link_recorders.h"

namespace qn {
namespace {

using testing::BridgeEmulator;
using testing::HciPacket;
using testing::PtyPair;
using testing::RecordingOwner;
using testing::RecordingScan;

// The same address in two types: the emulator takes a reference to a plain array, the link takes a
// BleAddress.
constexpr std::uint8_t kAddress[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
constexpr BleAddress kBleAddress = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

class BridgeLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running on a pair that was never opened.
    ASSERT_TRUE(pty_.Ok());
    ASSERT_EQ(port_.Open(pty_.slave_path(), 921600), SerialStatus::kOk);
  }

  // Runs the reader thread's loop (pump, 1 ms sleep) until `done`; the bound only keeps a
  // broken link from hanging the test.
  bool PumpUntil(const std::function<bool()>& done) {
    // The condition is tested before each pump, so one that already holds leaves the link alone.
    // The last return covers whatever the final pump delivered.
    for (int step = 0; step < 5000; ++step) {
      if (done()) return true;
      link_.Pump(port_);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  bool OwnerGot(std::uint8_t code, std::uint8_t sub_event) {
    // bytes[0] is the parameter length, so the sub-event is bytes[1]; shorter packets are passed
    // over.
    for (const auto& p : owner_.packets())
      if (p.code == code && p.bytes.size() > 1 && p.bytes[1] == sub_event) return true;
    return false;
  }
  void Connect() {
    link_.SendAddWhiteList(0x00, kBleAddress);
    link_.SendCreateConnection(0x00, kBleAddress);
    // Waits for sub-event 0x20 because the emulator sends it last: by then the connection complete
    // event ahead of it has arrived too.
    ASSERT_TRUE(PumpUntil([&] { return OwnerGot(kHciLeMeta, 0x20); }));
  }

  // Order matters. The bridge thread uses the pty, so it is built after it and joined before it
  // goes; the link comes last because it points to both recorders.
  PtyPair pty_;
  BridgeEmulator bridge_{pty_, 2};
  CLinkPort port_;
  RecordingOwner owner_;
  RecordingScan scan_;
  CPortLink link_{&owner_, &scan_};
};

TEST_F(BridgeLink, ScanPassesAdvertisingReportsToTheScanListener) {
  link_.SetScanVisible(true);
  bridge_.SendAdvReport(0x00, kAddress, "QN7300", -60);
  ASSERT_TRUE(PumpUntil([&] { return !scan_.reports().empty(); }));
  // The listener gets the parameters from the sub-event on, without the event header. 08 is the AD
  // data length, 07 that of the name structure, and C4 is -60 as a signed byte.
  const Bytes expected = {0x02, 0x01, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x08,
                          0x07, 0x09, 'Q',  'N',  '7',  '3',  '0',  '0',  0xC4};
  EXPECT_EQ(scan_.reports(), std::vector<Bytes>{expected});
}

TEST_F(BridgeLink, ConnectsThroughWhiteListAndCreateConnection) {
  Connect();
  const auto commands = bridge_.Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(Bytes(commands[0].begin(), commands[0].begin() + 5),
            (Bytes{0x00, 0x01, 0x11, 0x20, 0x07}));
  // Opcode 0x200D with 0x19 = 25 parameter bytes, which makes the 30-byte body the emulator
  // insists on before it connects.
  EXPECT_EQ(Bytes(commands[1].begin(), commands[1].begin() + 5),
            (Bytes{0x00, 0x01, 0x0D, 0x20, 0x19}));
  EXPECT_TRUE(link_.IsConnected());
  EXPECT_TRUE(OwnerGot(kHciLeMeta, kLeConnectionComplete));
}

TEST_F(BridgeLink, WritesAttDataWithinTheBridgesCredits) {
  Connect();
  Bytes data(200);
  // 7 is odd, so these 200 bytes all differ and a lost, doubled or swapped piece shows. They
  // include E0 (i = 32) and 5A (i = 86), so escaping is exercised too.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(link_.SendAttWrite(0x0015, data));
  ASSERT_TRUE(PumpUntil([&] { return bridge_.AclWrites().size() == 3; }));
  Bytes carried;
  for (const auto& body : bridge_.AclWrites()) {
    // More than 13 bytes means at least one value byte behind the headers. Offset 11 is the low
    // byte of the attribute handle.
    ASSERT_GT(body.size(), 13u);
    EXPECT_EQ(body[11], 0x15);
    carried.insert(carried.end(), body.begin() + 13, body.end());
  }
  EXPECT_EQ(carried, data);
  EXPECT_EQ(bridge_.Overdrawn(), 0);
  EXPECT_GE(bridge_.StatusRequests(), 2);  // two credits per grant, three frames
}

TEST_F(BridgeLink, DeliversNotificationsToTheDataCallback) {
  std::vector<HciPacket> called;
  link_.SetDataCallback([&](std::uint8_t type, std::uint8_t code, std::span<const std::uint8_t> b) {
    called.push_back({type, code, Bytes(b.begin(), b.end())});
  });
  bridge_.SendNotification(0x0015, {0x5A, 0xA5, 0xFE, 0xEF});
  ASSERT_TRUE(PumpUntil([&] { return !called.empty(); }));
  // 0B is the ACL length, 4 bytes of L2CAP header plus 7. The 7 counts opcode, handle and the four
  // value bytes.
  const HciPacket expected = {
      0x02, 0x20, {0x0B, 0x07, 0x00, 0x04, 0x00, 0x1B, 0x15, 0x00, 0x5A, 0xA5, 0xFE, 0xEF}};
  EXPECT_EQ(called, std::vector<HciPacket>{expected});
}

TEST_F(BridgeLink, SkipsMalformedAndTruncatedFrames) {
  bridge_.SendRaw({0x00, 0x04, 0x05, 0x04, 0x00, 0x80, 0x00, 0x13, 0xA5});  // tail, no start
  bridge_.SendRaw({0x5A, 0x00, 0x04, 0x05, 0x04});                          // cut short
  // The start byte here also ends the wait for the frame cut short above.
  bridge_.SendRaw({0x5A, 0x00, 0x04, 0x05, 0xE0, 0x41, 0x00, 0xA5});        // bad escape
  bridge_.SendBody({0x00, 0x02, 0x20, 0x09, 0x01});                          // ACL length lies
  bridge_.SendBody({0x00, 0x04, 0x05, 0x20, 0x00});                          // event length lies
  // Sent last as a marker: bytes arrive in order, so once this event is delivered the broken
  // frames have been dealt with, and the owner must hold nothing else.
  bridge_.SendBody({0x00, 0x04, 0x3E, 0x02, 0x20, 0x00});                    // whole
  ASSERT_TRUE(PumpUntil([&] { return !owner_.packets().empty(); }));
  EXPECT_EQ(owner_.packets(), (std::vector<HciPacket>{{0x04, 0x3E, {0x02, 0x20, 0x00}}}));
}

TEST_F(BridgeLink, DisconnectEndsTheConnection) {
  Connect();
  link_.SendClearWhiteList();
  link_.SendDisconnect();
  ASSERT_TRUE(PumpUntil([&] { return !link_.IsConnected(); }));
  EXPECT_FALSE(bridge_.Connected());
  const auto commands = bridge_.Commands();
  // Two commands from Connect, then the white list clear and the disconnect.
  ASSERT_EQ(commands.size(), 4u);
  // 80 00 is the handle the emulator assigned in its connection complete event, so the link must
  // have kept it.
  EXPECT_EQ(commands[3], (Bytes{0x00, 0x01, 0x06, 0x04, 0x03, 0x80, 0x00, 0x13}));
}

}  // namespace
}  // namespace qn

namespace qn {
namespace {

// With nobody reading the bridge side, the line fills up and writes stop finishing.
TEST(BridgeLinkBlocked, KeepsTheRecordAndItsCreditWhenAWriteCannotFinish) {
  // No emulator is built here, so the master side is read only when the test drains it.
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CLinkPort port;
  ASSERT_EQ(port.Open(pty.slave_path(), 921600), SerialStatus::kOk);
  CPortLink link(nullptr, nullptr);
  Bytes status;
  // Encode appends, so both frames end up in one buffer. E8 03 00 00 is 1000, more than the 400
  // frames need, so credits never hold the sending back.
  for (const Bytes& body : {Bytes{0x01, 0x01, 0x01}, Bytes{0x01, 0x03, 0xE8, 0x03, 0x00, 0x00}})
    ASSERT_EQ(BridgeFrame::Encode(body, status), BridgeEncodeStatus::kOk);
  link.Deframe(status);  // connected, 1000 credits
  constexpr int kFrames = 400;
  for (int i = 0; i < kFrames; ++i) {
    // The frame number travels in the two bytes after the prefix, low byte first: 300 becomes 2C
    // 01. The drain reads it back to check the order.
    Bytes body = {0x00, 0x02, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
    body.resize(400, 0x33);
    ASSERT_EQ(link.SendFrame(body), BridgeEncodeStatus::kOk);
  }

  auto now = CPortLink::Clock::now();
  // Each pump gets a time one second later than the last, so the link's timing does not depend on
  // how fast the test runs.
  const auto step = [&] { link.Pump(port, now += std::chrono::seconds(1)); };
  bool blocked = false;
  for (int i = 0; i < kFrames && !blocked; ++i) {
    const std::size_t pending = link.PendingFrames();
    const std::uint32_t credits = link.Credits();
    step();
    // An unchanged count means this pump finished no frame. The credit must then be unspent as
    // well, or the later retry would pay twice.
    blocked = link.PendingFrames() == pending;
    if (blocked) {
      EXPECT_EQ(link.Credits(), credits);
    }
  }
  ASSERT_TRUE(blocked) << "the line never filled up";

  // Drain the line while pumping: every frame arrives whole, once and in order.
  std::vector<int> arrived;
  // Kept across all drains, because a read may end in the middle of a frame.
  BridgeDeframer deframer;
  const auto drain = [&] {
    deframer.Feed(pty.ReadMaster(1 << 20, 5), [&](std::span<const std::uint8_t> body) {
      arrived.push_back(body[2] | body[3] << 8);
      EXPECT_EQ(body.size(), 400u);
    });
  };
  for (int i = 0; i < 10 * kFrames && link.PendingFrames() > 0; ++i) {
    // Draining comes first to make room on the full line for the next write.
    drain();
    step();
  }
  // The queue may be empty while the last frames still sit in the line.
  drain();
  ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(arrived[i], i);
  // 600 are left: one credit per frame, with none lost to the blocked attempt.
  EXPECT_EQ(link.Credits(), 1000u - kFrames);
}

}  // namespace
}  // namespace qn
