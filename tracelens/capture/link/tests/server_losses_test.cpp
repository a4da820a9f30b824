// What the trace server loses reaches the capture's figures: its full queues' drops and the
// modem's port it lost, as it tells them in its application log, counted from the connection on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "portmux/tests/relay_fakes.h"
#include "portmux/trace_relay.h"
#include "testkit/modem_frames.h"
#include "tracelens/capture/link/capture_losses.h"
#include "tracelens/capture/link/server_log_watch.h"
#include "tracelens/capture/link/tests/trace_work_fixture.h"

namespace qn::test {
namespace {

std::tm Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void AppendServerLog(const std::string& program_dir, int com, std::string_view bytes) {
  const fs::path path = ServerLogPath(program_dir, kServerLogComBase + com, Today());
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::app | std::ios::binary) << bytes;
}

// Appends `text` as Jotline writes a line of the trace server of COM `com`.
void AppendServerLine(const std::string& program_dir, int com, std::string_view text) {
  AppendServerLog(program_dir, com, "Log 2026-12-17 23:00:00;" + std::string(text) + "\r\n");
}

TEST(ServerLogWatch, CountsWhatTheServerToldSinceTheConnection) {
  const testing::TempDir home;
  constexpr int kCom = 97;
  AppendServerLine(home.Dir(), kCom,
                   "mq_maxmsgs ful: 500000 messages dropped, the new one "
                   "refused (500001 lost so far)");  // before: not ours
  ServerLogWatch watch(home.Dir());
  watch.Begin(kServerLogComBase + kCom);
  AppendServerLine(home.Dir(), kCom,
                   "mq_maxmsgs ful: 500000 messages dropped, the new one "
                   "refused (1000002 lost so far)");
  AppendServerLine(home.Dir(), kCom, "TAIL error");
  AppendServerLine(home.Dir(), kCom, "BLE stream: 7 messages dropped, the reader fell behind");
  AppendServerLine(home.Dir(), kCom, "close port 97 success");
  AppendServerLine(home.Dir(), kCom, "close port 971 success");
  AppendServerLog(home.Dir(), kCom, "Log 2026-12-17 23:00:01;mq_maxmsgs ful: 3 messages dropped");
  watch.Poll();
  EXPECT_EQ(watch.News().records_dropped, 500008u);
  EXPECT_EQ(watch.News().ports_lost, 1u);
  // A line is taken once it is whole, and only once.
  AppendServerLog(home.Dir(), kCom, ", the new one refused (1000006 lost so far)\r\n");
  watch.Poll();
  watch.Poll();
  EXPECT_EQ(watch.News().records_dropped, 500012u);
  watch.Begin(kServerLogComBase + kCom);  // a new connection counts afresh
  watch.Poll();
  EXPECT_EQ(watch.News().records_dropped, 0u);
  EXPECT_EQ(watch.News().ports_lost, 0u);
}

TEST(CaptureLosses, EachCauseIsToldOnceInTheStatusBarAndAsASentence) {
  TraceStats stats;
  EXPECT_EQ(LossText(stats), "");
  EXPECT_TRUE(LossReasons(stats).empty());
  stats.records_lost_queue_full = 99786;
  EXPECT_EQ(LossText(stats), "lost: 99786 records (receive queue full)");
  stats = {};
  stats.rows_not_stored = 121000;
  EXPECT_EQ(LossText(stats), "lost: 121000 rows not stored");
  // Gaps beyond what the queues dropped are the line's.
  stats = {};
  stats.records_lost_queue_full = 10;
  stats.server_records_dropped = 20;
  stats.records_missing_in_sequence = 35;
  stats.server_ports_lost = 2;
  EXPECT_EQ(LossText(stats),
            "lost: 10 records (receive queue full), 5 records missing on the line (sequence "
            "gaps), 20 records (trace server queue full), the modem's port (2 times)");
  EXPECT_EQ(LossReasons(stats),
            (std::vector<std::string>{"10 records lost (receive queue full)",
                                      "5 records missing on the line (sequence gaps)",
                                      "20 records dropped by the trace server (its queue full)",
                                      "the trace server lost the modem's port 2 times"}));
}

// The real relay with queues of two records in front of the engine; its log lines go where the
// trace server's Jotline puts them.
class ServerLossesTest : public TraceWorkTest {
 protected:
  void SetUp() override {
    TraceWorkTest::SetUp();
    config_relay_.server_port = static_cast<std::uint16_t>(kServerLogComBase + com_);
    config_relay_.com_no = com_;
    config_relay_.queue_limits = {2, 65536, 0};
    ASSERT_EQ(relay_.Start(config_relay_), 1);
    ASSERT_EQ(relay_.ListeningPort(), config_relay_.server_port);
    work_->SetServerPort(config_relay_.server_port);
    ASSERT_TRUE(work_->StartWork("Com3"));
    ASSERT_TRUE(events_.WaitClientCount(1));
  }
  void TearDown() override {
    work_->StopWork();
    relay_.Stop();
    TraceWorkTest::TearDown();
  }
  // Plays `count` numbered messages at once.
  void Play(int count) {
    for (int i = 1; i <= count; ++i)
      device_.Play(testkit::SizedModemMessage(40, static_cast<std::uint16_t>(i)));
  }
  int StoredRecords() {
    return QueryInt(store_->StorePath(),
                    "select count(*) from Tracelens where Content not like '%lost data%'");
  }

