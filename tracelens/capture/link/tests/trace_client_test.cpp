/*
 * Drives a TraceClient over real sockets against an in-process FakeTraceServer, or a SilentPeer
 * for the stalled send, checking the bytes that pass and how a connection ends. Each test starts
 * its own peer and connects to the port that peer reports, so no test depends on a fixed port or
 * on another test. Received records come out one per RecvTcpData call until a status other than
 * kRecord. Once a connection is over, the client stays unconnected, receives report kClosed and
 * sends return false.
 */
#include "tracelens/capture/link/trace_client.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "tracelens/capture/link/tests/fake_trace_server.h"

namespace qn {
namespace {

using namespace std::chrono_literals;
using test::FakeTraceServer;
using test::MakeTraceRecord;
using test::SilentPeer;

constexpr auto kWait = 5000ms;  // generous: only a fault makes a test wait this long

// Stops at the first status other than kRecord, so the result can be shorter than `count`. Callers
// compare it with the full expected list, and a lost record then shows up as a mismatch. The one
// buffer is reused, which is why each record is copied out by its own `length`.
std::vector<Bytes> ReceiveAll(TraceClient& client, std::size_t count) {
  std::vector<Bytes> got;
  std::vector<std::uint8_t> buffer(40960);
  std::size_t length = 0;
  while (got.size() < count) {
    const RecvStatus status = client.RecvTcpData(buffer, length, kWait);
    if (status != RecvStatus::kRecord) break;
    got.emplace_back(buffer.begin(), buffer.begin() + length);
  }
  return got;
}

TEST(TraceClient, SendsItsNameBlockAfterConnecting) {
  FakeTraceServer server;
  TraceClient client;
  ASSERT_TRUE(client.StartConnect("Tracelens", server.Port())) << client.LastError();
  // TCP can complete a connect before the server has accepted it, so the name is read only after
  // this wait.
  ASSERT_TRUE(server.WaitForClient(kWait));
  EXPECT_EQ(server.ClientName(), "Tracelens");
}

TEST(TraceClient, NameBlockIsNulPaddedAndCutAt63Bytes) {
  const auto block = MakeClientNameBlock("Tracelens");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), 9), "Tracelens");
  for (std::size_t i = 9; i < 64; ++i) EXPECT_EQ(block[i], 0) << i;
  // Of the 80 characters, 63 stay in bytes 0 to 62, and byte 63 is left for the terminating NUL.
  const auto cut = MakeClientNameBlock(std::string(80, 'x'));
  EXPECT_EQ(cut[62], 'x');
  EXPECT_EQ(cut[63], 0);
}

TEST(TraceClient, HandsOutOneRecordPerReceiveWhateverTheReadPieces) {
  FakeTraceServer server;
  TraceClient client;
  ASSERT_TRUE(client.StartConnect("Tracelens", server.Port()));
  ASSERT_TRUE(server.WaitForClient(kWait));
  std::vector<Bytes> records;
  for (std::uint8_t i = 0; i < 150; ++i) {
    // Body sizes cycle through 0, 13, 26 up to 78 bytes, so empty bodies are covered too. Record
    // 8, for example, carries 13 bytes of value 8. The differing fill and last argument make a
    // swapped or repeated record visible.
    records.push_back(MakeTraceRecord(0x12, Bytes(i % 7 * 13, i), i));
  }
  ASSERT_TRUE(server.SendRecords(records, 7));  // batches cut into 7-byte pieces
  EXPECT_EQ(ReceiveAll(client, records.size()), records);
}

TEST(TraceClient, SendsRecordsUnchanged) {
  FakeTraceServer server;
  TraceClient client;
  ASSERT_TRUE(client.StartConnect("Tracelens", server.Port()));
  // With no payload the record is 32 bytes, so the comparison below covers the 16 bytes of the
  // device message.
  const Bytes command = MakeTraceRecord(0x500086, {}, 2);
  ASSERT_TRUE(client.SendTcpData(command));
  ASSERT_TRUE(server.WaitForReceived(1, kWait));
  // The server reads the 16-byte header and keeps the device message behind it.
  EXPECT_EQ(server.Received().at(0), Bytes(command.begin() + 16, command.end()));
}

