/*
 * Drives a real AutoTestRunner against a fake modem, a temporary store and a recording observer,
 * with a fake clock in all tests but one. A test connects the modem and runner, starts a run,
 * waits for the observer's finished call and then calls StopRun to join before it reads results.
 * Pauses and delays move the fake clock, while waits for replies and primitives pass in real time,
 * so a time-out costs a test its full length but leaves the logged times unchanged. The tests pin
 * results, stored rows, time stamps, and how a run stops or is refused.
 */
#include "tracelens/autotest/autotest_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "tracelens/autotest/result_store.h"
#include "tracelens/autotest/tests/fake_modem.h"
#include "tracelens/autotest/tests/run_fixtures.h"
#include "tracelens/autotest/tests/store_fixture.h"

namespace qn::autotest {
namespace {

using testing::Case;
using testing::FakeModem;
using testing::kPrimA;
using testing::PrimitiveRecordBytes;
using testing::RecordingObserver;
using testing::TempStore;
using testing::Top;

constexpr int kLong = 20000;  // a time-out that a passing expectation never reaches
constexpr int kShort = 200;   // a time-out that a failing expectation runs into

// What the fake modem does on each command. kOkTwice sends one reply too many, and kOkAndPrimitive
// also hands the runner a primitive record.
enum class Modem { kOk, kSilent, kOkTwice, kOkAndPrimitive };

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w_->store.db().IsOpen()); }
  void TearDown() override {
    runner_.reset();  // before the observer and store it reports to
    modem_.reset();
  }

  // Starts the fake modem and the runner (with `clock`, else the fake clock) on its port.
  void Connect(Modem modem, RunClock* clock = nullptr) {
    // The modem comes first because its path is the port that the runner opens.
    modem_ = std::make_unique<FakeModem>(Script(modem));
    ASSERT_TRUE(modem_->Ok());
    runner_ = std::make_unique<AutoTestRunner>(w_->observer, clock ? *clock : w_->clock, &w_->db);
    // Set before a run can send a command, since the kOkAndPrimitive script calls the runner
    // through this pointer.
    for_modem_ = runner_.get();
    ASSERT_EQ(runner_->OpenAtPort(modem_->path()), SerialStatus::kOk);
  }

  FakeModem::Script Script(Modem modem) {
    switch (modem) {
      case Modem::kOk:
        return FakeModem::AnswerOk();
      case Modem::kSilent:
        return FakeModem::Silent();
      case Modem::kOkTwice:
        return [](const std::string&) { return std::string("OK\r\nOK\r\n"); };
      case Modem::kOkAndPrimitive:
        // The primitive reaches the runner by the trace link while the reply is under way.
        return [this](const std::string&) {
          // The record is handed over before the reply text is returned, so the runner has the
          // primitive before this "OK" can reach it. 77 is the row index that ends up in the case
          // log.
          for_modem_.load()->OnPrimitiveRecord(PrimitiveRecordBytes(77, 0x1234, 0x0056));
          return std::string("OK\r\n");
        };
    }
    return FakeModem::Silent();
  }

  // Runs the cases once per cycle in list order and returns the summary. It uses EXPECT because
  // the fatal ASSERT macros need a function returning void; if no summary arrives, the test fails
  // and the caller gets a default one.
  RunSummary RunToEnd(const std::vector<CaseInfo>& cases, int cycles = 1) {
    std::vector<int> positions(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) positions[i] = static_cast<int>(i);
    const StartResult started = runner_->StartRun(cases, positions, cycles);
    EXPECT_TRUE(started.started) << started.message;
    std::optional<RunSummary> summary = w_->observer.WaitFinished();
    EXPECT_TRUE(summary.has_value());
    // The finished call comes from the run itself, so the join is still needed before a test reads
    // the runner's state.
    runner_->StopRun();  // joins
    return summary.value_or(RunSummary{});
  }

  // A new store, clock and observer, as for a first run.
  void Fresh() {
    // The runner holds the observer, the clock and the store of the old World, so it has to go
    // before that World is replaced.
    runner_.reset();
    modem_.reset();
    w_ = std::make_unique<World>();
  }

  // The member order matters: db is built on store, so store must be constructed before it and
  // destroyed after it. The clock starts at 10:00:00 on 2026-12-17, which gives the first stamp
  // 2026_12_17_10_00_00.
  struct World {
    TempStore store;
    CAutoTestDb db{store.db()};
    FakeRunClock clock{testing::LocalWallTime(2026, 12, 17, 10, 0, 0)};
    RecordingObserver observer;
  };
  // Declared before the modem and runner so that it is destroyed after them.
  std::unique_ptr<World> w_ = std::make_unique<World>();
  std::unique_ptr<FakeModem> modem_;
  std::unique_ptr<AutoTestRunner> runner_;
  // Atomic because the modem's script may read it on a thread other than the one that sets it.
  std::atomic<AutoTestRunner*> for_modem_{nullptr};
};

