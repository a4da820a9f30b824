/*
 * Turns the results of a run into CSV text, writes report and AT log text to a file the user
 * picks, and puts a stored run back onto a case list. Both exports prefer the text the caller
 * already holds and turn to the store only when there is none, then share one path that converts
 * line ends, writes, and reports a failure. For a stored run, LoadStoredRun comes first and its
 * result feeds ApplyStoredRun and StoredRunTopPosition.
 */
#include "tracelens/autotest/autotest_report.h"

#include <cstdio>

#include "jotline/jotline.h"
#include "platform/file_bytes.h"
#include "tracelens/autotest/result_store.h"

namespace qn::autotest {

namespace {

std::string_view ResultWord(CaseState state) {
  // Idle and waiting would come out as "Fail" too, since only kSuccess has a word of its own.
  return state == CaseState::kSuccess ? "success" : "Fail";
}

// Writes `text` with CR LF line ends to a file the user chooses.
ReportFileResult WriteReportFile(CaseFilePrompt& prompt, std::string_view name,
                                 std::string_view filter, std::string_view text) {
  const std::optional<std::string> path = prompt.ChooseSaveFile(name, filter);
  if (!path) return {ReportFileStatus::kCancelled, {}};
  if (const std::error_code ec = ReplaceFileContent(*path, WithCrlf(text))) {
    ReportFileResult failed{ReportFileStatus::kWriteFailed,
                            "cannot write " + *path + ": " + ec.message()};
    WriteJotline("AutoTest: %s", failed.message.c_str());
    prompt.ShowMessage(failed.message);
    return failed;
  }
  return {};
}

ReportFileResult Empty(CaseFilePrompt& prompt, std::string message) {
  prompt.ShowMessage(message);
  return {ReportFileStatus::kEmpty, std::move(message)};
}

}  // namespace

std::string RunTimeText(int run_time_ms) {
  const int ms = run_time_ms < 0 ? 0 : run_time_ms;
  char text[48];
  // 3723004 ms is 3723 s and gives "01:02:03:004". Hours are not wrapped at a day, so 100 hours
  // print as "100".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", ms / 1000 / 3600, ms / 1000 % 3600 / 60,
                ms / 1000 % 60, ms % 1000);
  return text;
}

std::string CsvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    // The extra quote goes in before the original one, so a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string WithCrlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looking back at the input keeps an existing pair whole: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string BuildReport(const std::vector<CaseInfo>& cases,
                        const std::vector<TopCaseResult>& results) {
  // The run engine takes the empty text as "no report" and then stores nothing for the run.
  if (results.empty()) return {};
  std::string text = "总测试结果\r\ncase名称,测试次数,成功次数,失败次数\n";
  for (const CaseInfo& top : cases) {
    text += CsvField(top.caseInfoName) + ',' + std::to_string(top.test_count) + ',' +
            std::to_string(top.success_count) + ',' +
            std::to_string(top.test_count - top.success_count) + '\n';
  }
  text += "\n\n详细测试结果\n";
  for (const TopCaseResult& result : results) {
    text += "case名称,测试时长,测试结果\n";
    text += CsvField(result.name) + ',' + RunTimeText(result.run_time_ms) + ',' +
            std::string(ResultWord(result.result)) + '\n';
    text += "测试Log\n序号,时间,测试内容\n";
    // Numbering starts again at 1 for each top-case result.
    int number = 0;
    for (const CaseLogRecord& record : result.records) {
      text += std::to_string(++number) + ',' + CsvField(record.time) + ',' + CsvField(record.text) +
              '\n';
    }
    text += '\n';
  }
  return text;
}

ReportFileResult ExportLog(CaseFilePrompt& prompt, std::vector<ExportLogEntry>& reports,
                           CAutoTestDb* db) {
  // The caller's list is filled in place, so once it holds entries a later export does not ask the
  // store again.
  if (reports.empty() && db) db->LoadExportLogs(reports);
  if (reports.empty()) return Empty(prompt, "test log is empty");
  std::string text;
  for (const ExportLogEntry& entry : reports) text += entry.text;
  return WriteReportFile(prompt, kExportLogName, kExportLogFilter, text);
}

ReportFileResult ExportAt(CaseFilePrompt& prompt, std::string& at_log, CAutoTestDb* db) {
  if (at_log.empty() && db) db->LoadAtLog(at_log);
  if (at_log.empty()) return Empty(prompt, "test AT is empty");
  return WriteReportFile(prompt, kExportAtName, kExportAtFilter, at_log);
}

StoredRun LoadStoredRun(CAutoTestDb& db, const std::string& stamp) {
  StoredRun run;
  db.LoadCaseResults(run.case_results, stamp);
  db.LoadCaseLogs(run.logs, stamp);
  db.LoadTopCaseResults(run.top_rows, stamp);
  return run;
}

void ApplyStoredRun(std::vector<CaseInfo>& cases, const StoredRun& run) {
  for (CaseInfo& top : cases) {
    for (ItemCaseInfo& item : top.casesInfo) {
      for (const CaseResult& result : run.case_results) {
        if (result.CaseId != item.CaseId) continue;
        item.at_result = result.at_result;
        item.msg_result = result.msg_result;
        item.run_time_ms = result.run_time_ms;
        break;
      }
    }
  }
  // Rows are applied without stopping at the first one for a top case: kFail followed by kSuccess
  // for the same id leaves kSuccess.
  for (const TopCaseRow& row : run.top_rows) {
    for (CaseInfo& top : cases) {
      if (top.caseInfoId != row.caseId) continue;
      top.state = row.retInfo;
      top.run_time_ms = row.run_time_ms;
      break;
    }
  }
}

int StoredRunTopPosition(const std::vector<CaseInfo>& cases, const StoredRun& run) {
  // front() below needs at least one row.
  if (run.top_rows.empty()) return -1;
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (cases[i].caseInfoId == run.top_rows.front().caseId) return static_cast<int>(i);
  return -1;
}

}  // namespace qn::autotest
