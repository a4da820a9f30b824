/*
 * Wraps SQLite's C interface for the log store: a connection opens a file and compiles SQL,
 * statements bind values and run, and queries walk the rows. Failures are reported by return value
 * and kept as a last error. A query started from a statement borrows that statement's handle and
 * resets it when done, while one started from the connection owns its handle and finalizes it.
 * Connections are opened without SQLite's own mutex, so threads sharing one must hold DbLock for
 * each use, including the destruction of queries and statements. Files opened for reading also
 * pass a roll-back check and a schema check before use.
 */
#include "tracelens/capture/core/cpp_sqlite3.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "tracelens/capture/core/played_schema_check.h"

namespace qn {

namespace {

// SQLITE_OPEN_URI is needed because OpenHandle passes a file: URI, whose "mode=ro" would otherwise
// be taken as part of the name.
constexpr int kReadOnlyFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

void ReportUnlockedUse(const char* what) {
  static std::atomic<bool> reported{false};
  // exchange returns the previous value, so if several threads get here at once just one of them
  // prints.
  if (reported.exchange(true)) return;
  std::fprintf(stderr, "shared SQLite connection used without its lock: %s (reported once)\n",
               what);
}

// Holds a callable handler at all times, since SetUnlockedUseHandler replaces null by the default;
// RequireLock can therefore call it unchecked.
std::atomic<UnlockedUseHandler> g_unlocked_use{&ReportUnlockedUse};

// Invariant 9, checked in debug builds.
void RequireLock(const CppSQLite3DB* owner, const char* what) {
  if constexpr (kLockChecks) {
    // A null owner, as in a default-constructed or moved-from object, and a connection that is not
    // shared need no lock.
    if (owner && owner->IsShared() && !owner->LockHeldHere()) g_unlocked_use.load()(what);
  }
}

// With SQLITE_TRANSIENT SQLite copies the bytes during the bind. With SQLITE_STATIC it keeps the
// caller's pointer, so the memory must stay valid and unchanged through the step that reads it.
sqlite3_destructor_type DestructorFor(CppSQLite3Statement::Lifetime lifetime) {
  return lifetime == CppSQLite3Statement::Lifetime::kCopy ? SQLITE_TRANSIENT : SQLITE_STATIC;
}

// Copies the blob of column `col` of the current row when it fits `capacity`.
bool CopyBlob(sqlite3_stmt* stmt, int col, void* dst, std::size_t capacity, std::size_t* len) {
  // The blob is fetched before its size: fetching may convert the value, and the byte count must
  // be that of the converted form.
  const void* blob = sqlite3_column_blob(stmt, col);
  const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, col));
  // Set even when the copy is then refused, so that the caller learns how much room the value
  // needs.
  if (len) *len = size;
  // An empty blob comes back from SQLite as a null pointer; it counts as copied and needs no
  // destination.
  if (size > capacity || (size > 0 && !dst)) return false;
  if (size > 0) std::memcpy(dst, blob, size);
  return true;
}

}  // namespace

// Returns the handler that was in place, so the caller can put it back; null restores the default.
UnlockedUseHandler SetUnlockedUseHandler(UnlockedUseHandler handler) {
  return g_unlocked_use.exchange(handler ? handler : &ReportUnlockedUse);
}

// ---- CppSQLite3Query ----

CppSQLite3Query::CppSQLite3Query(const CppSQLite3DB* owner, sqlite3_stmt* stmt, bool owns,
                                 bool eof)
    : owner_(owner), stmt_(stmt), eof_(eof), columns_(sqlite3_column_count(stmt)), owns_(owns) {}

// The assignment calls Finalize on this object first, so the members' initial values must describe
// a query without a statement.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept { *this = std::move(other); }

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
  if (this != &other) {
    Finalize();
    owner_ = std::exchange(other.owner_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    // The source is left at its end, so a row loop still running on it stops and its reads give
    // empty values.
    eof_ = std::exchange(other.eof_, true);
    columns_ = std::exchange(other.columns_, 0);
    owns_ = std::exchange(other.owns_, false);
    error_ = std::exchange(other.error_, {});
  }
  return *this;
}

CppSQLite3Query::~CppSQLite3Query() { Finalize(); }

