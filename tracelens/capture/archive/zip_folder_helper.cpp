// ZipFolderHelper: see zip_folder_helper.h.
#include "tracelens/capture/archive/zip_folder_helper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tracelens/capture/archive/entry_name.h"

namespace fs = std::filesystem;

namespace qn {
namespace {

// Compared exactly, including case. A file named just ".qnl" has no extension for std::filesystem
// and does not count as a store.
constexpr const char* kStoreExtension = ".qnl";
// Applied with fchmod, which the umask does not affect.
constexpr mode_t kExtractedFileMode = 0644;
constexpr mode_t kNewFileMode = 0666;  // less the umask

// Creates an empty temporary file in `folder` with the mode a new file gets from the umask
// (mkstemp would make it private); returns its descriptor (-1 on failure).
int MakeTempFile(const fs::path& folder, fs::path& temp) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int kTries = 100;
  std::mt19937 random(std::random_device{}());
  // The bounds are inclusive and sizeof counts the closing null: 62 letters give a sizeof of 63
  // and indexes 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int i = 0; i < kTries; ++i) {
    // Hidden and marked, so a leftover from a killed process is recognised (and removed).
    std::string name = (folder / kPartialArchiveMark).string();
    for (int c = 0; c < 6; ++c) name += kLetters[pick(random)];
    // O_EXCL fails if the name exists, even as a link, so the file is always one this call
    // created.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) {
      temp = name;
      return fd;
    }
    // Only a name already taken is worth another try; a missing folder or a lack of permission
    // would fail the same way with any name.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// weakly_canonical resolves links in the part that exists and keeps the rest, so a folder not yet
// created can be tested too. Against "/a/b", "/a/b/c" gives "c" and is inside, "/a/b" itself gives
// "." and also counts as inside, and "/a/bc" gives "../bc" and is outside.
bool IsInside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path inner = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path outer = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path rel = inner.lexically_relative(outer);
  return !rel.empty() && *rel.begin() != "..";
}

// Walks depth first and adds each subfolder's entry before its contents. An error from the
// iterator ends the loop and becomes kReadFailed; an error from the writer is returned at once.
ArchiveStatus AddTree(ZipWriter& writer, const fs::path& folder, const std::string& prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // symlink_status does not follow links, so a link is neither folder nor regular file and gets
    // no entry, and a link to a parent cannot cause endless recursion.
    const fs::file_status kind = it->symlink_status(ec);
    if (ec) break;
    const std::string name = prefix + "/" + it->path().filename().string();
    ArchiveStatus status = ArchiveStatus::kOk;
    if (fs::is_directory(kind)) {
      status = writer.AddFolder(name);
      if (status == ArchiveStatus::kOk) status = AddTree(writer, it->path(), name);
    } else if (fs::is_regular_file(kind)) {
      status = writer.AddFile(it->path(), name);
    }
    if (status != ArchiveStatus::kOk) return status;
  }
  return ec ? ArchiveStatus::kReadFailed : ArchiveStatus::kOk;
}

struct PlannedItem {
  fs::path relative;
  bool is_folder = false;
  std::uint64_t bytes = 0;  // what the header claims, checked against the limits
};

std::uint64_t FreeBytes(const fs::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return 0;
  // f_bavail counts the blocks an unprivileged user may take, in units of f_frsize. The cast comes
  // first so that the product is computed in 64 bits.
  return std::uint64_t(info.f_bavail) * info.f_frsize;
}

// The free space where `target` is or will be made: that of its nearest existing level.
ArchiveStatus CheckFreeSpace(const fs::path& target, std::uint64_t needed,
                             const UnpackLimits& limits) {
  std::error_code ec;
  // The path is made absolute so that climbing ends at the root at the latest. With only "/data"
  // present, "/data/x/y" is measured at "/data".
  fs::path level = fs::absolute(target, ec);
  while (!FolderExists(level) && level.has_relative_path()) level = level.parent_path();
  const std::uint64_t free = limits.free_bytes ? limits.free_bytes(level) : FreeBytes(level);
  return needed <= free ? ArchiveStatus::kOk : ArchiveStatus::kNoSpace;
}

