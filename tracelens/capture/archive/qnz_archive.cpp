// The ".qnz" layout: see qnz_archive.h.
#include "tracelens/capture/archive/qnz_archive.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace qn {
namespace {

constexpr const char* kArchivePrefix = "qnl";
constexpr const char* kStoreExtension = ".qnl";
constexpr const char* kArchiveExtension = ".qnz";
// More archives than this in one second means something else is wrong.
constexpr int kMaxSameSecondArchives = 1000;

// Claims a free "qnl<stamp>[_n]" in `capture_folder` by creating its folder; creating the
// folder is the atomic step, so two packers never pick the same name.
bool ClaimBaseName(const fs::path& capture_folder, const std::string& stamp, std::string& base) {
  for (int n = 0; n < kMaxSameSecondArchives; ++n) {
    base = kArchivePrefix + stamp;
    if (n) base.append("_").append(std::to_string(n));
    std::error_code ec;
    if (fs::exists(capture_folder / (base + kArchiveExtension), ec) || ec) continue;
    if (fs::create_directory(capture_folder / base, ec)) return true;
  }
  return false;
}

// "qnl" + 14 digits, optionally "_" + a number: the names PackStoreArchive gives.
bool IsArchiveBaseName(const std::string& name) {
  constexpr std::size_t kStampDigits = 14;
  const std::size_t prefix = std::char_traits<char>::length(kArchivePrefix);
  auto digits = [&name](std::size_t from, std::size_t to) {
    return from < to && std::all_of(name.begin() + from, name.begin() + to,
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
  };
  const std::size_t stamp_end = prefix + kStampDigits;
  if (name.size() < stamp_end || name.compare(0, prefix, kArchivePrefix) != 0 ||
      !digits(prefix, stamp_end))
    return false;
  return name.size() == stamp_end || (name[stamp_end] == '_' && digits(stamp_end + 1, name.size()));
}

// Puts the store of an interrupted archive's work folder back; the line to log, or empty.
std::string PutBackStore(const fs::path& capture_folder, const std::string& base) {
  std::error_code ec;
  const fs::path folder = capture_folder / base;
  const fs::path store = folder / (base + kStoreExtension);
  if (fs::exists(capture_folder / (base + kArchiveExtension), ec) ||
      !fs::is_regular_file(store, ec))
    return {};
  const fs::path back = capture_folder / (base + kStoreExtension);
  if (fs::exists(back, ec)) {
    return "interrupted archive found: " + store.string() + " left where it is, " + back.string() +
           " exists";
  }
  fs::rename(store, back, ec);
  if (ec) return "interrupted archive found: " + store.string() + " not put back: " + ec.message();
  fs::remove(folder, ec);  // only an empty folder goes
  return "interrupted archive found: store put back as " + back.string();
}

}  // namespace

std::vector<std::string> RepairInterruptedArchives(const fs::path& capture_folder) {
  std::vector<fs::path> work_folders;
  std::vector<fs::path> partial;
  std::error_code ec;
  for (fs::directory_iterator it(capture_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec) && IsArchiveBaseName(name)) work_folders.push_back(it->path());
    if (it->is_regular_file(ec) && name.starts_with(kPartialArchiveMark))
      partial.push_back(it->path());
  }
  std::vector<std::string> found;
  for (const fs::path& folder : work_folders) {
    if (std::string line = PutBackStore(capture_folder, folder.filename().string()); !line.empty())
      found.push_back(std::move(line));
  }
  for (const fs::path& file : partial) {
    fs::remove(file, ec);
    found.push_back("partial archive " + file.string() +
                    (ec ? " not removed: " + ec.message() : std::string(" removed")));
  }
  return found;
}

std::string QnzStamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

StoreArchive PackStoreArchive(const fs::path& store_file, const fs::path& capture_folder,
                              std::time_t when, const ZipFolderHelper& helper) {
  std::error_code ec;
  if (!fs::is_regular_file(store_file, ec) || !FolderExists(capture_folder))
    return {ArchiveStatus::kBadArgument, {}, {}};
  std::string base;
  if (!ClaimBaseName(capture_folder, QnzStamp(when), base))
    return {ArchiveStatus::kCreateFolderFailed, {}, {}};
  const fs::path folder = capture_folder / base;
  const fs::path inner_store = folder / (base + kStoreExtension);
  const fs::path archive = capture_folder / (base + kArchiveExtension);

  fs::rename(store_file, inner_store, ec);
  if (ec) {
    fs::remove(folder, ec);
    return {ArchiveStatus::kReadFailed, {}, {}};
  }
  const ArchiveStatus status = helper.PackFolder(folder, archive);
  if (status != ArchiveStatus::kOk) {
    fs::rename(inner_store, store_file, ec);
    if (!ec) fs::remove(folder, ec);  // only once the store is back where it was
    return {status, {}, {}};
  }
  return {ArchiveStatus::kOk, archive, folder};
}

}  // namespace qn
