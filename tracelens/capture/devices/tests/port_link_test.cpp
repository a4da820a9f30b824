/*
 * A CPortLink is driven without a device: the tests feed it received bytes and read what it queues
 * for sending. On the way in, Deframe takes the bytes and ProcessReceived hands the results on,
 * packets and statuses to the owner and advertising reports to the scan. On the way out, the Send
 * methods fill a frame queue and a control queue, emptied by peek and pop. Connection state and
 * credits tie the two together, as a connected link releases frames only against credits.
 */
#include "tracelens/capture/devices/port_link.h"

#include <gtest/gtest.h>

#include <random>

#include "tracelens/capture/devices/tests/link_recorders.h"

namespace qn {
namespace {

using testing::HciPacket;
using testing::RecordingOwner;
using testing::RecordingScan;
using namespace std::chrono_literals;

// Commands and reports carry these six bytes in this same order.
constexpr BleAddress kAddress = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

// Time is passed in through now_, so it moves only when a test moves it. The link holds pointers
// to both recorders, which are therefore declared before it: they are built first and destroyed
// last.
class PortLinkTest : public ::testing::Test {
 protected:
  // Feeds one body as a frame and dispatches it.
  void Receive(const Bytes& body) {
    Bytes frame;
    // A failed assertion here ends only this helper, not the test that called it.
    ASSERT_EQ(BridgeFrame::Encode(body, frame), BridgeEncodeStatus::kOk);
    link_.Deframe(frame);
    link_.ProcessReceived(now_);
  }
  // A status body: channel 0x01, status 0x01 for the connection, then a value that means connected
  // unless it is zero.
  void Connect() { Receive({0x01, 0x01, 0x01}); }
  // Bodies of the frame records waiting, taken off the queue (credits permitting).
  std::vector<Bytes> TakeFrameBodies() {
    std::vector<Bytes> bodies;
    BridgeDeframer deframer;
    // While connected each successful peek spends a credit, so the loop ends when the queue or the
    // credits run out, and frames may remain.
    while (auto record = link_.PeekFrame()) {
      deframer.Feed(*record, [&](std::span<const std::uint8_t> body) {
        bodies.emplace_back(body.begin(), body.end());
      });
      link_.PopFrame();
    }
    return bodies;
  }

