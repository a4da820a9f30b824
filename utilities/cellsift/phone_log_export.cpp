#include "utilities/cellsift/phone_log_export.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "tracelens/capture/core/cpp_sqlite3.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

constexpr char kCsvName[] = "UElog.csv";

// The target folder in normal form, without a trailing separator.
fs::path TargetBase(const fs::path& target) {
  fs::path base = target.lexically_normal();
  if (!base.has_filename()) base = base.parent_path();
  return base;
}

// Whether `file` is the CSV in `target`, by a name that differs at most in letter case (a
// dump of that name would replace the CSV, or be replaced by it).
bool NamesTheCsv(const fs::path& target, const fs::path& file) {
  return file.parent_path() == TargetBase(target) &&
         strcasecmp(file.filename().c_str(), kCsvName) == 0;
}

bool OpenPhoneLog(CppSQLite3DB& db, const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;  // Open would create it
  if (!db.Open(path, true)) return false;
  // Any file opens; reading the schema tells an SQLite file from another.
  return db.ExecQuery("select count(*) from sqlite_master").HasStatement();
}

bool WriteCsv(CppSQLite3DB& db, const fs::path& target, PhoneLogExport& result) {
  std::ofstream csv(target / kCsvName, std::ios::binary | std::ios::trunc);
  if (!csv) return false;
  CppSQLite3Query rows = db.ExecQuery("select * from LogInfo");
  for (; !rows.IsEof(); rows.NextRow()) {
    std::string log = rows.GetFieldTextByName("log");
    // A comma would split the field, a line end the row.
    std::replace_if(
        log.begin(), log.end(), [](char c) { return c == ',' || c == '\r' || c == '\n'; }, ' ');
    csv << rows.GetFieldTextByName("tTime") << ',' << log << "\r\n";
    ++result.csv_lines;
  }
  csv.close();
  return !csv.fail() && !rows.Failed();  // a damaged log is a failed CSV, not a short one
}

void WriteDumps(CppSQLite3DB& db, const fs::path& target, PhoneLogExport& result) {
  CppSQLite3Query rows = db.ExecQuery("select * from memDump");
  for (; !rows.IsEof(); rows.NextRow()) {
    const std::string name = rows.GetFieldTextByName("tFileName");
    const std::optional<fs::path> file = DumpFilePath(target, name);
    if (!file) {
      result.skipped.push_back(name + ": name outside the target folder");
      continue;
    }
    if (NamesTheCsv(target, *file)) {
      result.skipped.push_back(name + ": the name of the CSV export");
      continue;
    }
    // The column tells the payload's size first; the buffer is made for it.
    std::size_t length = 0;
    rows.GetBlobByName("payload", nullptr, 0, &length);
    if (length > kMaxDumpBytes) {
      result.skipped.push_back(name + ": " + std::to_string(length) + " bytes, more than " +
                               std::to_string(kMaxDumpBytes));
      continue;
    }
    std::vector<std::uint8_t> payload(length);
    rows.GetBlobByName("payload", payload.data(), payload.size(), &length);
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
    out.close();
    if (out.fail()) {
      result.skipped.push_back(name + ": cannot be written");
      continue;
    }
    ++result.dumps_written;
  }
  if (rows.Failed()) result.skipped.push_back("memDump: " + rows.Error().ErrorMessage());
}

bool HasDriveLetter(std::string_view name) {
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

}  // namespace

std::optional<fs::path> DumpFilePath(const fs::path& target, std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string relative(name);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (relative.front() == '/' || HasDriveLetter(relative)) return std::nullopt;
  const fs::path rel(relative);
  for (const fs::path& part : rel) {
    if (part == "..") return std::nullopt;
  }
  const fs::path base = TargetBase(target);
  const fs::path file = (base / rel).lexically_normal();
  if (!file.has_filename()) return std::nullopt;  // a folder, or the target itself
  // Rule 1 once more on the result: the file must lie below the target.
  const fs::path back = file.lexically_relative(base);
  if (back.empty() || back == "." || *back.begin() == "..") return std::nullopt;
  return file;
}

PhoneLogExport ExportPhoneLog(const std::string& phone_log, const fs::path& target) {
  PhoneLogExport result;
  CppSQLite3DB db;
  if (!OpenPhoneLog(db, phone_log)) return result;
  result.opened = true;
  if (db.GetRowCount("LogInfo") > 0) result.csv_failed = !WriteCsv(db, target, result);
  if (db.GetRowCount("memDump") > 0) WriteDumps(db, target, result);
  return result;
}

std::string ExportMessage(const PhoneLogExport& result) {
  if (!result.opened) return "phone log open fail";
  if (!result.csv_failed && result.skipped.empty()) return "export success";
  std::string text = "export incomplete";
  if (result.csv_failed) text += "\nUElog.csv could not be written";
  for (const std::string& line : result.skipped) text += "\n" + line;
  return text;
}

}  // namespace qn
