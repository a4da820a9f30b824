// What the trace server loses reaches the capture's figures: its full queues' drops and the
// modem's port it lost, as it tells them in its application log, counted from the connection on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "jotline/jotline_test_hooks.h"
#include "platform/tests/test_support.h"
#include "portmux/tests/relay_fakes.h"
#include "portmux/trace_relay.h"
#include "testkit/modem_frames.h"
#include "testkit/relay_client.h"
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

// The server's last word on the modem's port counts, said before the connection (as it starts)
// or after it, whatever COM number the server was set to (its log is its own); only its own line,
// read from the line's start, says it.
TEST(ServerLogWatch, TellsTheServersLastWordOnTheModemsPort) {
  constexpr int kCom = 97;
  struct Case {
    const char* name;
    std::vector<std::string> before, after;  // the lines' texts, before and after Begin
    const char* failure;
  };
  const std::string start = "portmux start", fail = "COM97 open fail ";
  const std::string opened = "COM97 open success ";
  const Case cases[] = {
      {"failed as the server started", {start, fail}, {}, "COM97 open fail"},
      {"failed, then opened", {start, fail, opened}, {}, ""},
      {"an earlier run of the server failed", {fail, start}, {}, ""},
      {"set to another COM number than its port tells",
       {start, "COM0 open fail "},
       {},
       "COM0 open fail"},
      {"a number that is no COM number", {start, "COM9x open fail "}, {}, ""},
      {"no log before", {}, {}, ""},
      {"opened, then failed after the connection", {start, opened}, {fail}, "COM97 open fail"},
      {"failed, then opened after the connection", {start, fail}, {opened}, ""},
      {"a client's text holding the words", {start, "hello from client COM97 open fail "}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir home;
    for (const std::string& line : c.before) AppendServerLine(home.Dir(), kCom, line);
    ServerLogWatch watch(home.Dir());
    watch.Begin(kServerLogComBase + kCom);
    for (const std::string& line : c.after) AppendServerLine(home.Dir(), kCom, line);
    watch.Poll();
    EXPECT_EQ(watch.News().port_failure, c.failure);
  }
}

// A program folder whose trace server log the test writes as the server's Jotline does, and
// cuts, removes or replaces as a crash or a restart leaves it; the watch reads it from Begin on.
class ServerLogFolder {
 public:
  static constexpr int kCom = 41;
  ServerLogFolder() { watch.Begin(kServerLogComBase + kCom); }
  fs::path Path() const { return ServerLogPath(home_.Dir(), kServerLogComBase + kCom, Today()); }
  void Append(std::string_view bytes) const { AppendServerLog(home_.Dir(), kCom, bytes); }
  // `count` lines each telling of one record dropped, stamped at second `second`.
  void AppendDrops(int count, int second) const {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "Log 2026-12-17 23:00:%02d;", second);
    for (int i = 0; i < count; ++i)
      Append(stamp + std::string("BLE stream: 1 messages dropped, the reader fell behind\r\n"));
  }
  std::uint64_t Dropped() const { return watch.News().records_dropped; }
  // What this program wrote to its own application log (the server's log is not in it).
  std::string OwnLog() const {
    std::string log;
    for (const auto& entry : fs::recursive_directory_iterator(home_.Path() / "LogTmpData")) {
      const bool servers = entry.path().string().find("/portmux/") != std::string::npos;
      if (entry.is_regular_file() && !servers) log += testing::ReadFile(entry.path());
    }
    return log;
  }

 private:
  testing::TempDir home_;
  testing::ScopedEnv home_env_{"QN_HOME", home_.Dir()};

 public:
  ServerLogWatch watch{home_.Dir()};
};

TEST(ServerLogWatch, LineWrittenAcrossPollsIsTakenOnceWhole) {
  ServerLogFolder folder;
  const std::string line =
      "Log 2026-12-17 23:00:00;mq_maxmsgs ful: 5 messages dropped, the new one refused\r\n";
  std::size_t written = 0;
  for (const std::size_t cut : {std::size_t{10}, std::size_t{40}, line.size() - 1, line.size()}) {
    SCOPED_TRACE(cut);
    folder.Append(line.substr(written, cut - written));
    written = cut;
    folder.watch.Poll();
    EXPECT_EQ(folder.watch.ReadOffset(), written);  // read on from where it stopped
    EXPECT_EQ(folder.Dropped(), written == line.size() ? 6u : 0u);
  }
  folder.watch.Poll();
  EXPECT_EQ(folder.Dropped(), 6u);
}