// Clearing stmt_ makes a second call do nothing, so the destructor may follow an explicit call or
// a failed NextRow.
void CppSQLite3Query::Finalize() {
  if (stmt_) RequireLock(owner_, owns_ ? "finalize" : "reset");
  if (stmt_ && owns_) {
    sqlite3_finalize(stmt_);
  } else if (stmt_) {
    sqlite3_reset(stmt_);  // SQLite refuses new bindings on a statement that was stepped
  }
  stmt_ = nullptr;
  owns_ = false;
  eof_ = true;
}

void CppSQLite3Query::NextRow() {
  // Stepping on after SQLITE_DONE would make SQLite run the statement again from its first row.
  if (!stmt_ || eof_) return;
  RequireLock(owner_, "step");
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return;
  if (rc == SQLITE_DONE) {
    // The statement is kept at the end of the rows, so the column names can still be read.
    eof_ = true;
    return;
  }
  // Must come before Finalize: the connection is reached through stmt_, which Finalize clears.
  error_ = CppSQLite3Exception(rc, sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  Finalize();
}

// Compares the exact spelling and takes the first of several equal names. The -1 for an unknown
// name is refused by HasValue, so the reads by name then give an empty value.
int CppSQLite3Query::GetFieldIndex(std::string_view name) const {
  if (stmt_) RequireLock(owner_, "column name");
  for (int col = 0; col < GetFieldCount(); ++col) {
    const char* column_name = sqlite3_column_name(stmt_, col);
    if (column_name && name == column_name) return col;
  }
  return -1;
}

// Gate for the field reads: SQLite leaves a column read undefined when there is no current row or
// the index is out of range.
bool CppSQLite3Query::HasValue(int col) const {
  if (!stmt_ || eof_ || col < 0 || col >= columns_) return false;
  RequireLock(owner_, "column read");
  return true;
}

// Also true without a row or for a bad index, so it does not tell those cases from a stored NULL.
bool CppSQLite3Query::IsFieldNull(int col) const {
  return !HasValue(col) || sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

std::string CppSQLite3Query::GetFieldText(int col) const {
  if (!HasValue(col)) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  if (!text) return {};
  // The length comes from SQLite, after the conversion to text above, so a value with zero bytes
  // inside is not cut short.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::string CppSQLite3Query::GetFieldTextByName(std::string_view name) const {
  return GetFieldText(GetFieldIndex(name));
}

std::int64_t CppSQLite3Query::GetFieldInt64(int col) const {
  // ExecScalar, CountOf and GetRowCount rely on the 0 for a query that failed or has no row.
  return HasValue(col) ? sqlite3_column_int64(stmt_, col) : 0;
}

bool CppSQLite3Query::GetFieldBlob(int col, void* dst, std::size_t capacity,
                                   std::size_t* len) const {
  if (!HasValue(col)) {
    // A length of 0 together with false means there was no value to read; a length above the
    // capacity means the buffer was too small.
    if (len) *len = 0;
    return false;
  }
  return CopyBlob(stmt_, col, dst, capacity, len);
}

bool CppSQLite3Query::GetBlobByName(std::string_view name, void* dst, std::size_t capacity,
                                    std::size_t* len) const {
  return GetFieldBlob(GetFieldIndex(name), dst, capacity, len);
}

// ---- CppSQLite3Statement ----

CppSQLite3Statement::CppSQLite3Statement(const CppSQLite3DB* owner, sqlite3* db,
                                         sqlite3_stmt* stmt)
    : owner_(owner), db_(db), stmt_(stmt) {
  // SQLite numbers parameters from 1, so one extra slot lets the number serve as index: two
  // parameters give three slots, and slot 0 stays unused.
  bound_ints_.resize(static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt)) + 1);
}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept {
  *this = std::move(other);
}

// The remembered integers move with the handle, since they describe what is bound on it. The
// source keeps no handle, and its binds then fail with SQLITE_MISUSE.
CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) noexcept {
  if (this != &other) {
    FinalizeStatement();
    owner_ = std::exchange(other.owner_, nullptr);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    last_error_ = std::move(other.last_error_);
    bound_ints_ = std::move(other.bound_ints_);
  }
  return *this;
}

CppSQLite3Statement::~CppSQLite3Statement() { FinalizeStatement(); }

