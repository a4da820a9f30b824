/*
 * Checks the report text, its export to disk and the reloading of a stored run without a user
 * interface. Hand-made top cases and results go through BuildReport and must match kReport, which
 * mixes line ends; the exported file must match kReportFile, where the same text has CR LF
 * throughout. The export tests put FilePrompt in place of the user and a temporary store in place
 * of the real one, then read the written file back. The last test applies stored rows to a case
 * list in memory.
 */
#include "tracelens/autotest/autotest_report.h"

#include <gtest/gtest.h>

#include <deque>

#include "tracelens/autotest/result_store.h"
#include "tracelens/autotest/tests/store_fixture.h"

namespace qn::autotest {
namespace {

using qn::testing::ReadFile;
using testing::TempStore;

// Stands in for the save dialog: it records what was asked and shown, and answers with `file`.
// While `file` is unset the answer is nullopt, which the export functions treat as a cancel.
class FilePrompt : public CaseFilePrompt {
 public:
  std::optional<std::string> ChooseSaveFile(std::string_view name,
                                            std::string_view filter) override {
    asked.push_back(std::string(name) + " " + std::string(filter));
    return file;
  }
  bool Confirm(std::string_view) override { return false; }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  std::optional<std::string> file;
  std::vector<std::string> asked, messages;
};

// T1 gives the counts 3,2,1 in the report, the failures being 3 - 2. The second name holds a
// comma, so its row must come out quoted, and its zero counts must still get a row.
std::vector<CaseInfo> Tops() {
  std::vector<CaseInfo> tops(2);
  tops[0].caseInfoName = "T1";
  tops[0].test_count = 3;
  tops[0].success_count = 2;
  tops[1].caseInfoName = "a,b";  // never run
  return tops;
}

// 3723004 ms is 3600000 + 2 * 60000 + 3 * 1000 + 4, hence 01:02:03:004. Both log records of the
// first result start with 1, yet the report numbers them 1 and 2, so row numbers come from the
// position and start again with each result. The last text holds quotes, which the CSV doubles.
std::vector<TopCaseResult> Results() {
  return {{"T1",
           CaseState::kSuccess,
           3723004,
           {{1, -1, "AT+CSQ", "2026-12-17 10:00:00:000"},
            {1, -1, "AT:  +CSQ: 9,99", "2026-12-17 10:00:01:500"}}},
          {"T1", CaseState::kFail, 1300, {{1, 12, "Message: say \"hi\"", "t"}}}};
}

// Worked out by hand from the report layout.
constexpr char kReport[] =
    "总测试结果\r\n"
    "case名称,测试次数,成功次数,失败次数\n"
    "T1,3,2,1\n"
    "\"a,b\",0,0,0\n"
    "\n\n"
    "详细测试结果\n"
    "case名称,测试时长,测试结果\n"
    "T1,01:02:03:004,success\n"
    "测试Log\n"
    "序号,时间,测试内容\n"
    "1,2026-12-17 10:00:00:000,AT+CSQ\n"
    "2,2026-12-17 10:00:01:500,\"AT:  +CSQ: 9,99\"\n"
    "\n"
    "case名称,测试时长,测试结果\n"
    "T1,00:00:01:300,Fail\n"
    "测试Log\n"
    "序号,时间,测试内容\n"
    "1,t,\"Message: say \"\"hi\"\"\"\n"
    "\n";

// The same report as the file holds it: every line end CR LF.
constexpr char kReportFile[] =
    "总测试结果\r\n"
    "case名称,测试次数,成功次数,失败次数\r\n"
    "T1,3,2,1\r\n"
    "\"a,b\",0,0,0\r\n"
    "\r\n\r\n"
    "详细测试结果\r\n"
    "case名称,测试时长,测试结果\r\n"
    "T1,01:02:03:004,success\r\n"
    "测试Log\r\n"
    "序号,时间,测试内容\r\n"
    "1,2026-12-17 10:00:00:000,AT+CSQ\r\n"
    "2,2026-12-17 10:00:01:500,\"AT:  +CSQ: 9,99\"\r\n"
    "\r\n"
    "case名称,测试时长,测试结果\r\n"
    "T1,00:00:01:300,Fail\r\n"
    "测试Log\r\n"
    "序号,时间,测试内容\r\n"
    "1,t,\"Message: say \"\"hi\"\"\"\r\n"
    "\r\n";

TEST(Report, BuildsTheOverallAndDetailedSections) {
  EXPECT_EQ(BuildReport(Tops(), Results()), kReport);
  // Without results there is no report at all, not even the overall section for the given top
  // cases.
  EXPECT_EQ(BuildReport(Tops(), {}), "");
}

// Pins the small formatters: a negative run time is shown as zero, an LF gains a CR only if it has
// none, so converted text can be converted again unchanged, and a lone CR stays.
TEST(Report, RunTimeAndLineEndsKeepTheirForms) {
  const struct {
    int ms;
    const char* text;
  } times[] = {{0, "00:00:00:000"},
               {999, "00:00:00:999"},
               {61001, "00:01:01:001"},
               {3723004, "01:02:03:004"},
               {-5, "00:00:00:000"}};
  for (const auto& t : times) EXPECT_EQ(RunTimeText(t.ms), t.text) << t.ms;
  EXPECT_EQ(WithCrlf("a\nb"), "a\r\nb");
  EXPECT_EQ(WithCrlf("a\r\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(WithCrlf("\n\n"), "\r\n\r\n");
  EXPECT_EQ(WithCrlf("a\rb"), "a\rb");
  EXPECT_EQ(CsvField("plain text"), "plain text");
  // A line break inside a field needs quotes too, or it would end the CSV row.
  EXPECT_EQ(CsvField("x\ny"), "\"x\ny\"");
}

// Reports are joined in list order with nothing between them, so the second one starts right after
// the blank line that ends the first.
TEST(ReportFiles, ExportLogWritesEveryReportWithCrlf) {
  TempStore store;
  FilePrompt prompt;
  prompt.file = store.dir().Dir() + "AutoTestLog.CSV";
  std::vector<ExportLogEntry> reports{{"s", kReport}, {"s2", "x\n"}};
  ASSERT_TRUE(ExportLog(prompt, reports, nullptr).ok());
  EXPECT_EQ(prompt.asked,
            (std::vector<std::string>{"AutoTestLog.CSV AutoTestLog.CSV (*.CSV)|*.CSV||"}));
  EXPECT_EQ(ReadFile(*prompt.file), std::string(kReportFile) + "x\r\n");
}

// An empty log in memory makes the export fall back to the store, and only if that is empty too is
// the export refused. The refusal comes before the file question, so `asked` stays empty.
TEST(ReportFiles, EmptyReportsComeFromTheStoreOrAreRefused) {
  TempStore store;
  CAutoTestDb db(store.db());
  FilePrompt prompt;
  prompt.file = store.dir().Dir() + "out.txt";
  std::vector<ExportLogEntry> reports;
  std::string at_log;
  EXPECT_EQ(ExportLog(prompt, reports, &db).status, ReportFileStatus::kEmpty);
  EXPECT_EQ(ExportAt(prompt, at_log, &db).status, ReportFileStatus::kEmpty);
  EXPECT_EQ(prompt.messages, (std::vector<std::string>{"test log is empty", "test AT is empty"}));
  EXPECT_TRUE(prompt.asked.empty());

  db.AddAtLog("<< 2026-12-17 10:00:00:000 AT\r\n>> 2026-12-17 10:00:00:010 OK\r\n");
  // at_log is still empty here, so the written text can only come from the row just stored.
  ASSERT_TRUE(ExportAt(prompt, at_log, &db).ok());
  EXPECT_EQ(prompt.asked.back(), "AutoTestAT.txt AutoTestAT.txt (*.txt)|*.txt||");
  EXPECT_EQ(ReadFile(*prompt.file),
            "<< 2026-12-17 10:00:00:000 AT\r\n>> 2026-12-17 10:00:00:010 OK\r\n");

  db.AddExportLog("r\n");
  ASSERT_TRUE(ExportLog(prompt, reports, &db).ok());
  EXPECT_EQ(ReadFile(*prompt.file), "r\r\n");
}

TEST(ReportFiles, CancelWritesNothingAndAFailedWriteIsShown) {
  TempStore store;
  FilePrompt prompt;
  std::string at_log = "x\r\n";
  // `file` is not set yet, so this is the cancel path, which must stay silent.
  EXPECT_EQ(ExportAt(prompt, at_log, nullptr).status, ReportFileStatus::kCancelled);
  EXPECT_TRUE(prompt.messages.empty());
  // The parent directory does not exist, so the file cannot be opened for writing.
  prompt.file = store.dir().Dir() + "missing/dir/AutoTestAT.txt";
  EXPECT_EQ(ExportAt(prompt, at_log, nullptr).status, ReportFileStatus::kWriteFailed);
  EXPECT_EQ(prompt.messages.size(), 1u);
}

// The two row kinds settle duplicates in opposite ways. Case 10 keeps its first row, success with
// 1300 ms, while top case 2 ends with its last row, success with 1 ms.
TEST(StoredRun, AppliesCaseAndTopCaseRowsAndFindsTheTopCase) {
  std::vector<CaseInfo> tops(2);
  tops[0].caseInfoId = 1;
  tops[0].casesInfo.resize(2);
  tops[0].casesInfo[0].CaseId = 10;
  tops[0].casesInfo[1].CaseId = 11;
  tops[0].casesInfo[1].run_time_ms = 77;  // no stored row: kept
  tops[1].caseInfoId = 2;
  StoredRun run;
  run.case_results = {{10, CaseState::kSuccess, CaseState::kFail, 1300},
                      {10, CaseState::kFail, CaseState::kFail, 9}};
  run.top_rows = {{2, CaseState::kFail, 5000}, {2, CaseState::kSuccess, 1}};
  ApplyStoredRun(tops, run);
  EXPECT_EQ(tops[0].casesInfo[0].at_result, CaseState::kSuccess);
  EXPECT_EQ(tops[0].casesInfo[0].msg_result, CaseState::kFail);
  EXPECT_EQ(tops[0].casesInfo[0].run_time_ms, 1300);
  EXPECT_EQ(tops[0].casesInfo[1].run_time_ms, 77);
  // No top-case row names id 1, so its state is left alone even though one of its cases has a
  // result.
  EXPECT_EQ(tops[0].state, CaseState::kIdle);
  // Top-case rows apply in order: the pass stored last wins.
  EXPECT_EQ(tops[1].state, CaseState::kSuccess);
  EXPECT_EQ(tops[1].run_time_ms, 1);
  // The result is an index into `tops`, not an id: id 2 sits at index 1.
  EXPECT_EQ(StoredRunTopPosition(tops, run), 1);
  run.top_rows.clear();
  // Case rows alone do not identify a top case, so the answer is -1 although case_results is still
  // filled.
  EXPECT_EQ(StoredRunTopPosition(tops, run), -1);
}

}  // namespace
}  // namespace qn::autotest