// One table row: a single case in a single top case, the modem's behaviour, and the outcome. An
// empty list of replies or primitives counts as success for its side, which is why the "AT
// time-out" row still expects a good msg_result.
struct RunRow {
  const char* name;
  Modem modem;
  std::vector<RevItem> replies;
  std::vector<RevMsgItem> primitives;
  int cycles;
  bool stop_at_command;
  // Expected:
  RunEnd end;
  CaseState at_result, msg_result, top_state;
  std::vector<std::string> log;  // texts of the last pass's log, sorted
  std::vector<std::string> stamps;
  // Counts finished passes of the one top case; a stopped pass adds nothing. It is also the
  // expected number of results and the expected test_count.
  std::size_t completed_top_cases;
};

// The last two rows guard the matching rules. In the duplicate row the second "OK" must not
// satisfy the expectation for "+CGATT: 1", which therefore times out. In the last row PRIM_A is
// awaited twice but arrives once, so one expectation passes and the other times out. The stop row
// waits 600000 ms, so only the stop can end it in reasonable time.
const RunRow kRuns[] = {
    {"success",
     Modem::kOkAndPrimitive,
     {{"OK", kLong}},
     {{kPrimA, "PRIM_A", kLong}},
     1,
     false,
     RunEnd::kCompleted,
     CaseState::kSuccess,
     CaseState::kSuccess,
     CaseState::kSuccess,
     {"AT:  OK", "Message: PRIM_A"},
     {"2026_12_17_10_00_00"},
     1},
    {"AT time-out",
     Modem::kSilent,
     {{"OK", kShort}},
     {},
     1,
     false,
     RunEnd::kCompleted,
     CaseState::kFail,
     CaseState::kSuccess,
     CaseState::kFail,
     {"AT:  OK TimeOut"},
     {"2026_12_17_10_00_00"},
     1},
    {"primitive time-out",
     Modem::kOk,
     {{"OK", kLong}},
     {{kPrimA, "PRIM_A", kShort}},
     1,
     false,
     RunEnd::kCompleted,
     CaseState::kSuccess,
     CaseState::kFail,
     CaseState::kFail,
     {"AT:  OK", "Message: PRIM_A TimeOut"},
     {"2026_12_17_10_00_00"},
     1},
    {"stop during a wait",
     Modem::kSilent,
     {{"OK", 600000}},
     {{kPrimA, "PRIM_A", 600000}},
     1,
     true,
     RunEnd::kStopped,
     CaseState::kIdle,
     CaseState::kIdle,
     CaseState::kIdle,
     {},
     {"2026_12_17_10_00_00"},
     0},
    {"three cycles",
     Modem::kOk,
     {{"OK", kLong}},
     {},
     3,
     false,
     RunEnd::kCompleted,
     CaseState::kSuccess,
     CaseState::kSuccess,
     CaseState::kSuccess,
     {"AT:  OK"},
     {"2026_12_17_10_00_00", "2026_12_17_10_00_00_1", "2026_12_17_10_00_00_2"},
     3},
    {"empty case",
     Modem::kSilent,
     {},
     {},
     1,
     false,
     RunEnd::kCompleted,
     CaseState::kSuccess,
     CaseState::kSuccess,
     CaseState::kSuccess,
     {},
     {"2026_12_17_10_00_00"},
     1},
    {"duplicate OK must not pass",
     Modem::kOkTwice,
     {{"OK", kLong}, {"+CGATT: 1", kShort}},
     {},
     1,
     false,
     RunEnd::kCompleted,
     CaseState::kFail,
     CaseState::kSuccess,
     CaseState::kFail,
     {"AT:  +CGATT: 1 TimeOut", "AT:  OK"},
     {"2026_12_17_10_00_00"},
     1},
    {"one primitive satisfies one expectation",
     Modem::kOkAndPrimitive,
     {},
     {{kPrimA, "PRIM_A", kLong}, {kPrimA, "PRIM_A", kShort}},
     1,
     false,
     RunEnd::kCompleted,
     CaseState::kSuccess,
     CaseState::kFail,
     CaseState::kFail,
     {"Message: PRIM_A", "Message: PRIM_A TimeOut"},
     {"2026_12_17_10_00_00"},
     1},
};