  RecordingOwner owner_;
  RecordingScan scan_;
  CPortLink link_{&owner_, &scan_};
  CPortLink::Clock::time_point now_{};
};

TEST_F(PortLinkTest, PassesEventsAndAclDataToOwnerAndCallback) {
  std::vector<HciPacket> called;
  link_.SetDataCallback([&](std::uint8_t type, std::uint8_t code, std::span<const std::uint8_t> b) {
    called.push_back({type, code, Bytes(b.begin(), b.end())});
  });
  // Byte 0 selects the HCI channel, byte 1 is the packet type and byte 2 the code. Listeners get
  // the rest from the length byte on: here 0x08, followed by eight bytes.
  Receive({0x00, 0x02, 0x21, 0x08, 0x04, 0x00, 0x04, 0x00, 0x1B, 0x15, 0x00, 0xAA});
  Receive({0x00, 0x04, 0x05, 0x04, 0x00, 0x80, 0x00, 0x13});
  Receive({0x00, 0x04, 0x3E, 0x02, 0x20, 0x00});  // the bridge's link-ready sub-event
  const std::vector<HciPacket> expected = {
      {0x02, 0x21, {0x08, 0x04, 0x00, 0x04, 0x00, 0x1B, 0x15, 0x00, 0xAA}},
      {0x04, 0x05, {0x04, 0x00, 0x80, 0x00, 0x13}},
      {0x04, 0x3E, {0x02, 0x20, 0x00}}};
  EXPECT_EQ(owner_.packets(), expected);
  EXPECT_EQ(called, expected);
}

TEST_F(PortLinkTest, TracksTheConnectionFromEventsAndStatus) {
  // LE Connection Complete: event 0x3E, 0x13 = 19 parameter bytes, sub-event 0x01, status 0 and
  // handle 0x0080. The 0x05 event after it is a Disconnection Complete for the same handle.
  Receive({0x00, 0x04, 0x3E, 0x13, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44,
           0x55, 0x66, 0x06, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00});
  EXPECT_TRUE(link_.IsConnected());
  Receive({0x00, 0x04, 0x05, 0x04, 0x00, 0x80, 0x00, 0x13});
  EXPECT_FALSE(link_.IsConnected());
  Receive({0x01, 0x01, 0x07});
  EXPECT_TRUE(link_.IsConnected());
  // The credit count is a little-endian u32, so 05 01 00 00 reads as 0x105.
  Receive({0x01, 0x03, 0x05, 0x01, 0x00, 0x00});
  EXPECT_EQ(link_.Credits(), 0x105u);
  Receive({0x01, 0x01, 0x00});
  EXPECT_FALSE(link_.IsConnected());
  // Only the three bodies on channel 0x01 count as statuses; the two HCI events went to the
  // packets.
  EXPECT_EQ(owner_.statuses().size(), 3u);
  EXPECT_EQ(owner_.statuses()[1], (Bytes{0x01, 0x03, 0x05, 0x01, 0x00, 0x00}));
}

TEST_F(PortLinkTest, DropsPacketsWhoseLengthsDoNotAddUp) {
  struct DropCase {
    const char* name;
    Bytes body;
  };
  // Receive puts a valid frame around each body, so the rows test the checks on the body and not
  // the deframer. A dropped body must leave the connection state and the credits untouched as
  // well.
  const DropCase kCases[] = {
      {"ACL length byte larger than the frame", {0x00, 0x02, 0x21, 0x03, 0x01, 0x02}},
      {"ACL length byte smaller than the frame", {0x00, 0x02, 0x21, 0x01, 0x01, 0x02}},
      {"event parameter length larger than the frame", {0x00, 0x04, 0x3E, 0x09, 0x20, 0x00}},
      {"LE Connection Complete cut short", {0x00, 0x04, 0x3E, 0x13, 0x01, 0x00}},
      {"HCI body under five bytes", {0x00, 0x04, 0x05, 0x00}},
      {"event the link does not pass on", {0x00, 0x04, 0x0E, 0x01, 0x01}},
      {"unknown H4 type", {0x00, 0x03, 0x05, 0x01, 0x00}},
      {"unknown channel", {0x02, 0x04, 0x05, 0x01, 0x00}},
      {"credit status without its u32", {0x01, 0x03, 0x05, 0x00}},
      {"connected status without its value", {0x01, 0x01}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Receive(c.body);
  }
  EXPECT_TRUE(owner_.packets().empty());
  EXPECT_TRUE(owner_.statuses().empty());
  EXPECT_FALSE(link_.IsConnected());
  EXPECT_EQ(link_.Credits(), 0u);
}

// LE Advertising Report body: event header, then p | 02 | 01 | 00 | type | address | L | AD |
// RSSI | extra.
Bytes AdvReport(std::size_t ad_length, std::size_t extra = 0, int length_delta = 0) {
  Bytes params = {0x02, 0x01, 0x00, 0x01};
  params.insert(params.end(), kAddress.begin(), kAddress.end());
  params.push_back(static_cast<std::uint8_t>(ad_length));
  for (std::size_t i = 0; i < ad_length; ++i) params.push_back(static_cast<std::uint8_t>(0x30 + i));
  params.push_back(0xC4);  // RSSI -60
  params.insert(params.end(), extra, 0x00);
  // The true parameter length is 12 + ad_length + extra, so AdvReport(3) states 15. A nonzero
  // length_delta makes the stated length disagree with the bytes that follow.
  Bytes body = {0x00, 0x04, 0x3E, static_cast<std::uint8_t>(params.size() + length_delta)};
  body.insert(body.end(), params.begin(), params.end());
  return body;
}

TEST_F(PortLinkTest, HandsAdvertisingReportsToTheShownScanOnly) {
  link_.SetScanVisible(true);
  Receive(AdvReport(3));
  ASSERT_EQ(scan_.reports().size(), 1u);
  // The report starts at the sub-event byte 0x02; the channel, type, event code and length are
  // stripped.
  EXPECT_EQ(scan_.reports()[0], (Bytes{0x02, 0x01, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                       0x03, 0x30, 0x31, 0x32, 0xC4}));
  // A report that arrives while the scan is hidden is dropped.
  link_.SetScanVisible(false);
  Receive(AdvReport(3));
  EXPECT_EQ(scan_.reports().size(), 1u);
  EXPECT_TRUE(owner_.packets().empty());  // reports never go to the owner
}

TEST_F(PortLinkTest, ChecksAdvertisingReportLengths) {
  struct ReportCase {
    const char* name;
    Bytes body;
    bool kept;
  };
  // From the event's length byte on, 31 AD bytes make 1 + 12 + 31 = 44 bytes, so four extra bytes
  // reach 48 and five reach 49. A delta of -3 states 12 parameter bytes where the AD length needs
  // 15; a delta of +1 states 16 where only 15 are present.
  const ReportCase kCases[] = {
      {"31 AD bytes", AdvReport(31), true},
      {"32 AD bytes", AdvReport(32), false},
      {"48 bytes from the length byte on", AdvReport(31, 4), true},
      {"49 bytes from the length byte on", AdvReport(31, 5), false},
      {"AD length past the parameters", AdvReport(3, 0, -3), false},
      {"parameter length past the frame", AdvReport(3, 0, 1), false},
  };
  link_.SetScanVisible(true);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = scan_.reports().size();
    Receive(c.body);
    EXPECT_EQ(scan_.reports().size(), before + (c.kept ? 1 : 0));
  }
}

TEST_F(PortLinkTest, BuildsTheHciCommands) {
  EXPECT_EQ(link_.SendClearWhiteList(), BridgeEncodeStatus::kOk);
  EXPECT_EQ(link_.SendAddWhiteList(0x01, kAddress), BridgeEncodeStatus::kOk);
  EXPECT_EQ(link_.SendCreateConnection(0x01, kAddress), BridgeEncodeStatus::kOk);
  EXPECT_EQ(link_.SendDisconnect(), BridgeEncodeStatus::kOk);
  // Each body is channel 0x00, type 0x01 for a command, the opcode with its low byte first, the
  // parameter length and the parameters. For Create Connection the length is 0x19, 25 bytes. The
  // link is not connected here, so all four come off the queue without credits.
  const std::vector<Bytes> expected = {
      {0x00, 0x01, 0x10, 0x20, 0x00},
      {0x00, 0x01, 0x11, 0x20, 0x07, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66},
      {0x00, 0x01, 0x0D, 0x20, 0x19, 0x30, 0x00, 0x20, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44,
       0x55, 0x66, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0x00, 0x01, 0x06, 0x04, 0x03, 0x80, 0x00, 0x13},
  };
  EXPECT_EQ(TakeFrameBodies(), expected);
}

TEST_F(PortLinkTest, FramesTheRecordsItQueues) {
  ASSERT_EQ(link_.SendClearWhiteList(), BridgeEncodeStatus::kOk);
  // A record on the queue is a complete frame: 0x5A, the body, 0xA5.
  EXPECT_EQ(link_.PeekFrame(), (Bytes{0x5A, 0x00, 0x01, 0x10, 0x20, 0x00, 0xA5}));
}

TEST_F(PortLinkTest, CutsAttWritesIntoChunksOf74) {
  Bytes data(150);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(link_.SendAttWrite(0x0015, data));
  const auto bodies = TakeFrameBodies();
  ASSERT_EQ(bodies.size(), 3u);
  // Both lengths follow from the chunk size. The ACL length is 74 + 7 = 0x51 and the L2CAP length
  // 74 + 3 = 0x4D, the 3 being the opcode 0x52 and the two-byte attribute handle. The last chunk
  // has 2 bytes, which gives 9 and 5.
  const Bytes headers[] = {
      {0x00, 0x02, 0x00, 0x20, 0x51, 0x00, 0x4D, 0x00, 0x04, 0x00, 0x52, 0x15, 0x00},
      {0x00, 0x02, 0x00, 0x20, 0x51, 0x00, 0x4D, 0x00, 0x04, 0x00, 0x52, 0x15, 0x00},
      {0x00, 0x02, 0x00, 0x20, 0x09, 0x00, 0x05, 0x00, 0x04, 0x00, 0x52, 0x15, 0x00}};
  const std::size_t starts[] = {0, 74, 148};
  const std::size_t sizes[] = {74, 74, 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(bodies[i].size(), 13 + sizes[i]);
    EXPECT_EQ(Bytes(bodies[i].begin(), bodies[i].begin() + 13), headers[i]);
    EXPECT_EQ(Bytes(bodies[i].begin() + 13, bodies[i].end()),
              Bytes(data.begin() + starts[i], data.begin() + starts[i] + sizes[i]));
  }
  // An empty write succeeds and queues nothing, not even a bare header.
  EXPECT_TRUE(link_.SendAttWrite(0x0015, {}));
  EXPECT_EQ(link_.PendingFrames(), 0u);
}

TEST_F(PortLinkTest, CutsControlFramesInto64BytePieces) {
  const Bytes body(128, 0x42);  // 130 bytes with start and end
  ASSERT_EQ(link_.SendControlFrame(body), BridgeEncodeStatus::kOk);
  Bytes joined;
  std::vector<std::size_t> sizes;
  while (auto piece = link_.PeekControl()) {
    sizes.push_back(piece->size());
    joined.insert(joined.end(), piece->begin(), piece->end());
    link_.PopControl();
  }
  // 130 bytes split into 64 + 64 + 2. The pieces belong to a single frame, so only the first holds
  // the start byte and only the last the end byte.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{64, 64, 2}));
  Bytes expected = {0x5A};
  expected.insert(expected.end(), body.begin(), body.end());
  expected.push_back(0xA5);
  EXPECT_EQ(joined, expected);
}

TEST_F(PortLinkTest, SpendsOneCreditPerDataFrameWhileConnected) {
  // Queued before the connection exists, so all four records are waiting when the credit rule
  // begins to apply.
  for (int i = 0; i < 4; ++i) link_.SendClearWhiteList();
  Connect();
  EXPECT_FALSE(link_.PeekFrame());  // connected without credits
  Receive({0x01, 0x03, 0x02, 0x00, 0x00, 0x00});
  EXPECT_EQ(TakeFrameBodies().size(), 2u);
  EXPECT_EQ(link_.PendingFrames(), 2u);
  Receive({0x01, 0x03, 0x01, 0x00, 0x00, 0x00});
  ASSERT_TRUE(link_.PeekFrame());
  // Peeking already spends the credit, before the write is tried. This is why a failed write has
  // to hand it back, while PopFrame is left for a write that succeeded.
  EXPECT_EQ(link_.Credits(), 0u);
  link_.ReturnCredit();  // the write failed: the record stays and so does its credit
  EXPECT_EQ(link_.Credits(), 1u);
  EXPECT_EQ(link_.PendingFrames(), 2u);
}

TEST_F(PortLinkTest, AsksForCreditsAtMostEvery101Ms) {
  Connect();
  const Bytes request = {0x5A, 0x01, 0x02, 0xA5};
  // Connecting without credits makes the link ask at once. Nothing pops the control queue in this
  // test, so PendingControl is the total number of requests so far.
  EXPECT_EQ(link_.PendingControl(), 1u);
  EXPECT_EQ(link_.PeekControl(), request);
  link_.ProcessReceived(now_ + 100ms);
  EXPECT_EQ(link_.PendingControl(), 1u);
  link_.ProcessReceived(now_ + 101ms);
  EXPECT_EQ(link_.PendingControl(), 2u);
  now_ += 102ms;
  Receive({0x01, 0x03, 0x01, 0x00, 0x00, 0x00});  // credits came: the timer is forgotten
  // The count in a status replaces the old one, so 1 followed by 0 leaves none. The last request
  // was made only 1 ms before the present now_, so the third can come only because the arrival of
  // credits cleared the timer.
  Receive({0x01, 0x03, 0x00, 0x00, 0x00, 0x00});  // gone again: ask at once
  EXPECT_EQ(link_.PendingControl(), 3u);
}

// Random bodies straight into the router, biased towards plausible headers: whatever passes
// must keep its own length fields, and ASan watches every access.
TEST_F(PortLinkTest, PassesOnlyConsistentPacketsFromRandomInput) {
  // The fixed seed gives the same input on each run, so a failure can be repeated.
  std::mt19937 random(7301);
  link_.SetScanVisible(true);
  for (int round = 0; round < 4000; ++round) {
    Bytes body(random() % 64);
    for (auto& byte : body) byte = static_cast<std::uint8_t>(random());
    if (body.size() > 4) {
      // Channel 2 is unknown to the link and gets dropped. Half of the rounds set a length byte
      // that fits the body, and half set 0x02, the sub-event of an advertising report.
      body[0] = random() % 3;
      body[1] = random() % 2 ? 0x04 : 0x02;
      if (random() % 2) body[2] = 0x3E;
      if (random() % 2) body[3] = static_cast<std::uint8_t>(body.size() - 4);
      if (random() % 2) body[4] = 0x02;
    }
    // Skipping Deframe means that random bytes equal to a frame mark cannot cut the body.
    link_.RouteFrame(body);
    link_.ProcessReceived(now_);
  }
  std::size_t acl = 0;
  for (const auto& packet : owner_.packets()) {
    ASSERT_FALSE(packet.bytes.empty());
    if (packet.type == kHciAclPacket) {
      ++acl;
      // The recorded bytes include the length byte, hence the + 1. For ACL data the length must
      // match exactly, while an event may have bytes after its parameters.
      EXPECT_EQ(packet.bytes[0] + 1u, packet.bytes.size());
    } else {
      EXPECT_LE(packet.bytes[0] + 1u, packet.bytes.size());
    }
  }
  for (const auto& report : scan_.reports()) {
    // 12 is the size without AD data: four header bytes, six of address, the AD length at index 10
    // and the RSSI.
    ASSERT_GE(report.size(), 12u);
    EXPECT_LE(report[10], kMaxAdvData);
    EXPECT_GE(report.size(), 12u + report[10]);
    EXPECT_LT(report.size(), kAdvReportLimit);
  }
  EXPECT_GT(acl, 0u);  // the bias lets whole packets through: the checks above saw some
  EXPECT_FALSE(scan_.reports().empty());
}

}  // namespace
}  // namespace qn