// Reads the whole central directory and refuses the archive before anything is written.
ArchiveStatus PlanItems(ZipReader& reader, const UnpackLimits& limits,
                        std::vector<PlannedItem>& plan, fs::path& store) {
  bool at_end = false;
  std::uint64_t total = 0;
  for (ArchiveStatus status = reader.First(at_end); !at_end; status = reader.Next(at_end)) {
    if (status != ArchiveStatus::kOk) return status;
    // Tested before the item is read: with a limit of 1000, the 1001st item finds 1000 in the plan
    // and is refused.
    if (plan.size() >= limits.max_entries) return ArchiveStatus::kTooManyEntries;
    ZipItem item;
    if ((status = reader.Current(item)) != ArchiveStatus::kOk) return status;
    // The path starts empty; SafeEntryPath fills it in below when it accepts the name.
    PlannedItem planned{{}, item.is_folder, item.declared_size};
    if (item.is_symlink || !SafeEntryPath(item.name, planned.relative))
      return ArchiveStatus::kUnsafeEntry;
    if (item.declared_size > limits.max_item_bytes) return ArchiveStatus::kTooLarge;
    total += item.declared_size;  // each term is bounded, so the sum cannot wrap
    if (total > limits.max_total_bytes) return ArchiveStatus::kTooLarge;
    // Only the first store in archive order is kept, and a folder whose name ends in the extension
    // does not count.
    if (store.empty() && !planned.is_folder && planned.relative.extension() == kStoreExtension)
      store = planned.relative;
    // Every item goes into the plan, folders included and in the reader's order. UnpackArchive and
    // ReadBack step through plan and reader side by side, so leaving one out would pair later
    // items with the wrong data.
    plan.push_back(std::move(planned));
  }
  return store.empty() ? ArchiveStatus::kNoStore : ArchiveStatus::kOk;
}

// Opens `archive` and plans its items under `limits` (PlanItems).
ArchiveStatus OpenAndPlan(ZipReader& reader, const fs::path& archive, const UnpackLimits& limits,
                          std::vector<PlannedItem>& plan, fs::path& store) {
  std::error_code ec;
  if (archive.empty() || !fs::is_regular_file(archive, ec)) return ArchiveStatus::kBadArgument;
  const ArchiveStatus status = reader.Open(archive);
  return status == ArchiveStatus::kOk ? PlanItems(reader, limits, plan, store) : status;
}

// Inflates the current item and compares it with `file`, byte for byte and to its end.
ArchiveStatus CompareCurrent(ZipReader& reader, const fs::path& file, std::uint64_t max_bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return ArchiveStatus::kMismatch;
  std::vector<char> original;
  // The sink is called chunk by chunk and `in` keeps its position between calls. A file that ends
  // early gives a short gcount and so a mismatch.
  const ChunkSink compare = [&in, &original](const char* data, std::size_t size) {
    original.resize(size);
    in.read(original.data(), std::streamsize(size));
    const bool same =
        std::size_t(in.gcount()) == size && std::equal(data, data + size, original.begin());
    return same ? ArchiveStatus::kOk : ArchiveStatus::kMismatch;
  };
  std::uint64_t written = 0;
  const ArchiveStatus status = reader.ExtractCurrent(compare, max_bytes, written);
  if (status != ArchiveStatus::kOk) return status;
  // Catches a file longer than the item: for "abc" against "abcd" the chunks agree, but a byte is
  // still left to read.
  return in.peek() == std::ifstream::traits_type::eof() ? ArchiveStatus::kOk
                                                        : ArchiveStatus::kMismatch;
}

// Writes one archive below one target folder so that a failure leaves nothing behind.
class UnpackTransaction {
 public:
  explicit UnpackTransaction(fs::path target) : target_(std::move(target)) {}
  // A copy would hold the same lists and roll back files that the other one still needs or has
  // committed.
  UnpackTransaction(const UnpackTransaction&) = delete;
  UnpackTransaction& operator=(const UnpackTransaction&) = delete;
  ~UnpackTransaction() {
    // Runs on every way out of UnpackArchive without a successful Commit, so the error returns
    // there need no cleanup of their own.
    if (!committed_) RollBack();
  }

  // Creates the missing levels of the target folder itself.
  ArchiveStatus MakeTarget() {
    // Goes level by level, "/", "/data", "/data/out", instead of using create_directories, so that
    // each folder made is recorded for the rollback. FolderExists follows links, so the caller's
    // own target path may contain them, unlike the levels below it.
    fs::path level;
    std::error_code ec;
    const fs::path absolute = fs::absolute(target_, ec);
    if (ec) return ArchiveStatus::kCreateFolderFailed;
    for (const fs::path& part : absolute) {
      level /= part;
      if (FolderExists(level)) continue;
      if (!MakeLevel(level)) return ArchiveStatus::kCreateFolderFailed;
    }
    return ArchiveStatus::kOk;
  }