TEST_F(RunnerTest, RunsTheTableOfCases) {
  for (const RunRow& row : kRuns) {
    SCOPED_TRACE(row.name);
    Fresh();
    Connect(row.modem);
    const std::vector<CaseInfo> cases{Top(1, "T1", {Case(5, "AT", row.replies, row.primitives)})};
    // Started directly instead of through RunToEnd, since the stop row has to act in the middle of
    // the run.
    ASSERT_TRUE(runner_->StartRun(cases, {0}, row.cycles).started);
    if (row.stop_at_command) {
      // Once the command has reached the modem, the run has got past its pause, and with a silent
      // modem it cannot complete before the stop.
      ASSERT_TRUE(modem_->WaitForCommands(1, kLong));
      runner_->StopRun();
    }
    const std::optional<RunSummary> summary = w_->observer.WaitFinished();
    ASSERT_TRUE(summary.has_value());
    runner_->StopRun();

    EXPECT_EQ(summary->end, row.end);
    const ItemCaseInfo& item = summary->cases[0].casesInfo[0];
    EXPECT_EQ(item.at_result, row.at_result);
    EXPECT_EQ(item.msg_result, row.msg_result);
    EXPECT_EQ(summary->cases[0].state, row.top_state);
    // The fake clock moves only by the 300 ms pause: 300 + the 1000 ms every case gets.
    if (!row.stop_at_command) {
      EXPECT_EQ(item.run_time_ms, 1300);
    }
    std::vector<std::string> log;
    for (const CaseLogRecord& record : runner_->CaseLog(5)) log.push_back(record.text);
    // Sorted because a reply and a primitive are awaited side by side and may be logged in either
    // order.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(summary->stamps, row.stamps);
    EXPECT_EQ(summary->results.size(), row.completed_top_cases);
    // A report exists only if at least one top case was completed, so the stopped run has none.
    EXPECT_EQ(summary->report.has_value(), row.completed_top_cases > 0);
    EXPECT_EQ(summary->cases[0].test_count, static_cast<int>(row.completed_top_cases));
    // One case per pass means one command per cycle. This holds for the stopped row too, as its
    // command went out before the stop.
    EXPECT_EQ(modem_->Commands().size(), static_cast<std::size_t>(row.cycles));
    runner_.reset();
    modem_.reset();
  }
}

