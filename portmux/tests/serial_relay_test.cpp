// The relay over a serial device on a pseudo-terminal: a simulated modem plays device frames
// into the line, loopback clients receive them; commands go the other way.
#include <gtest/gtest.h>

#include "platform/tests/test_support.h"
#include "portmux/serial_device.h"
#include "portmux/tests/relay_fakes.h"
#include "portmux/trace_relay.h"
#include "testkit/modem_frames.h"
#include "testkit/relay_client.h"
#include "testkit/sim_modem.h"

namespace qn::portmux {
namespace {

using testkit::ModemFrame;
using testkit::RelayClient;
using testkit::SimModem;
using testkit::SizedModemMessage;

constexpr int kComNo = 900;
constexpr int kBaut = 921600;

Bytes MessageOf(const Bytes& item) { return Bytes(item.begin() + 16, item.end()); }

void Append(Bytes& stream, const Bytes& bytes) {
  stream.insert(stream.end(), bytes.begin(), bytes.end());
}

class SerialRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(modem_.Ok());
    log_.SetEvents(&events_);
    device_.Configure(kComNo, kBaut, PortCatalogue({{"Com900", modem_.DevicePath()}}));
    RelayConfig config;
    config.server_port = 0;
    config.com_no = kComNo;
    relay_.Start(config);
    ASSERT_TRUE(relay_.port_open());
  }
  void TearDown() override {
    modem_.StopPlay();
    relay_.Stop();
    log_.SetEvents(nullptr);
  }
  void Connect(RelayClient& client, const char* name, std::size_t clients_after) {
    ASSERT_TRUE(client.Connect(relay_.ListeningPort(), name));
    ASSERT_TRUE(events_.WaitClientCount(clients_after));
  }

  SimModem modem_;
  RecordingEvents events_;
  ServerLog log_;
  CSerialDevice device_{log_};
  CTraceRelay relay_{device_, log_, events_, nullptr};
};

// Sizes from 17 to 4095 bytes, spread over the range by a step prime to its width.
std::size_t MixedSize(std::size_t i) { return 17 + (i * 7919) % (4095 - 17 + 1); }

TEST_F(SerialRelayTest, MixedFramesReachEveryClientInOrderByteExact) {
  RelayClient first, second;
  Connect(first, "first", 1);
  Connect(second, "second", 2);
  constexpr std::size_t kFrames = 20000;  // the benchmark runs 200,000
  Bytes stream;
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < kFrames; ++i) {
    sizes.push_back(MixedSize(i));
    Append(stream, ModemFrame(SizedModemMessage(sizes.back(), std::uint16_t(i))));
  }
  ASSERT_EQ(sizes[0], 17u);
  ASSERT_EQ(*std::max_element(sizes.begin(), sizes.end()), 4095u);
  modem_.PlayAsync(std::move(stream));
  for (RelayClient* client : {&first, &second}) {
    std::vector<Bytes> items;
    ASSERT_TRUE(client->Receive(kFrames, items, std::chrono::seconds(20)));
    for (std::size_t i = 0; i < kFrames; ++i) {
      ASSERT_EQ(MessageOf(items[i]), SizedModemMessage(sizes[i], std::uint16_t(i))) << i;
    }
  }
  EXPECT_TRUE(modem_.JoinPlay());
  EXPECT_EQ(device_.Counts().messages, kFrames);
}

TEST_F(SerialRelayTest, BrokenFramesAreSkippedCountedAndTheirNeighboursArrive) {
  RelayClient client;
  Connect(client, "viewer", 1);
  std::vector<Bytes> good;
  for (int i = 0; i < 7; ++i) good.push_back(SizedModemMessage(40 + i, std::uint16_t(100 + i)));
  Bytes bad_check = ModemFrame(SizedModemMessage(30, 1));
  bad_check[30] ^= 0x01;  // the check byte
  Bytes bad_tail = ModemFrame(SizedModemMessage(30, 2));
  bad_tail.back() = 0xFB;
  const Bytes length_beyond_buffer = {0x5A, 0xA5, 0xFE, 0xEF, 0x00, 0x10};  // L = 4096
  Bytes message_too_long = ModemFrame(SizedModemMessage(4096, 3));          // L = 4090
  const Bytes garbage = {0x00, 0x5A, 0xA5, 0x13, 0xFA, 0xFE, 0xEF, 0x5A, 0x77};
  const Bytes length_too_short = {0x5A, 0xA5, 0xFE, 0xEF, 0x09, 0x00};  // L = 9

  Bytes stream;
  Append(stream, ModemFrame(good[0]));
  Append(stream, bad_check);
  Append(stream, ModemFrame(good[1]));
  Append(stream, bad_tail);
  Append(stream, ModemFrame(good[2]));
  Append(stream, length_beyond_buffer);
  Append(stream, ModemFrame(good[3]));
  Append(stream, garbage);
  Append(stream, ModemFrame(good[4]));
  Append(stream, message_too_long);
  Append(stream, ModemFrame(good[5]));
  Append(stream, length_too_short);
  stream.push_back(0x5A);  // a stray first sync byte just before a frame
  Append(stream, ModemFrame(good[6]));
  ASSERT_TRUE(modem_.Play(stream));

  std::vector<Bytes> items;
  ASSERT_TRUE(client.Receive(good.size(), items));
  for (std::size_t i = 0; i < good.size(); ++i) EXPECT_EQ(MessageOf(items[i]), good[i]) << i;
  const FrameCounts counts = device_.Counts();
  EXPECT_EQ(counts.messages, good.size());
  EXPECT_EQ(counts.bad_check, 1u);
  EXPECT_EQ(counts.bad_tail, 1u);
  EXPECT_EQ(counts.length_too_long, 2u);
  EXPECT_EQ(counts.length_too_short, 1u);
  EXPECT_GT(counts.skipped_bytes, 0u);
  // Each line names the dropped frame's place: after the last good numbered message.
  EXPECT_TRUE(events_.HasLine("cCheck error; frame 1 dropped after sequence number 100"));
  EXPECT_TRUE(events_.HasLine("TAIL error; frame 1 dropped after sequence number 101"));
  EXPECT_TRUE(events_.HasLine("error 0 datalen 4096; frame 1 dropped after sequence number 102"));
  EXPECT_TRUE(events_.HasLine("error nAllLen 4090; frame 1 dropped after sequence number 104"));
  EXPECT_TRUE(events_.HasLine("error 0 datalen 9; frame 1 dropped after sequence number 105"));
}

