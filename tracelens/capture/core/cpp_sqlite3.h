// The SQLite layer of the viewer: a connection (CppSQLite3DB), a prepared statement with
// bound parameters (CppSQLite3Statement), a stepped result (CppSQLite3Query) and the error
// record (CppSQLite3Exception), plus the process-wide connection of the log store
// (GetLogDb) whose recursive lock (LockDb/UnlockDb) serialises every use of it.
//
// Rules:
//   (1) Nothing throws; every failure is a result (-1, 0, false, 16, an empty query) and the
//       connection keeps the failure in LastError().
//   (2) Values reach SQL only as bound parameters. Table names in the existence checks are
//       bound too; names in "count(*)" and "drop table" are quoted identifiers.
//   (3) Every open sets a busy timeout of 60000 ms.
//   (4) BEGIN/COMMIT are idempotent through a depth of 0 or 1. Close never commits: a caller
//       that wants its rows commits first; Close logs a line when it finds a transaction open.
//   (5) An unknown column name gives index -1 and an empty value, never column 0's.
//   (6) Blob copies take the caller's capacity and refuse a larger blob, telling its size.
//   (7) Every connection runs in SQLite's defensive mode with trusted_schema off, so a
//       store's own schema cannot call functions with side effects or rewrite itself.
//   (8) A received store (OpenForPlayback, OpenReceived) is read-only: nothing of the viewer's
//       writes into it (what it builds lives in TEMP tables), a missing file is an error and
//       a "-wal" beside it is read but never merged. A value longer than kPlayedValueLimit
//       fails its statement, and a schema whose tables the viewer reads carry triggers,
//       views, virtual tables or generated/hidden columns is refused with a message naming it.
//       A store that a killed capture left with a hot journal (SQLite could only roll it back
//       by writing the file) is read from a private copy rolled back to its last commit
//       (RolledBackCopy), and OpenNotice() tells the user so; the file and its journal stay
//       as they are.
//   (9) Connections are opened without SQLite's own mutex (SQLITE_OPEN_NOMUTEX): a connection
//       is used by one thread at a time. One that several threads use (SetShared: the log
//       store's) is used only under its lock: every SQL run, bind, step, column read, reset
//       and finalize of it, its statements and queries. Debug builds check that
//       (SetUnlockedUseHandler); Interrupt alone is called without the lock.
// Text is UTF-8 throughout (SQL, paths, values).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tracelens/capture/core/rolled_back_copy.h"
#include "tracelens/capture/core/trace_record.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qn {

inline constexpr int kDefaultBusyTimeoutMs = 60000;
inline constexpr int kMaxInsertBlobLen = 3145728;
inline constexpr int kInsertBlobRefused = 16;  // InsertBlob's answer to a bad buffer or length
// The longest text or blob a played store hands out: the largest AutoTest file a store carries
// (10 MB); every value the viewer shows is far shorter.
inline constexpr int kPlayedValueLimit = 10485760;
// Characters of a stored text (Content) that a view reads: text made from one record is never
// longer than the record, so a longer value is cut there ("substr(Content, 1, n)").
inline constexpr std::size_t kMaxReadTextChars = kMaxDiagItemSize;

class CppSQLite3DB;

// Debug builds check invariant 9: a use of a shared connection without its lock calls the
// handler with what was done ("step", "finalize", ...). The default handler writes the first
// such use to stderr. Returns the handler it replaces (null restores the default).
#ifdef NDEBUG
inline constexpr bool kLockChecks = false;
#else
inline constexpr bool kLockChecks = true;
#endif
using UnlockedUseHandler = void (*)(const char* what);
UnlockedUseHandler SetUnlockedUseHandler(UnlockedUseHandler handler);

// The last failure of a connection or statement: SQLite's result code and message.
// Code 0 means no failure. Never thrown.
class CppSQLite3Exception {
 public:
  CppSQLite3Exception() = default;
  CppSQLite3Exception(int code, std::string message) : code_(code), message_(std::move(message)) {}
  virtual ~CppSQLite3Exception() = default;

  int ErrorCode() const { return code_; }
  const std::string& ErrorMessage() const { return message_; }

 private:
  int code_ = 0;
  std::string message_;
};