// The observer is told the cycles still to do, including the pass that is starting, hence 3, 2, 1.
TEST_F(RunnerTest, CyclesCountDownAndEveryPassEnds) {
  Connect(Modem::kOk);
  RunToEnd({Top(1, "T1", {Case(5, "AT", {{"OK", kLong}})})}, 3);
  EXPECT_EQ(w_->observer.passes_started, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(w_->observer.passes_ended, 3);
}

// The first top case takes the 300 ms pause, the case's own 250 ms wait and its 500 ms delay, 1050
// ms in all. The second has no cases, succeeds, and takes just its 700 ms delay, so the clock ends
// at 1750. The 1000 ms added to a case's run time shows up neither in the top case's time nor on
// the clock.
TEST_F(RunnerTest, EmptyTopCasesAndDelaysMoveOnlyTheFakeClock) {
  Connect(Modem::kSilent);
  ItemCaseInfo empty = Case(5, "ATE0", {});
  empty.CaseWaitTime = 250;
  const RunSummary summary =
      RunToEnd({Top(1, "with a case", {empty}, 500), Top(2, "no cases", {}, 700)});
  EXPECT_EQ(summary.cases[0].casesInfo[0].run_time_ms, 1300);
  EXPECT_EQ(summary.cases[0].run_time_ms, 300 + 250 + 500);
  EXPECT_EQ(summary.cases[1].state, CaseState::kSuccess);
  EXPECT_EQ(summary.cases[1].run_time_ms, 700);
  EXPECT_EQ(w_->clock.NowMs(), 300 + 250 + 500 + 700);
}

// The second pass starts 300 ms after the first, within the same second, so its stamp needs the
// suffix _1 to stay unique. Rows of both passes are kept apart by that stamp, while the report
// covers both.
TEST_F(RunnerTest, TwoPassesGiveTwoStampsTheirRowsAndOneReport) {
  Connect(Modem::kOk);
  const RunSummary summary = RunToEnd({Top(1, "T1", {Case(5, "AT", {{"OK", kLong}})})}, 2);
  ASSERT_EQ(summary.stamps,
            (std::vector<std::string>{"2026_12_17_10_00_00", "2026_12_17_10_00_00_1"}));
  EXPECT_EQ(w_->store.Rows("select CaseTimes from AutoTestCaseCnt order by tId;"),
            "2026_12_17_10_00_00;2026_12_17_10_00_00_1;");
  // The 2s are the stored form of a success, first for the AT side and then for the primitive
  // side.
  EXPECT_EQ(w_->store.Rows("select caseId, atRet, msgRet, runTime, caseTime from CaseTableResult;"),
            "5|2|2|1300|2026_12_17_10_00_00;5|2|2|1300|2026_12_17_10_00_00_1;");
  EXPECT_EQ(w_->store.Rows("select caseId, retInfo, runTime, caseTime from TopCaseTableResult;"),
            "1|2|300|2026_12_17_10_00_00;1|2|300|2026_12_17_10_00_00_1;");
  // Only the reply is stored as a log row, with -1 because no primitive row belongs to it. The
  // times are 300 and 600 as each pass pauses once for 300 ms.
  EXPECT_EQ(w_->store.Rows("select caseId, indexId, logInfo, logTime, caseTime from CaseTableLog;"),
            "5|-1|AT:  OK|2026-12-17 10:00:00:300|2026_12_17_10_00_00;"
            "5|-1|AT:  OK|2026-12-17 10:00:00:600|2026_12_17_10_00_00_1;");
  // The command is the first row of each detailed log and carries the time before the pause, 000
  // and then 300. The AT log further down shows the same commands at 300 and 600, when they were
  // written to the port.
  const char* report =
      "总测试结果\r\ncase名称,测试次数,成功次数,失败次数\nT1,2,2,0\n\n\n详细测试结果\n"
      "case名称,测试时长,测试结果\nT1,00:00:00:300,success\n测试Log\n序号,时间,测试内容\n"
      "1,2026-12-17 10:00:00:000,AT\n2,2026-12-17 10:00:00:300,AT:  OK\n\n"
      "case名称,测试时长,测试结果\nT1,00:00:00:300,success\n测试Log\n序号,时间,测试内容\n"
      "1,2026-12-17 10:00:00:300,AT\n2,2026-12-17 10:00:00:600,AT:  OK\n\n";
  ASSERT_TRUE(summary.report.has_value());
  EXPECT_EQ(summary.report->text, report);
  // The store keeps the report with its mixed line ends; the conversion to CR LF belongs to the
  // export.
  EXPECT_EQ(w_->store.Rows("select Payload from AutoExportLogTable;"), std::string(report) + ";");
  EXPECT_EQ(w_->store.Rows("select Payload from AutoATLogTable;"),
            "<< 2026-12-17 10:00:00:300 AT\r\n>> 2026-12-17 10:00:00:300 OK\r\n"
            "<< 2026-12-17 10:00:00:600 AT\r\n>> 2026-12-17 10:00:00:600 OK\r\n;");
  EXPECT_EQ(runner_->Reports().size(), 1u);
}

// Uniqueness is checked against the stored runs, not just the stamps of the current run: with the
// plain stamp taken, even a first pass gets _1.
TEST_F(RunnerTest, AStampStoredBeforeIsNotGivenAgain) {
  ASSERT_TRUE(w_->db.AddRun("2026_12_17_10_00_00"));
  Connect(Modem::kOk);
  const RunSummary summary = RunToEnd({Top(1, "T1", {Case(5, "AT", {{"OK", kLong}})})});
  EXPECT_EQ(summary.stamps, (std::vector<std::string>{"2026_12_17_10_00_00_1"}));
}

TEST_F(RunnerTest, TheAtLogHoldsCommandsLinesAndTimeOuts) {
  Connect(Modem::kSilent);
  RunToEnd({Top(1, "T1", {Case(5, "AT+CSQ", {{"+CSQ", kShort}})})});
  // The time-out bears the same time as the command, because waiting does not move the fake clock.
  EXPECT_EQ(runner_->AtLogText(),
            "<< 2026-12-17 10:00:00:300 AT+CSQ\r\n"
            ">> 2026-12-17 10:00:00:300 AT:  +CSQ TimeOut\r\n");
  ASSERT_TRUE(modem_->Send("  +CSQ: 9,99 \r\n"));  // lines come in outside runs too
  // The line is read on another thread, so the test polls for up to 200 * 10 ms. The expected text
  // also shows that the blanks around the line are cut off.
  for (int i = 0; i < 200 && runner_->AtLogText().find("9,99") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(runner_->AtLogText().find(">> 2026-12-17 10:00:00:300 +CSQ: 9,99\r\n"),
            std::string::npos);
}

TEST_F(RunnerTest, ALatePrimitiveNeverReleasesTheNextWait) {
  Connect(Modem::kOk);
  // Right after the first case timed out on PRIM_A, PRIM_A arrives: the second case, which
  // awaits it too, must not take that arrival.
  w_->observer.on_case_changed = [this](int, int case_position, const ItemCaseInfo& item) {
    if (case_position == 0 && item.msg_result == CaseState::kFail)
      runner_->OnPrimitiveRecord(PrimitiveRecordBytes(12, 0x34, 0x56));
  };
  const RunSummary summary = RunToEnd({Top(1, "T1",
                                           {Case(5, "AT", {}, {{kPrimA, "PRIM_A", kShort}}),
                                            Case(6, "AT", {}, {{kPrimA, "PRIM_A", 500}})})});
  EXPECT_EQ(summary.cases[0].casesInfo[0].msg_result, CaseState::kFail);
  // A success here would mean that the record from the gap had been kept for the next wait.
  EXPECT_EQ(summary.cases[0].casesInfo[1].msg_result, CaseState::kFail);
}

// The index given with the primitive record has to reach both the log in memory and the stored
// row, where a reply would have -1.
TEST_F(RunnerTest, APrimitiveRecordCarriesItsRowIndex) {
  Connect(Modem::kOkAndPrimitive);
  RunToEnd({Top(1, "T1", {Case(5, "AT", {}, {{kPrimA, "PRIM_A", kLong}})})});
  const std::vector<CaseLogRecord> log = runner_->CaseLog(5);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].IndexId, 77);
  EXPECT_EQ(w_->store.Rows("select indexId, logInfo from CaseTableLog;"), "77|Message: PRIM_A;");
}

