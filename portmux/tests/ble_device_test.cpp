// BLE mode against the emulated bridge on a pseudo-terminal.
#include "portmux/ble_device.h"

#include <gtest/gtest.h>

#include <thread>

#include "portmux/port_presence.h"
#include "portmux/tests/relay_fakes.h"
#include "portmux/trace_relay.h"
#include "testkit/modem_frames.h"
#include "testkit/relay_client.h"
#include "tracelens/capture/devices/tests/bridge_emulator.h"
#include "tracelens/capture/devices/tests/pty_pair.h"

namespace qn::portmux {
namespace {

using testkit::ModemFrame;
using testkit::SizedModemMessage;

template <typename Pred>
bool WaitFor(Pred pred) {
  for (int i = 0; i < 500; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

class BleDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    device_.Configure(
        950, 921600,
        PortCatalogue(std::map<std::string, std::string>{{"Com950", pty_.slave_path()}}));
    ASSERT_TRUE(device_.Open());
  }
  // Reads until a frame comes or `tries` reads gave nothing.
  bool ReadOne(Bytes& message, int tries = 200) {
    for (int i = 0; i < tries; ++i) {
      if (device_.ReadFrame(message) == DeviceReadResult::kFrame) return true;
    }
    return false;
  }
  // The data of every ATT write the bridge received, after checking each packet's layout.
  std::vector<Bytes> AttWriteData(std::size_t count) {
    EXPECT_TRUE(WaitFor([&] { return bridge_.AclWrites().size() >= count; }));
    std::vector<Bytes> data;
    for (const Bytes& body : bridge_.AclWrites()) {
      const std::size_t n = body.size() - 13;
      const Bytes head(body.begin(), body.begin() + 13);
      const Bytes expected = {
          0x00, 0x02, 0x00, 0x20, std::uint8_t(n + 7), 0, std::uint8_t(n + 3), 0, 0x04,
          0x00, 0x52, 0x15, 0x00};
      EXPECT_EQ(head, expected);
      data.emplace_back(body.begin() + 13, body.end());
    }
    return data;
  }

  qn::testing::PtyPair pty_;
  qn::testing::BridgeEmulator bridge_{pty_, 8};
  std::mutex lines_mutex_;
  std::vector<std::string> lines_;
  ServerLog log_{[this](std::string_view line) {
    std::lock_guard lock(lines_mutex_);
    lines_.emplace_back(line);
  }};
  CBleDevice device_{log_};
};

TEST_F(BleDeviceTest, NotificationsCarryFramesToTheReader) {
  const Bytes message = SizedModemMessage(120, 4);
  const Bytes frame = ModemFrame(message);
  bridge_.SendNotification(0x0016, Bytes(frame.begin(), frame.begin() + 50));
  bridge_.SendNotification(0x0016, Bytes(frame.begin() + 50, frame.end()));
  Bytes out;
  ASSERT_TRUE(ReadOne(out));
  EXPECT_EQ(out, message);
}

// ATT values are at most 248 bytes here (one ACL length byte): a frame goes in pieces.
void SendInPieces(qn::testing::BridgeEmulator& bridge, const Bytes& frame) {
  for (std::size_t at = 0; at < frame.size(); at += 200) {
    const std::size_t end = std::min(frame.size(), at + 200);
    bridge.SendNotification(
        0x0016, Bytes(frame.begin() + std::ptrdiff_t(at), frame.begin() + std::ptrdiff_t(end)));
  }
}

// The largest device message is 4095 bytes (L = 4089): its frame of 4097 bytes must complete.
// L = 4090 is read whole and refused without waiting out the 5-second bound; the frame
// behind it still comes.
TEST_F(BleDeviceTest, LargestMessageCompletesAndOnePastIsSkippedWhole) {
  const Bytes largest = SizedModemMessage(4095, 1);
  ASSERT_EQ(largest[4] | largest[5] << 8, 4089);
  SendInPieces(bridge_, ModemFrame(largest));
  Bytes out;
  ASSERT_TRUE(ReadOne(out));
  EXPECT_EQ(out, largest);

  const Bytes one_past = SizedModemMessage(4096, 2);
  ASSERT_EQ(one_past[4] | one_past[5] << 8, 4090);
  SendInPieces(bridge_, ModemFrame(one_past));
  ASSERT_TRUE(WaitFor([&] { return device_.ReadFrame(out), device_.Counts().bad_length == 1; }));
  const Bytes next = SizedModemMessage(300, 3);
  SendInPieces(bridge_, ModemFrame(next));
  ASSERT_TRUE(ReadOne(out));
  EXPECT_EQ(out, next);
  EXPECT_EQ(device_.Counts().FramesDropped(), 1u);
  EXPECT_EQ(device_.Counts().timeouts, 0u);
}

// Over BLE as over serial: the largest messages the clients take (4080 bytes) among small
// ones reach a client whole and in order, in notifications of 244 bytes that do not follow
// frame boundaries.
TEST_F(BleDeviceTest, LargestMessagesAmongSmallOnesReachTheClients) {
  device_.Close();
  RecordingEvents events;
  CTraceRelay relay(device_, log_, events, nullptr);
  ASSERT_EQ(relay.Start(RelayConfig{.server_port = 0}), 1);
  testkit::RelayClient client;
  ASSERT_TRUE(client.Connect(relay.ListeningPort(), "viewer"));
  ASSERT_TRUE(events.WaitClientCount(1));
  std::vector<Bytes> messages;
  Bytes stream;
  for (std::size_t i = 0; i < 300; ++i) {
    const std::size_t size = i % 20 == 19 ? 4080 : 16 + (i * 37) % 300;
    messages.push_back(SizedModemMessage(size, std::uint16_t(i)));
    const Bytes frame = ModemFrame(messages.back());
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  for (std::size_t at = 0; at < stream.size(); at += 244) {
    bridge_.SendNotification(
        0x0016, Bytes(stream.begin() + std::ptrdiff_t(at),
                      stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + 244))));
  }
  std::vector<Bytes> items;
  ASSERT_TRUE(client.Receive(messages.size(), items, std::chrono::seconds(20)));
  for (std::size_t i = 0; i < messages.size(); ++i) {
    ASSERT_EQ(Bytes(items[i].begin() + 16, items[i].end()), messages[i]) << i;
  }
  EXPECT_EQ(device_.Counts().FramesDropped(), 0u);
  relay.Stop();
}

TEST_F(BleDeviceTest, FirmwareUpdateStatusNeverReachesTheStream) {
  const Bytes status_frame = ModemFrame(SizedModemMessage(40, 1));
  const Bytes message = SizedModemMessage(40, 2);
  bridge_.SendNotification(kFotaStatusHandle, status_frame);
  bridge_.SendNotification(0x0016, ModemFrame(message));
  Bytes out;
  ASSERT_TRUE(ReadOne(out));
  EXPECT_EQ(out, message);
  EXPECT_EQ(device_.Counts().messages, 1u);
}

TEST_F(BleDeviceTest, CommandLeavesAsAttWritesOfAtMost74Bytes) {
  Bytes command = SizedModemMessage(150, 9);
  command[0] = command[1] = command[2] = command[3] = 0;  // clients leave the sync word 0
  ASSERT_TRUE(device_.WriteFrame(command));
  const std::vector<Bytes> data = AttWriteData(3);
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].size(), 74u);
  EXPECT_EQ(data[1].size(), 74u);
  EXPECT_EQ(data[2].size(), 3u);  // 150 message bytes and the check byte
  Bytes sent;
  for (const Bytes& d : data) sent.insert(sent.end(), d.begin(), d.end());
  Bytes expected = command;
  expected[0] = 0x5A;
  expected[1] = 0xA5;
  expected[2] = 0xFE;
  expected[3] = 0xEE;
  std::uint8_t check = 0;
  for (std::uint8_t b : expected) check ^= b;
  expected.push_back(check);
  EXPECT_EQ(sent, expected);
}