// Rows of a statement, positioned on the current row. An empty query has no statement and
// counts as ended. A query from CppSQLite3DB::ExecQuery owns its statement; one from
// CppSQLite3Statement::ExecQuery borrows it and must not outlive it.
// A step that fails (a damaged file, an interrupt) ends the rows too, but is kept: Failed()
// tells a read that stopped early from one that reached the last row.
class CppSQLite3Query {
 public:
  CppSQLite3Query() = default;
  CppSQLite3Query(CppSQLite3Query&& other) noexcept;
  CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
  virtual ~CppSQLite3Query();

  bool IsEof() const { return eof_; }
  // Steps to the next row. An error ends the query (its statement is dropped) and is kept.
  void NextRow();
  // True when the first step or a later one failed: the rows seen are not all there are.
  bool Failed() const { return error_.ErrorCode() != 0; }
  const CppSQLite3Exception& Error() const { return error_; }
  int GetFieldCount() const { return stmt_ ? columns_ : 0; }
  // Index of the first column named exactly `name`; -1 when none is.
  int GetFieldIndex(std::string_view name) const;
  bool IsFieldNull(int col) const;
  // "" for NULL, for a column out of range and without a current row.
  std::string GetFieldText(int col) const;
  std::string GetFieldTextByName(std::string_view name) const;
  // 0 for NULL, for a column out of range and without a current row.
  std::int64_t GetFieldInt64(int col) const;
  // Copies the column's blob into `dst` when it fits `capacity`; *len = blob size either
  // way (0 when there is no such column). False when it does not fit or there is no value.
  bool GetFieldBlob(int col, void* dst, std::size_t capacity, std::size_t* len) const;
  bool GetBlobByName(std::string_view name, void* dst, std::size_t capacity,
                     std::size_t* len) const;
  // Ends the query: an owned statement is finalized, a borrowed one reset so that its owner
  // can bind it again. The destructor does the same.
  void Finalize();
  bool HasStatement() const { return stmt_ != nullptr; }

 private:
  friend class CppSQLite3DB;
  friend class CppSQLite3Statement;
  CppSQLite3Query(const CppSQLite3DB* owner, sqlite3_stmt* stmt, bool owns, bool eof);
  explicit CppSQLite3Query(CppSQLite3Exception error) : error_(std::move(error)) {}
  bool HasValue(int col) const;

  const CppSQLite3DB* owner_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool eof_ = true;
  int columns_ = 0;
  bool owns_ = false;
  CppSQLite3Exception error_;
};

// One prepared statement with parameters bound by 1-based index. Reused row after row:
// bind, ExecDML (which resets it and keeps the bindings), bind again.
//
// BindInt binds a value only when the parameter does not hold it already: a row that repeats
// most of the last one's integers binds only those that changed.
class CppSQLite3Statement {
 public:
  // kCopy: SQLite copies the value. kUntilReset: the bytes must stay valid until the next
  // ExecDML/ExecQuery has finished with them (saves a copy in hot loops).
  enum class Lifetime { kCopy, kUntilReset };

  CppSQLite3Statement() = default;
  CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
  CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept;
  virtual ~CppSQLite3Statement();

  bool IsValid() const { return stmt_ != nullptr; }
  bool BindInt(int param, std::int64_t value) {
    // A value the parameter holds already is skipped here, without a call (the lock check of
    // debug builds goes through the call).
    if constexpr (!kLockChecks) {
      const auto i = static_cast<std::size_t>(param);
      if (i < bound_ints_.size() && bound_ints_[i].known && bound_ints_[i].value == value) {
        return true;
      }
    }
    return BindIntValue(param, value);
  }
  bool BindText(int param, std::string_view text, Lifetime lifetime = Lifetime::kCopy);
  bool BindBlob(int param, std::span<const std::uint8_t> bytes,
                Lifetime lifetime = Lifetime::kCopy);
  bool BindNull(int param);
  // Runs the statement to its end; rows changed, or -1 on failure. Resets it afterwards.
  int ExecDML();
  // Runs an INSERT (of one row or several), without ExecDML's checks for rows and changes:
  // true when it was stored. Resets it afterwards.
  bool ExecInsert();
  // Rows of the statement with the current bindings (reset first); a borrowing query.
  CppSQLite3Query ExecQuery();
  const CppSQLite3Exception& LastError() const { return last_error_; }

 private:
  friend class CppSQLite3DB;
  CppSQLite3Statement(const CppSQLite3DB* owner, sqlite3* db, sqlite3_stmt* stmt);
  bool Check(int rc);
  bool BindIntValue(int param, std::int64_t value);
  void FinalizeStatement();
  struct BoundInt {
    std::int64_t value = 0;
    bool known = false;
  };
  // The integer parameter `param`'s entry in bound_ints_; null outside 1..n.
  BoundInt* BoundSlot(int param);
  void ForgetBound(int param);

