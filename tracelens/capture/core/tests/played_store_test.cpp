// Stores received from elsewhere, opened for viewing: read, never written or trusted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/played_schema_check.h"
#include "tracelens/capture/core/tests/hot_journal.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

// IndexId is SQLite's rowid under another name, so ordering by it uses the table's own key. The
// tests fill just the columns they read and leave the rest NULL.
constexpr const char* kTracelens =
    "create table Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, ClassId INTEGER, "
    "SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, SrcId INTEGER, DstId INTEGER, "
    "PCDate INTEGER, PCTime INTEGER, Content varchar(256), Payload Blob);";

// Make writes an ordinary store, Forge then rewrites its schema table, and ExpectRefused checks
// that playback turns the result down. GoogleTest builds a new fixture for each test, so each one
// starts with its own folder and counter.
class PlayedStore : public ::testing::Test {
 protected:
  // A store made by `sql` (run after the Tracelens table unless `sql` makes its own).
  std::string Make(const std::string& sql, bool with_tracelens = true) {
    // Numbering the files s1.qnl, s2.qnl and so on lets one test build several stores in the same
    // folder without reopening an earlier one.
    const std::string name = std::string("s").append(std::to_string(++made_)).append(".qnl");
    const std::string path = (temp_.Path() / name).string();
    CppSQLite3DB db;
    EXPECT_TRUE(db.Open(path, true));
    if (with_tracelens) {
      EXPECT_GE(db.ExecDML(kTracelens), 0);
    }
    // ExecDML gives -1 on failure and otherwise a count, which can be 0 for statements that create
    // objects, so success is tested as >= 0.
    EXPECT_GE(db.ExecDML(sql), 0) << db.LastError().ErrorMessage();
    return path;
  }
  // A store made by `sql`, whose schema table `forge` then writes as a tool without SQLite's
  // defensive mode can.
  std::string Forge(const std::string& sql, const std::string& forge) {
    const std::string path = Make(sql);
    // The plain SQLite API is used here because a connection opened through CppSQLite3DB refuses
    // writes to sqlite_master, as EveryConnectionKeepsItsSchemaFromRunningAsTrusted shows.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string writes = "PRAGMA writable_schema = ON; " + forge;
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, writes.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // SQLite allocates the message, so it goes back through sqlite3_free, which accepts the null
    // left by a successful run.
    sqlite3_free(error);
    sqlite3_close(db);
    return path;
  }
  // Opening `path` for viewing fails with `told`, and leaves nothing open.
  static void ExpectRefused(const std::string& path, const std::string& told) {
    CppSQLite3DB db;
    EXPECT_FALSE(db.OpenForPlayback(path));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.LastError().ErrorMessage(), told);
  }
  // An unreadable file gives an empty string, the same as an empty file, so callers that need the
  // file to be there check that separately.
  static std::string Bytes(const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  testing::TempDir temp_;
  int made_ = 0;
};

// In a URI, '?' starts the query, '#' the fragment, and %41 decodes to 'A'. Were the path passed
// on unescaped, the first name would open a file called "a", and the second one called "b".
TEST_F(PlayedStore, PathsThatLookLikeUriPartsOpenTheirOwnFile) {
  for (const char* name : {"a?mode=rwc.qnl", "b#c%41.qnl"}) {
    SCOPED_TRACE(name);
    const std::string path = (temp_.Path() / name).string();
    CppSQLite3DB writer;
    ASSERT_TRUE(writer.Open(path, true));
    ASSERT_GE(writer.ExecDML(kTracelens), 0);
    writer.Close();
    EXPECT_TRUE(fs::exists(path));
    CppSQLite3DB db;
    // The extra slash makes a path that starts with two. Placed directly after "file:", the first
    // folder would be read as a host name, so this needs the empty authority that SqliteFileUri
    // adds.
    EXPECT_TRUE(db.OpenForPlayback("/" + path)) << db.LastError().ErrorMessage();  // "//tmp/..."
  }
}

