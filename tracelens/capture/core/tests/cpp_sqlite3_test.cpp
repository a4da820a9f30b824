/*
 * Checks the SQLite wrapper against real database files: results and error reports of statements,
 * blob limits, table lookup, transactions, statement reuse, locking and failing scans. The
 * SqliteLayer tests take their file paths from the fixture's temporary folder and mostly open a
 * file without the table check, create their tables, then read back through the same connection.
 * Where it matters what reached the file, a second connection reads it or the file is closed and
 * opened again. The last test works on the shared log connection instead and releases it at the
 * end.
 */
#include "tracelens/capture/core/cpp_sqlite3.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/tests/damaged_file.h"
#include "tracelens/capture/core/tests/unlocked_use_recorder.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

class SqliteLayer : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return (dir_ / name).string(); }
  // A fresh file opened without the table check.
  void OpenFresh(CppSQLite3DB& db, const char* name = "t.qnl") {
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(db.Open(PathOf(name), /*skip_check=*/true));
  }

  testing::TempDir temp_;
  // Members are built in declaration order, so dir_ has to stay below temp_, from which it is
  // initialised.
  const fs::path dir_ = temp_.Path();
};

// A closed connection answers like a failed statement, with -1 and an error code, so callers need
// no separate check before each call.
TEST_F(SqliteLayer, ExecDmlOnAClosedConnectionFails) {
  CppSQLite3DB db;
  EXPECT_EQ(db.ExecDML("create table t(a)"), -1);
  EXPECT_NE(db.LastError().ErrorCode(), 0);
}

TEST_F(SqliteLayer, FailedDmlGivesMinusOneAndItsErrorText) {
  CppSQLite3DB db;
  OpenFresh(db);
  ASSERT_EQ(db.ExecDML("create table t(a)"), 0);
  // The result is the number of rows changed: 0 for the create above, 2 here, and -1 is kept for
  // failure.
  EXPECT_EQ(db.ExecDML("insert into t values(1),(2)"), 2);
  EXPECT_EQ(db.ExecDML("insert into missing values(1)"), -1);
  EXPECT_NE(db.LastError().ErrorMessage().find("no such table"), std::string::npos);
}

TEST_F(SqliteLayer, UnknownColumnNameGivesMinusOneAndEmptyValue) {
  CppSQLite3DB db;
  OpenFresh(db);
  CppSQLite3Query query = db.ExecQuery("select 7 as a, 'x' as b");
  ASSERT_FALSE(query.IsEof());
  EXPECT_EQ(query.GetFieldIndex("LogTime"), -1);
  EXPECT_EQ(query.GetFieldIndex("A"), -1);  // names match with case
  EXPECT_EQ(query.GetFieldTextByName("LogTime"), "");
  EXPECT_EQ(query.GetFieldTextByName("b"), "x");
  EXPECT_EQ(query.GetFieldText(0), "7");
  // The columns are 0 and 1, so index 2 is one past the end and reads as empty text.
  EXPECT_EQ(query.GetFieldText(2), "");
}

