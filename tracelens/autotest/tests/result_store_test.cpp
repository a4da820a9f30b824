/*
 * Runs the result database through writing and reading back on a temporary store. A run is named
 * by its stamp; case results, top case results and log lines are saved under that stamp and loaded
 * by it. Report texts, AT log texts and the case file are stored without one. The tests also fix
 * what callers see when tables don't exist yet, when a text is empty and when the database was
 * never opened.
 */
#include "tracelens/autotest/result_store.h"

#include <gtest/gtest.h>

#include "tracelens/autotest/tests/store_fixture.h"

namespace qn::autotest {
namespace {

using testing::TempStore;

TEST(ResultStore, CreatesItsTablesWithTheFirstRunInTheStoredLayout) {
  TempStore store;
  CAutoTestDb db(store.db());
  std::vector<std::string> runs;
  // Loading before anything was stored counts as success with no runs, and it doesn't create the
  // table as a side effect.
  EXPECT_TRUE(db.LoadRuns(runs));
  EXPECT_TRUE(runs.empty());
  EXPECT_FALSE(store.db().TableExists("AutoTestCaseCnt"));
  ASSERT_TRUE(db.AddRun("2026_12_17_10_00_00"));
  // SQLite keeps the text of each CREATE TABLE statement in sqlite_master, so this comparison
  // catches even a changed column type or order. Rows puts "|" between columns and ";" after each
  // row.
  EXPECT_EQ(store.Rows("select name, sql from sqlite_master where type = 'table' and name in "
                       "('AutoTestCaseCnt', 'CaseTableResult', 'TopCaseTableResult', "
                       "'CaseTableLog') order by name;"),
            "AutoTestCaseCnt|CREATE TABLE AutoTestCaseCnt(tId INTEGER PRIMARY KEY "
            "AUTOINCREMENT, CaseTimes varchar(255));"
            "CaseTableLog|CREATE TABLE CaseTableLog(tId INTEGER PRIMARY KEY AUTOINCREMENT, "
            "caseId INTEGER, indexId INTEGER, logInfo varchar(256), logTime varchar(64), "
            "caseTime varchar(256));"
            "CaseTableResult|CREATE TABLE CaseTableResult(tId INTEGER PRIMARY KEY AUTOINCREMENT, "
            "caseId INTEGER, atRet INTEGER, msgRet INTEGER, runTime INTEGER, "
            "caseTime varchar(256));"
            "TopCaseTableResult|CREATE TABLE TopCaseTableResult(tId INTEGER PRIMARY KEY "
            "AUTOINCREMENT, caseId INTEGER, retInfo INTEGER, runTime INTEGER, "
            "caseTime varchar(256));");
  EXPECT_TRUE(db.AddRun("2026_12_17_10_00_01"));
  EXPECT_TRUE(db.LoadRuns(runs));
  EXPECT_EQ(runs, (std::vector<std::string>{"2026_12_17_10_00_00", "2026_12_17_10_00_01"}));
  EXPECT_TRUE(db.HasRun("2026_12_17_10_00_01"));
  EXPECT_FALSE(db.HasRun("2026_12_17_10_00_02"));
}

TEST(ResultStore, LoadsTheRowsOfOneStampInOrder) {
  TempStore store;
  CAutoTestDb db(store.db());
  ASSERT_TRUE(db.AddRun("a"));
  ASSERT_TRUE(db.AddRun("b"));
  // Rows for "a" and "b" are added in turn, so a load that ignored the stamp would return case 8
  // between 7 and 9.
  EXPECT_TRUE(db.AddCaseResult({7, CaseState::kSuccess, CaseState::kFail, 1300}, "a"));
  EXPECT_TRUE(db.AddCaseResult({8, CaseState::kFail, CaseState::kIdle, 2200}, "b"));
  EXPECT_TRUE(db.AddCaseResult({9, CaseState::kSuccess, CaseState::kSuccess, 1400}, "a"));
  CaseInfo top;
  top.caseInfoId = 3;
  top.state = CaseState::kFail;
  top.run_time_ms = 4000;
  EXPECT_TRUE(db.AddTopCaseResult(top, "a"));
  // The text holds both kinds of quotes and must come back unchanged; the -1 in the index field
  // must survive as well.
  const CaseLogRecord quoted{7, -1, "AT:  +COPS: 0,\"NB\" it's", "2026-12-17 10:00:00:001"};
  const CaseLogRecord primitive{7, 4711, "Message: PRIM_A", "2026-12-17 10:00:00:002"};
  EXPECT_TRUE(db.AddCaseLog(quoted, "a"));
  EXPECT_TRUE(db.AddCaseLog({8, -1, "other pass", "t"}, "b"));
  EXPECT_TRUE(db.AddCaseLog(primitive, "a"));

  std::vector<CaseResult> results;
  EXPECT_TRUE(db.LoadCaseResults(results, "a"));
  EXPECT_EQ(results,
            (std::vector<CaseResult>{{7, CaseState::kSuccess, CaseState::kFail, 1300},
                                     {9, CaseState::kSuccess, CaseState::kSuccess, 1400}}));
  std::vector<TopCaseRow> rows;
  EXPECT_TRUE(db.LoadTopCaseResults(rows, "a"));
  EXPECT_EQ(rows, (std::vector<TopCaseRow>{{3, CaseState::kFail, 4000}}));
  // The row loaded for "a" is removed first, so an empty list means that nothing was found for
  // "b".
  rows.clear();
  EXPECT_TRUE(db.LoadTopCaseResults(rows, "b"));
  EXPECT_TRUE(rows.empty());
  std::vector<CaseLogRecord> logs;
  EXPECT_TRUE(db.LoadCaseLogs(logs, "a"));
  EXPECT_EQ(logs, (std::vector<CaseLogRecord>{quoted, primitive}));
}

TEST(ResultStore, StampsAndTextsAreValuesNeverSql) {
  TempStore store;
  CAutoTestDb db(store.db());
  // Pasted into a query, this stamp would close the string and add a condition that is true for
  // every row, so the result stored under "a" would turn up. Treated as a value, it matches only
  // rows saved under exactly this text.
  const std::string hostile = "x' or '1'='1";
  ASSERT_TRUE(db.AddRun("a"));
  ASSERT_TRUE(db.AddCaseResult({1, CaseState::kSuccess, CaseState::kSuccess, 1}, "a"));
  // Here the log text carries the quote and a statement that would drop the table. Reading it back
  // letter for letter shows that it was stored as data and that the table is still there.
  ASSERT_TRUE(db.AddCaseLog({1, -1, "'); drop table CaseTableLog; --", "t"}, hostile));
  std::vector<CaseResult> results;
  EXPECT_TRUE(db.LoadCaseResults(results, hostile));
  EXPECT_TRUE(results.empty());
  std::vector<CaseLogRecord> logs;
  EXPECT_TRUE(db.LoadCaseLogs(logs, hostile));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, "'); drop table CaseTableLog; --");
}

TEST(ResultStore, ReportAndAtLogRowsSkipEmptyTexts) {
  TempStore store;
  CAutoTestDb db(store.db());
  // An empty text is refused with false and leaves no row behind.
  EXPECT_FALSE(db.AddExportLog(""));
  EXPECT_FALSE(db.AddAtLog(""));
  EXPECT_EQ(store.db().GetRowCount("AutoExportLogTable"), 0);
  EXPECT_EQ(store.db().GetRowCount("AutoATLogTable"), 0);
  EXPECT_TRUE(db.AddExportLog("report 1\n"));
  EXPECT_TRUE(db.AddExportLog("report 2\n"));
  EXPECT_TRUE(db.AddAtLog("<< a\r\n"));
  EXPECT_TRUE(db.AddAtLog(">> b\r\n"));
  // The list starts with an old entry to show that loading replaces the contents and doesn't
  // append to them.
  std::vector<ExportLogEntry> entries{{"old", "old"}};
  EXPECT_TRUE(db.LoadExportLogs(entries));
  EXPECT_EQ(entries, (std::vector<ExportLogEntry>{{"", "report 1\n"}, {"", "report 2\n"}}));
  std::string at_log = "old";
  EXPECT_TRUE(db.LoadAtLog(at_log));
  // The AT log comes back as one string: the rows joined in the order they were added, with no
  // separator, so each text must bring its own line end.
  EXPECT_EQ(at_log, "<< a\r\n>> b\r\n");
}

TEST(ResultStore, AClosedStoreStoresNothingAndSaysSo) {
  // The database object is never opened, so every add must report failure to its caller.
  CppSQLite3DB closed;
  CAutoTestDb db(closed);
  EXPECT_FALSE(db.AddRun("a"));
  EXPECT_FALSE(db.AddCaseResult({1, CaseState::kSuccess, CaseState::kSuccess, 1}, "a"));
  EXPECT_FALSE(db.AddCaseLog({1, -1, "x", "t"}, "a"));
  EXPECT_FALSE(db.AddExportLog("x"));
  std::vector<std::string> runs;
  // Loading differs from adding: it returns true with an empty list, so a caller can't tell a
  // closed store from one without runs by this result.
  EXPECT_TRUE(db.LoadRuns(runs));
  EXPECT_TRUE(runs.empty());
}

TEST(ResultStore, StoreCaseFileKeepsOneRowWithTheFilesBytes) {
  TempStore store;
  CAutoTestDb db(store.db());
  const std::string file = store.dir().Dir() + "AutoTest.xml";
  // A missing file gives false; the same path works as soon as the file exists.
  EXPECT_FALSE(db.StoreCaseFile(file));  // not there yet
  qn::testing::WriteFile(file, "<AutoTest/>");
  EXPECT_TRUE(db.StoreCaseFile(file));
  EXPECT_EQ(store.Rows("select Payload from AutoTestTable;"), "<AutoTest/>;");
  qn::testing::WriteFile(file, "<AutoTest ClassName=\"AutoTestInfo\"/>");
  EXPECT_TRUE(db.StoreCaseFile(file));
  // Rows would list a second row if the new contents had been added, so the single entry shows
  // that the later store replaced the earlier one. The last ";" comes from Rows and isn't part of
  // the file.
  EXPECT_EQ(store.Rows("select Payload from AutoTestTable;"),
            "<AutoTest ClassName=\"AutoTestInfo\"/>;");
}

}  // namespace
}  // namespace qn::autotest