TEST_F(BleDeviceTest, TextForTheBleModuleLeavesAsItsTextAlone) {
  // Class 6, TraceId 150: TraceWord 0x966; AtTextPayload TextLen 5, AtFlags 1, "AT+X?".
  const Bytes text_payload = {5, 0, 1, 0, 'A', 'T', '+', 'X', '?'};
  const Bytes command = testkit::ModemMessage(1, 0x966, 0, text_payload);
  ASSERT_TRUE(device_.WriteFrame(command));
  const std::vector<Bytes> data = AttWriteData(1);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0], (Bytes{'A', 'T', '+', 'X', '?'}));
}

TEST_F(BleDeviceTest, CloseSendsTheGoodbyeCommandsAndEndsAWaitingRead) {
  const Bytes frame = ModemFrame(SizedModemMessage(120, 4));
  bridge_.SendNotification(0x0016, Bytes(frame.begin(), frame.begin() + 50));
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    device_.Close();
  });
  Bytes out;
  // The half frame makes the read wait for its rest; Close ends that wait before the
  // 5-second bound would log "No data".
  EXPECT_NE(device_.ReadFrame(out), DeviceReadResult::kFrame);
  closer.join();
  {
    std::lock_guard lock(lines_mutex_);
    EXPECT_TRUE(std::none_of(lines_.begin(), lines_.end(),
                             [](const std::string& line) { return line.starts_with("No data"); }));
  }
  // LE Clear White List and Disconnect; the bridge emulator reads the port on its own
  // thread, so they may reach it just after Close returns.
  EXPECT_TRUE(WaitFor([&] { return bridge_.Commands().size() >= 2; }));
}