TEST_F(RunnerTest, ADuplicateOkDoesNotPassTheNextCase) {
  // Real pauses: the second "OK" is long in by the time the second command is written.
  SteadyRunClock real;
  // Connect supplies the runner with the real clock; its modem is then swapped for one that counts
  // commands, and the runner is opened again on the new path.
  Connect(Modem::kOkTwice, &real);
  modem_.reset();
  int answered = 0;
  modem_ = std::make_unique<FakeModem>([&answered](const std::string&) {
    // Only the first command is answered, and twice. The second case gets no reply of its own, so
    // it could pass only on the leftover "OK".
    return ++answered == 1 ? std::string("OK\r\nOK\r\n") : std::string();
  });
  ASSERT_EQ(runner_->OpenAtPort(modem_->path()), SerialStatus::kOk);
  const RunSummary summary =
      RunToEnd({Top(1, "T1", {Case(5, "AT", {{"OK", kLong}}), Case(6, "AT", {{"OK", 500}})})});
  EXPECT_EQ(summary.cases[0].casesInfo[0].at_result, CaseState::kSuccess);
  EXPECT_EQ(summary.cases[0].casesInfo[1].at_result, CaseState::kFail);
}

TEST_F(RunnerTest, AFailedWriteFailsTheCaseAndSaysWhy) {
  Connect(Modem::kOk);
  // The port goes away between the cases ("Open AT Port" toggled during the run).
  w_->observer.on_case_changed = [this](int, int case_position, const ItemCaseInfo& item) {
    if (case_position == 0 && item.at_result == CaseState::kSuccess) runner_->CloseAtPort();
  };
  const RunSummary summary =
      RunToEnd({Top(1, "T1", {Case(5, "AT", {{"OK", kLong}}), Case(6, "ATI", {{"OK", kLong}})})});
  EXPECT_EQ(summary.cases[0].casesInfo[0].at_result, CaseState::kSuccess);
  const ItemCaseInfo& second = summary.cases[0].casesInfo[1];
  EXPECT_EQ(second.at_result, CaseState::kFail);
  // This case awaits no primitive, yet its primitive side fails as well: a command that was not
  // written fails both sides, unlike a reply that times out.
  EXPECT_EQ(second.msg_result, CaseState::kFail);
  ASSERT_EQ(runner_->CaseLog(6).size(), 1u);
  EXPECT_EQ(runner_->CaseLog(6)[0].text, "write failed");
  EXPECT_EQ(summary.cases[0].state, CaseState::kFail);
}