TEST_F(SerialRelayTest, FramesWithoutCheckByteWhenParseCrcIsOff) {
  device_.SetParseCrc(false);
  RelayClient client;
  Connect(client, "viewer", 1);
  const Bytes message = SizedModemMessage(50, 7);
  ASSERT_TRUE(modem_.Play(ModemFrame(message, /*with_check=*/false)));
  std::vector<Bytes> items;
  ASSERT_TRUE(client.Receive(1, items));
  EXPECT_EQ(MessageOf(items[0]), message);
}

TEST_F(SerialRelayTest, CommandReachesTheDeviceWithTheSyncWordStamped) {
  RelayClient client;
  Connect(client, "viewer", 1);
  // A class-6 command as the viewer builds it: sync word 0, L 14, SqeNum 3,
  // TraceWord 0x00500046 (TraceId 0x50004), TimeInfo 0, payload 01 02 03 04.
  const Bytes command = {0, 0, 0, 0, 14, 0, 3, 0, 0x46, 0, 0x50, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  Bytes expected = command;
  expected[0] = 0x5A;
  expected[1] = 0xA5;
  expected[2] = 0xFE;
  expected[3] = 0xEF;
  ASSERT_TRUE(client.SendToDevice(command));
  EXPECT_EQ(modem_.ReadFromDevice(command.size() + 1, 2000), expected);  // nothing after it
}

// The reader is the first to see a modem vanish mid-stream: it closes the port and says so.
TEST_F(SerialRelayTest, ModemThatVanishesMidStreamIsLoggedAndThePortShownClosed) {
  RelayClient client;
  Connect(client, "viewer", 1);
  const Bytes message = SizedModemMessage(50, 7);
  ASSERT_TRUE(modem_.Play(ModemFrame(message)));
  std::vector<Bytes> items;
  ASSERT_TRUE(client.Receive(1, items));
  modem_.Unplug();
  ASSERT_TRUE(events_.WaitLine("close port 900 success"));
  EXPECT_FALSE(relay_.port_open());  // the State page's "disconnect"
  EXPECT_EQ(events_.LineCount("close port 900 success"), 1u);
}

// Two servers on one device would each get part of its bytes: the second is refused.
TEST_F(SerialRelayTest, SecondServerOnTheSameDeviceIsToldOpenFail) {
  RecordingEvents events;
  ServerLog log;
  log.SetEvents(&events);
  CSerialDevice device(log);
  device.Configure(kComNo, kBaut, PortCatalogue({{"Com900", modem_.DevicePath()}}));
  CTraceRelay second(device, log, events, nullptr);
  second.Start(RelayConfig{.server_port = 0, .com_no = kComNo});
  EXPECT_TRUE(events.HasLine("COM900 open fail "));
  EXPECT_TRUE(events.HasLine("open " + modem_.DevicePath() + " at 921600 failed: port busy"));
  EXPECT_FALSE(second.port_open());
  second.Stop();
  log.SetEvents(nullptr);

  RelayClient client;  // the first server still has the whole line
  Connect(client, "viewer", 1);
  const Bytes message = SizedModemMessage(50, 7);
  ASSERT_TRUE(modem_.Play(ModemFrame(message)));
  std::vector<Bytes> items;
  ASSERT_TRUE(client.Receive(1, items));
  EXPECT_EQ(MessageOf(items[0]), message);
}

// A device path that exists but is no serial port: every Open fails the same way.
TEST(SerialDeviceOpen, RepeatedFailureIsLoggedOnceUntilTheSettingsChange) {
  qn::testing::TempDir dir;
  const std::string path = (dir.Path() / "not-a-tty").string();
  qn::testing::WriteFile(path, "x");
  RecordingEvents events;
  ServerLog log;
  log.SetEvents(&events);
  CSerialDevice device(log);
  const PortCatalogue catalogue({{"Com900", path}});
  device.Configure(kComNo, kBaut, catalogue);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(device.Open());
  const std::string line_start = "open " + path + " at 921600 failed";
  EXPECT_EQ(events.LinesStartingWith(line_start), 1u);
  device.Configure(kComNo, kBaut, catalogue);
  EXPECT_FALSE(device.Open());
  EXPECT_EQ(events.LinesStartingWith(line_start), 2u);
  log.SetEvents(nullptr);
}

}  // namespace
}  // namespace qn::portmux