  const CppSQLite3DB* owner_ = nullptr;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  CppSQLite3Exception last_error_;
  // Integers bound to parameters 1..n (SQLite keeps bindings across resets, so an unchanged
  // value is not bound again); `known` false where the parameter holds something else.
  std::vector<BoundInt> bound_ints_;
};

class CppSQLite3DB {
 public:
  using LogFn = std::function<void(std::string_view line)>;

  CppSQLite3DB() = default;
  CppSQLite3DB(const CppSQLite3DB&) = delete;
  CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
  virtual ~CppSQLite3DB();

  // Where Close reports an open transaction it leaves uncommitted (the application log).
  void SetLogSink(LogFn log) { log_ = std::move(log); }
  // In mini mode a checked Open also requires the table miniLog.
  void SetMiniMode(bool mini) { mini_mode_ = mini; }

  // Opens (creating when missing) the file at the UTF-8 `path`. Unless `skip_check`, the
  // table Tracelens (and miniLog in mini mode) must exist, else the file is closed again.
  bool Open(const std::string& path, bool skip_check);
  // Opens a received store for viewing (invariant 8), with Open's table check. False when the
  // file is missing, is no store or its schema is refused; LastError() tells why.
  bool OpenForPlayback(const std::string& path);
  // Opens a received store to read from it as OpenForPlayback does, without the table check:
  // for a reader that looks for tables of its own (the store rebuild's source).
  bool OpenReceived(const std::string& path);
  // True when the store at `path` has a hot journal beside it: a read-only open cannot read it
  // as it stands (OpenReceived then reads a rolled-back copy).
  static bool HasHotJournal(const std::string& path);
  // After a successful open: what the user should know about the file shown (a store read from
  // a rolled-back copy, invariant 8); empty when nothing.
  const std::string& OpenNotice() const { return open_notice_; }
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  // Numbers the files this connection has opened: it changes with every open, so that a reader
  // that keeps what it read can tell that the file under it was switched. Read under the lock.
  std::uint64_t FileSerial() const { return file_serial_; }
  // True while the open store is a played one: nothing may be written into it.
  bool IsReadOnly() const { return read_only_; }
  void SetBusyTimeout(int ms);

  // Runs `sql` (one or more statements); rows changed, or -1 when not open or on failure.
  int ExecDML(const std::string& sql);
  // Inserts `len` bytes bound to the one "?" of `sql`: kInsertBlobRefused for null data or
  // a length outside 1..kMaxInsertBlobLen, -1 when not open or on failure, else 0.
  int InsertBlob(const std::string& sql, const void* data, int len);
  // Positioned on the first row; empty when not open, when `sql` does not compile or the
  // first step fails.
  CppSQLite3Query ExecQuery(const std::string& sql);
  // First column of the first row as an integer; 0 when there is none or it is NULL.
  int ExecScalar(const std::string& sql);
  // An invalid statement when not open or when `sql` does not compile.
  CppSQLite3Statement Compile(const std::string& sql);
  // Column `col` of the first row into `dst` (see CppSQLite3Query::GetFieldBlob); a result
  // without rows gives true with *len = 0.
  bool ReadBlob(const std::string& sql, int col, void* dst, std::size_t capacity, std::size_t* len);

  // Rows of `table`; 0 when not open, for a missing table or on failure. Takes the lock.
  int GetRowCount(std::string_view table);
  // Takes the lock; false for an empty name.
  bool TableExists(std::string_view name);
  bool TempTableExists(std::string_view name);
  void RegisterTempTable(std::string name) { temp_tables_.push_back(std::move(name)); }
  bool IsTempTableRegistered(std::string_view name) const;

  // BEGIN only at depth 0, COMMIT only at depth 1; false when the SQL failed.
  bool BeginTransaction();
  bool CommitTransaction();
  int TransactionDepth() const { return depth_; }
  // True while a transaction is open: SQLite itself rolls one back after some failures (a
  // full disk), which TransactionDepth does not see until the next Begin or Commit.
  bool InTransaction() const;
  // ROLLBACK of the open transaction; false when the SQL failed.
  bool RollbackTransaction();