// The observer call runs inside the run, so a StopRun that joined there would wait for itself. It
// must only set the request; RunToEnd joins later from the test's thread. One command and one
// stamp show that neither the second case nor another of the 3 cycles began.
TEST_F(RunnerTest, AStopFromInsideAnObserverCallOnlyRequestsIt) {
  Connect(Modem::kOk);
  w_->observer.on_case_changed = [this](int, int case_position, const ItemCaseInfo& item) {
    if (case_position == 0 && item.at_result == CaseState::kSuccess) runner_->StopRun();
  };
  const RunSummary summary =
      RunToEnd({Top(1, "T1", {Case(5, "AT", {{"OK", kLong}}), Case(6, "AT", {{"OK", kLong}})})}, 3);
  EXPECT_EQ(summary.end, RunEnd::kStopped);
  EXPECT_EQ(summary.stamps.size(), 1u);
  EXPECT_EQ(modem_->Commands().size(), 1u);
}

// The same rule for the call made when a log record is added, which comes from a waiter rather
// than from the step between cases. With 3 cycles asked for, a single stamp shows that the request
// took effect in the first pass.
TEST_F(RunnerTest, AStopFromAWaitersObserverCallOnlyRequestsIt) {
  Connect(Modem::kOk);
  w_->observer.on_log_appended = [this](const CaseLogRecord&) { runner_->StopRun(); };
  const RunSummary summary = RunToEnd({Top(1, "T1", {Case(5, "AT", {{"OK", kLong}})})}, 3);
  EXPECT_EQ(summary.end, RunEnd::kStopped);
  EXPECT_EQ(summary.stamps.size(), 1u);
}