  // Creates `relative` below the target; levels that exist must be real folders, so that a
  // link planted in the target cannot lead the items elsewhere.
  ArchiveStatus MakeFolder(const fs::path& relative) {
    // An item at the top of the archive has an empty parent path; the loop then does nothing and
    // the result is kOk.
    fs::path level = target_;
    for (const fs::path& part : relative) {
      level /= part;
      std::error_code ec;
      const fs::file_status kind = fs::symlink_status(level, ec);
      if (fs::is_directory(kind)) continue;
      // Reached for a link, even one to a folder, and also for a plain file standing where a
      // folder is needed.
      if (fs::exists(kind)) return ArchiveStatus::kUnsafeEntry;
      if (!MakeLevel(level)) return ArchiveStatus::kCreateFolderFailed;
    }
    return ArchiveStatus::kOk;
  }

  ArchiveStatus ExtractFile(ZipReader& reader, const fs::path& relative, std::uint64_t max_bytes,
                            std::uint64_t& written, const std::atomic<bool>* cancel) {
    const fs::path final_path = target_ / relative;
    ArchiveStatus status = MakeFolder(relative.parent_path());
    if (status != ArchiveStatus::kOk) return status;
    fs::path temp;
    // The temporary file shares the folder of the final one, hence its file system, so Commit can
    // rename it without copying.
    const int fd = MakeTempFile(final_path.parent_path(), temp);
    if (fd < 0) return ArchiveStatus::kWriteFailed;
    // Recorded before the first byte is written, so the rollback also removes a file whose
    // extraction fails halfway.
    pending_.emplace_back(temp, final_path);
    status = ::fchmod(fd, kExtractedFileMode) == 0
                 ? reader.ExtractCurrent(fd, max_bytes, written, cancel)
                 : ArchiveStatus::kWriteFailed;
    // Closes on success and failure alike. A write error may surface only here, but it must not
    // hide an earlier status.
    if (::close(fd) != 0 && status == ArchiveStatus::kOk) status = ArchiveStatus::kWriteFailed;
    return status;
  }

  // Call it only after every item was extracted. Renames run in archive order, so of two items
  // with the same final name the later one stays.
  ArchiveStatus Commit() {
    for (const auto& [temp, final_path] : pending_) {
      std::error_code ec;
      fs::rename(temp, final_path, ec);
      if (ec) return ArchiveStatus::kWriteFailed;
    }
    committed_ = true;
    return ArchiveStatus::kOk;
  }

 private:
  bool MakeLevel(const fs::path& level) {
    std::error_code ec;
    // create_directory also returns false when the folder already exists, so callers check for
    // that first. `created_` thus holds only folders made here, never ones the user had.
    if (!fs::create_directory(level, ec)) return false;
    created_.push_back(level);
    return true;
  }

  void RollBack() {
    std::error_code ec;
    for (const auto& pending : pending_) fs::remove(pending.first, ec);
    // Newest first, so children go before their parents; remove() leaves a folder that
    // someone else filled meanwhile.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) fs::remove(*it, ec);
  }

  fs::path target_;
  std::vector<fs::path> created_;                       // folders this call made, in order
  std::vector<std::pair<fs::path, fs::path>> pending_;  // temporary file, final name
  bool committed_ = false;
};

}  // namespace