// 16 lines are read; then the file is made again, by each way a log file is made again, and
// written anew before the next poll: every line of the new file counts.
TEST(ServerLogWatch, FileMadeAgainBetweenPollsIsReadFromItsStart) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make_again;
    int new_lines;
  };
  const auto cut = [](const fs::path& path) { fs::resize_file(path, 0); };
  const auto remove = [](const fs::path& path) { fs::remove(path); };
  const auto rename = [](const fs::path& path) { fs::rename(path, path.string() + ".old"); };
  const Case cases[] = {
      {"cut, then grown past where it was read", cut, 40},
      {"cut, then grown to where it was read", cut, 16},
      {"cut, then grown less", cut, 8},
      {"removed, then written past where it was read", remove, 40},
      {"removed, then written to where it was read", remove, 16},
      {"renamed away, then written past where it was read", rename, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerLogFolder folder;
    folder.AppendDrops(16, 0);
    folder.watch.Poll();
    ASSERT_EQ(folder.Dropped(), 16u);
    c.make_again(folder.Path());
    folder.AppendDrops(c.new_lines, 1);
    folder.watch.Poll();
    EXPECT_EQ(folder.Dropped(), 16u + c.new_lines);
    EXPECT_EQ(folder.watch.ReadOffset(), fs::file_size(folder.Path()));
  }
}

