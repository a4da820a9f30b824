#include "deltapak/dff/qndiff/deltapak_file.h"

#include <stdlib.h>

#include <new>

#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "platform/program_folder.h"

namespace qn::deltapak {
namespace {

// A folder of the call's own under the system's temporary folder, removed with its contents.
class WorkFolder {
 public:
  WorkFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "deltapak-XXXXXX").string();
    if (!ec && mkdtemp(pattern.data())) path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  bool Made() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool BuildPackage(const std::filesystem::path& old_image, const std::filesystem::path& new_image,
                  const std::filesystem::path& out, const std::vector<NameModeEntry>& table,
                  const DeltapakKeys& keys, const PackageOptions& options);

DeltapakResult BuildBoth(const std::filesystem::path& old_source,
                         const std::filesystem::path& new_source, const std::filesystem::path& out,
                         const DeltapakKeys& keys, const PackageOptions& options) {
  if (old_source.empty() || new_source.empty() || out.empty()) return kDeltapakEmptyArgument;
  const WorkFolder work;
  if (!work.Made()) return kDeltapakNoWorkFolder;
  const auto old_image = work.Path() / "old.image";
  const auto new_image = work.Path() / "new.image";
  const auto old_unpacked = UnpackSourceContainer(old_source, old_image, work.Path());
  if (!old_unpacked) return kDeltapakOldNotUnpacked;
  const auto new_unpacked = UnpackSourceContainer(new_source, new_image, work.Path());
  if (!new_unpacked) return kDeltapakNewNotUnpacked;
  // The new release's configuration when it has one, else the old release's.
  const auto& config = new_unpacked->config ? new_unpacked->config : old_unpacked->config;
  const auto table = config ? BuildImageNameTable(*config) : std::vector<NameModeEntry>{};
  if (table.empty()) return kDeltapakNoNameTable;
  if (!BuildFotaPackage(old_image, new_image, out, table, keys, options))
    return kDeltapakUpgradeFailed;
  std::filesystem::path downgrade = out;
  downgrade += "_downgrade";
  if (!BuildFotaPackage(new_image, old_image, downgrade, table, keys, options))
    return kDeltapakDowngradeFailed;
  return kDeltapakOk;
}

}  // namespace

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

bool BuildFotaPackage(const std::filesystem::path& old_image,
                      const std::filesystem::path& new_image, const std::filesystem::path& out,
                      const std::vector<NameModeEntry>& table, const DeltapakKeys& keys,
                      const PackageOptions& options) {
  try {
    return BuildPackage(old_image, new_image, out, table, keys, options);
  } catch (const std::bad_alloc&) {
    Log("db_out or eb_out malloc error");
  }
  Log("calc_delta failed\n");
  return false;
}

namespace {
bool BuildPackage(const std::filesystem::path& old_image, const std::filesystem::path& new_image,
                  const std::filesystem::path& out, const std::vector<NameModeEntry>& table,
                  const DeltapakKeys& keys, const PackageOptions& options) {
  const auto old_list = ParseAllInOneFile(old_image, keys.hmac_key);
  if (!old_list) return false;
  Log("old_allinone_file successfully parsed\n");
  const auto new_list = ParseAllInOneFile(new_image, keys.hmac_key);
  if (!new_list) return false;
  Log("new_allinone_file successfully parsed\n");
  if (!CalcDelta(table, *old_list, *new_list, out, keys, options)) {
    Log("calc_delta failed\n");
    return false;
  }
  return true;
}
}  // namespace

DeltapakResult DeltapakFile(const std::filesystem::path& old_source,
                            const std::filesystem::path& new_source,
                            const std::filesystem::path& out, const DeltapakKeys& keys,
                            const PackageOptions& options) {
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
  const auto keys = LoadDeltapakKeys(GetExeDir() + "qnDownLoadCfg.ini");
  if (!keys) return kDeltapakBadKeySettings;
  return DeltapakFile(old_source, new_source, out, *keys);
}

}  // namespace qn::deltapak

extern "C" int DeltapakFile(const char* old_source, const char* new_source, const char* out) {
  if (!old_source || !new_source || !out) return qn::deltapak::kDeltapakEmptyArgument;
  try {
    return qn::deltapak::DeltapakFile(std::filesystem::path(old_source),
                                      std::filesystem::path(new_source),
                                      std::filesystem::path(out));
  } catch (...) {
    return qn::deltapak::kDeltapakUpgradeFailed;
  }
}
