#include "tracelens/capture/link/trace_work.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/byte_reader.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/link/tests/fake_trace_server.h"
#include "tracelens/capture/link/tests/recording_store.h"

namespace qn {
namespace {

using namespace std::chrono_literals;
using test::FakeTraceServer;
using test::MakeTraceRecord;
using test::RecordingStore;
namespace fs = std::filesystem;

constexpr auto kWait = 10000ms;  // only a fault makes a test wait this long

template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds timeout = kWait) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class RecordingHost final : public TraceWorkHost {
 public:
  void OnLinkLost(const std::string& reason) override {
    std::lock_guard lock(mutex_);
    lost.push_back(reason);
  }
  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t>) override {
    std::lock_guard lock(mutex_);
    trace_words.push_back(trace_word);
  }
  void SetViewTimer(int id, std::chrono::milliseconds period) override {
    std::lock_guard lock(mutex_);
    timers[id] = period;
  }
  void KillViewTimer(int id) override {
    std::lock_guard lock(mutex_);
    timers.erase(id);
    ++kills[id];
  }
  void OnUeVersionReport(const std::string& loaded, const std::string& reported) override {
    std::lock_guard lock(mutex_);
    version_boxes.push_back(loaded + "/" + reported);
  }
  template <typename T>
  T Get(T RecordingHost::*member) {
    std::lock_guard lock(mutex_);
    return this->*member;
  }

  std::vector<std::string> lost;
  std::vector<std::uint32_t> trace_words;
  std::map<int, std::chrono::milliseconds> timers;
  std::map<int, int> kills;
  std::vector<std::string> version_boxes;

 private:
  std::mutex mutex_;
};

class TraceWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qn_link_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    program_dir_ = pattern;
    WriteLogInfo(program_dir_, "V100");
    DecodeDictSources sources;
    sources.program_dir = program_dir_;
    dict_.Init(sources);
    work_ = std::make_unique<CTraceWork>(store_, host_, dict_, program_dir_);
    work_->SetServerPort(server_.Port());
  }
  void TearDown() override {
    work_.reset();
    fs::remove_all(program_dir_);
  }
  static void WriteLogInfo(const fs::path& folder, const std::string& version) {
    fs::create_directories(folder);
    std::ofstream(folder / "loginfo.info") << "softVer:" << version << "\n";
  }
  void StartConnected() {
    ASSERT_TRUE(work_->StartWork("Com3")) << "no connection";
    ASSERT_TRUE(server_.WaitForClient(kWait));
  }
  // A class-7 report with `body` from the server.
  void SendReport(std::uint32_t trace_id, const Bytes& body) {
    ASSERT_TRUE(server_.SendRecords({MakeTraceRecord(trace_id << 4 | 7,
                                                     BuildReportPayload(0, body))}));
  }
  std::size_t Dispatched() { return host_.Get(&RecordingHost::trace_words).size(); }

  fs::path program_dir_;
  FakeTraceServer server_;
  RecordingStore store_;
  RecordingHost host_;
  CDecodeDict dict_;
  std::unique_ptr<CTraceWork> work_;
};

TEST_F(TraceWorkTest, CapturesEveryRecordWholeAndInOrder) {
  constexpr std::uint64_t kRecords = 100000;
  constexpr std::size_t kPayload = 20;
  StartConnected();
  EXPECT_EQ(server_.ClientName(), "Tracelens");
  server_.StartStreaming(kRecords, kPayload);
  ASSERT_TRUE(WaitUntil([&] { return store_.RowCount() == kRecords; }, 60000ms));
  work_->StopWork();

  const auto rows = store_.Rows();
  ASSERT_EQ(rows.size(), kRecords);
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    const Bytes& row = rows[i];
    ASSERT_EQ(row.size(), 32 + kPayload) << i;  // never partial, never two merged
    ByteReader in(row);
    std::uint32_t index_id = 0, sequence = 0;
    in.ReadU32(index_id);
    in.Seek(32);
    in.ReadU32(sequence);
    ASSERT_EQ(index_id, i + 1);
    ASSERT_EQ(sequence, i) << "records out of order or lost";
  }
  EXPECT_EQ(work_->GetStats().records_received, kRecords);
  EXPECT_EQ(work_->RecordsRejected(), 0u);
}

