/*
 * Runs a whole build: unpack both source containers into a private folder, derive one name table,
 * build the package in each direction from the same two images, and put the results in place. The
 * functions are layered by how they fail: the inner ones return a result code or an empty
 * optional, the outer ones turn exceptions into a result code. Failure of the upgrade ends the
 * build, while failure of the downgrade is carried on to the writing step, which still delivers
 * the upgrade. Output files are touched only at that last step, after both builds are over.
 */
#include "deltapak/dff/qndiff/deltapak_file.h"

#include <stdlib.h>

#include <new>

#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "deltapak/dff/qndiff/work_files.h"
#include "platform/file_bytes.h"
#include "platform/program_folder.h"

namespace qn::deltapak {
namespace {

// Declared ahead because BuildFotaPackage calls it and its body follows later, in the same unnamed
// namespace.
std::optional<std::vector<std::uint8_t>> PackageFromImages(const std::filesystem::path& old_image,
                                       const std::filesystem::path& new_image,
                                       const std::vector<NameModeEntry>& table,
                                       const DeltapakKeys& keys, const PackageOptions& options);

// A package staged beside `path` and listed as a work file until it is renamed into place.
class StagedPackage {
 public:
  // The bytes are staged inside the initializer of `listed_`, so the temporary path is known at
  // the moment it is listed. A staging error yields an empty path, and Staged() is how the caller
  // learns of it; the constructor itself only logs.
  StagedPackage(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
      : listed_([&]() -> std::filesystem::path {
          staged_.emplace(path, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                 bytes.size()));
          if (staged_->error()) return {};
          return staged_->TempPath();
        }) {
    if (!listed_.Made()) Log("%s cannot be written\n", path.c_str());
  }
  bool Staged() const { return listed_.Made(); }
  bool Commit(const std::filesystem::path& path) {
    // Commit() of the staged file returns an error value, so false means success here, while this
    // method returns true for success.
    if (!staged_->Commit()) return true;
    Log("%s cannot be written\n", path.c_str());
    return false;
  }

