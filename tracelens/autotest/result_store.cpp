/*
 * Stores AutoTest passes and reads them back as rows linked by the run stamp. An add compiles one
 * insert, binds its values and runs it; a load by stamp selects that stamp's rows in the order
 * they were added. AddRun creates the result tables in a store that lacks them, so it comes before
 * the adds of case results, top case results and case logs. Reports and AT logs carry no stamp and
 * load as a whole. Exec and Fail take no lock and rely on the caller's.
 */
#include "tracelens/autotest/result_store.h"

#include <optional>

#include "jotline/jotline.h"
#include "platform/file_bytes.h"

namespace qn::autotest {

namespace {

// AUTOINCREMENT hands out rising tId values, so the loads get insertion order by sorting on tId.
// An existing table is left as it is, so a column changed here does not reach stores already
// written.
constexpr const char* kCreateTables[] = {
    "create table if not exists AutoTestCaseCnt(tId INTEGER PRIMARY KEY AUTOINCREMENT, "
    "CaseTimes varchar(255));",
    "create table if not exists CaseTableResult(tId INTEGER PRIMARY KEY AUTOINCREMENT, "
    "caseId INTEGER, atRet INTEGER, msgRet INTEGER, runTime INTEGER, caseTime varchar(256));",
    "create table if not exists TopCaseTableResult(tId INTEGER PRIMARY KEY AUTOINCREMENT, "
    "caseId INTEGER, retInfo INTEGER, runTime INTEGER, caseTime varchar(256));",
    "create table if not exists CaseTableLog(tId INTEGER PRIMARY KEY AUTOINCREMENT, "
    "caseId INTEGER, indexId INTEGER, logInfo varchar(256), logTime varchar(64), "
    "caseTime varchar(256));",
};

// A view into `text`, which must outlive it; a zero byte inside the text does not cut it short.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Finds the column by name, so the order of the select list is free, but the name has to be in it.
int IntField(const CppSQLite3Query& q, const char* name) {
  return static_cast<int>(q.GetFieldInt64(q.GetFieldIndex(name)));
}

}  // namespace

namespace {

// True when `q` ran to its last row; a read that stopped on a failure is logged, false.
bool ReadToEnd(const CppSQLite3Query& q, const char* what) {
  if (!q.Failed()) return true;
  WriteJotline("AutoTest store: %s failed: %s", what, q.Error().ErrorMessage().c_str());
  return false;
}

}  // namespace

// Reads the connection's last error, so call it right after the failing call, before another
// statement can replace that error.
bool CAutoTestDb::Fail(const char* what) {
  WriteJotline("AutoTest store: %s failed: %s", what, db_.LastError().ErrorMessage().c_str());
  return false;
}

bool CAutoTestDb::Exec(const char* sql, const char* what) {
  return db_.ExecDML(sql) >= 0 || Fail(what);
}

bool CAutoTestDb::CreateTables() {
  // AddRun calls this with its own DbLock held, so the lock must allow a second hold by the same
  // thread.
  DbLock lock(db_);
  for (const char* sql : kCreateTables)
    if (!Exec(sql, "create tables")) return false;
  return true;
}

bool CAutoTestDb::AddRun(const std::string& stamp) {
  DbLock lock(db_);
  if (!db_.IsOpen()) return false;
  if (!db_.TableExists("AutoTestCaseCnt") && !CreateTables()) return false;
  // Declared after the lock, the statement is destroyed before the lock is released; keep that
  // order in the other operations too.
  CppSQLite3Statement insert = db_.Compile("insert into AutoTestCaseCnt(CaseTimes) values(?1);");
  if (!insert.IsValid() || !insert.BindText(1, stamp) || insert.ExecDML() < 0)
    return Fail("add run");
  return true;
}

// A store without the table has no pass. A failed lookup gives false as well, so false alone does
// not prove that the stamp is free.
bool CAutoTestDb::HasRun(const std::string& stamp) {
  DbLock lock(db_);
  if (!db_.TableExists("AutoTestCaseCnt")) return false;
  CppSQLite3Statement query =
      db_.Compile("select count(*) from AutoTestCaseCnt where CaseTimes = ?1;");
  if (!query.IsValid() || !query.BindText(1, stamp)) return Fail("look up run");
  CppSQLite3Query rows = query.ExecQuery();
  // count(*) gives one row even when nothing matches, so the count decides.
  return !rows.IsEof() && rows.GetFieldInt64(0) > 0;
}

bool CAutoTestDb::AddCaseResult(const CaseResult& result, const std::string& stamp) {
  DbLock lock(db_);
  if (!db_.IsOpen()) return false;
  CppSQLite3Statement insert = db_.Compile(
      "insert into CaseTableResult(caseId, atRet, msgRet, runTime, caseTime) "
      "values(?1, ?2, ?3, ?4, ?5);");
  // The chain stops at the first call that fails, so a row with a failed bind is not inserted.
  // Parameters count from 1, result columns from 0. A case whose two halves both succeeded is
  // stored as atRet 2, msgRet 2.
  if (!insert.IsValid() || !insert.BindInt(1, result.CaseId) ||
      !insert.BindInt(2, static_cast<int>(result.at_result)) ||
      !insert.BindInt(3, static_cast<int>(result.msg_result)) ||
      !insert.BindInt(4, result.run_time_ms) || !insert.BindText(5, stamp) || insert.ExecDML() < 0)
    return Fail("add case result");
  return true;
}

bool CAutoTestDb::AddTopCaseResult(const CaseInfo& top, const std::string& stamp) {
  DbLock lock(db_);
  if (!db_.IsOpen()) return false;
  CppSQLite3Statement insert = db_.Compile(
      "insert into TopCaseTableResult(caseId, retInfo, runTime, caseTime) "
      "values(?1, ?2, ?3, ?4);");
  if (!insert.IsValid() || !insert.BindInt(1, top.caseInfoId) ||
      !insert.BindInt(2, static_cast<int>(top.state)) || !insert.BindInt(3, top.run_time_ms) ||
      !insert.BindText(4, stamp) || insert.ExecDML() < 0)
    return Fail("add top case result");
  return true;
}

bool CAutoTestDb::AddCaseLog(const CaseLogRecord& record, const std::string& stamp) {
  DbLock lock(db_);
  if (!db_.IsOpen()) return false;
  CppSQLite3Statement insert = db_.Compile(
      "insert into CaseTableLog(caseId, indexId, logInfo, logTime, caseTime) "
      "values(?1, ?2, ?3, ?4, ?5);");
  if (!insert.IsValid() || !insert.BindInt(1, record.CaseId) ||
      !insert.BindInt(2, record.IndexId) || !insert.BindText(3, record.text) ||
      !insert.BindText(4, record.time) || !insert.BindText(5, stamp) || insert.ExecDML() < 0)
    return Fail("add case log");
  return true;
}

bool CAutoTestDb::AddExportLog(const std::string& text) {
  DbLock lock(db_);
  if (!db_.IsOpen() || text.empty()) return false;
  // The row gets no stamp, which is why LoadExportLogs leaves the stamp of its entries empty.
  CppSQLite3Statement insert = db_.Compile("insert into AutoExportLogTable(Payload) values(?1);");
  if (!insert.IsValid() || !insert.BindBlob(1, Bytes(text)) || insert.ExecDML() < 0)
    return Fail("add report");
  return true;
}

bool CAutoTestDb::AddAtLog(const std::string& text) {
  DbLock lock(db_);
  if (!db_.IsOpen() || text.empty()) return false;
  CppSQLite3Statement insert = db_.Compile("insert into AutoATLogTable(Payload) values(?1);");
  if (!insert.IsValid() || !insert.BindBlob(1, Bytes(text)) || insert.ExecDML() < 0)
    return Fail("add AT log");
  return true;
}

bool CAutoTestDb::LoadRuns(std::vector<std::string>& stamps) {
  DbLock lock(db_);
  if (!db_.TableExists("AutoTestCaseCnt")) return true;
  CppSQLite3Query q = db_.ExecQuery("select CaseTimes from AutoTestCaseCnt order by tId;");
  for (; !q.IsEof(); q.NextRow()) stamps.push_back(q.GetFieldTextByName("CaseTimes"));
  return ReadToEnd(q, "load runs");
}

bool CAutoTestDb::LoadCaseResults(std::vector<CaseResult>& results, const std::string& stamp) {
  DbLock lock(db_);
  if (!db_.TableExists("CaseTableResult")) return true;
  CppSQLite3Statement query = db_.Compile(
      "select caseId, atRet, msgRet, runTime from CaseTableResult where caseTime = ?1 "
      "order by tId;");
  if (!query.IsValid() || !query.BindText(1, stamp)) return Fail("load case results");
  CppSQLite3Query q = query.ExecQuery();
  for (; !q.IsEof(); q.NextRow()) {
    results.push_back({IntField(q, "caseId"), CaseStateFromInt(IntField(q, "atRet")),
                       CaseStateFromInt(IntField(q, "msgRet")), IntField(q, "runTime")});
  }
  return ReadToEnd(q, "load case results");
}

bool CAutoTestDb::LoadTopCaseResults(std::vector<TopCaseRow>& rows, const std::string& stamp) {
  DbLock lock(db_);
  if (!db_.TableExists("TopCaseTableResult")) return true;
  CppSQLite3Statement query = db_.Compile(
      "select caseId, retInfo, runTime from TopCaseTableResult where caseTime = ?1 "
      "order by tId;");
  if (!query.IsValid() || !query.BindText(1, stamp)) return Fail("load top case results");
  CppSQLite3Query q = query.ExecQuery();
  for (; !q.IsEof(); q.NextRow()) {
    // This caseId is a top case's caseInfoId, so do not match it with caseId in CaseTableResult:
    // in the end to end test both are 1 and name different things.
    rows.push_back(
        {IntField(q, "caseId"), CaseStateFromInt(IntField(q, "retInfo")), IntField(q, "runTime")});
  }
  return ReadToEnd(q, "load top case results");
}

bool CAutoTestDb::LoadCaseLogs(std::vector<CaseLogRecord>& records, const std::string& stamp) {
  DbLock lock(db_);
  if (!db_.TableExists("CaseTableLog")) return true;
  CppSQLite3Statement query = db_.Compile(
      "select caseId, indexId, logInfo, logTime from CaseTableLog where caseTime = ?1 "
      "order by tId;");
  if (!query.IsValid() || !query.BindText(1, stamp)) return Fail("load case logs");
  CppSQLite3Query q = query.ExecQuery();
  for (; !q.IsEof(); q.NextRow()) {
    records.push_back({IntField(q, "caseId"), IntField(q, "indexId"),
                       q.GetFieldTextByName("logInfo"), q.GetFieldTextByName("logTime")});
  }
  return ReadToEnd(q, "load case logs");
}

bool CAutoTestDb::LoadExportLogs(std::vector<ExportLogEntry>& entries) {
  DbLock lock(db_);
  // Emptied before the table check, so a store without the table leaves no entries of an earlier
  // load.
  entries.clear();
  if (!db_.TableExists("AutoExportLogTable")) return true;
  CppSQLite3Query q = db_.ExecQuery("select Payload from AutoExportLogTable order by indexId;");
  for (; !q.IsEof(); q.NextRow()) entries.push_back({{}, q.GetFieldText(0)});
  return ReadToEnd(q, "load export logs");
}

bool CAutoTestDb::LoadAtLog(std::string& text) {
  DbLock lock(db_);
  text.clear();
  if (!db_.TableExists("AutoATLogTable")) return true;
  CppSQLite3Query q = db_.ExecQuery("select Payload from AutoATLogTable order by indexId;");
  // No separator is added: "A\r\n" and "B\r\n" give "A\r\nB\r\n", while a text without a final
  // line end runs into the next.
  for (; !q.IsEof(); q.NextRow()) text += q.GetFieldText(0);
  return ReadToEnd(q, "load AT log");
}

bool CAutoTestDb::StoreCaseFile(const std::string& case_file_path) {
  // Read before the lock is taken, so a slow disk does not hold up other users of the store, and
  // an unreadable file leaves the stored row untouched.
  const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(case_file_path);
  if (!bytes) {
    WriteJotline("AutoTest store: cannot read %s", case_file_path.c_str());
    return false;
  }
  DbLock lock(db_);
  // The count and the write share one lock, so no other holder of it can add a row in between.
  const bool has_row = db_.GetRowCount("AutoTestTable") > 0;
  // The update has no where clause: the table is meant to hold one row, and with more each would
  // get these bytes. Both texts take the file as ?1, so one bind serves either.
  CppSQLite3Statement statement =
      db_.Compile(has_row ? "update AutoTestTable set Payload = ?1;"
                          : "insert into AutoTestTable(Payload) values(?1);");
  if (!statement.IsValid() || !statement.BindBlob(1, *bytes) || statement.ExecDML() < 0)
    return Fail("store case file");
  return true;
}

}  // namespace qn::autotest