void CppSQLite3Statement::FinalizeStatement() {
  if (!stmt_) return;
  RequireLock(owner_, "finalize");
  sqlite3_finalize(std::exchange(stmt_, nullptr));
}

CppSQLite3Statement::BoundInt* CppSQLite3Statement::BoundSlot(int param) {
  const auto i = static_cast<std::size_t>(param);
  // Null for a number out of range; the bind then goes on to SQLite, which reports the range
  // error.
  return param > 0 && i < bound_ints_.size() ? &bound_ints_[i] : nullptr;
}

// Called before a bind of another type. Without it, binding 5, then NULL, then 5 again would skip
// the last bind and leave NULL in place.
void CppSQLite3Statement::ForgetBound(int param) {
  if (BoundInt* slot = BoundSlot(param)) slot->known = false;
}

// A success does not clear last_error_: it holds the latest failure, not the result of the latest
// call.
bool CppSQLite3Statement::Check(int rc) {
  if (rc == SQLITE_OK) return true;
  last_error_ = CppSQLite3Exception(rc, db_ ? sqlite3_errmsg(db_) : "no statement");
  return false;
}

bool CppSQLite3Statement::BindIntValue(int param, std::int64_t value) {
  if (!stmt_) return Check(SQLITE_MISUSE);
  RequireLock(owner_, "bind");
  BoundInt* slot = BoundSlot(param);
  // Bindings survive sqlite3_reset, so a value repeated from one row to the next needs no new
  // bind.
  if (slot && slot->known && slot->value == value) return true;
  if (!Check(sqlite3_bind_int64(stmt_, param, value))) return false;
  // Remembered only once SQLite has taken the value; otherwise a retry after a failed bind would
  // be skipped.
  if (slot) *slot = {value, true};
  return true;
}

bool CppSQLite3Statement::BindText(int param, std::string_view text, Lifetime lifetime) {
  RequireLock(owner_, "bind");
  ForgetBound(param);
  return Check(stmt_ ? sqlite3_bind_text64(stmt_, param, text.data(), text.size(),
                                           DestructorFor(lifetime), SQLITE_UTF8)
                     : SQLITE_MISUSE);
}

bool CppSQLite3Statement::BindBlob(int param, std::span<const std::uint8_t> bytes,
                                   Lifetime lifetime) {
  if (!stmt_) return Check(SQLITE_MISUSE);
  RequireLock(owner_, "bind");
  ForgetBound(param);
  // A zero-length blob is still a blob, not NULL; SQLite needs a non-null pointer for that.
  static const std::uint8_t kEmpty = 0;
  const void* data = bytes.empty() ? &kEmpty : bytes.data();
  return Check(sqlite3_bind_blob64(stmt_, param, data, bytes.size(), DestructorFor(lifetime)));
}

bool CppSQLite3Statement::BindNull(int param) {
  RequireLock(owner_, "bind");
  ForgetBound(param);
  return Check(stmt_ ? sqlite3_bind_null(stmt_, param) : SQLITE_MISUSE);
}

// Runs the statement to its end, discards any rows, and resets it for the next binds. Returns the
// number of changed rows or -1 on failure.
int CppSQLite3Statement::ExecDML() {
  if (!stmt_) {
    Check(SQLITE_MISUSE);
    return -1;
  }
  RequireLock(owner_, "step");
  int rc = sqlite3_step(stmt_);
  while (rc == SQLITE_ROW) rc = sqlite3_step(stmt_);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) Check(rc);
  sqlite3_reset(stmt_);
  if (!ok) return -1;
  // sqlite3_changes keeps the count of the last write, so a statement that only reads would report
  // somebody else's rows; it gives 0 instead.
  return sqlite3_stmt_readonly(stmt_) ? 0 : sqlite3_changes(db_);
}

// Takes a single step and counts no changes. A statement that yields a row is reported as failed,
// because Check accepts SQLITE_OK alone.
bool CppSQLite3Statement::ExecInsert() {
  if (!stmt_) return Check(SQLITE_MISUSE);
  RequireLock(owner_, "step");
  const int rc = sqlite3_step(stmt_);
  const bool ok = rc == SQLITE_DONE || Check(rc);
  sqlite3_reset(stmt_);
  return ok;
}

