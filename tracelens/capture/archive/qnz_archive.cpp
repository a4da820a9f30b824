// The ".qnz" layout: see qnz_archive.h.
#include "tracelens/capture/archive/qnz_archive.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "tracelens/capture/archive/capture_names.h"

namespace fs = std::filesystem;

namespace qn {
namespace {

constexpr const char* kArchivePrefix = "qnl";
// More archives than this in one second means something else is wrong.
constexpr int kMaxSameSecondArchives = 1000;

// The first of "<base>", "<base>_1", "<base>_2", ... that `take` takes; empty when none.
template <typename Take>
std::string FirstStemTaken(const std::string& base, Take take) {
  for (int n = 0; n < kMaxSameSecondArchives; ++n) {
    std::string stem = base;
    if (n) stem.append("_").append(std::to_string(n));
    if (take(stem)) return stem;
  }
  return {};
}

// "qnl" + 14 digits, optionally "_" + a number: the stems of stores and archives.
bool IsStemName(const std::string& name) {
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

// "qnl<stamp>" of a stem "qnl<stamp>[_n]".
std::string StampBase(const std::string& stem) { return stem.substr(0, stem.find('_')); }

// True when `archive` is a sound zip whose item "<stem>/<stem>.qnl" has `bytes` bytes.
bool ArchiveHoldsStore(const fs::path& archive, const std::string& stem, std::uintmax_t bytes) {
  ZipReader reader;
  if (reader.Open(archive) != ArchiveStatus::kOk) return false;
  const std::string wanted = stem + "/" + stem + std::string(kStoreExtension);
  bool at_end = false;
  for (ArchiveStatus status = reader.First(at_end); !at_end; status = reader.Next(at_end)) {
    ZipItem item;
    if (status != ArchiveStatus::kOk || reader.Current(item) != ArchiveStatus::kOk) return false;
    if (item.name == wanted) return !item.is_folder && item.declared_size == bytes;
  }
  return false;
}

// The store's archive, read back by the viewer's own unpacker, must hold the store's bytes;
// when it does not, the archive goes and the store stays.
ArchiveStatus ReadBackStore(const ZipFolderHelper& helper, const fs::path& archive,
                            const fs::path& store) {
  UnpackResult read = helper.ReadBack(archive, store.parent_path().parent_path());
  if (read && read.store != store) read.status = ArchiveStatus::kMismatch;
  std::error_code ec;
  if (!read) fs::remove(archive, ec);
  return read.status;
}

// Moves `store` into `capture_folder` under the first free stem from `stem` on; the path it
// took, or empty with the reason in `ec`.
fs::path PutBackUnderFreeName(const fs::path& capture_folder, const fs::path& store,
                              const std::string& stem, std::error_code& ec) {
  const fs::path own_folder = StemFolder(capture_folder, stem);
  auto take = [&](const std::string& candidate) {
    const fs::path except = candidate == stem ? own_folder : fs::path();
    return StemFree(capture_folder, candidate, except) &&
           RenameNoReplace(store, StemStore(capture_folder, candidate), ec);
  };
  // Its own stem first, else the first free one of its stamp.
  const std::string taken = take(stem) ? stem : FirstStemTaken(StampBase(stem), take);
  if (taken.empty() && !ec) ec = std::make_error_code(std::errc::file_exists);
  return taken.empty() ? fs::path() : StemStore(capture_folder, taken);
}

// Mends the work folder `stem` of an archive killed midway; the line to log, or empty when it
// holds nothing of ours to mend (or is kept on purpose beside its finished archive).
std::string RepairWorkFolder(const fs::path& capture_folder, const std::string& stem,
                             bool keep_work_folders) {
  std::error_code ec;
  const fs::path folder = StemFolder(capture_folder, stem);
  const fs::path store = folder / (stem + std::string(kStoreExtension));
  if (!fs::is_regular_file(fs::symlink_status(store, ec))) {
    if (!fs::is_empty(folder, ec) || ec || !fs::remove(folder, ec)) return {};
    return "interrupted archive found: empty work folder " + folder.string() + " removed";
  }
  const fs::path archive = StemArchive(capture_folder, stem);
  if (ArchiveHoldsStore(archive, stem, fs::file_size(store, ec))) {
    if (keep_work_folders) return {};
    fs::remove_all(folder, ec);
    if (ec)
      return "interrupted archive found: " + folder.string() + " not removed: " + ec.message();
    return "interrupted archive found: " + archive.string() + " is complete, its work folder " +
           folder.string() + " removed";
  }
  const fs::path back = PutBackUnderFreeName(capture_folder, store, stem, ec);
  if (back.empty())
    return "interrupted archive found: " + store.string() + " not put back: " + ec.message();
  fs::remove(folder, ec);  // only an empty folder goes
  return "interrupted archive found: store put back as " + back.string();
}

// A store that a kill left before its first table (a file of no bytes) holds no log.
std::string RemoveEmptyStore(const fs::path& store) {
  std::error_code ec;
  fs::remove(store, ec);
  if (ec) return "empty store " + store.string() + " not removed: " + ec.message();
  fs::path journal = store;
  journal += "-journal";
  fs::remove(journal, ec);
  return "empty store " + store.string() + " removed (it held no log)";
}

}  // namespace

std::vector<std::string> RepairInterruptedArchives(const fs::path& capture_folder,
                                                   bool keep_work_folders) {
  std::vector<std::string> work_folders;
  std::vector<fs::path> partial;
  std::vector<fs::path> empty_stores;
  std::error_code ec;
  for (fs::directory_iterator it(capture_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const std::string name = path.filename().string();
    std::error_code kind;
    if (it->is_symlink(kind)) continue;
    if (it->is_directory(kind) && IsStemName(name)) work_folders.push_back(name);
    if (!it->is_regular_file(kind)) continue;
    if (name.starts_with(kPartialArchiveMark)) partial.push_back(path);
    if (path.extension() == kStoreExtension && IsStemName(path.stem().string()) &&
        it->file_size(kind) == 0 && !kind)
      empty_stores.push_back(path);
  }
  std::vector<std::string> found;
  for (const std::string& stem : work_folders) {
    if (std::string line = RepairWorkFolder(capture_folder, stem, keep_work_folders); !line.empty())
      found.push_back(std::move(line));
  }
  for (const fs::path& file : partial) {
    fs::remove(file, ec);
    found.push_back("partial archive " + file.string() +
                    (ec ? " not removed: " + ec.message() : std::string(" removed")));
  }
  for (const fs::path& store : empty_stores) found.push_back(RemoveEmptyStore(store));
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
  const std::string stem = FirstStemTaken(kArchivePrefix + QnzStamp(when),
                                          [&capture_folder](const std::string& candidate) {
                                            return TakeArchiveStem(capture_folder, candidate);
                                          });
  if (stem.empty()) return {ArchiveStatus::kCreateFolderFailed, {}, {}};
  const fs::path folder = StemFolder(capture_folder, stem);
  const fs::path inner_store = folder / (stem + std::string(kStoreExtension));
  const fs::path archive = StemArchive(capture_folder, stem);

  fs::rename(store_file, inner_store, ec);
  if (ec) {
    fs::remove(folder, ec);
    return {ArchiveStatus::kReadFailed, {}, {}};
  }
  ArchiveStatus status = helper.PackFolder(folder, archive);
  if (status == ArchiveStatus::kOk) status = ReadBackStore(helper, archive, inner_store);
  if (status != ArchiveStatus::kOk) {
    fs::rename(inner_store, store_file, ec);
    if (!ec) fs::remove(folder, ec);  // only once the store is back where it was
    return {status, {}, {}};
  }
  // The archive is read by whoever may read the store.
  if (const fs::file_status packed = fs::status(inner_store, ec); !ec)
    fs::permissions(archive, packed.permissions(), ec);
  return {ArchiveStatus::kOk, archive, folder};
}

}  // namespace qn
