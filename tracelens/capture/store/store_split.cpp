#include "tracelens/capture/store/store_split.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tracelens/capture/archive/capture_names.h"

namespace fs = std::filesystem;

namespace qn {
namespace {

// Rows copied per statement; progress is reported between them.
constexpr std::int64_t kChunkRows = 50000;
// More staged splits than this beside one target means something else is wrong.
constexpr int kMaxStagedNames = 100;

// The target's one table; each comma between column definitions is followed by six tabs and a
// blank, as every split file has had it.
constexpr std::string_view kCreateSplitTable =
    "create table Tracelens(IndexId INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t\t "
    "TRaceId INTEGER,\t\t\t\t\t\t ClassId INTEGER,\t\t\t\t\t\t SqeNum INTEGER,\t\t\t\t\t\t "
    "TimeInfo INTEGER,\t\t\t\t\t\t LogLev INTEGER,\t\t\t\t\t\t SrcId INTEGER,\t\t\t\t\t\t "
    "DstId INTEGER,\t\t\t\t\t\t PCDate INTEGER,\t\t\t\t\t\t PCTime INTEGER,\t\t\t\t\t\t "
    "Content varchar(256),\t\t\t\t\t\t Payload Blob)";

// PcStampKey in SQL. SQLite ranks '&' and '>>' below '+', so every term is parenthesised;
// '& 4294967295' reads a PCTime stored as a negative 32-bit number as the unsigned one.
#define QN_T "(PCTime & 4294967295)"
#define QN_PM "(((PCTime & 4095) >= 1000) * 12)"
constexpr std::string_view kKeySql =
    "(((PCDate & 4294967295) * 86400000) + (((" QN_T " >> 28) + " QN_PM
    ") * 3600000) + "
    "(((" QN_T " >> 20) & 255) * 60000) + (((" QN_T
    " >> 12) & 255) * 1000) + "
    "(PCTime & 4095) - (" QN_PM " / 12 * 1000))";
#undef QN_PM
#undef QN_T

constexpr std::string_view kCopyColumns =
    "TRaceId ,ClassId ,SqeNum ,TimeInfo ,LogLev ,SrcId ,DstId ,PCDate ,PCTime ,Content ,Payload";

std::string CopySql(SplitMode mode) {
  std::string sql = "insert into main.Tracelens(" + std::string(kCopyColumns) + ") select " +
                    std::string(kCopyColumns) +
                    " from src.Tracelens where IndexId >= ?1 and IndexId <= ?2";
  if (mode == SplitMode::kByTime) sql += " and " + std::string(kKeySql) + " between ?3 and ?4";
  return sql + " order by IndexId";
}

std::string MainFile(CppSQLite3DB& db) {
  for (auto q = db.ExecQuery("PRAGMA database_list"); !q.IsEof(); q.NextRow()) {
    if (q.GetFieldTextByName("name") == "main") return q.GetFieldTextByName("file");
  }
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (a.empty() || b.empty()) return false;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

SplitResult Fail(SplitStatus status, std::string detail = {}) {
  return {status, 0, std::move(detail)};
}

// Makes the file the split is written into: beside `target`, hidden, marked and new, so that
// the target (or the file it names) changes only when the split is complete. Empty, with the
// reason in `ec`, when none can be made.
std::string MakeStagedTarget(const fs::path& target, std::error_code& ec) {
  const std::string stem = std::string(".").append(target.filename().string()).append(".split-");
  for (int n = 0; n < kMaxStagedNames; ++n) {
    const fs::path staged = target.parent_path() / (stem + std::to_string(n));
    if (CreateNewFile(staged, ec)) return staged.string();
    if (ec != std::errc::file_exists) return {};
  }
  return {};
}

void RemoveStaged(const std::string& staged) {
  std::error_code ignored;
  fs::remove(staged, ignored);
  fs::remove(staged + "-journal", ignored);
}

// Creates the split's table in `staged` and leaves `db` open on it.
SplitResult CreateTarget(const std::string& staged, CppSQLite3DB& db) {
  if (!db.Open(staged, true) || db.ExecDML("PRAGMA synchronous = OFF;") < 0 ||
      db.ExecDML(std::string(kCreateSplitTable)) < 0) {
    return Fail(SplitStatus::kCreateFailed, db.LastError().ErrorMessage());
  }
  return {};
}

// The copy itself, on the target's connection with the source attached as src; the caller
// detaches.
SplitResult CopyRows(CppSQLite3DB& target, const SplitRequest& request,
                     const SplitProgress& progress, const std::atomic<bool>* cancel) {
  std::int64_t first = 1;
  std::int64_t last = target.ExecScalar("select max(IndexId) from src.Tracelens");
  if (request.mode == SplitMode::kByIndex) {
    first = request.start_index;
    last = std::min<std::int64_t>(last, request.end_index);
  }
  CppSQLite3Statement copy = target.Compile(CopySql(request.mode));
  if (!copy.IsValid()) return Fail(SplitStatus::kCopyFailed, target.LastError().ErrorMessage());
  if (request.mode == SplitMode::kByTime) {
    copy.BindInt(3, PcStampKey(request.start_time.PCDate, request.start_time.PCTime));
    copy.BindInt(4, PcStampKey(request.end_time.PCDate, request.end_time.PCTime));
  }
  SplitResult result;
  const std::int64_t span = std::max<std::int64_t>(last - first + 1, 1);
  for (std::int64_t lo = first; lo <= last; lo += kChunkRows) {
    if (cancel && cancel->load()) return Fail(SplitStatus::kCancelled);
    const std::int64_t hi = std::min(last, lo + kChunkRows - 1);
    copy.BindInt(1, lo);
    copy.BindInt(2, hi);
    const int rows = copy.ExecDML();
    if (rows < 0) return Fail(SplitStatus::kCopyFailed, copy.LastError().ErrorMessage());
    result.rows += rows;
    if (progress) progress(int((hi - first + 1) * 100 / span));
  }
  if (progress) progress(100);
  return result;
}

}  // namespace

std::string SplitMessage(const SplitResult& result) {
  switch (result.status) {
    case SplitStatus::kOk:
      return "success";
    case SplitStatus::kNotOpen:
      return "no log store is open";
    case SplitStatus::kNoTarget:
      return "target file is empty";
    case SplitStatus::kTargetIsSource:
      return "the target file is the open log store";
    case SplitStatus::kStartAfterEnd:
      return "end index is greater than start index";
    case SplitStatus::kIndexOutOfRange:
      return "the index is out of range";
    case SplitStatus::kCreateFailed:
      return "cannot create the target file: " + result.detail;
    case SplitStatus::kCopyFailed:
      return "split failed: " + result.detail;
    case SplitStatus::kCancelled:
      return "split cancelled";
  }
  return {};
}

std::int64_t PcStampKey(std::uint32_t pc_date, std::uint32_t pc_time) {
  const std::int64_t millis_field = pc_time & 0xFFF;
  const std::int64_t pm = millis_field >= 1000 ? 12 : 0;
  const std::int64_t hour = (pc_time >> 28) + pm;
  const std::int64_t minute = (pc_time >> 20) & 0xFF;
  const std::int64_t second = (pc_time >> 12) & 0xFF;
  return std::int64_t(pc_date) * 86400000 + hour * 3600000 + minute * 60000 + second * 1000 +
         millis_field - pm / 12 * 1000;
}

SplitRange ReadSplitRange(CppSQLite3DB& source) {
  SplitRange range;
  DbLock lock(source);
  if (!source.IsOpen()) return range;
  range.row_count = source.GetRowCount("Tracelens");
  CppSQLite3Statement stamp =
      source.Compile("select PCDate, PCTime from Tracelens where IndexId = ?1");
  auto read = [&stamp](int index_id) -> std::optional<PcStamp> {
    if (!stamp.BindInt(1, index_id)) return std::nullopt;
    CppSQLite3Query q = stamp.ExecQuery();
    if (q.IsEof()) return std::nullopt;
    return PcStamp{std::uint32_t(q.GetFieldInt64(0)), std::uint32_t(q.GetFieldInt64(1))};
  };
  if (range.row_count > 0) {
    range.first = read(1);
    range.last = read(range.row_count);
  }
  return range;
}

SplitStatus ValidateSplit(const SplitRequest& request, int row_count) {
  if (request.target.empty()) return SplitStatus::kNoTarget;
  if (request.mode == SplitMode::kByIndex) {
    if (request.start_index > request.end_index) return SplitStatus::kStartAfterEnd;
    if (request.start_index < 1 || request.end_index > row_count) {
      return SplitStatus::kIndexOutOfRange;
    }
  } else if (PcStampKey(request.start_time.PCDate, request.start_time.PCTime) >
             PcStampKey(request.end_time.PCDate, request.end_time.PCTime)) {
    return SplitStatus::kStartAfterEnd;
  }
  return SplitStatus::kOk;
}

SplitResult SplitStoreFile(CppSQLite3DB& source, const SplitRequest& request,
                           const SplitProgress& progress, const std::atomic<bool>* cancel) {
  DbLock lock(source);
  if (!source.IsOpen()) return Fail(SplitStatus::kNotOpen);
  if (const SplitStatus status = ValidateSplit(request, source.GetRowCount("Tracelens"));
      status != SplitStatus::kOk) {
    return Fail(status);
  }
  if (SameFile(request.target, MainFile(source))) return Fail(SplitStatus::kTargetIsSource);
  std::error_code ec;
  const std::string staged = MakeStagedTarget(request.target, ec);
  if (staged.empty()) return Fail(SplitStatus::kCreateFailed, ec.message());
  CppSQLite3DB target;
  if (SplitResult created = CreateTarget(staged, target); !created) {
    target.Close();
    RemoveStaged(staged);
    return created;
  }

  // The target's connection sees the source's committed rows only.
  const bool reopen_transaction = source.TransactionDepth() > 0;
  source.CommitTransaction();
  // The copy runs on the target's connection with the source attached read-only, so that a
  // store opened for viewing (read-only, whose attachments could not be written) splits too.
  CppSQLite3Statement attach = target.Compile("ATTACH DATABASE ?1 AS src");
  attach.BindText(1, SqliteFileUri(MainFile(source), "mode=ro"));
  SplitResult result;
  if (!attach.IsValid() || attach.ExecDML() < 0) {
    result = Fail(SplitStatus::kCopyFailed, attach.IsValid() ? attach.LastError().ErrorMessage()
                                                             : target.LastError().ErrorMessage());
  } else {
    result = CopyRows(target, request, progress, cancel);
    if (target.ExecDML("DETACH DATABASE src;") < 0 && result) {
      result = Fail(SplitStatus::kCopyFailed, target.LastError().ErrorMessage());
    }
  }
  target.Close();
  if (reopen_transaction) source.BeginTransaction();
  if (result) {
    fs::rename(staged, request.target, ec);
    if (ec) result = Fail(SplitStatus::kCreateFailed, ec.message());
  }
  if (!result) RemoveStaged(staged);
  return result;
}

}  // namespace qn