  // A port of this process's own above the ephemeral range.
  const int com_ = 37700 + static_cast<int>(getpid() % 4000);
  portmux::MemoryDevice device_;
  portmux::RecordingEvents events_;
  portmux::FakePresence presence_;
  portmux::ServerLog log_{
      [this](std::string_view line) { AppendServerLine(program_dir_.string() + "/", com_, line); }};
  portmux::CTraceRelay relay_{device_, log_, events_, &presence_};
  portmux::RelayConfig config_relay_;
};

// Sent = stored + dropped by the trace server; the gaps the drops leave are not counted again.
TEST_F(ServerLossesTest, RecordsTheServerDroppedAreCountedAndTheBooksBalance) {
  constexpr int kSent = 3000;
  Play(kSent);
  ASSERT_TRUE(WaitUntil([&] {
    const TraceStats stats = work_->GetStats();
    return stats.records_received + stats.server_records_dropped == kSent;
  })) << work_->GetStats().records_received
      << " + " << work_->GetStats().server_records_dropped;
  work_->StopWork();
  const TraceStats stats = work_->GetStats();
  ASSERT_GT(stats.server_records_dropped, 0u);
  EXPECT_EQ(std::uint64_t(StoredRecords()) + stats.server_records_dropped, std::uint64_t(kSent));
  EXPECT_EQ(RecordsMissingOnLine(stats), 0u);
  EXPECT_EQ(LossReasons(stats),
            std::vector<std::string>{std::to_string(stats.server_records_dropped) +
                                     " records dropped by the trace server (its queue full)"});
}

// A modem that vanishes mid-stream: what came before it is stored, and the loss is told.
TEST_F(ServerLossesTest, APortTheServerLostIsTold) {
  device_.Play(testkit::SizedModemMessage(40, 1));
  ASSERT_TRUE(WaitUntil([&] { return work_->GetStats().records_received == 1; }));
  presence_.present = false;
  ASSERT_TRUE(WaitUntil([&] { return work_->GetStats().server_ports_lost != 0; }));
  const TraceStats stats = work_->GetStats();
  EXPECT_EQ(stats.server_ports_lost, 1u);
  EXPECT_EQ(LossReasons(stats),
            std::vector<std::string>{"the trace server lost the modem's port once"});
  EXPECT_EQ(LossText(stats), "lost: the modem's port (once)");
}

}  // namespace
}  // namespace qn::test