  // Stops the statement running on this connection (it fails with SQLITE_INTERRUPT); callable
  // from any thread, without the lock. Statements started before the running ones have ended
  // stop too, so a caller interrupts only while the statement it means holds the lock.
  void Interrupt();

  int LockDb() {
    lock_.lock();
    NoteLocked();
    return 1;
  }
  // Takes the lock only when no other thread holds it; false (nothing taken) when one does.
  bool TryLockDb() {
    if (!lock_.try_lock()) return false;
    NoteLocked();
    return true;
  }
  void UnlockDb() {
    if (--lock_depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    lock_.unlock();
  }
  // True when the calling thread holds the lock.
  bool LockHeldHere() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }
  // Marks a connection that several threads use: invariant 9 holds for it.
  void SetShared(bool shared) { shared_.store(shared, std::memory_order_relaxed); }
  bool IsShared() const { return shared_.load(std::memory_order_relaxed); }

  const CppSQLite3Exception& LastError() const { return last_error_; }

 private:
  bool Fail(int code, std::string message);
  bool FailFromDb();
  // Opens `path` (a regular file, or none yet) through its URI with `query` and `flags`, and
  // sets up the connection (invariants 3 and 7).
  bool OpenHandle(const std::string& path, std::string_view query, int flags);
  // OpenForPlayback, with Open's table check when `check_tables`.
  bool OpenReadOnly(const std::string& path, bool check_tables);
  // True when the file just opened read-only has a hot journal SQLite may not roll back.
  bool NeedsRollBack();
  // Reopens `path` from a private copy rolled back to its last commit (invariant 8).
  bool OpenRolledBackCopy(const std::string& path);
  // Open's table check; closes the file again when it fails.
  bool CheckTables();
  // Why the tables are missing: the file is empty, or holds no log table.
  CppSQLite3Exception MissingTablesError() const;
  bool CountOf(const char* sql, std::string_view name);
  void NoteLocked() {
    if (lock_depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }

  sqlite3* db_ = nullptr;
  std::uint64_t file_serial_ = 0;
  std::mutex handle_mutex_;  // guards db_ between Open/Close and Interrupt from another thread
  int busy_timeout_ms_ = kDefaultBusyTimeoutMs;
  std::recursive_mutex lock_;  // the global database lock for the process-wide connection
  int lock_depth_ = 0;         // guarded by lock_
  std::atomic<std::thread::id> owner_{};  // the thread holding lock_, for LockHeldHere
  std::atomic<bool> shared_{false};
  int depth_ = 0;
  std::vector<std::string> temp_tables_;
  bool mini_mode_ = false;
  bool read_only_ = false;
  std::unique_ptr<RolledBackCopy> rolled_back_;  // the file open is this copy, when set
  std::string open_notice_;
  LogFn log_;
  CppSQLite3Exception last_error_;
};

// Holds a connection's lock for a scope.
class DbLock {
 public:
  explicit DbLock(CppSQLite3DB& db) : db_(db) { db_.LockDb(); }
  ~DbLock() { db_.UnlockDb(); }
  DbLock(const DbLock&) = delete;
  DbLock& operator=(const DbLock&) = delete;

 private:
  CppSQLite3DB& db_;
};

// Holds a connection's lock for a scope when it was free; Held() says whether it was. For the
// window's thread, which skips its work rather than wait for a worker's statement.
class TryDbLock {
 public:
  explicit TryDbLock(CppSQLite3DB& db) : db_(db), held_(db.TryLockDb()) {}
  ~TryDbLock() {
    if (held_) db_.UnlockDb();
  }
  TryDbLock(const TryDbLock&) = delete;
  TryDbLock& operator=(const TryDbLock&) = delete;
  bool Held() const { return held_; }

 private:
  CppSQLite3DB& db_;
  bool held_;
};

// `name` as an SQL identifier: in double quotes, inner double quotes doubled.
std::string QuoteIdentifier(std::string_view name);

// `path` as an SQLite "file:" URI with the query `query` (for example "mode=rw"): every byte
// but letters, digits, "-._~/" percent-encoded, so no path can smuggle URI parameters. Every
// connection opens its file by such a URI and takes URIs in ATTACH; a played connection
// attaches read-only unless the URI says "mode=rw".
std::string SqliteFileUri(std::string_view path, std::string_view query);

// The process-wide connection of the log store, created closed on first use.
CppSQLite3DB* GetLogDb();
// Deletes it; the next GetLogDb creates a fresh, closed one. No thread may still use it.
void ReleaseLogDb();

}  // namespace qn