TEST_F(SqliteLayer, BlobCopiesRefuseABlobLargerThanTheCapacity) {
  CppSQLite3DB db;
  OpenFresh(db);
  ASSERT_EQ(db.ExecDML("create table b(Payload Blob)"), 0);
  const std::uint8_t blob[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Success is 0 here, not a row count as with ExecDML.
  ASSERT_EQ(db.InsertBlob("insert into b(Payload) values(?)", blob, 10), 0);

  // The 0xEE filling is a marker: if it is still there after the refused read, nothing was copied,
  // not even the part that would have fitted.
  std::uint8_t small[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  std::size_t len = 0;
  EXPECT_FALSE(db.ReadBlob("select Payload from b", 0, small, sizeof small, &len));
  // The length is set on refusal too, so a caller can learn that 10 bytes are needed and come back
  // with a larger buffer.
  EXPECT_EQ(len, 10u);
  EXPECT_EQ(small[0], 0xEE);

  std::uint8_t exact[10] = {};
  EXPECT_TRUE(db.ReadBlob("select Payload from b", 0, exact, sizeof exact, &len));
  EXPECT_EQ(len, 10u);
  EXPECT_EQ(std::vector<std::uint8_t>(exact, exact + 10),
            std::vector<std::uint8_t>(blob, blob + 10));

  CppSQLite3Query query = db.ExecQuery("select Payload from b");
  EXPECT_FALSE(query.GetBlobByName("Payload", small, sizeof small, &len));
  EXPECT_EQ(len, 10u);
  EXPECT_FALSE(query.GetBlobByName("Missing", exact, sizeof exact, &len));
  // A missing column resets the length left at 10 by the call before, which tells it apart from a
  // buffer that is too small.
  EXPECT_EQ(len, 0u);
}

// Three outcomes are kept apart: 16 when the buffer or length is refused, -1 when SQLite rejects
// the statement, and 0 when the row is stored.
TEST_F(SqliteLayer, InsertBlobChecksBufferAndLength) {
  CppSQLite3DB db;
  OpenFresh(db);
  ASSERT_EQ(db.ExecDML("create table b(Payload Blob)"), 0);
  const std::string sql = "insert into b(Payload) values(?)";
  // One byte over the limit, so the same buffer serves the length just refused and the largest one
  // accepted.
  std::vector<std::uint8_t> big(kMaxInsertBlobLen + 1, 0x5A);
  EXPECT_EQ(db.InsertBlob(sql, nullptr, 10), 16);
  EXPECT_EQ(db.InsertBlob(sql, big.data(), 0), 16);
  EXPECT_EQ(db.InsertBlob(sql, big.data(), kMaxInsertBlobLen + 1), 16);
  EXPECT_EQ(db.InsertBlob(sql, big.data(), kMaxInsertBlobLen), 0);
  EXPECT_EQ(db.InsertBlob("insert into nowhere(Payload) values(?)", big.data(), 1), -1);
  // Of the five calls only the one at exactly the limit may have left a row.
  EXPECT_EQ(db.GetRowCount("b"), 1);
}

TEST_F(SqliteLayer, TableNamesNeverBecomeSql) {
  CppSQLite3DB db;
  OpenFresh(db);
  // Each of the first three names would end a quoted string or identifier early if it were pasted
  // into SQL as it is. The third would then drop table t, which is why t is created first and
  // looked up again at the end.
  const std::vector<std::string> names = {"it's", "a\"b", "x'; drop table t; --", "Tracelens"};
  ASSERT_EQ(db.ExecDML("create table t(a)"), 0);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(db.TableExists(name));
    // A table that does not exist counts as 0 rows, not as -1.
    EXPECT_EQ(db.GetRowCount(name), 0);
    ASSERT_EQ(db.ExecDML("create table " + QuoteIdentifier(name) + "(a)"), 0);
    ASSERT_EQ(db.ExecDML("insert into " + QuoteIdentifier(name) + " values(1),(2)"), 2);
    EXPECT_TRUE(db.TableExists(name));
    EXPECT_EQ(db.GetRowCount(name), 2);
  }
  EXPECT_TRUE(db.TableExists("t"));
  // The third name cut off at its quote would be x, so finding such a table would mean that the
  // quoting had split the name.
  EXPECT_FALSE(db.TableExists("x"));
  EXPECT_FALSE(db.TableExists(""));
  EXPECT_FALSE(db.TableExists("tracelens'"));
}

TEST_F(SqliteLayer, TempTablesAreFoundOnlyInTheTemporarySchema) {
  CppSQLite3DB db;
  OpenFresh(db);
  ASSERT_EQ(db.ExecDML("create temp table \"flt'1\"(Id integer)"), 0);
  EXPECT_TRUE(db.TempTableExists("flt'1"));
  EXPECT_FALSE(db.TableExists("flt'1"));
  db.RegisterTempTable("flt'1");
  // No table was created under this name and the next one is empty, so Close follows registrations
  // that have no table behind them.
  db.RegisterTempTable("gone");
  db.RegisterTempTable("");
  EXPECT_TRUE(db.IsTempTableRegistered("flt'1"));
  db.Close();
  EXPECT_FALSE(db.IsTempTableRegistered("flt'1"));
}

TEST_F(SqliteLayer, CheckedOpenNeedsTheLogTables) {
  {
    CppSQLite3DB maker;
    // One connection makes all three files without a Close in between; each Open has to leave the
    // former file, or the tables would end up together and the cases below would mean nothing.
    OpenFresh(maker, "plain.qnl");
    maker.ExecDML("create table other(a)");
    OpenFresh(maker, "main.qnl");
    maker.ExecDML("create table Tracelens(IndexId INTEGER PRIMARY KEY)");
    OpenFresh(maker, "mini.qnl");
    maker.ExecDML("create table Tracelens(a); create table miniLog(a)");
  }
  // SQLite reads a file's header only when it first needs the content, so opening a text file can
  // succeed at first. The refusal has to come from the check that reads the tables.
  std::ofstream(PathOf("text.qnl")) << "not a database, just some text that is long enough\n";

  struct Case {
    const char* name;
    const char* file;
    bool mini;
    bool opens;
  };
  // main.qnl appears twice, once accepted and once refused, so that the mode alone decides the
  // result.
  constexpr Case kCases[] = {
      {"no Tracelens table", "plain.qnl", false, false},
      {"Tracelens table", "main.qnl", false, true},
      {"mini mode without miniLog", "main.qnl", true, false},
      {"mini mode with miniLog", "mini.qnl", true, true},
      {"not an SQLite file", "text.qnl", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CppSQLite3DB db;
    // The mode has to be set before Open, because the table check runs inside it.
    db.SetMiniMode(c.mini);
    EXPECT_EQ(db.Open(PathOf(c.file), /*skip_check=*/false), c.opens);
    // A file that fails the check must not stay open behind the false result.
    EXPECT_EQ(db.IsOpen(), c.opens);
  }
}

TEST_F(SqliteLayer, BeginAndCommitAreIdempotent) {
  CppSQLite3DB db;
  OpenFresh(db);
  ASSERT_EQ(db.ExecDML("create table t(a)"), 0);
  EXPECT_TRUE(db.CommitTransaction());  // none open: nothing sent
  EXPECT_TRUE(db.BeginTransaction());
  EXPECT_TRUE(db.BeginTransaction());  // a second BEGIN would fail inside a transaction
  // Two begins still give a depth of 1, so the single commit below ends the transaction.
  EXPECT_EQ(db.TransactionDepth(), 1);
  db.ExecDML("insert into t values(1)");
  EXPECT_TRUE(db.CommitTransaction());
  EXPECT_EQ(db.TransactionDepth(), 0);

  // A second connection sees committed rows only, so finding the row proves that the commit
  // reached the file.
  CppSQLite3DB reader;
  ASSERT_TRUE(reader.Open(PathOf("t.qnl"), true));
  EXPECT_EQ(reader.GetRowCount("t"), 1);
}

TEST_F(SqliteLayer, CloseLeavesAnOpenTransactionUncommittedAndSaysSo) {
  // Declared outside the block because the sink holds a reference to it and must be able to write
  // until the connection is destroyed.
  std::vector<std::string> log;
  {
    CppSQLite3DB db;
    db.SetLogSink([&](std::string_view line) { log.emplace_back(line); });
    OpenFresh(db);
    // Runs before the transaction and so commits by itself; only the insert below is lost at
    // Close.
    ASSERT_EQ(db.ExecDML("create table t(a)"), 0);
    db.BeginTransaction();
    db.ExecDML("insert into t values(1)");
    db.Close();
    EXPECT_EQ(db.TransactionDepth(), 0);
  }
  // Exactly one line for the whole life of the connection: the opening, and the destructor after
  // Close, add none.
  EXPECT_EQ(log.size(), 1u);
  CppSQLite3DB reader;
  ASSERT_TRUE(reader.Open(PathOf("t.qnl"), true));
  EXPECT_EQ(reader.GetRowCount("t"), 0);
}

TEST_F(SqliteLayer, PreparedStatementBindsIntegersTextAndBlobsRowAfterRow) {
  CppSQLite3DB db;
  OpenFresh(db);
  ASSERT_EQ(db.ExecDML("create table r(IndexId INTEGER PRIMARY KEY, Content varchar(256), "
                       "Payload Blob)"),
            0);
  // Parameters are numbered from 1, while the columns of a result are numbered from 0.
  CppSQLite3Statement insert = db.Compile("insert into r values(?1, ?2, ?3)");
  ASSERT_TRUE(insert.IsValid());
  const std::uint8_t payload[3] = {0, 1, 2};
  ASSERT_TRUE(insert.BindInt(1, 1));
  // A bound value is never parsed as SQL, so both kinds of quotes go in without escaping.
  ASSERT_TRUE(insert.BindText(2, "it's \"quoted\""));
  ASSERT_TRUE(insert.BindBlob(3, payload));
  EXPECT_EQ(insert.ExecDML(), 1);
  ASSERT_TRUE(insert.BindInt(1, 2));
  ASSERT_TRUE(insert.BindText(2, "second"));
  ASSERT_TRUE(insert.BindNull(3));
  EXPECT_EQ(insert.ExecDML(), 1);
  // Nothing is bound again, yet the statement runs with the values of the last row. Bindings
  // therefore survive a run, and IndexId 2 meets its own primary key.
  EXPECT_EQ(insert.ExecDML(), -1);  // same IndexId again
  EXPECT_NE(insert.LastError().ErrorCode(), 0);

  CppSQLite3Statement select = db.Compile("select Content, Payload from r where IndexId >= ?1");
  ASSERT_TRUE(select.BindInt(1, 1));
  CppSQLite3Query rows = select.ExecQuery();
  ASSERT_FALSE(rows.IsEof());
  EXPECT_EQ(rows.GetFieldTextByName("Content"), "it's \"quoted\"");
  std::uint8_t read[3];
  std::size_t len = 0;
  EXPECT_TRUE(rows.GetBlobByName("Payload", read, sizeof read, &len));
  EXPECT_EQ(len, 3u);
  rows.NextRow();
  ASSERT_FALSE(rows.IsEof());
  // Index 1 is Payload, bound with BindNull in the second row.
  EXPECT_TRUE(rows.IsFieldNull(1));
  rows.NextRow();
  EXPECT_TRUE(rows.IsEof());
}

// A statement binds an integer only when its parameter holds another value: whatever a row
// binds (integer, NULL, text, blob) after rows that bound something else, every column stores
// exactly that row's value.
TEST_F(SqliteLayer, RowsThatChangeSomeColumnsStoreEveryColumnAsBound) {
  using Blob = std::vector<std::uint8_t>;
  using Value = std::variant<std::nullptr_t, std::int64_t, std::string, Blob>;
  struct Row {
    Value values[4];
    // quote() puts text in apostrophes and blobs in X'..', so a value stored with the wrong type
    // fails as well as a wrong value.
    const char* stored;  // quote() of the four columns as SQLite keeps them
  };
  // The order of the rows matters, since each case is a change from the row before. Column c goes
  // from 10 to the text "10" and back to 10: if the text did not clear the remembered integer, the
  // last bind would be skipped as unchanged and row 6 would store '10'.
  const Row rows[] = {
      {{1, 10, std::string("text"), Blob{1, 2}}, "1|10|'text'|X'0102'"},
      {{2, 11, nullptr, nullptr}, "2|11|NULL|NULL"},  // every column differs
      {{3, 11, 10, std::string("x")}, "3|11|10|'x'"},  // 11 kept; int after NULL, text after NULL
      {{4, nullptr, 10, Blob{}}, "4|NULL|10|X''"},     // NULL after 11; 10 kept; blob after text
      {{5, 11, std::string("10"), 7}, "5|11|'10'|7"},  // 11 after NULL; text after 10
      {{6, 11, 10, 7}, "6|11|10|7"},                   // 10 after text "10"; 7 kept
  };
  CppSQLite3DB db;
  OpenFresh(db);
  // Columns b, c and d have no declared type, so SQLite converts nothing and the text "10" stays
  // text.
  ASSERT_EQ(db.ExecDML("create table r(a INTEGER PRIMARY KEY, b, c, d)"), 0);
  // One statement serves all rows; with a new one per row no binding could carry over and the test
  // would show nothing.
  CppSQLite3Statement insert = db.Compile("insert into r values(?1, ?2, ?3, ?4)");
  for (const Row& row : rows) {
    for (int i = 0; i < 4; ++i) {
      const Value& v = row.values[i];
      // get_if gives null unless the variant holds that type, so exactly one of the four branches
      // binds each column.
      if (const auto* n = std::get_if<std::int64_t>(&v)) {
        ASSERT_TRUE(insert.BindInt(i + 1, *n));
      }
      if (const auto* t = std::get_if<std::string>(&v)) {
        ASSERT_TRUE(insert.BindText(i + 1, *t));
      }
      if (const auto* b = std::get_if<Blob>(&v)) {
        ASSERT_TRUE(insert.BindBlob(i + 1, *b));
      }
      if (std::holds_alternative<std::nullptr_t>(v)) {
        ASSERT_TRUE(insert.BindNull(i + 1));
      }
    }
    ASSERT_TRUE(insert.ExecInsert()) << row.stored;
  }
  std::vector<std::string> stored;
  for (auto q = db.ExecQuery("select quote(a)||'|'||quote(b)||'|'||quote(c)||'|'||quote(d) "
                             "from r order by a");
       !q.IsEof(); q.NextRow()) {
    stored.push_back(q.GetFieldText(0));
  }
  std::vector<std::string> expected;
  for (const Row& row : rows) expected.push_back(row.stored);
  EXPECT_EQ(stored, expected);

  // Only the key is bound; the other three parameters still hold the values of row 6.
  ASSERT_TRUE(insert.BindInt(1, 6));  // the key again: refused, with SQLite's reason
  EXPECT_FALSE(insert.ExecInsert());
  EXPECT_EQ(insert.LastError().ErrorMessage(), "UNIQUE constraint failed: r.a");
}

// A shared connection is used under its lock; debug builds report every use without it.
TEST_F(SqliteLayer, SharedConnectionReportsUsesWithoutItsLock) {
  if (!kLockChecks) GTEST_SKIP() << "the lock is checked in debug builds only";
  test::UnlockedUseRecorder recorder;
  CppSQLite3DB db;
  db.SetShared(true);
  // Optional, so that the statement can outlive the locked block and be destroyed at a chosen
  // moment without the lock.
  std::optional<CppSQLite3Statement> kept;
  {
    // Declared first in the block and so destroyed last: the insert statement and the query are
    // still cleaned up under the lock.
    DbLock lock(db);
    OpenFresh(db);
    ASSERT_EQ(db.ExecDML("create table t(v)"), 0);
    kept = db.Compile("select v from t");
    CppSQLite3Statement insert = db.Compile("insert into t values(?1)");
    ASSERT_TRUE(insert.BindInt(1, 1));
    ASSERT_TRUE(insert.ExecInsert());
    CppSQLite3Query rows = kept->ExecQuery();
    EXPECT_EQ(rows.GetFieldInt64(0), 1);
  }
  EXPECT_TRUE(recorder.Uses().empty());
  // From here the lock is not held, and each call adds one entry: ExecDML the exec, ExecQuery and
  // NextRow a step each, Finalize the reset and the destroyed statement the finalize. The query
  // only resets, because the statement belongs to kept and can be run again.
  db.ExecDML("insert into t values(2)");
  CppSQLite3Query rows = kept->ExecQuery();
  rows.NextRow();
  rows.Finalize();
  kept.reset();
  EXPECT_EQ(recorder.Uses(),
            (std::vector<std::string>{"exec", "step", "step", "reset", "finalize"}));
  TryDbLock held(db);
  ASSERT_TRUE(held.Held());
  db.Close();
  // Closing under the lock adds nothing to the five uses already recorded.
  EXPECT_EQ(recorder.Uses().size(), 5u);
}

// SQLite refuses to bind to a statement that has been stepped and not reset. A query can end in
// three ways, by Finalize on a row, by Finalize after its last row or by leaving its scope, and
// the BindInt that follows each one shows that the statement was reset.
TEST_F(SqliteLayer, StatementTakesNewBindingsOnceItsQueryIsFinished) {
  CppSQLite3DB db;
  OpenFresh(db);
  ASSERT_EQ(db.ExecDML("create table t(id INTEGER PRIMARY KEY, v); "
                       "insert into t values(1, 10), (2, 20), (3, 30)"),
            3);
  CppSQLite3Statement select = db.Compile("select v from t where id >= ?1");
  ASSERT_TRUE(select.BindInt(1, 1));
  CppSQLite3Query stopped_on_a_row = select.ExecQuery();
  ASSERT_FALSE(stopped_on_a_row.IsEof());
  EXPECT_EQ(stopped_on_a_row.GetFieldInt64(0), 10);
  stopped_on_a_row.Finalize();

  ASSERT_TRUE(select.BindInt(1, 2));
  CppSQLite3Query run_to_its_end = select.ExecQuery();
  std::vector<std::int64_t> values;
  for (; !run_to_its_end.IsEof(); run_to_its_end.NextRow()) {
    values.push_back(run_to_its_end.GetFieldInt64(0));
  }
  EXPECT_EQ(values, (std::vector<std::int64_t>{20, 30}));
  run_to_its_end.Finalize();

  ASSERT_TRUE(select.BindInt(1, 3));
  {
    CppSQLite3Query left_in_scope = select.ExecQuery();
    ASSERT_FALSE(left_in_scope.IsEof());
    EXPECT_EQ(left_in_scope.GetFieldInt64(0), 30);
  }
  EXPECT_TRUE(select.BindInt(1, 1));
}

TEST_F(SqliteLayer, QueryWhoseSteppingFailsPartWayEnds) {
  CppSQLite3DB db;
  OpenFresh(db);
  ASSERT_EQ(db.ExecDML("create table t(id INTEGER PRIMARY KEY, v); "
                       "insert into t values(1, 5), (2, -9223372036854775808), (3, 7)"),
            3);
  // abs() of the smallest integer overflows: the second step fails.
  CppSQLite3Query query = db.ExecQuery("select abs(v) from t order by id");
  ASSERT_FALSE(query.IsEof());
  EXPECT_EQ(query.GetFieldInt64(0), 5);
  EXPECT_FALSE(query.Failed());
  // Ordering by the primary key needs no sort, so abs() is worked out row by row. Row 1 gave 5,
  // and this step meets the value whose positive form, 9223372036854775808, is one above the
  // largest 64-bit integer.
  query.NextRow();
  EXPECT_TRUE(query.IsEof());
  EXPECT_FALSE(query.HasStatement());
  // Reading after the failure gives empty text, as the statement is already gone.
  EXPECT_EQ(query.GetFieldText(0), "");
  // The end is a failure, not the last row: the caller can tell.
  EXPECT_TRUE(query.Failed());
  EXPECT_EQ(query.Error().ErrorMessage(), "integer overflow");
  // A query whose first step fails says so too; one that ran to its end does not.
  EXPECT_TRUE(db.ExecQuery("select abs(v) from t where id = 2").Failed());
  CppSQLite3Query whole = db.ExecQuery("select v from t where id <> 2");
  while (!whole.IsEof()) whole.NextRow();
  EXPECT_FALSE(whole.Failed());
}

TEST_F(SqliteLayer, ScanOfADamagedFileFailsInsteadOfEndingEarly) {
  CppSQLite3DB db;
  OpenFresh(db);
  // Each value is padded to 200 digits, so the 2000 rows take about 400,000 bytes and spread over
  // many pages, with the middle one well inside the table.
  ASSERT_EQ(db.ExecDML("create table t(id INTEGER PRIMARY KEY, v); "
                       "with recursive n(i) as (select 1 union all select i + 1 from n "
                       "where i < 2000) insert into t select i, printf('%0200d', i) from n"),
            2000);
  // Closed before the damage, so that the later scan reads the pages from disk and not from this
  // connection's cache.
  db.Close();
  testing::DamageMiddlePage(PathOf("t.qnl"));
  OpenFresh(db);
  CppSQLite3Query query = db.ExecQuery("select v from t order by id");
  int rows = 0;
  for (; !query.IsEof(); query.NextRow()) ++rows;
  // How many rows come out depends on which page was hit, so only the upper bound is checked.
  EXPECT_LT(rows, 2000);
  // The loop ends in the same way as a complete scan; only Failed shows that the count is short.
  EXPECT_TRUE(query.Failed());
  EXPECT_EQ(query.Error().ErrorMessage(), "database disk image is malformed");
}

// Zero stands alike for a closed connection, a NULL result, SQL that does not compile and a
// missing table, so the value alone does not tell a caller which it was.
TEST_F(SqliteLayer, ScalarAndCountsAreZeroWhenThereIsNothing) {
  CppSQLite3DB db;
  EXPECT_EQ(db.GetRowCount("t"), 0);
  EXPECT_EQ(db.ExecScalar("select 5"), 0);
  EXPECT_FALSE(db.ExecQuery("select 5").HasStatement());
  OpenFresh(db);
  EXPECT_EQ(db.ExecScalar("select 5"), 5);
  EXPECT_EQ(db.ExecScalar("select null"), 0);
  EXPECT_EQ(db.ExecScalar("select nonsense from"), 0);
  EXPECT_EQ(db.GetRowCount("missing"), 0);
}

TEST(LogDb, IsOneConnectionUntilReleased) {
  CppSQLite3DB* first = GetLogDb();
  EXPECT_EQ(GetLogDb(), first);
  EXPECT_FALSE(first->IsOpen());
  EXPECT_EQ(first->LockDb(), 1);
  EXPECT_EQ(first->LockDb(), 1);  // recursive for its owner
  // The lock counts its owner's calls, so two locks need two unlocks before the connection is
  // released.
  first->UnlockDb();
  first->UnlockDb();
  ReleaseLogDb();
  CppSQLite3DB* second = GetLogDb();
  // Only the closed state is checked, not the address, since an allocator may hand out the same
  // one again.
  EXPECT_FALSE(second->IsOpen());
  // Leaves no connection behind for tests that run later in the same process.
  ReleaseLogDb();
}

}  // namespace
}  // namespace qn