CppSQLite3Query CppSQLite3Statement::ExecQuery() {
  if (!stmt_) return {};
  RequireLock(owner_, "step");
  // Abandons a query left half read, so the new one starts at the first row. Both would use the
  // same handle, so an earlier query of this statement must be gone before the new one is read,
  // and the statement must outlive its query.
  sqlite3_reset(stmt_);
  // The first step is taken here: the returned query already stands on its first row or at the
  // end.
  const int rc = sqlite3_step(stmt_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    Check(rc);
    sqlite3_reset(stmt_);
    return CppSQLite3Query(last_error_);
  }
  return CppSQLite3Query(owner_, stmt_, /*owns=*/false, /*eof=*/rc == SQLITE_DONE);
}

// ---- CppSQLite3DB ----

CppSQLite3DB::~CppSQLite3DB() {
  DbLock lock(*this);  // no other thread uses it any more; the lock is for Close's check
  Close();
}

// Returns false so that a caller can record the error and leave in one statement.
bool CppSQLite3DB::Fail(int code, std::string message) {
  last_error_ = CppSQLite3Exception(code, std::move(message));
  return false;
}

bool CppSQLite3DB::FailFromDb() {
  return db_ ? Fail(sqlite3_errcode(db_), sqlite3_errmsg(db_)) : Fail(SQLITE_MISUSE, "not open");
}

namespace {

// SQLite opens whatever it is given: a folder fails at the first read as "disk I/O error", and a
// FIFO or a device may block or read without end. A store is a regular file, or none yet.
std::string NotAStoreFileReason(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // A missing path or one that cannot be examined gets no reason here; SQLite then creates the
  // file or reports its own error.
  if (error || status.type() == std::filesystem::file_type::not_found) return {};
  if (status.type() == std::filesystem::file_type::directory)
    return "it is a folder, not a log file";
  if (status.type() != std::filesystem::file_type::regular) return "it is no regular file";
  return {};
}

}  // namespace

// Shared by all the ways to open. The old file is closed first, so a failed open leaves the
// connection closed, not on the previous file.
bool CppSQLite3DB::OpenHandle(const std::string& path, std::string_view query, int flags) {
  Close();
  last_error_ = {};  // what a new file's checks find is about that file alone
  if (const std::string why = NotAStoreFileReason(path); !why.empty())
    return Fail(SQLITE_CANTOPEN, why);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(SqliteFileUri(path, query).c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    Fail(rc, db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite usually returns a handle even when the open fails; it carries the message and still
    // has to be closed. Closing null does nothing.
    sqlite3_close_v2(db);
    return false;
  }
  // Defensive mode forbids SQL that could damage the file's structure, and an untrusted schema
  // keeps its views and triggers from calling functions not marked harmless.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  {
    // Interrupt reads db_ from other threads without DbLock, so the pointer changes only under
    // this mutex.
    std::lock_guard lock(handle_mutex_);
    db_ = db;
  }
  // Grows with each handle opened, so it tells one file from the next but does not count calls: a
  // playback that needs a rolled-back copy adds two.
  ++file_serial_;
  read_only_ = (flags & SQLITE_OPEN_READONLY) != 0;
  // The timeout belongs to the handle, so the remembered value is applied to each new one.
  SetBusyTimeout(busy_timeout_ms_);
  return true;
}

// A file of no bytes is no damaged store: a capture was ended before its first table.
CppSQLite3Exception CppSQLite3DB::MissingTablesError() const {
  const char* file = sqlite3_db_filename(db_, "main");
  std::error_code ec;
  const bool empty = file && *file && std::filesystem::file_size(file, ec) == 0 && !ec;
  return {SQLITE_NOTFOUND, empty ? "the file is empty: it holds no log" : "no log table"};
}

bool CppSQLite3DB::CheckTables() {
  const bool tables_ok = TableExists("Tracelens") && (!mini_mode_ || TableExists("miniLog"));
  if (!tables_ok) {
    // Settled before Close, which clears the handle that MissingTablesError asks for the file name
    // and may run SQL that overwrites last_error_. An error already recorded here comes from a
    // table lookup that failed, and it outranks the report of a missing table.
    const CppSQLite3Exception why = last_error_.ErrorCode() ? last_error_ : MissingTablesError();
    Close();
    last_error_ = why;
  }
  return tables_ok;
}