TEST_F(PlayedStore, MissingFileIsAnErrorAndStaysMissing) {
  CppSQLite3DB db;
  const std::string path = (temp_.Path() / "missing.qnl").string();
  // Playback must not create what it cannot find. A read-write-create open would succeed here and
  // leave an empty database behind, which the last check would catch.
  EXPECT_FALSE(db.OpenForPlayback(path));
  EXPECT_EQ(db.LastError().ErrorMessage(), "unable to open database file");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(PlayedStore, IsReadWithoutBeingWrittenAndItsWalIsNotMerged) {
  const std::string path = (temp_.Path() / "wal.qnl").string();
  CppSQLite3DB writer;
  ASSERT_TRUE(writer.Open(path, true));
  // With automatic checkpoints off, the row inserted next stays in the -wal file and does not
  // reach the main file, which the later checks depend on.
  ASSERT_GE(writer.ExecDML(std::string("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;") +
                           kTracelens),
            0);
  ASSERT_EQ(writer.ExecDML("insert into Tracelens(IndexId, Content) values(1, 'in the wal');"),
            1);
  // The received pair: the store and its -wal, as a killed capture leaves them.
  const fs::path received = temp_.Path() / "received";
  fs::create_directory(received);
  // Both files are copied while the writer is still open, because closing the last connection
  // normally merges the WAL into the store and deletes it. Copied after Close, the pair would no
  // longer have a WAL to read.
  fs::copy_file(path, received / "r.qnl");
  fs::copy_file(path + "-wal", received / "r.qnl-wal");
  writer.Close();
  const std::string store = (received / "r.qnl").string();
  const std::string before = Bytes(store);

  CppSQLite3DB db;
  ASSERT_TRUE(db.OpenForPlayback(store)) << db.LastError().ErrorMessage();
  EXPECT_TRUE(db.IsReadOnly());
  // The row exists only in the copied -wal, so finding it proves that the WAL was read along with
  // the store.
  EXPECT_EQ(db.ExecQuery("select Content from Tracelens").GetFieldText(0), "in the wal");
  EXPECT_EQ(db.ExecDML("delete from Tracelens"), -1);
  EXPECT_EQ(db.LastError().ErrorMessage(), "attempt to write a readonly database");
  // What the viewer builds over it lives in TEMP tables.
  EXPECT_GE(db.ExecDML("create temporary table f(a); insert into temp.f values(1);"), 0);
  db.Close();
  // Checked after Close, since that is when SQLite would usually checkpoint. Unchanged bytes and a
  // surviving -wal show that no merge took place.
  EXPECT_EQ(Bytes(store), before);
  EXPECT_TRUE(fs::exists(store + "-wal"));
}

// A store of three committed rows, then killed in the middle of a transaction.
std::string KilledMidTransaction(const fs::path& folder) {
  const std::string path = (folder / "killed.qnl").string();
  {
    // The inner block ends this writer before KillMidTransaction works on the same file. The three
    // rows go in with one statement outside an explicit transaction, so they are committed
    // together when it finishes.
    CppSQLite3DB writer;
    EXPECT_TRUE(writer.Open(path, true));
    EXPECT_GE(writer.ExecDML(std::string(kTracelens) +
                             "insert into Tracelens(IndexId, Content) values(1, 'committed 1'), "
                             "(2, 'committed 2'), (3, 'committed 3');"),
              0);
  }
  testing::KillMidTransaction(path);
  return path;
}

// The store of a killed capture opens with the rows it had committed, from a private copy; the
// received file and its journal stay as they were, and the copy goes at close. Without a place
// for the copy, the open fails and says why.
TEST_F(PlayedStore, StoreWithHotJournalShowsItsCommittedRowsUnchanged) {
  const std::string store = KilledMidTransaction(temp_.Path());
  const std::string journal = store + "-journal";
  // Without a journal the store would open as an ordinary one and the cases below would prove
  // nothing about recovery, so the test stops here if it is absent.
  ASSERT_TRUE(fs::exists(journal));
  const std::string store_before = Bytes(store);
  const std::string journal_before = Bytes(journal);
  // Starts empty and is used for nothing else, so whatever appears in it during an open must be
  // the private copy.
  const fs::path private_temp = temp_.Path() / "tmp";
  fs::create_directory(private_temp);
  const char* saved = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate the pointer from getenv. The pointer itself
  // is kept just to tell an unset variable from an empty one when restoring.
  const std::string saved_tmpdir = saved ? saved : "";
  struct Case {
    const char* label;
    fs::path tmpdir;
    std::string told;  // LastError for a refusal, OpenNotice for an open
  };
  // The folder "none" is never created, so the second case has nowhere to put a copy. Both cases
  // open the same store, so the second also relies on the first having left the store and journal
  // as they were.
  const Case cases[] = {
      {"copied", private_temp,
       store + " was left unfinished by a capture that ended abruptly: the rows it had "
               "committed are shown, its last unfinished writes are left out. The file itself "
               "is not changed."},
      {"no place for a copy", temp_.Path() / "none",
       store + " was left unfinished by a capture that ended abruptly, and its committed rows "
               "cannot be shown: no temporary folder: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
    CppSQLite3DB db;
    const bool opened = db.OpenForPlayback(store);
    if (c.tmpdir == private_temp) {
      ASSERT_TRUE(opened) << db.LastError().ErrorMessage();
      EXPECT_EQ(db.OpenNotice(), c.told);
      std::vector<std::string> rows;
      // The query is scoped to the loop, so it has ended before db.Close() is called below.
      for (CppSQLite3Query q = db.ExecQuery("select Content from Tracelens order by IndexId");
           !q.IsEof(); q.NextRow())
        rows.push_back(q.GetFieldText(0));
      EXPECT_EQ(rows, (std::vector<std::string>{"committed 1", "committed 2", "committed 3"}));
      // The copy has to exist while the store is open and be gone after Close; the check after the
      // branches covers the second half.
      EXPECT_FALSE(fs::is_empty(private_temp));
      db.Close();
      // The notice belongs to the open store, so closing clears it and a later open cannot show an
      // old one.
      EXPECT_TRUE(db.OpenNotice().empty());
    } else {
      EXPECT_FALSE(opened);
      EXPECT_EQ(db.LastError().ErrorMessage(), c.told);
    }
    EXPECT_TRUE(fs::is_empty(private_temp));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files, which
    // EXPECT_EQ would do.
    EXPECT_TRUE(Bytes(store) == store_before);
    EXPECT_TRUE(Bytes(journal) == journal_before);
  }
  // The environment is shared by the whole process, so later tests would otherwise inherit the
  // last case's missing folder.
  if (saved) {
    ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST_F(PlayedStore, SchemaThatRunsItsOwnSqlIsRefusedByName) {
  struct Case {
    const char* name;
    std::string sql;
    bool with_tracelens;
    std::string told;
  };
  // Each object sits on or replaces a table name the viewer uses. The generated column would build
  // a text of 150 million characters whenever Content is read. In the last case the trigger spells
  // its table in lower case, so the match must ignore case, and the line break in its name must
  // come out as \x0A to keep the message on one line.
  const Case cases[] = {
      {"trigger on an AutoTest table",
       "create table AutoTestCaseCnt(tId INTEGER PRIMARY KEY, CaseTimes varchar(255));"
       "create trigger wipe after insert on AutoTestCaseCnt begin delete from Tracelens; end;",
       true, "a trigger \"wipe\" on table \"AutoTestCaseCnt\""},
      {"generated Content",
       "create table Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, Payload Blob, "
       "Content TEXT GENERATED ALWAYS AS (printf('%.*c', 150000000, 'x')));",
       false, "a generated column \"Content\" in table \"Tracelens\""},
      {"view in the place of a table",
       "create table t(a); create view TotalCount as select a from t;", true,
       "a view in the place of table \"TotalCount\""},
      {"virtual table in the place of a table", "create virtual table miniLog using fts4(x);",
       true, "a virtual table in the place of table \"miniLog\""},
      {"name with a line break",
       "create table CaseTableLog(a); "
       "create trigger \"t\ny\" after update on casetablelog begin select 1; end;",
       true, "a trigger \"t\\x0Ay\" on table \"casetablelog\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The generated column case creates its own Tracelens, so Make must not create one first;
    // with_tracelens carries that choice.
    ExpectRefused(Make(c.sql, c.with_tracelens), "the store is refused: it holds " + c.told);
  }
}

// The schema is judged by what SQLite made of it, however its statements are spelled: each
// store below has its schema table written straight, as a tool can.
TEST_F(PlayedStore, SchemaIsRefusedByWhatSqliteMadeOfItNotByItsText) {
  struct Case {
    const char* name;
    std::string sql;    // the store's tables
    std::string forge;  // then written into its schema table
    std::string told;   // the reason the viewer gives
  };
  // Replaces just the stored text of an object SQLite has already created, leaving the rest of its
  // row alone. The statement is placed between single quotes, so it must not contain one itself.
  const auto respelled = [](const char* table, const char* statement) {
    return "update sqlite_master set sql = '" + std::string(statement) + "' where name = '" +
           table + "';";
  };
  // The row follows the sqlite_master columns: type, name, tbl_name, rootpage, sql. The root page
  // is 0 because views, triggers and virtual tables have no b-tree of their own.
  const auto added = [](const char* row) {
    return "insert into sqlite_master values" + std::string(row) + ";";
  };
  // In most cases SQLite accepts the schema and the check then names the object. In the last two
  // the row contradicts its own statement, such as tbl_name 'b' for a trigger on miniLog, so
  // SQLite itself reports a malformed schema and the message lacks the "store is refused" prefix.
  const Case cases[] = {
      {"comment between the words of a virtual table",
       "create virtual table miniLog using rtree(id, a, b);",
       respelled("miniLog", "CREATE VIRTUAL/**/TABLE miniLog USING rtree(id, a, b)"),
       "the store is refused: it holds a virtual table in the place of table \"miniLog\""},
      {"spaces and line breaks between the words",
       "create virtual table TotalCount using rtree(id, a, b);",
       respelled("TotalCount", "create  virtual\n\ttable TotalCount using rtree(id, a, b)"),
       "the store is refused: it holds a virtual table in the place of table \"TotalCount\""},
      {"mixed case and a quoted name", "",
       added("('table', 'AUTOTESTTABLE', 'AUTOTESTTABLE', 0, "
             "'Create Virtual Table \"AUTOTESTTABLE\" Using rtree(id, a, b)')"),
       "the store is refused: it holds a virtual table in the place of table \"AUTOTESTTABLE\""},
      {"a module this SQLite does not have", "",
       added("('table', 'CaseTableLog', 'CaseTableLog', 0, "
             "'CREATE VIRTUAL TABLE [CaseTableLog] USING nosuch(x)')"),
       "the store is refused: it holds a virtual table in the place of table \"CaseTableLog\""},
      {"a view written with comments and brackets", "",
       added("('view', 'TotalCount', 'TotalCount', 0, "
             "'CREATE/*a*/VIEW/*b*/[TotalCount] AS SELECT 1')"),
       "the store is refused: it holds a view in the place of table \"TotalCount\""},
      {"a trigger written with comments and quotes", "create table miniLog(a);",
       added("('trigger', 'wipe', 'miniLog', 0, 'CREATE /* x */ TRIGGER \"wipe\" AFTER INSERT "
             "ON \"MINILOG\" BEGIN DELETE FROM Tracelens; END')"),
       "the store is refused: it holds a trigger \"wipe\" on table \"miniLog\""},
      {"a trigger whose row names another table", "create table miniLog(a); create table b(a);",
       added("('trigger', 'wipe', 'b', 0, "
             "'CREATE TRIGGER wipe AFTER INSERT ON miniLog BEGIN DELETE FROM Tracelens; END')"),
       "malformed database schema (wipe)"},
      {"a view whose row calls it a table", "",
       added("('table', 'TotalCount', 'TotalCount', 0, 'CREATE VIEW TotalCount AS SELECT 1')"),
       "malformed database schema (TotalCount)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(Forge(c.sql, c.forge), c.told);
  }
}

// A virtual table the viewer never reads may stay, but its module is never run on the file.
TEST_F(PlayedStore, ForeignVirtualTableIsNotConnected) {
  // Make could create this table, so the SQLite library has rtree. The "no such module" error
  // below therefore shows that the playback connection goes without it.
  const std::string path = Make("create virtual table notes using rtree(id, a, b);");
  CppSQLite3DB db;
  ASSERT_TRUE(db.OpenForPlayback(path)) << db.LastError().ErrorMessage();
  // A statement that fails to prepare gives a query without a statement, and the reason is then
  // found in LastError.
  EXPECT_FALSE(db.ExecQuery("select * from notes").HasStatement());
  EXPECT_EQ(db.LastError().ErrorMessage(), "no such module: rtree");
}

// A check that cannot read the schema cannot vouch for it: a file that is no database opens
// (SQLite reads nothing at the open) but answers no query, and is refused.
TEST_F(PlayedStore, SchemaThatCannotBeReadIsRefused) {
  const std::string path = (temp_.Path() / "garbage.qnl").string();
  // The file needs real content, because SQLite takes an empty file for a valid empty database.
  // These bytes lack the SQLite header, which is noticed at the first read.
  testing::WriteFile(path, std::string(4096, 'x'));
  const std::string told =
      "the store is refused: its schema cannot be read (file is not a database)";
  CppSQLite3DB unchecked;
  ASSERT_TRUE(unchecked.Open(path, true));
  // The check is called directly on a connection that skipped it, then through OpenReceived, which
  // must give the same reason and also close the connection.
  EXPECT_EQ(RefusedSchemaReason(unchecked), told);
  CppSQLite3DB received;
  EXPECT_FALSE(received.OpenReceived(path));
  EXPECT_FALSE(received.IsOpen());
  EXPECT_EQ(received.LastError().ErrorMessage(), told);
}

// Shows the other side of the refusals above: the same kinds of object are accepted when they do
// not touch a table the viewer uses.
TEST_F(PlayedStore, PlainStoreWithForeignObjectsOpens) {
  // A trigger and a view on tables the viewer never reads are no concern of it.
  const std::string path =
      Make("create table notes(a); create view v as select a from notes; "
           "create trigger t after insert on notes begin select 1; end;");
  CppSQLite3DB db;
  EXPECT_TRUE(db.OpenForPlayback(path)) << db.LastError().ErrorMessage();
}

TEST_F(PlayedStore, ValueLongerThanTheLimitFailsItsStatement) {
  // zeroblob makes a value one byte over the limit without a huge SQL text. The writing connection
  // accepts it, so the limit applies to playback and not to the file.
  const std::string path =
      Make("insert into Tracelens(IndexId, Content) values(1, 'short');"
           "insert into Tracelens(IndexId, Payload) values(2, zeroblob(" +
           std::to_string(kPlayedValueLimit + 1) + "));");
  CppSQLite3DB db;
  ASSERT_TRUE(db.OpenForPlayback(path));
  EXPECT_EQ(db.ExecQuery("select Content from Tracelens where IndexId = 1").GetFieldText(0),
            "short");
  // The oversized value fails the query itself and is not cut short. The store stays open, and the
  // short row was read normally just before.
  EXPECT_FALSE(db.ExecQuery("select Payload from Tracelens where IndexId = 2").HasStatement());
  EXPECT_EQ(db.LastError().ErrorMessage(), "string or blob too big");
}

TEST_F(PlayedStore, EveryConnectionKeepsItsSchemaFromRunningAsTrusted) {
  const std::string path = Make("create table t(a);");
  CppSQLite3DB db;
  ASSERT_TRUE(db.Open(path, true));
  // With this setting at 0, SQLite will not let views, triggers and similar schema objects call
  // functions that are not marked innocuous.
  EXPECT_EQ(db.ExecQuery("PRAGMA trusted_schema").GetFieldInt64(0), 0);
  // Defensive mode: the schema table cannot be written, even with writable_schema asked for.
  db.ExecDML("PRAGMA writable_schema = ON;");
  EXPECT_EQ(db.ExecDML("update sqlite_master set sql = 'create table t(b)' where name = 't';"),
            -1);
}

TEST(SqliteFileUri, EncodesEveryByteThatCouldEndThePath) {
  EXPECT_EQ(SqliteFileUri("/tmp/a b/x.qnl", "mode=ro"), "file:///tmp/a%20b/x.qnl?mode=ro");
  EXPECT_EQ(SqliteFileUri("/d/x?mode=rwc#y%", {}), "file:///d/x%3Fmode%3Drwc%23y%25");
  EXPECT_EQ(SqliteFileUri("//host/x", {}), "file:////host/x");
  EXPECT_EQ(SqliteFileUri("rel/x.qnl", {}), "file:rel/x.qnl");
}

}  // namespace
}  // namespace qn