TEST_F(RunnerTest, ARenewedStoreStopsTheRunAndSaysSo) {
  Connect(Modem::kSilent);
  ASSERT_TRUE(runner_->StartRun({Top(1, "T1", {Case(5, "AT", {{"OK", 600000}})})}, {0}, 5).started);
  // Makes sure that the run is under way and past its first write before the store is renewed; the
  // 600000 ms wait would otherwise hold it.
  ASSERT_TRUE(modem_->WaitForCommands(1, kLong));
  runner_->OnStoreRenewed();
  const std::optional<RunSummary> summary = w_->observer.WaitFinished();
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->end, RunEnd::kStoreRenewed);
  EXPECT_EQ(summary->message, "log store renewed: test stopped");
  runner_->StopRun();
  EXPECT_FALSE(runner_->Running());
  // The interrupted case must leave no result row in the store, and the other 4 cycles must not
  // send a command.
  EXPECT_EQ(w_->store.db().GetRowCount("CaseTableResult"), 0);
  EXPECT_EQ(modem_->Commands().size(), 1u);
}

TEST_F(RunnerTest, StartRefusesWhatCannotRun) {
  const std::vector<CaseInfo> ok{Top(1, "T1", {Case(5, "AT", {{"OK", kLong}})})};
  const std::string longest(kMaxAtCommandLength, 'A');
  // This runner has no open port yet, so the missing connection is reported although the cases are
  // valid.
  runner_ = std::make_unique<AutoTestRunner>(w_->observer, w_->clock, &w_->db);
  EXPECT_EQ(runner_->StartRun(ok, {0}, 1).message, "please connect AT serialport");
  Connect(Modem::kSilent);
  // Both bounds of the cycle count are tried from outside, 0 and 10001, and the command is one
  // byte above kMaxAtCommandLength. A refusal names the id of the case at fault, 7 or 8.
  const struct {
    const char* name;
    std::vector<CaseInfo> cases;
    int cycles;
    const char* message;
  } refusals[] = {
      {"no cycles", ok, 0, "cycle count must be 1 to 10000"},
      {"too many cycles", ok, 10001, "cycle count must be 1 to 10000"},
      {"empty expected reply",
       {Top(1, "T1", {Case(7, "AT", {{"", kLong}})})},
       1,
       "case 7: empty expected reply"},
      {"command one past the longest",
       {Top(1, "T1", {Case(8, longest + "A", {})})},
       1,
       "case 8: command longer than 1023 bytes"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    const StartResult result = runner_->StartRun(r.cases, {0}, r.cycles);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.message, r.message);
  }
  // A case at a position past the list is not looked at (it is skipped when run).
  EXPECT_TRUE(
      runner_->StartRun({Top(1, "T1", {Case(8, longest, {{"OK", 600000}})})}, {0, 3}, 1).started);
  // The run just started waits on a silent modem, so it is still going when the second start is
  // tried.
  EXPECT_EQ(runner_->StartRun(ok, {0}, 1).message, "case is running");
  ASSERT_TRUE(modem_->WaitForCommands(1, kLong));
  EXPECT_EQ(modem_->Commands()[0], longest);  // the longest command goes out whole
  runner_->StopRun();
  EXPECT_FALSE(runner_->Running());
  // The largest cycle count starts.
  ASSERT_TRUE(runner_->StartRun(ok, {0}, kMaxCycles).started);
  // The modem's count includes the command of the earlier run, so the second one proves that this
  // run has sent its own.
  ASSERT_TRUE(modem_->WaitForCommands(2, kLong));
  runner_->StopRun();
  // The silent modem holds the first pass in its wait until the stop, so the last count reported
  // is still the full one.
  EXPECT_EQ(w_->observer.passes_started.back(), kMaxCycles);
}

}  // namespace
}  // namespace qn::autotest
