// RolledBackCopy: see rolled_back_copy.h.
#include "tracelens/capture/core/rolled_back_copy.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace qn {
namespace {

// A private folder below the temporary folder; empty with `error` set when none is made.
fs::path MakePrivateFolder(std::string& error) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    error = "no temporary folder: " + ec.message();
    return {};
  }
  std::string name = (base / "qnl-rollback-XXXXXX").string();
  if (!::mkdtemp(name.data())) {
    error = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
    return {};
  }
  return name;
}

// Opening the copy read-write and reading its schema makes SQLite roll the hot journal back.
bool RollBack(const fs::path& copy, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, "select count(*) from sqlite_master;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_close_v2(db);
  return rc == SQLITE_OK;
}

}  // namespace

fs::path JournalOf(const fs::path& store) {
  fs::path journal = store;
  journal += "-journal";
  return journal;
}

bool RolledBackCopy::Make(const fs::path& store, std::string& error) {
  Remove();
  folder_ = MakePrivateFolder(error);
  if (folder_.empty()) return false;
  copy_ = folder_ / store.filename();
  std::error_code ec;
  if (fs::copy_file(store, copy_, ec) && fs::copy_file(JournalOf(store), JournalOf(copy_), ec) &&
      RollBack(copy_, error))
    return true;
  if (ec) error = "cannot copy it to " + folder_.string() + ": " + ec.message();
  Remove();
  return false;
}

void RolledBackCopy::Remove() {
  if (folder_.empty()) return;
  std::error_code ec;
  fs::remove(JournalOf(copy_), ec);
  fs::remove(copy_, ec);
  fs::remove(folder_, ec);  // only when empty: nothing but what Make made goes
  folder_.clear();
  copy_.clear();
}

}  // namespace qn