 private:
  // Must stay declared before `listed_`: members are initialized in this order, and the
  // initializer of `listed_` fills `staged_`.
  std::optional<StagedFile> staged_;
  WorkFile listed_;
};

// The two packages appear together or not at all. Without a downgrade package (it was not
// built or not written), an earlier OUT_downgrade goes: it belongs to another release pair, is
// signed with the same key, and a device would accept it beside the new upgrade.
DeltapakResult WritePackages(const std::filesystem::path& out, const std::vector<std::uint8_t>& upgrade,
                             const std::optional<std::vector<std::uint8_t>>& downgrade) {
  std::filesystem::path downgrade_path = out;
  downgrade_path += "_downgrade";
  // Both packages are staged before either is renamed, so a failure to write the data shows up
  // while the old outputs still stand.
  StagedPackage staged_upgrade(out, upgrade);
  if (!staged_upgrade.Staged()) return kDeltapakUpgradeFailed;
  std::optional<StagedPackage> staged_downgrade;
  if (downgrade) staged_downgrade.emplace(downgrade_path, *downgrade);
  // Covers both a downgrade that was not built and one that could not be staged.
  if (!staged_downgrade || !staged_downgrade->Staged()) {
    std::error_code ec;
    // remove() returns false without an error when there is no such file, so a first build passes
    // through quietly. This comes before the upgrade's commit so that a new upgrade never stands
    // beside the old downgrade; if the removal fails, the upgrade is not committed.
    if (std::filesystem::remove(downgrade_path, ec))
      Log("%s of an earlier build removed\n", downgrade_path.c_str());
    if (ec) {
      Log("%s of an earlier build cannot be removed\n", downgrade_path.c_str());
      return kDeltapakUpgradeFailed;
    }
    return staged_upgrade.Commit(out) ? kDeltapakDowngradeFailed : kDeltapakUpgradeFailed;
  }
  // The downgrade goes first because a failure here leaves the upgrade path untouched, and a
  // failure of the second rename can be answered by removing the downgrade again.
  if (!staged_downgrade->Commit(downgrade_path)) return kDeltapakUpgradeFailed;
  if (staged_upgrade.Commit(out)) return kDeltapakOk;
  std::error_code ec;
  std::filesystem::remove(downgrade_path, ec);  // it has no upgrade beside it
  return kDeltapakUpgradeFailed;
}

DeltapakResult BuildBoth(const std::filesystem::path& old_source,
                         const std::filesystem::path& new_source, const std::filesystem::path& out,
                         const DeltapakKeys& keys, const PackageOptions& options) {
  if (old_source.empty() || new_source.empty() || out.empty()) return kDeltapakEmptyArgument;
  // Held as a local for the whole function, since the images in this folder are read again by both
  // package builds.
  const WorkFile work = MakeWorkFolder();
  if (!work.Made()) return kDeltapakNoWorkFolder;
  const auto old_image = work.Path() / "old.image";
  const auto new_image = work.Path() / "new.image";
  // Both containers use the same folder. The images have names of their own, but the second unpack
  // overwrites the ini files of the first; that does no harm because each configuration is already
  // in memory by then.
  const auto old_unpacked = UnpackSourceContainer(old_source, old_image, work.Path());
  if (!old_unpacked) return kDeltapakOldNotUnpacked;
  const auto new_unpacked = UnpackSourceContainer(new_source, new_image, work.Path());
  if (!new_unpacked) return kDeltapakNewNotUnpacked;
  // The new release's configuration when it has one, else the old release's.
  const auto& config = new_unpacked->config ? new_unpacked->config : old_unpacked->config;
  const auto table = config ? BuildImageNameTable(*config) : std::vector<NameModeEntry>{};
  if (table.empty()) return kDeltapakNoNameTable;
  const auto upgrade = BuildFotaPackage(old_image, new_image, table, keys, options);
  if (!upgrade) return kDeltapakUpgradeFailed;
  // The same call with the images swapped. Its result is not tested here: an empty one makes
  // WritePackages deliver the upgrade alone.
  const auto downgrade = BuildFotaPackage(new_image, old_image, table, keys, options);
  return WritePackages(out, *upgrade, downgrade);
}

}  // namespace

// Takes an int, so the value returned by the C export can be passed as it is; numbers outside the
// enum get the last text.
const char* DeltapakResultText(int result) {
  switch (result) {
    case kDeltapakOk:
      return "upgrade and downgrade packages written";
    case kDeltapakEmptyArgument:
      return "an argument is empty";
    case kDeltapakOldNotUnpacked:
      return "the old source container was not unpacked";
    case kDeltapakNewNotUnpacked:
      return "the new source container was not unpacked";
    case kDeltapakNoNameTable:
      return "the image name table is empty";
    case kDeltapakUpgradeFailed:
      return "the upgrade package was not built";
    case kDeltapakDowngradeFailed:
      return "the upgrade package was written, the downgrade package was not";
    case kDeltapakBadKeySettings:
      return "the key settings are not usable";
    case kDeltapakNoWorkFolder:
      return "no temporary work folder could be made";
  }
  return "unknown result";
}

// Running out of memory is turned into an ordinary failure here, so a downgrade that is too large
// for memory does not cost the finished upgrade. Other exceptions pass through and end the whole
// build in DeltapakFile.
std::optional<std::vector<std::uint8_t>> BuildFotaPackage(const std::filesystem::path& old_image,
                                      const std::filesystem::path& new_image,
                                      const std::vector<NameModeEntry>& table,
                                      const DeltapakKeys& keys, const PackageOptions& options) {
  try {
    if (auto package = PackageFromImages(old_image, new_image, table, keys, options))
      return package;
  } catch (const std::bad_alloc&) {
    Log("db_out or eb_out malloc error");
  }
  Log("calc_delta failed\n");
  return std::nullopt;
}

namespace {
std::optional<std::vector<std::uint8_t>> PackageFromImages(const std::filesystem::path& old_image,
                                       const std::filesystem::path& new_image,
                                       const std::vector<NameModeEntry>& table,
                                       const DeltapakKeys& keys, const PackageOptions& options) {
  // The key is needed for parsing too, not just for building. Both lists have to parse before any
  // difference is computed.
  const auto old_list = ParseAllInOneFile(old_image, keys.hmac_key);
  if (!old_list) return std::nullopt;
  Log("old_allinone_file successfully parsed\n");
  const auto new_list = ParseAllInOneFile(new_image, keys.hmac_key);
  if (!new_list) return std::nullopt;
  Log("new_allinone_file successfully parsed\n");
  return BuildPackageBytes(table, *old_list, *new_list, keys, options);
}
}  // namespace

DeltapakResult DeltapakFile(const std::filesystem::path& old_source,
                            const std::filesystem::path& new_source,
                            const std::filesystem::path& out, const DeltapakKeys& keys,
                            const PackageOptions& options) {
  // By the time the handler runs, the locals of BuildBoth are destroyed, including the work folder
  // and staged files. An exception is reported as kDeltapakUpgradeFailed whichever step threw it.
  try {
    return BuildBoth(old_source, new_source, out, keys, options);
  } catch (const std::exception& e) {
    Log("%s\n", e.what());
  }
  return kDeltapakUpgradeFailed;
}

DeltapakResult DeltapakFile(const std::filesystem::path& old_source,
                            const std::filesystem::path& new_source,
                            const std::filesystem::path& out) {
  // The keys come first, so unusable settings are reported even when a path is empty as well.
  const auto keys = LoadDeltapakKeys(GetExeDir() + "qnDownLoadCfg.ini");
  if (!keys) return kDeltapakBadKeySettings;
  return DeltapakFile(old_source, new_source, out, *keys);
}

int DeltapakFileOfText(const char* old_source, const char* new_source, const char* out) noexcept {
  // Has to precede the conversions, since a path cannot be built from a null pointer.
  if (!old_source || !new_source || !out) return kDeltapakEmptyArgument;
  // The function is noexcept, so anything escaping would end the calling program. The handler also
  // covers the path conversions and the key loading, which run outside the handler of the inner
  // call.
  try {
    return DeltapakFile(std::filesystem::path(old_source), std::filesystem::path(new_source),
                        std::filesystem::path(out));
  } catch (...) {
    return kDeltapakUpgradeFailed;
  }
}

}  // namespace qn::deltapak
