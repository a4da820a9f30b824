// Hot journals: see hot_journal.h.
#include "tracelens/capture/store/hot_journal.h"

#include <system_error>

#include "tracelens/capture/archive/capture_names.h"
#include "tracelens/capture/core/cpp_sqlite3.h"

namespace fs = std::filesystem;

namespace qn {
namespace {

constexpr std::string_view kJournalSuffix = "-journal";

// Opens `store` read-write, so that SQLite rolls its hot journal back, and reads its schema,
// the first read that does so. Empty, or why it failed.
std::string RollBack(const fs::path& store) {
  CppSQLite3DB db;
  if (!db.Open(store.string(), true)) return db.LastError().ErrorMessage();
  // The query lives only for this if statement, so it is finished before Close.
  if (CppSQLite3Query read = db.ExecQuery("SELECT count(*) FROM sqlite_master"); read.Failed())
    return read.Error().ErrorMessage();
  // Closed before the check below, so that this connection's own locks cannot affect its answer.
  db.Close();
  return CppSQLite3DB::HasHotJournal(store.string()) ? "the store still does not read" : "";
}

}  // namespace

std::vector<std::string> RollBackHotJournals(const fs::path& folder) {
  // Names are collected before any rollback, because a rollback deletes journals and would change
  // the folder during the iteration. A folder that cannot be read yields no names.
  std::vector<fs::path> journals;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (it->is_regular_file(kind) && !it->is_symlink(kind) && name.ends_with(kJournalSuffix))
      journals.push_back(it->path());
  }
  std::vector<std::string> lines;
  for (const fs::path& journal : journals) {
    const std::string name = journal.filename().string();
    // "a.qnl-journal" leads to "a.qnl".
    const fs::path store = folder / name.substr(0, name.size() - kJournalSuffix.size());
    // symlink_status does not follow links, so a link named like a store is skipped and no file
    // elsewhere is opened for writing through it.
    if (store.extension() != kStoreExtension ||
        !fs::is_regular_file(fs::symlink_status(store, ec)) ||
        !CppSQLite3DB::HasHotJournal(store.string()))
      continue;
    // A failure gets a line of its own, and the remaining journals are still tried.
    if (const std::string failure = RollBack(store); failure.empty())
      lines.push_back("store " + store.string() +
                      ": the transaction a killed capture left unfinished was rolled back; "
                      "its committed rows are kept");
    else
      lines.push_back("store " + store.string() + ": its hot journal could not be rolled back: " +
                      failure);
  }
  return lines;
}

}  // namespace qn
