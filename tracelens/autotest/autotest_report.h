// The report of a run and the two report files.
//
// The report (one per run, stored in AutoExportLogTable) is a CSV text:
//   "总测试结果\r\n" "case名称,测试次数,成功次数,失败次数\n"
//   per top case of the whole list: name,tests,successes,failures "\n"
//   "\n\n" "详细测试结果\n"
//   per top-case result of the run: "case名称,测试时长,测试结果\n"
//     name,HH:MM:SS:mmm,success|Fail "\n" "测试Log\n" "序号,时间,测试内容\n"
//     per record: number from 1,time,text "\n"; then "\n"
// A field holding a comma, a quote, CR or LF is written in double quotes with inner quotes
// doubled (RFC 4180); every other field as it stands.
//
// Both files ("AutoTestLog.CSV": every report text, one after the other; "AutoTestAT.txt": the
// AT log text) are written as bytes, with every line ending as CR LF: a lone LF becomes CR LF,
// a CR LF stays as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tracelens/autotest/case_file.h"
#include "tracelens/autotest/case_model.h"

namespace qn::autotest {

class CAutoTestDb;

inline constexpr std::string_view kExportLogName = "AutoTestLog.CSV";
inline constexpr std::string_view kExportLogFilter = "AutoTestLog.CSV (*.CSV)|*.CSV||";
inline constexpr std::string_view kExportAtName = "AutoTestAT.txt";
inline constexpr std::string_view kExportAtFilter = "AutoTestAT.txt (*.txt)|*.txt||";

// "HH:MM:SS:mmm" of a run time in ms (negative counts as 0).
std::string RunTimeText(int run_time_ms);
// `field` as a CSV field (quoted only when it must be).
std::string CsvField(std::string_view field);
// `text` with every line end as CR LF.
std::string WithCrlf(std::string_view text);

// The report of a run: `cases` is the whole top-case list (with the run's counts), `results`
// the run's top-case results in order. Empty when `results` is empty.
std::string BuildReport(const std::vector<CaseInfo>& cases,
                        const std::vector<TopCaseResult>& results);

enum class ReportFileStatus { kOk, kEmpty, kCancelled, kWriteFailed };
struct ReportFileResult {
  ReportFileStatus status = ReportFileStatus::kOk;
  std::string message;  // shown to the user already (kEmpty, kWriteFailed)
  bool ok() const { return status == ReportFileStatus::kOk; }
};

// "Export Log": `reports` (the run's), else every report stored in `db` (may be null; the
// list is then filled from it); "test log is empty" when there is none; then a file the user
// chooses. Messages go through `prompt`.
ReportFileResult ExportLog(CaseFilePrompt& prompt, std::vector<ExportLogEntry>& reports,
                           CAutoTestDb* db);
// "Export AT": `at_log`, else the AT logs stored in `db`; "test AT is empty" when there is none.
ReportFileResult ExportAt(CaseFilePrompt& prompt, std::string& at_log, CAutoTestDb* db);

// A stored run, loaded back for "Scan Case Log".
struct StoredRun {
  std::vector<CaseResult> case_results;
  std::vector<CaseLogRecord> logs;
  std::vector<TopCaseRow> top_rows;
};
StoredRun LoadStoredRun(CAutoTestDb& db, const std::string& stamp);
// Every case takes the first stored result with its CaseId; the stored top-case rows apply in
// order to the first top case with their caseInfoId (so its last pass wins); the rest keep
// their values.
void ApplyStoredRun(std::vector<CaseInfo>& cases, const StoredRun& run);
// The position of the top case of the run's first top-case row; -1 when there is none.
int StoredRunTopPosition(const std::vector<CaseInfo>& cases, const StoredRun& run);

}  // namespace qn::autotest