// Bytes that are no lines, more than two polls read, after a line that counts one record:
// they are read a bounded piece a poll and not kept, the first of their kind in the file is
// logged once, and the drop lines after them count.
TEST(ServerLogWatch, BytesThatAreNoLinesAreReadABoundedPieceAPoll) {
  constexpr std::uint64_t kRun = 2 * kServerLogPollBytes + (1 << 20);
  const std::string drop =
      "Log 2026-12-17 23:00:01;mq_maxmsgs ful: 2 messages dropped, the new one refused\r\n";
  const std::string long_line(kServerLogLineBytes + 1, 'x');
  struct Case {
    const char* name;
    std::string cut;   // the start of a line, before the run
    char run_byte;     // the run's bytes
    std::string rest;  // after the run
    std::string told;  // logged, '@' standing for the run's first byte
  };
  const Case cases[] = {
      {"a line without a line break", "", 'x', "\n" + drop + long_line + "\n",
       "the line at byte @ is longer than 4096 bytes; it and any such line after it in this "
       "file are passed over to their end"},
      {"zeros a crash left where lines were, the server's next line right after them",
       "Log 2026-12-17 23:00:00;mq_maxmsgs ful: 12", '\0', drop + long_line + "\n",
       "zero bytes from byte @ on, as a crash leaves them; what the server told there is lost, "
       "its lines after them are read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerLogFolder folder;
    folder.AppendDrops(1, 0);
    folder.Append(c.cut);
    const std::uint64_t run_from = fs::file_size(folder.Path());
    folder.Append(std::string(kRun, c.run_byte));
    folder.Append(c.rest);
    const std::uint64_t size = fs::file_size(folder.Path());
    int polls = 0;
    for (std::uint64_t read = 0; read < size; ++polls) {
      ASSERT_LT(polls, 4) << "stuck at byte " << read;
      folder.watch.Poll();
      const std::uint64_t now = folder.watch.ReadOffset();
      EXPECT_GT(now, read);
      EXPECT_LE(now - read, kServerLogPollBytes);
      read = now;
      EXPECT_EQ(folder.Dropped(), read <= run_from + kRun ? 1u : 4u) << "at byte " << read;
    }
    EXPECT_EQ(folder.Dropped(), 4u);
    ASSERT_TRUE(WaitJotlineIdleForTest(std::chrono::seconds(5)));
    std::string told = c.told;
    told.replace(told.find('@'), 1, std::to_string(run_from));
    told = "trace server log " + folder.Path().string() + ": " + told;
    const std::string log = folder.OwnLog();
    EXPECT_NE(log.find(told), std::string::npos) << log;
    const std::string kind = told.substr(0, told.find(" byte "));  // once, whatever the byte
    EXPECT_EQ(log.find(kind), log.rfind(kind)) << log;
  }
}

// One line of the server's log, read by the capture of the client at 127.0.0.1:40000 on COM 97.
TEST(ServerLogLine, CountsTheDevicesAndItsOwnQueueNeverAnotherClients) {
  struct Case {
    std::string_view text;
    std::uint64_t records;
    std::uint64_t frames;
    std::uint64_t ports;
    std::vector<SeqRun> places;
  };
  const Case cases[] = {
      {"mq_maxmsgs ful: 9 messages dropped, the new one refused (10 lost so far); queue of the "
       "device; sequence numbers 100-109 (10)",
       10,
       0,
       0,
       {{100, 10}}},
      {"mq_maxmsgs ful: 9 messages dropped, the new one refused (10 lost so far); queue of "
       "client 127.0.0.1:40000; sequence numbers 65535-8 (10)",
       10,
       0,
       0,
       {{65535, 10}}},
      // Another client's queue, one of the same address on another port, the commands' queue.
      {"mq_maxmsgs ful: 3000000 messages dropped, the new one refused (3000001 lost so far); "
       "queue of client 127.0.0.1:40001; sequence numbers 1-1 (1)",
       0,
       0,
       0,
       {}},
      {"mq_maxmsgs ful: 5 messages dropped, the new one refused (6 lost so far); queue of "
       "client 127.0.0.1:4000",
       0,
       0,
       0,
       {}},
      {"mq_maxmsgs ful: 5 messages dropped, the new one refused (6 lost so far); queue towards "
       "the device",
       0,
       0,
       0,
       {}},
      // A line naming no queue is counted: a loss is never hidden.
      {"mq_maxmsgs ful: 5 messages dropped, the new one refused (6 lost so far)", 6, 0, 0, {}},
      {"mq_maxmsgs ful: 5 messages dropped", 0, 0, 0, {}},
      {"BLE stream: 3 messages dropped, the reader fell behind; queue of the device; sequence "
       "numbers 7-9 (3)",
       3,
       0,
       0,
       {{7, 3}}},
      // Spoilt frames: one each, placed after the last good record.
      {"TAIL error; frame 1 dropped after sequence number 4998", 0, 1, 0, {{4999, 1}}},
      {"cCheck error; frame 2 dropped after sequence number 65535", 0, 1, 0, {{1, 1}}},
      {"error nAllLen 4090; frame 1 dropped before any sequence number", 0, 1, 0, {}},
      {"error 0 datalen 9; frame 1 dropped after sequence number 7", 0, 1, 0, {{8, 1}}},
      {"TAIL error", 0, 0, 0, {}},
      {"close port 97 success", 0, 0, 1, {}},
      {"close port 971 success", 0, 0, 0, {}},
      {"client Tracelens arrived", 0, 0, 0, {}},
      {"error nAllLen; frame 3 dropped after sequence number 7", 0, 1, 0, {{10, 1}}},
      // A client's name in a line of another kind, as a server that did not quote it wrote
      // it, and as one that does: never a drop, whatever the name says.
      {"client ; frame 1000 dropped after sequence number 7 arrived", 0, 0, 0, {}},
      {"client TAIL error; frame 2 dropped after sequence number 7 remove", 0, 0, 0, {}},
      {"ReadClientData: client ; frame 9 dropped before any sequence number length 5000 too "
       "long",
       0,
       0,
       0,
       {}},
      {"client x; frame 1 dropped after sequence number 7", 0, 0, 0, {}},
      {"client \"\\x3B frame 1000 dropped after sequence number 7\" arrived", 0, 0, 0, {}},
      {"TAIL error; frame 1 dropped after sequence number 7; frame 1 dropped after sequence "
       "number 9",
       0,
       0,
       0,
       {}},
  };
  const ServerLogScope scope{97, "127.0.0.1:40000"};
  for (const Case& c : cases) {
    ServerLogNews news;
    ReadServerLogLine("Log 2026-12-17 23:00:00;" + std::string(c.text) + "\r", scope, news);
    EXPECT_EQ(news.records_dropped, c.records) << c.text;
    EXPECT_EQ(news.frames_dropped, c.frames) << c.text;
    EXPECT_EQ(news.ports_lost, c.ports) << c.text;
    EXPECT_EQ(news.places, c.places) << c.text;
  }
}

TEST(ServerLogWatch, ALogThatIsNotThereIsNotKnown) {
  const testing::TempDir home;
  ServerLogWatch watch(home.Dir());
  watch.Begin(kServerLogComBase + 98);
  watch.Poll();
  EXPECT_FALSE(watch.News().readable);
  AppendServerLine(home.Dir(), 98, "portmux start");  // the server starts here after all
  watch.Poll();
  EXPECT_TRUE(watch.News().readable);
}

TEST(CaptureLosses, AServerWhoseLogIsNotReadableIsToldAsUnknownNeverAsZero) {
  TraceStats stats;
  stats.server_log_readable = false;
  stats.records_missing_in_sequence = 12;
  stats.gaps_unmeasured = 2;
  EXPECT_EQ(LossReasons(stats),
            (std::vector<std::string>{
                "at least 12 records missing on the line (sequence gaps, measured modulo 65536)",
                "2 sequence gaps too large to measure (the records missing there are not known)",
                "the trace server's drops are not known here: its log is not readable"}));
  EXPECT_EQ(LossText(stats),
            "lost: at least 12 records missing on the line (sequence gaps, measured modulo 65536), "
            "2 sequence gaps too large to measure (the records missing there are not known), the "
            "trace server's drops are not known here: its log is not readable");
  // With the server's word a step too large that no drop explains is a restart of the modem.
  stats.server_log_readable = true;
  EXPECT_EQ(LossReasons(stats),
            std::vector<std::string>{"12 records missing on the line (sequence gaps)"});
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
  stats = {};
  stats.records_lost_queue_full = 10;
  stats.server_records_dropped = 20;
  stats.records_missing_in_sequence = 5;
  stats.server_frames_dropped = 1;
  stats.server_ports_lost = 2;
  EXPECT_EQ(LossText(stats),
            "lost: 10 records (receive queue full), 5 records missing on the line (sequence "
            "gaps), 20 records (trace server queue full), 1 spoilt frames (trace server), the "
            "modem's port (2 times)");
  EXPECT_EQ(LossReasons(stats),
            (std::vector<std::string>{"10 records lost (receive queue full)",
                                      "5 records missing on the line (sequence gaps)",
                                      "20 records dropped by the trace server (its queue full)",
                                      "1 frames from the modem dropped spoilt by the trace server",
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
    config_relay_.queue_limits = {queue_capacity_, 65536, 0};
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
  std::string ServerLog() const {
    std::ifstream in(ServerLogPath(program_dir_.string() + "/", kServerLogComBase + com_, Today()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Rows of the modem's records (the store's own rows are of class 11).
  std::uint64_t ModemRows() {
    return std::uint64_t(
        QueryInt(store_->StorePath(), "select count(*) from Tracelens where TRaceId != 11"));
  }
  int StoredRecords() {
    return QueryInt(store_->StorePath(),
                    "select count(*) from Tracelens where Content not like '%lost data%'");
  }

  std::size_t queue_capacity_ = 2;  // the relay's queues
  const int com_ = ::qn::testing::OwnServerCom(5);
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

// The server's log grew by more than a poll reads (a crash left it zero-filled, then the
// server went on) and the capture stopped before the next poll: the figures after the stop
// hold what the server told.
TEST_F(ServerLossesTest, WhatTheServerToldBeforeTheStopCountsHoweverLongItsLog) {
  AppendServerLog(program_dir_.string() + "/", com_,
                  std::string(kServerLogPollBytes + (1 << 20), '\0'));
  AppendServerLog(program_dir_.string() + "/", com_, "\n");
  AppendServerLine(program_dir_.string() + "/", com_,
                   "BLE stream: 7 messages dropped, the reader fell behind");
  work_->StopWork();
  EXPECT_EQ(LossReasons(work_->GetStats()),
            std::vector<std::string>{"7 records dropped by the trace server (its queue full)"});
}

// A second client that connects, says hello and never reads: its send queue fills and drops,
// which is its loss, not this capture's. The books of the capture balance with only the device
// queue's and its own session's drops.
// Queues that a client reading along keeps up with.
class TwoClientsTest : public ServerLossesTest {
 protected:
  TwoClientsTest() { queue_capacity_ = 1024; }
};

TEST_F(TwoClientsTest, AnotherClientsDropsAreNotThisCapturesAndTheBooksBalance) {
  testkit::RelayClient sleeper;
  ASSERT_TRUE(sleeper.Connect(config_relay_.server_port, "Sleeper"));
  ASSERT_TRUE(events_.WaitClientCount(2));
  constexpr int kSent = 150000;  // more than the sleeper's socket holds
  Play(kSent);
  ASSERT_TRUE(WaitUntil([&] {
    const TraceStats stats = work_->GetStats();
    return stats.records_received + stats.server_records_dropped >= kSent;
  })) << work_->GetStats().records_received
      << " + " << work_->GetStats().server_records_dropped;
  work_->StopWork();
  const TraceStats stats = work_->GetStats();
  // The sleeper's queue did drop, under its own name.
  EXPECT_NE(ServerLog().find("; queue of client 127.0.0.1:"), std::string::npos);
  EXPECT_EQ(std::uint64_t(StoredRecords()) + stats.server_records_dropped, std::uint64_t(kSent));
  EXPECT_EQ(RecordsMissingOnLine(stats), 0u);
  EXPECT_EQ(stats.records_lost_queue_full, 0u);
}

// Trace server queues that hold every record a test sends: whatever the speed of the machine,
// none of them drops, so only the capture's receive queue can.
class RoomyServerQueuesTest : public ServerLossesTest {
 protected:
  RoomyServerQueuesTest() { queue_capacity_ = std::size_t{1} << 18; }
};

// After the first record is stored, the store's writer is held (its database lock is taken)
// while the modem sends more than the receive queue holds, with 4 numbers missing on its line
// among them: the receive queue drops 100000 records (a step too large for the 16-bit number
// to measure) around the 4, and the 4 are still counted on the line, neither hidden behind the
// drop nor shown as a restart.
TEST_F(RoomyServerQueuesTest, AReceiveQueueDropBesideALineGapIsCountedAtItsPlace) {
  constexpr int kNumbers = 230004;
  // A bound, not a speed: the sanitised build on a busy machine relays and stores that many
  // records in tens of seconds.
  constexpr auto kRecordsWait = 120s;
  constexpr int kGapFirst = 50001, kGapLast = 50004;
  device_.Play(testkit::SizedModemMessage(40, 1));
  ASSERT_TRUE(WaitUntil([&] { return ModemRows() == 1; }));
  {
    const DbLock writer_held(*GetLogDb());
    for (int i = 2; i <= kNumbers; ++i) {
      if (i < kGapFirst || i > kGapLast)
        device_.Play(testkit::SizedModemMessage(40, static_cast<std::uint16_t>(i)));
    }
    ASSERT_TRUE(
        WaitUntil([&] { return work_->GetStats().records_received == kNumbers - 4; }, kRecordsWait))
        << work_->GetStats().records_received << " received, "
        << work_->GetStats().server_records_dropped << " dropped by the trace server";
    ASSERT_EQ(work_->ReceiveQueueDrops(), 100000u);
  }
  TraceStats stats;
  ASSERT_TRUE(WaitUntil(
      [&] {
        stats = work_->GetStats();
        return ModemRows() + stats.records_lost_queue_full == std::uint64_t(kNumbers - 4);
      },
      kRecordsWait))
      << ModemRows() << " + " << stats.records_lost_queue_full;
  work_->StopWork();
  stats = work_->GetStats();
  EXPECT_EQ(stats.records_lost_queue_full, work_->ReceiveQueueDrops());
  EXPECT_EQ(RecordsMissingOnLine(stats), 4u);
  EXPECT_EQ(stats.gaps_unmeasured, 0u);
  EXPECT_EQ(QueryInt(store_->StorePath(),
                     "select count(*) from Tracelens where Content like '%restart%'"),
            0);
  EXPECT_EQ(LossReasons(stats)[0],
            std::to_string(stats.records_lost_queue_full) + " records lost (receive queue full)");
  EXPECT_EQ(LossReasons(stats)[1], "4 records missing on the line (sequence gaps)");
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