// Creates a missing file. Such a file has no tables yet, so it opens only with skip_check;
// otherwise CheckTables closes it again.
bool CppSQLite3DB::Open(const std::string& path, bool skip_check) {
  if (!OpenHandle(
          path, {},
          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX))
    return false;
  return skip_check || CheckTables();
}

bool CppSQLite3DB::OpenForPlayback(const std::string& path) { return OpenReadOnly(path, true); }

// Differs from OpenForPlayback in the table check alone: the log tables may be missing, but the
// schema check still applies.
bool CppSQLite3DB::OpenReceived(const std::string& path) { return OpenReadOnly(path, false); }

// Opening does not read the file yet; this query does. SQLite then finds a journal left by an
// interrupted write, which a read-only connection cannot roll back, and reports
// SQLITE_READONLY_ROLLBACK.
bool CppSQLite3DB::NeedsRollBack() {
  const int rc =
      sqlite3_exec(db_, "select count(*) from sqlite_master;", nullptr, nullptr, nullptr);
  return rc != SQLITE_OK && sqlite3_extended_errcode(db_) == SQLITE_READONLY_ROLLBACK;
}

// Looks through a connection of its own that is closed on return. False also when the file cannot
// be opened at all.
bool CppSQLite3DB::HasHotJournal(const std::string& path) {
  CppSQLite3DB db;
  return db.OpenHandle(path, "mode=ro", kReadOnlyFlags) && db.NeedsRollBack();
}

bool CppSQLite3DB::OpenRolledBackCopy(const std::string& path) {
  Close();
  auto copy = std::make_unique<RolledBackCopy>();
  std::string why;
  if (!copy->Make(path, why)) {
    return Fail(SQLITE_READONLY_ROLLBACK,
                path +
                    " was left unfinished by a capture that ended abruptly, and its "
                    "committed rows cannot be shown: " +
                    why);
  }
  if (!OpenHandle(copy->Path().string(), "mode=ro", kReadOnlyFlags)) return false;
  // Stored only after OpenHandle, whose Close resets rolled_back_ and clears the notice: set
  // earlier, the copy would be released just before it is opened.
  rolled_back_ = std::move(copy);
  open_notice_ = path +
                 " was left unfinished by a capture that ended abruptly: the rows it had "
                 "committed are shown, its last unfinished writes are left out. The file "
                 "itself is not changed.";
  return true;
}

bool CppSQLite3DB::OpenReadOnly(const std::string& path, bool check_tables) {
  if (!OpenHandle(path, "mode=ro", kReadOnlyFlags)) return false;
  if (NeedsRollBack() && !OpenRolledBackCopy(path)) return false;
  // The limit and the dropped modules belong to the handle, so they come after the roll-back step,
  // which may have replaced it, and before the checks, which read the schema. Longer values make
  // SQLite fail with an error.
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kPlayedValueLimit);
  // No virtual table of a received file runs its module over the file's bytes, not even to
  // be counted by the schema check (SQLite connects each to learn its columns).
  sqlite3_drop_modules(db_, nullptr);
  if (check_tables && !CheckTables()) return false;
  const std::string refused = RefusedSchemaReason(*this);
  if (refused.empty()) return true;
  // Closed before the error is recorded, as Close may itself run SQL that sets last_error_.
  Close();
  return Fail(SQLITE_AUTH, refused);
}

