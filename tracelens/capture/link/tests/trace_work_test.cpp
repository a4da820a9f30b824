/*
 * Drives whole captures through the fixture's scripted server and checks what reaches the store,
 * the counters, the host's recorded callbacks and the server itself. A typical test connects, lets
 * the server send records or issues a command, then waits on a condition with WaitUntil, because
 * receiving, storing and dispatching run on other threads. Tests that query the store file or read
 * the log call StopWork first, so that the threads writing them have finished. Where something
 * must not happen, a test first waits for proof that the cause was handled, or sleeps briefly.
 */
#include "tracelens/capture/link/trace_work.h"

#include <gtest/gtest.h>

#include "jotline/jotline_test_hooks.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/link/tests/trace_work_fixture.h"

namespace qn::test {
namespace {

// The count is above 65536 on purpose: the 16-bit SqeNum wraps inside the stream, while IndexId
// must go on counting.
TEST_F(TraceWorkTest, CapturesEveryRecordIntoTheStoreNumberedInOrder) {
  constexpr int kRecords = 100000;
  StartConnected();
  // The server learns this name from the block StartConnect sends before any record.
  EXPECT_EQ(server_.ClientName(), "Tracelens");
  server_.StartStreaming(kRecords, 20);
  // Waits on the store and not on records_received, which rises before a record is even queued for
  // the store.
  ASSERT_TRUE(WaitUntil([&] { return store_->LastIndexId() == kRecords; }, 120000ms));
  work_->StopWork();

  // Record n of the stream carries n in TimeInfo and n + 1 in SqeNum: row n + 1 must hold
  // exactly record n, whole (a partial or merged record is rejected or malformed).
  const std::string path = store_->StorePath();
  EXPECT_EQ(QueryInt(path, "select count(*) from Tracelens"), kRecords);
  EXPECT_EQ(QueryInt(path, "select min(IndexId) from Tracelens"), 1);
  EXPECT_EQ(QueryInt(path, "select max(IndexId) from Tracelens"), kRecords);
  // Row 1 holds TimeInfo 0 and row 100000 holds 99999; one lost, doubled or swapped record breaks
  // the match for the rows it displaces.
  EXPECT_EQ(QueryInt(path, "select count(*) from Tracelens where TimeInfo != IndexId - 1"), 0);
  // Row 65535 carries 65535, row 65536 carries 0 and row 65537 carries 1.
  EXPECT_EQ(QueryInt(path, "select count(*) from Tracelens where SqeNum != IndexId % 65536"), 0);
  EXPECT_EQ(QueryInt(path, "select count(*) from Tracelens where TRaceId != 2"), 0);
  EXPECT_EQ(QueryInt(path, "select RowCount from TotalCount where IndexId = 2"), kRecords);
  // The counters follow the record's way: received, refused by the splitter, dropped by the full
  // queue, malformed, not stored. A failure here names the stage that lost records.
  EXPECT_EQ(work_->GetStats().records_received, std::uint64_t{kRecords});
  EXPECT_EQ(work_->RecordsRejected(), 0u);
  EXPECT_EQ(work_->ReceiveQueueDrops(), 0u);
  EXPECT_EQ(store_->RecordsMalformed(), 0u);
  EXPECT_EQ(store_->RowsNotStored(), 0u);
}

// Without a port set, serverInfor serverPort names the server; a value that is no TCP port is
// told, not taken for its leading digits or for the default port.
TEST_F(TraceWorkTest, ServerPortThatIsNoTcpPortIsToldInsteadOfConnecting) {
  const std::string ini = (program_dir_ / "qnDownLoadCfg.ini").string();
  // Each value is wrong in its own way: letters after digits, text after a number that would be a
  // valid port, and a clean number above 65535, which cut to 16 bits would pass as port 4464.
  for (const std::string value : {"12abc", "23936# note", "70000"}) {
    SCOPED_TRACE(value);
    testing::WriteFile(ini, "[serverInfor]\nserverPort=" + value + "\n");
    // Port 0 counts as not set, so the ini file is consulted; any other value would win over it.
    work_->SetServerPort(0);
    EXPECT_FALSE(work_->StartWork("Com3"));
    EXPECT_EQ(work_->StartFailure(), "Cannot connect to the trace server: serverPort=" + value +
                                         " in [serverInfor] of " + ini +
                                         " is not a TCP port (1..65535)");
  }
}

TEST_F(TraceWorkTest, StopWhileTheServerStreamsKeepsEveryRecordReceived) {
  StartConnected();
  server_.StartStreaming(1u << 30, 40);  // far more than the test waits for
  // A few thousand records make sure the stop falls into a running stream and not before its first
  // record.
  ASSERT_TRUE(WaitUntil([&] { return work_->GetStats().records_received > 5000; }));
  work_->StopWork();  // joins every link thread and the store's writer; a hang fails the test
  EXPECT_FALSE(work_->IsConnected());
  // Read only after StopWork has joined the receive thread; an earlier reading could be lower than
  // the number of rows stored.
  const auto received = static_cast<int>(work_->GetStats().records_received);
  // The row count can equal the received count only if the queue dropped nothing, since records
  // are counted before they are pushed.
  EXPECT_EQ(work_->ReceiveQueueDrops(), 0u);
  EXPECT_EQ(store_->LastIndexId(), received);
  const std::string path = store_->StorePath();
  EXPECT_EQ(QueryInt(path, "select count(*) from Tracelens"), received);
  EXPECT_EQ(QueryInt(path, "select count(*) from Tracelens where TimeInfo != IndexId - 1"), 0);
  // The stop wakes the receive thread with the same kClosed a real loss gives; only the stopping
  // flag, set beforehand, keeps it from being reported.
  EXPECT_TRUE(host_.Get(&RecordingHost::lost).empty()) << "a requested stop is no loss";
}

TEST_F(TraceWorkTest, LostConnectionIsReportedOnceAndCommandsFailAtOnce) {
  StartConnected();
  server_.CloseClient();
  ASSERT_TRUE(WaitUntil([&] { return !host_.Get(&RecordingHost::lost).empty(); }));
  EXPECT_FALSE(work_->IsConnected());
  // With an hour per wait, only a refused first send lets the test go on; waiting for an
  // acknowledgement would hang it.
  const auto outcome = SendUeCommand(*work_, 6, UE_CMD_LOG_MAX_SIZE, LogMaxSizePayload(1024), true,
                                     0, std::chrono::hours(1));
  EXPECT_EQ(outcome.result, UeCommandResult::kNotConnected);
  std::this_thread::sleep_for(50ms);  // room for a second report, which must not come
  // Receive and send thread can both notice the end of one connection, but only the first to
  // report reaches the host.
  EXPECT_EQ(host_.Get(&RecordingHost::lost).size(), 1u);
}

// A record the link refuses leaves a counted line in the application log, with its reason.
TEST_F(TraceWorkTest, RecordsTheLinkRefusesAreCountedInTheApplicationLog) {
  StartConnected();
  Bytes bad = MakeTraceRecord(0x12, Bytes(4, 0x44));
  // An empty message has Length 10, so four body bytes make it 14; 13 contradicts the outer record
  // length, which stays right.
  bad[20] = 13;  // the device message's Length one short of the record's
  // The good record behind the bad one shows that a refusal costs one record and leaves the stream
  // in step.
  ASSERT_TRUE(server_.SendRecords({bad, MakeTraceRecord(0x12, Bytes(4, 0x45))}));
  // Records are split in order, so once the good one is counted the bad one has been judged.
  ASSERT_TRUE(WaitUntil([&] { return work_->GetStats().records_received == 1; }));
  // Log lines about refusals are spaced out while the link runs; disconnecting writes the
  // outstanding total regardless of the spacing.
  work_->StopWork();
  EXPECT_EQ(work_->RecordsRejected(), 1u);
  ASSERT_TRUE(WaitJotlineIdleForTest(5s));
  std::string log;
  // The log's file name does not matter here: the text of all files below the folder is joined and
  // searched.
  for (const auto& entry : fs::recursive_directory_iterator(program_dir_ / "LogTmpData")) {
    if (entry.is_regular_file()) log += testing::ReadFile(entry.path());
  }
  // The closing 1 is the count for this reason, which follows the reason's name; the first 1 is
  // the total over all reasons.
  EXPECT_NE(log.find("link refused 1 records so far; device message length disagrees with the "
                     "record length 1"),
            std::string::npos)
      << log;
}

// A send that fails (here: a server that reads nothing, so a send times out) ends the link:
// it is reported once, and the send thread stops instead of failing every queued frame.
TEST_F(TraceWorkTest, FailedSendEndsTheLinkAndIsReportedOnce) {
  test::SilentPeer peer;
  work_->SetServerPort(peer.Port());
  ASSERT_TRUE(work_->StartWork("Com3"));
  const Bytes frame = MakeTraceRecord(0x6, Bytes(4000, 1));
  // SendFrame only queues; it is the send thread that gets stuck once the socket buffers are full
  // and gives up after kSendTimeout.
  for (int i = 0; i < 4000; ++i) work_->SendFrame(frame);  // 16 MB: more than loopback holds
  ASSERT_TRUE(WaitUntil([&] { return !host_.Get(&RecordingHost::lost).empty(); }));
  EXPECT_FALSE(work_->IsConnected());
  std::this_thread::sleep_for(50ms);  // room for more failures or reports, which must not come
  EXPECT_EQ(host_.Get(&RecordingHost::lost).size(), 1u);
  // Many frames are still queued at this point, yet one failure is counted because the send loop
  // returns after it.
  EXPECT_EQ(work_->SendFailures(), 1u);
}

TEST_F(TraceWorkTest, CommandAcknowledgedAtOnceIsSentOnce) {
  server_.SetAckTraceId(UE_RPT_ACK);
  StartConnected();
  const auto outcome =
      SendUeCommand(*work_, 6, UE_CMD_LOG_MAX_SIZE, LogMaxSizePayload(1024), true, 0);
  EXPECT_EQ(outcome.result, UeCommandResult::kAcknowledged);
  EXPECT_EQ(outcome.sends, 1);
  ASSERT_TRUE(server_.WaitForReceived(1, kWait));
  // The server keeps the record without its first 16 bytes. 0x0C is 10 plus two payload bytes, 76
  // 00 50 00 is 0x50007 << 4 | 6 in little-endian order, and the last two bytes are 1024.
  const Bytes expected = {0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x76,
                          0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};
  EXPECT_EQ(server_.Received().at(0), expected);
}

TEST_F(TraceWorkTest, CommandNeverAcknowledgedIsSentThreeTimes) {
  StartConnected();
  const auto outcome =
      SendUeCommand(*work_, 6, UE_CMD_LOG_MAX_SIZE, LogMaxSizePayload(1024), true, 0, 20ms);
  EXPECT_EQ(outcome.result, UeCommandResult::kNotAcknowledged);
  EXPECT_EQ(UeCommandResultText(outcome.result), "Please Check UE Status.");
  ASSERT_TRUE(server_.WaitForReceived(3, kWait));
  // Longer than two of the 20 ms waits, so a fourth send would have shown up by now.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server_.Received().size(), 3u);
}

TEST_F(TraceWorkTest, CommandWithoutWorkIsNotConnected) {
  // No StartConnected here: the send is refused because the work was never started.
  const auto outcome = SendUeCommand(*work_, 6, UE_CMD_HEARTBEAT, {}, false, 0);
  EXPECT_EQ(outcome.result, UeCommandResult::kNotConnected);
}

TEST_F(TraceWorkTest, AssertReportAsksForAMemoryDump) {
  StartConnected();
  // The test sends no command itself; the one the server receives is the reaction to this report.
  SendReport(UE_RPT_ASSERT, {});
  ASSERT_TRUE(server_.WaitForReceived(1, kWait));
  // Without payload the Length is 10, and 46 00 50 00 is 0x50004 << 4 | 6, the memory dump
  // command.
  const Bytes expected = {0, 0, 0, 0, 0x0A, 0x00, 0x00, 0x00, 0x46, 0x00, 0x50, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(server_.Received().at(0), expected);
  EXPECT_EQ(host_.Get(&RecordingHost::kills)[IDT_UE_FILTER_SEND], 1);
}

TEST_F(TraceWorkTest, ReportsOutsideTheControlRangeChangeNothing) {
  StartConnected();
  SendReport(0x6000A, {});
  SendReport(0x60003, {});
  // Both reports must have been dispatched first, otherwise the empty lists below would only show
  // that nothing had happened yet.
  ASSERT_TRUE(WaitUntil([&] { return Dispatched() == 2; }));
  EXPECT_TRUE(host_.Get(&RecordingHost::kills).empty());
  EXPECT_TRUE(host_.Get(&RecordingHost::timers).empty());
}

TEST_F(TraceWorkTest, VersionReportSwitchesToThatVersionsFormats) {
  // The format file has to exist before the report arrives, as the switch happens while the report
  // is handled.
  WriteLogInfo(program_dir_ / "V200", "V200");
  StartConnected();
  SendReport(UE_RPT_VERSION, {'V', '2', '0', '0', 0});
  ASSERT_TRUE(WaitUntil([&] { return work_->VersionState().version_reports == 1; }));
  const auto state = work_->VersionState();
  EXPECT_EQ(state.ue_version, "V200");
  EXPECT_EQ(state.log_info_version, "V200");
  EXPECT_FALSE(state.unconfirmed);
  EXPECT_FALSE(store_->VersionUnconfirmed());
  EXPECT_EQ(dict_.LogInfoVersion(), "V200");
  EXPECT_TRUE(host_.Get(&RecordingHost::version_boxes).empty());
  // The version report also starts the periodic commands: the heartbeat every 10 s and the filter
  // every 2 s.
  EXPECT_EQ(host_.Get(&RecordingHost::timers)[IDT_UE_HEARTBEAT], 10000ms);
  EXPECT_EQ(host_.Get(&RecordingHost::timers)[IDT_UE_FILTER_SEND], 2000ms);
}

TEST_F(TraceWorkTest, UnknownVersionIsToldOncePerConnect) {
  StartConnected();
  SendReport(UE_RPT_VERSION, {'V', '9', '9', '9', 0});
  SendReport(UE_RPT_VERSION, {'V', '9', '9', '9', 0});
  ASSERT_TRUE(WaitUntil([&] { return work_->VersionState().version_reports == 2; }));
  // One entry for two reports; its text pairs the version still in use, V100, with the unknown one
  // reported.
  EXPECT_EQ(host_.Get(&RecordingHost::version_boxes), std::vector<std::string>{"V100/V999"});
  EXPECT_TRUE(work_->VersionState().unconfirmed);
  EXPECT_TRUE(store_->VersionUnconfirmed());
}

TEST_F(TraceWorkTest, VersionTextNeverLeavesTheProgramFolder) {
  // A format file outside the program folder that a "../" version would reach.
  const fs::path outside = program_dir_.parent_path() / (program_dir_.filename().string() + "_x");
  // The target must really exist: if it did not, loading would fail anyway and the test would pass
  // without checking the path.
  WriteLogInfo(outside, "EVIL");
  const std::string version = "../" + outside.filename().string();
  StartConnected();
  Bytes body(version.begin(), version.end());
  body.push_back(0);
  SendReport(UE_RPT_VERSION, body);
  ASSERT_TRUE(WaitUntil([&] { return work_->VersionState().version_reports == 1; }));
  // V100 still being loaded shows that the outside file, which calls itself EVIL, was not read.
  EXPECT_EQ(dict_.LogInfoVersion(), "V100");
  EXPECT_TRUE(work_->VersionState().unconfirmed);
  fs::remove_all(outside);
}

TEST_F(TraceWorkTest, CellMeasurementsOfOneToFourCellsAreKept) {
  // The measurement store is shared by the whole process, so cells left by an earlier test would
  // spoil the count.
  GetMeasurementStore().ClearCellMeas();
  StartConnected();
  const CellMeasCell cell{};
  const std::vector<CellMeasCell> one(1, cell), five(5, cell);
  ASSERT_TRUE(server_.SendRecords(
      {MakeTraceRecord(UE_RPT_CELL_MEAS << 4 | 9, BuildCellMeasPayload(one)),
       MakeTraceRecord(UE_RPT_CELL_MEAS << 4 | 9, BuildCellMeasPayload(five))}));
  ASSERT_TRUE(WaitUntil([&] { return Dispatched() == 2; }));
  // Both reports were dispatched, so 1 means that the five-cell report was ignored whole: it was
  // neither cut to four cells nor put in place of the first.
  EXPECT_EQ(GetMeasurementStore().CopyCellMeas().size(), 1u);
}

}  // namespace
}  // namespace qn::test