TEST(TraceClient, ReportsTheServersCloseAfterTheRecordsBeforeIt) {
  FakeTraceServer server;
  TraceClient client;
  ASSERT_TRUE(client.StartConnect("Tracelens", server.Port()));
  ASSERT_TRUE(server.WaitForClient(kWait));
  const std::vector<Bytes> records = {MakeTraceRecord(0x12, Bytes(3, 1)),
                                      MakeTraceRecord(0x22, Bytes(9, 2))};
  ASSERT_TRUE(server.SendRecords(records));
  // The close follows the send at once, so both records may still be unread when it arrives; they
  // must come out before kClosed does.
  server.CloseClient();
  EXPECT_EQ(ReceiveAll(client, 2), records);
  std::vector<std::uint8_t> buffer(40960);
  std::size_t length = 0;
  EXPECT_EQ(client.RecvTcpData(buffer, length, kWait), RecvStatus::kClosed);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.LastError().empty());
  EXPECT_FALSE(client.SendTcpData(records[0]));
}

TEST(TraceClient, BrokenBatchStreamEndsTheConnection) {
  FakeTraceServer server;
  TraceClient client;
  ASSERT_TRUE(client.StartConnect("Tracelens", server.Port()));
  ASSERT_TRUE(server.WaitForClient(kWait));
  const Bytes garbage = {1, 0, 0, 0, 4, 0, 0, 0};
  ASSERT_TRUE(server.SendRaw(garbage));
  std::vector<std::uint8_t> buffer(40960);
  std::size_t length = 0;
  // The server keeps its end open, so kClosed here comes from the client giving up on the stream.
  EXPECT_EQ(client.RecvTcpData(buffer, length, kWait), RecvStatus::kClosed);
}

TEST(TraceClient, StopConnectWakesAWaitingReceiver) {
  FakeTraceServer server;
  TraceClient client;
  ASSERT_TRUE(client.StartConnect("Tracelens", server.Port()));
  // Starts as a value the test does not expect, so the final check passes only if the receiver
  // stored kClosed.
  RecvStatus status = RecvStatus::kRecord;
  std::thread receiver([&] {
    std::vector<std::uint8_t> buffer(40960);
    std::size_t length = 0;
    status = client.RecvTcpData(buffer, length, std::chrono::minutes(10));
  });
  std::this_thread::sleep_for(20ms);  // let it block in the wait
  client.StopConnect();
  // The join orders the receiver's write of `status` before the read below, so a plain variable is
  // enough.
  receiver.join();
  EXPECT_EQ(status, RecvStatus::kClosed);
}

TEST(TraceClient, FailsToConnectWhereNoServerListens) {
  std::uint16_t port = 0;
  {
    // The inner scope yields a port that had a listener a moment ago and has none at the connect.
    FakeTraceServer gone;
    port = gone.Port();
  }
  TraceClient client;
  EXPECT_FALSE(client.StartConnect("Tracelens", port));
  EXPECT_FALSE(client.IsConnected());
  EXPECT_NE(client.LastError().find("connect"), std::string::npos);
  std::vector<std::uint8_t> buffer(40960);
  std::size_t length = 0;
  EXPECT_EQ(client.RecvTcpData(buffer, length, 1ms), RecvStatus::kClosed);
}

TEST(TraceClient, SendCutShortByItsTimeOutEndsTheConnection) {
  SilentPeer peer;
  TraceClient client;
  ASSERT_TRUE(client.StartConnect("Tracelens", peer.Port())) << client.LastError();
  // Far more than the loopback buffers take: part of it goes out, then the send times out.
  const Bytes big(64u << 20, 0x5A);
  EXPECT_FALSE(client.SendTcpData(big));
  // The peer holds the head of a record whose tail never comes: anything sent after it
  // would be read as that tail, so the connection is over.
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.SendTcpData(MakeTraceRecord(0x500086, {}, 2)));
  EXPECT_FALSE(client.LastError().empty());
}

}  // namespace
}  // namespace qn