bool FolderExists(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// The result of create_directories is ignored because it is false for a folder that already
// exists; what counts is the state afterwards.
bool CreateNestedDirectories(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return FolderExists(path);
}

ArchiveStatus ZipFolderHelper::PackFolder(const fs::path& folder, const fs::path& archive,
                                          const fs::path& partial) const {
  if (folder.empty() || archive.empty() || !archive.has_filename())
    return ArchiveStatus::kBadArgument;
  // Normalising "/logs/qnl1/" leaves an empty last component, and its parent path "/logs/qnl1"
  // supplies the name "qnl1". The root folder and "." yield no usable name and are refused below.
  fs::path root = folder.lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  const std::string root_name = root.filename().string();
  if (!FolderExists(root) || root_name.empty() || root_name == "." || root_name == "..")
    return ArchiveStatus::kBadArgument;
  const fs::path archive_folder = archive.has_parent_path() ? archive.parent_path() : ".";
  // Tested before anything is created: inside the folder, the walk would come upon the archive
  // being written.
  if (IsInside(archive_folder, root)) return ArchiveStatus::kBadArgument;
  if (!CreateNestedDirectories(archive_folder)) return ArchiveStatus::kCreateFolderFailed;

  fs::path temp = partial;
  // Claims the name and gives the file its mode; the writer then opens it by path. As O_EXCL
  // refuses an existing `partial`, the removal on failure cannot hit a file that was there before
  // this call.
  const int fd = partial.empty() ? MakeTempFile(archive_folder, temp)
                                 : ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                          kNewFileMode);
  if (fd < 0) return ArchiveStatus::kOpenFailed;
  ::close(fd);
  ZipWriter writer;
  ArchiveStatus status = writer.Create(temp, level_);
  if (status == ArchiveStatus::kOk) status = AddTree(writer, root, root_name);
  // The archive gets its final name only after Close has succeeded.
  if (status == ArchiveStatus::kOk) status = writer.Close();
  std::error_code ec;
  if (status == ArchiveStatus::kOk) {
    fs::rename(temp, archive, ec);
    if (ec) status = ArchiveStatus::kWriteFailed;
  }
  if (status != ArchiveStatus::kOk) {
    writer.Close();  // releases the kit's handle before the file goes
    fs::remove(temp, ec);
  }
  return status;
}

UnpackResult ZipFolderHelper::UnpackArchive(const fs::path& archive, const fs::path& target,
                                            const UnpackControl& control) const {
  if (target.empty()) return {ArchiveStatus::kBadArgument, {}};
  ZipReader reader;
  std::vector<PlannedItem> plan;
  fs::path store;
  ArchiveStatus status = OpenAndPlan(reader, archive, limits_, plan, store);
  std::uint64_t needed = 0;
  // Also runs over a plan cut short by a refusal, but the sum is then unused because the status is
  // tested first.
  for (const PlannedItem& item : plan) needed += item.bytes;
  if (status == ArchiveStatus::kOk) status = CheckFreeSpace(target, needed, limits_);
  if (status != ArchiveStatus::kOk) return {status, {}};

  UnpackTransaction transaction(target);
  status = transaction.MakeTarget();
  bool at_end = false;
  // Planning has moved the reader to the end, so the second pass starts again from the first item.
  if (status == ArchiveStatus::kOk) status = reader.First(at_end);
  std::uint64_t total = 0;
  for (const PlannedItem& item : plan) {
    // Checked between items here; ExtractFile gets the same flag, so a long item need not finish
    // first.
    if (status == ArchiveStatus::kOk && control.cancel && control.cancel->load())
      status = ArchiveStatus::kCancelled;
    if (status != ArchiveStatus::kOk) break;
    if (item.is_folder) {
      status = transaction.MakeFolder(item.relative);
    } else {
      std::uint64_t written = 0;
      // The claimed size, already held to the limits by the plan, is the cap for the inflated
      // bytes.
      status = transaction.ExtractFile(reader, item.relative, item.bytes, written, control.cancel);
      total += written;
    }
    // Called after folders and failed items too. `total` counts the bytes reported as written,
    // `needed` the claimed ones.
    if (control.progress) control.progress(total, needed);
    if (status == ArchiveStatus::kOk) status = reader.Next(at_end);
  }
  if (status == ArchiveStatus::kOk) status = transaction.Commit();
  if (status != ArchiveStatus::kOk) return {status, {}};
  // Only valid after Commit, since until then the store has just its temporary name.
  return {ArchiveStatus::kOk, target / store};
}

// For a packed "/logs/qnl1" the items are named "qnl1/..." and `base` is "/logs". The walk follows
// the archive's items, so it says nothing about files that exist only on disk.
UnpackResult ZipFolderHelper::ReadBack(const fs::path& archive, const fs::path& base) const {
  ZipReader reader;
  std::vector<PlannedItem> plan;
  fs::path store;
  ArchiveStatus status = OpenAndPlan(reader, archive, limits_, plan, store);
  bool at_end = false;
  if (status == ArchiveStatus::kOk) status = reader.First(at_end);
  for (const PlannedItem& item : plan) {
    if (status != ArchiveStatus::kOk) break;
    // Folder items have no bytes to compare and are stepped over, but the reader still has to
    // advance past them.
    if (!item.is_folder) status = CompareCurrent(reader, base / item.relative, item.bytes);
    if (status == ArchiveStatus::kOk) status = reader.Next(at_end);
  }
  if (status != ArchiveStatus::kOk) return {status, {}};
  return {ArchiveStatus::kOk, base / store};
}

}  // namespace qn