// Temporary tables are dropped first, while the handle still works. A second call returns at once,
// so OpenHandle and the destructor can call it in any state.
void CppSQLite3DB::Close() {
  if (!db_) return;
  RequireLock(this, "close");
  for (const std::string& name : temp_tables_) {
    if (!name.empty() && TempTableExists(name)) ExecDML("drop table " + QuoteIdentifier(name));
  }
  temp_tables_.clear();
  if (depth_ > 0 && log_) {
    log_("close of a log store with an open transaction: its uncommitted rows are rolled back");
  }
  // close_v2 defers the close until statements still held by their owners are finalised.
  {
    std::lock_guard lock(handle_mutex_);
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  depth_ = 0;
  read_only_ = false;
  // The copy is let go only after the handle reading it has been closed.
  rolled_back_.reset();
  open_notice_.clear();
}

// Does not ask for DbLock, since the thread that runs the long statement is the one holding it.
// The mutex keeps Close from freeing the handle between the test and the call.
void CppSQLite3DB::Interrupt() {
  std::lock_guard lock(handle_mutex_);
  if (db_) sqlite3_interrupt(db_);
}

void CppSQLite3DB::SetBusyTimeout(int ms) {
  busy_timeout_ms_ = ms;
  if (db_) sqlite3_busy_timeout(db_, ms);
}

// Runs every statement in the text, where Compile takes just the first. Returns the rows changed,
// those of triggers included, or -1.
int CppSQLite3DB::ExecDML(const std::string& sql) {
  if (!db_) {
    Fail(SQLITE_MISUSE, "not open");
    return -1;
  }
  RequireLock(this, "exec");
  // Counted by the total, as sqlite3_changes keeps the last INSERT/UPDATE/DELETE's count
  // across statements that change no rows (CREATE, BEGIN).
  const long long before = sqlite3_total_changes64(db_);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    Fail(rc, error ? error : sqlite3_errmsg(db_));
    sqlite3_free(error);
    return -1;
  }
  last_error_ = {};
  // With 120 changes before and 123 after, the result is 3; a CREATE leaves the total as it was
  // and gives 0.
  return static_cast<int>(sqlite3_total_changes64(db_) - before);
}

CppSQLite3Statement CppSQLite3DB::Compile(const std::string& sql) {
  if (!db_) {
    Fail(SQLITE_MISUSE, "not open");
    return {};
  }
  RequireLock(this, "prepare");
  sqlite3_stmt* stmt = nullptr;
  // The length includes the closing zero, which spares SQLite a copy of the text. Text of blanks
  // or comments alone prepares to a null statement and gives an invalid object.
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, &stmt, nullptr) !=
          SQLITE_OK ||
      !stmt) {
    FailFromDb();
    sqlite3_finalize(stmt);
    return {};
  }
  return CppSQLite3Statement(this, db_, stmt);
}

int CppSQLite3DB::InsertBlob(const std::string& sql, const void* data, int len) {
  // Refused before anything is compiled, with a code of its own; last_error_ is left as it was.
  if (!data || len < 1 || len > kMaxInsertBlobLen) return kInsertBlobRefused;
  CppSQLite3Statement statement = Compile(sql);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The caller's bytes are bound without a copy, which works because the statement runs and is
  // finalized before this method returns.
  if (!statement.BindBlob(1, {bytes, static_cast<std::size_t>(len)},
                          CppSQLite3Statement::Lifetime::kUntilReset) ||
      statement.ExecDML() < 0) {
    // When Compile failed, last_error_ already holds the reason, and the invalid statement would
    // replace it with its bare "no statement".
    if (statement.IsValid()) last_error_ = statement.LastError();
    return -1;
  }
  return 0;
}

CppSQLite3Query CppSQLite3DB::ExecQuery(const std::string& sql) {
  CppSQLite3Statement statement = Compile(sql);
  if (!statement.IsValid()) return CppSQLite3Query(last_error_);
  // Takes the handle out of the statement, whose destructor would otherwise finalize it while the
  // query still reads from it.
  sqlite3_stmt* stmt = std::exchange(statement.stmt_, nullptr);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    FailFromDb();
    sqlite3_finalize(stmt);
    return CppSQLite3Query(last_error_);
  }
  return CppSQLite3Query(this, stmt, /*owns=*/true, /*eof=*/rc == SQLITE_DONE);
}

// No row, NULL and a failed query all give 0.
int CppSQLite3DB::ExecScalar(const std::string& sql) {
  CppSQLite3Query query = ExecQuery(sql);
  return static_cast<int>(query.GetFieldInt64(0));
}

bool CppSQLite3DB::ReadBlob(const std::string& sql, int col, void* dst, std::size_t capacity,
                            std::size_t* len) {
  if (len) *len = 0;
  CppSQLite3Query query = ExecQuery(sql);
  if (!query.HasStatement()) return false;
  // No row is a success with length 0; false is left for a query that failed or a value that could
  // not be copied.
  if (query.IsEof()) return true;
  return query.GetFieldBlob(col, dst, capacity, len);
}