TEST_F(TraceWorkTest, StopWhileTheServerStreamsKeepsEveryRecordReceived) {
  StartConnected();
  server_.StartStreaming(1u << 30, 40);  // far more than the test waits for
  ASSERT_TRUE(WaitUntil([&] { return store_.RowCount() > 5000; }));
  work_->StopWork();  // joins every link thread and the store's writer; a hang fails the test
  EXPECT_FALSE(work_->IsConnected());
  const std::uint64_t received = work_->GetStats().records_received;
  EXPECT_EQ(store_.RowCount(), received);
  EXPECT_TRUE(host_.Get(&RecordingHost::lost).empty()) << "a requested stop is no loss";
}

TEST_F(TraceWorkTest, LostConnectionIsReportedOnceAndCommandsFailAtOnce) {
  StartConnected();
  server_.CloseClient();
  ASSERT_TRUE(WaitUntil([&] { return !host_.Get(&RecordingHost::lost).empty(); }));
  EXPECT_FALSE(work_->IsConnected());
  const auto outcome = SendUeCommand(*work_, 6, UE_CMD_LOG_MAX_SIZE, LogMaxSizePayload(1024),
                                     true, 0, std::chrono::hours(1));
  EXPECT_EQ(outcome.result, UeCommandResult::kNotConnected);
  std::this_thread::sleep_for(50ms);  // room for a second report, which must not come
  EXPECT_EQ(host_.Get(&RecordingHost::lost).size(), 1u);
}

TEST_F(TraceWorkTest, CommandAcknowledgedAtOnceIsSentOnce) {
  server_.SetAckTraceId(UE_RPT_ACK);
  StartConnected();
  const auto outcome =
      SendUeCommand(*work_, 6, UE_CMD_LOG_MAX_SIZE, LogMaxSizePayload(1024), true, 0);
  EXPECT_EQ(outcome.result, UeCommandResult::kAcknowledged);
  EXPECT_EQ(outcome.sends, 1);
  ASSERT_TRUE(server_.WaitForReceived(1, kWait));
  const Bytes expected = {0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
                          0x76, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};
  EXPECT_EQ(server_.Received().at(0), expected);
}

TEST_F(TraceWorkTest, CommandNeverAcknowledgedIsSentThreeTimes) {
  StartConnected();
  const auto outcome =
      SendUeCommand(*work_, 6, UE_CMD_LOG_MAX_SIZE, LogMaxSizePayload(1024), true, 0, 20ms);
  EXPECT_EQ(outcome.result, UeCommandResult::kNotAcknowledged);
  EXPECT_EQ(UeCommandResultText(outcome.result), "Please Check UE Status.");
  ASSERT_TRUE(server_.WaitForReceived(3, kWait));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server_.Received().size(), 3u);
}

TEST_F(TraceWorkTest, CommandWithoutWorkIsNotConnected) {
  const auto outcome = SendUeCommand(*work_, 6, UE_CMD_HEARTBEAT, {}, false, 0);
  EXPECT_EQ(outcome.result, UeCommandResult::kNotConnected);
}