// The relay's reader may be waiting for the rest of a frame (up to 5 s); Stop wakes it
// before joining it.
TEST_F(BleDeviceTest, RelayStopDoesNotWaitOutAHalfFrame) {
  device_.Close();
  RecordingEvents events;
  CTraceRelay relay(device_, log_, events, nullptr);
  ASSERT_EQ(relay.Start(RelayConfig{.server_port = 0}), 1);
  ASSERT_TRUE(relay.port_open());
  const Bytes frame = ModemFrame(SizedModemMessage(120, 4));
  bridge_.SendNotification(0x0016, Bytes(frame.begin(), frame.begin() + 50));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the reader is waiting
  const auto start = std::chrono::steady_clock::now();
  relay.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// A bridge pulled while the reader waits for the rest of a frame: whoever sees it first, the
// port is closed at once and logged as gone, with no goodbye waited for on a port that is gone.
TEST(BlePulledBridge, IsClosedAtOnceAndLoggedAsGone) {
  qn::testing::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const PortCatalogue catalogue({{"Com950", pty.slave_path()}});
  RecordingEvents events;
  ServerLog log;
  log.SetEvents(&events);
  CBleDevice device(log);
  device.Configure(950, 921600, catalogue);
  ComPortPresence presence;
  presence.SetPort(950, catalogue);
  CTraceRelay relay(device, log, events, &presence);
  ASSERT_EQ(relay.Start(RelayConfig{.server_port = 0, .com_no = 950}), 1);
  ASSERT_TRUE(relay.port_open());
  {
    qn::testing::BridgeEmulator bridge(pty, 8);
    const Bytes frame = ModemFrame(SizedModemMessage(120, 4));
    bridge.SendNotification(0x0016, Bytes(frame.begin(), frame.begin() + 50));
  }
  pty.CloseMaster();
  ASSERT_TRUE(events.WaitLine("close port 950 success"));
  EXPECT_FALSE(relay.port_open());
  EXPECT_FALSE(events.HasLine("BLE close: the bridge did not take the disconnect in time"));
  relay.Stop();
  log.SetEvents(nullptr);
}

}  // namespace
}  // namespace qn::portmux
