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

// The store's archive read back by the viewer's own unpacker: kOk only when it holds the
// bytes of `store` (in its work folder) under the store's name.
ArchiveStatus ReadBackStore(const ZipFolderHelper& helper, const fs::path& archive,
                            const fs::path& store) {
  UnpackResult read = helper.ReadBack(archive, store.parent_path().parent_path());
  if (read && read.store != store) read.status = ArchiveStatus::kMismatch;
  return read.status;
}

// True when `folder` holds `file` and nothing else.
bool HoldsOnly(const fs::path& folder, const fs::path& file) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec || it == fs::directory_iterator() || it->path() != file) return false;
  it.increment(ec);
  return !ec && it == fs::directory_iterator();
}

// Moves `store` into `capture_folder` under the first free stem from `stem` on (its own only
// when its work folder, which then goes, holds nothing else); the path it took, or empty with
// the reason in `ec`.
fs::path PutBackUnderFreeName(const fs::path& capture_folder, const fs::path& store,
                              const std::string& stem, std::error_code& ec) {
  const fs::path own_folder = StemFolder(capture_folder, stem);
  const bool folder_goes = HoldsOnly(own_folder, store);
  auto take = [&](const std::string& candidate) {
    const fs::path except = candidate == stem && folder_goes ? own_folder : fs::path();
    return StemFree(capture_folder, candidate, except) &&
           RenameNoReplace(store, StemStore(capture_folder, candidate), ec);
  };
  // Its own stem first, else the first free one of its stamp.
  const std::string taken = take(stem) ? stem : FirstStemTaken(StampBase(stem), take);
  if (taken.empty() && !ec) ec = std::make_error_code(std::errc::file_exists);
  return taken.empty() ? fs::path() : StemStore(capture_folder, taken);
}

// The partial archive an archive of `stem` writes.
fs::path StemPartial(const fs::path& capture_folder, const std::string& stem) {
  return capture_folder / (std::string(kPartialArchiveMark) + stem);
}

// The store in the work folder of `stem`: back into the capture folder unless its archive reads
// back with its bytes, else removed (`kept` with the folder when `keep`). Empty when there is none.
std::string RepairMarkedStore(const fs::path& capture_folder, const std::string& stem, bool keep,
                              bool& kept) {
  std::error_code ec;
  const fs::path folder = StemFolder(capture_folder, stem);
  const fs::path store = folder / (stem + std::string(kStoreExtension));
  if (!fs::is_regular_file(fs::symlink_status(store, ec))) return {};
  const fs::path archive = StemArchive(capture_folder, stem);
  if (ReadBackStore(ZipFolderHelper(), archive, store) == ArchiveStatus::kOk) {
    kept = keep;
    if (keep) return {};
    if (!fs::remove(store, ec))
      return "interrupted archive found: " + store.string() + " not removed: " + ec.message();
    return "interrupted archive found: " + archive.string() + " is complete, its store " +
           store.string() + " removed";
  }
  const fs::path back = PutBackUnderFreeName(capture_folder, store, stem, ec);
  if (back.empty())
    return "interrupted archive found: " + store.string() + " not put back: " + ec.message();
  return "interrupted archive found: store put back as " + back.string();
}

// Mends what the archive of `stem`, killed midway, made (its marker names it); the lines to log.
std::vector<std::string> RepairMarkedArchive(const fs::path& capture_folder,
                                             const std::string& stem, bool keep) {
  std::vector<std::string> lines;
  bool kept = false;
  if (std::string line = RepairMarkedStore(capture_folder, stem, keep, kept); !line.empty())
    lines.push_back(std::move(line));
  std::error_code ec;
  const fs::path partial = StemPartial(capture_folder, stem);
  if (fs::is_regular_file(fs::symlink_status(partial, ec))) {
    fs::remove(partial, ec);
    lines.push_back("partial archive " + partial.string() +
                    (ec ? " not removed: " + ec.message() : std::string(" removed")));
  }
  const fs::path folder = StemFolder(capture_folder, stem);
  // Kept captures keep the work folder beside its archive, with the store in it; a store that
  // could not be mended keeps its marker, for the next start to try again.
  if (kept || fs::exists(folder / (stem + std::string(kStoreExtension)), ec)) {
    if (kept) fs::remove(StemMarker(capture_folder, stem), ec);
    return lines;
  }
  if (fs::is_directory(fs::symlink_status(folder, ec))) {
    const bool told = !lines.empty();
    if (fs::is_empty(folder, ec) && fs::remove(folder, ec)) {
      if (!told)
        lines.push_back("interrupted archive found: empty work folder " + folder.string() +
                        " removed");
    } else {
      lines.push_back("interrupted archive found: " + folder.string() +
                      " holds files the archiver did not make: left where it is");
    }
  }
  fs::remove(StemMarker(capture_folder, stem), ec);
  return lines;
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
  std::vector<std::string> marked;
  std::vector<fs::path> empty_stores;
  std::error_code ec;
  for (fs::directory_iterator it(capture_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const std::string name = path.filename().string();
    std::error_code kind;
    if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
    if (const std::string stem(MarkedStem(name)); IsStemName(stem)) marked.push_back(stem);
    if (path.extension() == kStoreExtension && IsStemName(path.stem().string()) &&
        it->file_size(kind) == 0 && !kind)
      empty_stores.push_back(path);
  }
  std::vector<std::string> found;
  for (const std::string& stem : marked) {
    for (std::string& line : RepairMarkedArchive(capture_folder, stem, keep_work_folders))
      found.push_back(std::move(line));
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
  const fs::path marker = StemMarker(capture_folder, stem);

  fs::rename(store_file, inner_store, ec);
  if (ec) {
    fs::remove(folder, ec);
    fs::remove(marker, ec);
    return {ArchiveStatus::kReadFailed, {}, {}};
  }
  ArchiveStatus status = helper.PackFolder(folder, archive, StemPartial(capture_folder, stem));
  if (status == ArchiveStatus::kOk) {
    status = ReadBackStore(helper, archive, inner_store);
    if (status != ArchiveStatus::kOk) fs::remove(archive, ec);  // it goes, the store stays
  }
  if (status != ArchiveStatus::kOk) {
    fs::rename(inner_store, store_file, ec);
    // Only once the store is back where it was; else the next start's repair puts it back.
    if (!ec) fs::remove(folder, ec);
    if (!ec) fs::remove(marker, ec);
    return {status, {}, {}};
  }
  // The archive is read by whoever may read the store.
  if (const fs::file_status packed = fs::status(inner_store, ec); !ec)
    fs::permissions(archive, packed.permissions(), ec);
  return {ArchiveStatus::kOk, archive, folder, marker};
}

}  // namespace qn