bool CppSQLite3DB::CountOf(const char* sql, std::string_view name) {
  if (name.empty()) return false;
  // Declared first so that it is released last: the query's reset and the statement's finalize
  // still happen under the lock. Close gets here with the lock already held by the same thread, so
  // it must be recursive.
  DbLock lock(*this);
  CppSQLite3Statement statement = Compile(sql);
  if (!statement.BindText(1, name)) return false;
  CppSQLite3Query query = statement.ExecQuery();
  // Hands the statement's error to the connection, where CheckTables looks to tell a failed lookup
  // from a missing table.
  if (!query.HasStatement()) last_error_ = statement.LastError();
  return query.GetFieldInt64(0) > 0;
}

bool CppSQLite3DB::TableExists(std::string_view name) {
  return CountOf("select count(*) from sqlite_master where type='table' and name=?1", name);
}

bool CppSQLite3DB::TempTableExists(std::string_view name) {
  return CountOf("select count(*) from sqlite_temp_master where type='table' and name=?1", name);
}

int CppSQLite3DB::GetRowCount(std::string_view table) {
  DbLock lock(*this);
  if (!db_) return 0;
  // A table name cannot be a bound parameter, so it is quoted into the text.
  CppSQLite3Query query = ExecQuery("select count(*) as a from " + QuoteIdentifier(table));
  return static_cast<int>(query.GetFieldInt64(0));
}

bool CppSQLite3DB::IsTempTableRegistered(std::string_view name) const {
  return std::find(temp_tables_.begin(), temp_tables_.end(), name) != temp_tables_.end();
}

// The depth follows what SQLite reports afterwards, so a failed BEGIN leaves depth 0 and a
// failed COMMIT (the transaction still open) leaves depth 1.
bool CppSQLite3DB::BeginTransaction() {
  // Transactions do not nest: an inner call succeeds without effect, and the first commit ends the
  // transaction for all.
  if (depth_ != 0) return true;
  const bool ok = ExecDML("BEGIN;") >= 0;
  depth_ = db_ && !sqlite3_get_autocommit(db_) ? 1 : 0;
  return ok;
}

bool CppSQLite3DB::CommitTransaction() {
  if (depth_ < 1) return true;
  const bool ok = ExecDML("COMMIT;") >= 0;
  depth_ = db_ && !sqlite3_get_autocommit(db_) ? 1 : 0;
  return ok;
}

// Asks SQLite and not depth_, so it also sees a transaction begun by plain SQL or one that SQLite
// rolled back by itself after an error.
bool CppSQLite3DB::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

bool CppSQLite3DB::RollbackTransaction() {
  // ROLLBACK without an open transaction is an error in SQLite, so it is sent only when one is
  // open.
  const bool ok = !InTransaction() || ExecDML("ROLLBACK;") >= 0;
  depth_ = InTransaction() ? 1 : 0;
  return ok;
}

std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// Percent-encodes the path byte by byte, so that ?, # and % stay part of the file name: "my
// log?.db" becomes "my%20log%3F.db". The query is appended as given and must already be valid.
std::string SqliteFileUri(std::string_view path, std::string_view query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // An absolute path behind an empty authority, so that a path starting with "//" is no host.
  std::string uri = !path.empty() && path.front() == '/' ? "file://" : "file:";
  for (const char c : path) {
    // Unsigned, so that bytes from 0x80 up index the table correctly: 0xC3 gives %C3, while a
    // negative char would point outside it.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       (c != '\0' && std::strchr("-._~/", c));
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  if (!query.empty()) uri.append("?").append(query);
  return uri;
}

namespace {

std::mutex g_log_db_mutex;  // guards g_log_db (creation and release)
std::unique_ptr<CppSQLite3DB> g_log_db;

}  // namespace

// The pointer stays owned here and is valid until ReleaseLogDb. The mutex covers only its
// creation; using the connection takes DbLock, whose checks are switched on by marking it shared
// before it is handed out.
CppSQLite3DB* GetLogDb() {
  std::lock_guard lock(g_log_db_mutex);
  if (!g_log_db) {
    g_log_db = std::make_unique<CppSQLite3DB>();
    g_log_db->SetShared(true);
  }
  return g_log_db.get();
}

// The connection closes while the mutex is held, so a GetLogDb meanwhile waits and then creates a
// new one, not yet opened.
void ReleaseLogDb() {
  std::lock_guard lock(g_log_db_mutex);
  g_log_db.reset();
}

}  // namespace qn