TEST_F(TraceWorkTest, AssertReportAsksForAMemoryDump) {
  StartConnected();
  SendReport(UE_RPT_ASSERT, {});
  ASSERT_TRUE(server_.WaitForReceived(1, kWait));
  const Bytes expected = {0, 0, 0, 0, 0x0A, 0x00, 0x00, 0x00, 0x46, 0x00, 0x50, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(server_.Received().at(0), expected);
  EXPECT_EQ(host_.Get(&RecordingHost::kills)[IDT_UE_FILTER_SEND], 1);
}

TEST_F(TraceWorkTest, ReportsOutsideTheControlRangeChangeNothing) {
  StartConnected();
  SendReport(0x6000A, {});
  SendReport(0x60003, {});
  ASSERT_TRUE(WaitUntil([&] { return Dispatched() == 2; }));
  EXPECT_TRUE(host_.Get(&RecordingHost::kills).empty());
  EXPECT_TRUE(host_.Get(&RecordingHost::timers).empty());
}

TEST_F(TraceWorkTest, VersionReportSwitchesToThatVersionsFormats) {
  WriteLogInfo(program_dir_ / "V200", "V200");
  StartConnected();
  SendReport(UE_RPT_VERSION, {'V', '2', '0', '0', 0});
  ASSERT_TRUE(WaitUntil([&] { return work_->VersionState().version_reports == 1; }));
  const auto state = work_->VersionState();
  EXPECT_EQ(state.ue_version, "V200");
  EXPECT_EQ(state.log_info_version, "V200");
  EXPECT_FALSE(state.unconfirmed);
  EXPECT_FALSE(store_.Unconfirmed());
  EXPECT_EQ(dict_.LogInfoVersion(), "V200");
  EXPECT_TRUE(host_.Get(&RecordingHost::version_boxes).empty());
  EXPECT_EQ(host_.Get(&RecordingHost::timers)[IDT_UE_HEARTBEAT], 10000ms);
  EXPECT_EQ(host_.Get(&RecordingHost::timers)[IDT_UE_FILTER_SEND], 2000ms);
}

TEST_F(TraceWorkTest, UnknownVersionIsToldOncePerConnect) {
  StartConnected();
  SendReport(UE_RPT_VERSION, {'V', '9', '9', '9', 0});
  SendReport(UE_RPT_VERSION, {'V', '9', '9', '9', 0});
  ASSERT_TRUE(WaitUntil([&] { return work_->VersionState().version_reports == 2; }));
  EXPECT_EQ(host_.Get(&RecordingHost::version_boxes), std::vector<std::string>{"V100/V999"});
  EXPECT_TRUE(work_->VersionState().unconfirmed);
  EXPECT_TRUE(store_.Unconfirmed());
}

TEST_F(TraceWorkTest, VersionTextNeverLeavesTheProgramFolder) {
  // A format file outside the program folder that a "../" version would reach.
  const fs::path outside = program_dir_.parent_path() / (program_dir_.filename().string() + "_x");
  WriteLogInfo(outside, "EVIL");
  const std::string version = "../" + outside.filename().string();
  StartConnected();
  Bytes body(version.begin(), version.end());
  body.push_back(0);
  SendReport(UE_RPT_VERSION, body);
  ASSERT_TRUE(WaitUntil([&] { return work_->VersionState().version_reports == 1; }));
  EXPECT_EQ(dict_.LogInfoVersion(), "V100");
  EXPECT_TRUE(work_->VersionState().unconfirmed);
  fs::remove_all(outside);
}

TEST(VersionFolder, AcceptsOneComponentOfTheSafeCharacters) {
  struct Case {
    const char* version;
    bool safe;
  };
  const Case cases[] = {{"QN7300_V1.2-rc", true}, {"", false},        {".", false},
                        {"..", false},            {"a/b", false},     {"../x", false},
                        {"v 1", false},           {"v\\1", false}};
  for (const auto& c : cases) EXPECT_EQ(IsSafeVersionFolder(c.version), c.safe) << c.version;
}

TEST_F(TraceWorkTest, CellMeasurementsOfOneToFourCellsAreKept) {
  GetMeasurementStore().ClearCellMeas();
  StartConnected();
  const CellMeasCell cell{};
  const std::vector<CellMeasCell> one(1, cell), five(5, cell);
  ASSERT_TRUE(server_.SendRecords({MakeTraceRecord(UE_RPT_CELL_MEAS << 4 | 9,
                                                   BuildCellMeasPayload(one)),
                                   MakeTraceRecord(UE_RPT_CELL_MEAS << 4 | 9,
                                                   BuildCellMeasPayload(five))}));
  ASSERT_TRUE(WaitUntil([&] { return Dispatched() == 2; }));
  EXPECT_EQ(GetMeasurementStore().CopyCellMeas().size(), 1u);
}

}  // namespace
}  // namespace qn
