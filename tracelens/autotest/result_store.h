// CAutoTestDb: AutoTest's results in the current log store (".qnl").
//
// Tables that AutoTest creates with its first run (names, columns and declared types are a
// file format):
//   AutoTestCaseCnt    (tId INTEGER PRIMARY KEY AUTOINCREMENT, CaseTimes varchar(255))
//   CaseTableResult    (tId ..., caseId INTEGER, atRet INTEGER, msgRet INTEGER,
//                       runTime INTEGER, caseTime varchar(256))
//   TopCaseTableResult (tId ..., caseId INTEGER, retInfo INTEGER, runTime INTEGER,
//                       caseTime varchar(256))
//   CaseTableLog       (tId ..., caseId INTEGER, indexId INTEGER, logInfo varchar(256),
//                       logTime varchar(64), caseTime varchar(256))
// and the capture's tables it fills: AutoExportLogTable and AutoATLogTable (one Payload blob per
// run: the report text and the AT log text, UTF-8 bytes without a terminating zero) and
// AutoTestTable (one Payload: the bytes of the case file).
// caseTime/CaseTimes hold the run stamp that links the rows of one pass; caseId is a case's
// CaseId, in TopCaseTableResult a top case's caseInfoId; atRet, msgRet, retInfo are CaseState
// values; runTime is in ms; indexId is the log row of a primitive, -1 for AT records.
//
// Invariants:
//   (1) Every operation holds the store's global lock (DbLock) for all of its statements.
//   (2) Every value is a bound parameter; table and column names are fixed texts here.
//   (3) A failing statement makes the operation return false and writes one line to the
//       application log; the loads keep what they read before the failure. Without an open
//       store the adds return false and log nothing (there is nothing to store into).
// Safe to call from any thread.
#pragma once

#include <string>
#include <vector>

#include "tracelens/autotest/case_model.h"
#include "tracelens/capture/core/cpp_sqlite3.h"

namespace qn::autotest {

class CAutoTestDb {
 public:
  // `db` is the process-wide connection of the log store (GetLogDb) in the program.
  explicit CAutoTestDb(CppSQLite3DB& db) : db_(db) {}

  // Creates the four AutoTest tables that are missing.
  bool CreateTables();
  // Creates the tables when needed, then stores `stamp` as a new pass.
  bool AddRun(const std::string& stamp);
  // A pass with this stamp is stored already.
  bool HasRun(const std::string& stamp);
  bool AddCaseResult(const CaseResult& result, const std::string& stamp);
  // The top case's caseInfoId, state and run time.
  bool AddTopCaseResult(const CaseInfo& top, const std::string& stamp);
  bool AddCaseLog(const CaseLogRecord& record, const std::string& stamp);
  // Skipped (false) when the text is empty.
  bool AddExportLog(const std::string& text);
  bool AddAtLog(const std::string& text);

  // Loads append in table order; a store without the tables gives nothing (and true).
  bool LoadRuns(std::vector<std::string>& stamps);
  bool LoadCaseResults(std::vector<CaseResult>& results, const std::string& stamp);
  bool LoadTopCaseResults(std::vector<TopCaseRow>& rows, const std::string& stamp);
  bool LoadCaseLogs(std::vector<CaseLogRecord>& records, const std::string& stamp);
  // Empties `entries`, then one entry per stored report (its stamp empty).
  bool LoadExportLogs(std::vector<ExportLogEntry>& entries);
  // The stored AT log texts of all runs, one after the other.
  bool LoadAtLog(std::string& text);

  // Puts the bytes of the case file at `case_file_path` into AutoTestTable: the row is
  // updated, or added when the store has none. False when the file cannot be read.
  bool StoreCaseFile(const std::string& case_file_path);

 private:
  bool Exec(const char* sql, const char* what);
  bool Fail(const char* what);

  CppSQLite3DB& db_;
};

}  // namespace qn::autotest
