// The delta builder's entry: from the source containers of an old and a new firmware release it
// writes the upgrade package at `out` and the downgrade package at `out` + "_downgrade".
// Both are built first and then renamed into place together; when only the upgrade package is
// written (result 6), an earlier `out` + "_downgrade" is removed. Work files go into a private
// temporary folder of the call, removed on every path (and by RemoveWorkFiles when the program
// is stopped); nothing is thrown out of these functions.
#pragma once

#include <filesystem>

#include "deltapak/dff/allinoneparser/deltapak_keys.h"
#include "deltapak/dff/allinoneparser/source_container.h"
#include "deltapak/dff/qndiff/fota_package.h"

namespace qn::deltapak {

enum DeltapakResult : int {
  kDeltapakOk = 0,               // both packages written
  kDeltapakEmptyArgument = 1,    // an argument is an empty path
  kDeltapakOldNotUnpacked = 2,   // the old source container was not unpacked
  kDeltapakNewNotUnpacked = 3,   // the new source container was not unpacked
  kDeltapakNoNameTable = 4,      // the image name table would be empty
  kDeltapakUpgradeFailed = 5,    // the upgrade package was not built
  kDeltapakDowngradeFailed = 6,  // the upgrade package was written, the downgrade was not
  kDeltapakBadKeySettings = 7,   // the key settings are not usable
  kDeltapakNoWorkFolder = 8,     // the private work folder could not be made
};

// A short English text for a result, for programs that report it.
const char* DeltapakResultText(int result);

// One package from two all-in-one image files: its bytes, nullopt when it was not built (the
// log says why).
std::optional<std::vector<std::uint8_t>> BuildFotaPackage(const std::filesystem::path& old_image,
                                      const std::filesystem::path& new_image,
                                      const std::vector<NameModeEntry>& table,
                                      const DeltapakKeys& keys, const PackageOptions& options);

DeltapakResult DeltapakFile(const std::filesystem::path& old_source,
                            const std::filesystem::path& new_source,
                            const std::filesystem::path& out, const DeltapakKeys& keys,
                            const PackageOptions& options = {});

// With the keys of the settings file qnDownLoadCfg.ini in the program folder.
DeltapakResult DeltapakFile(const std::filesystem::path& old_source,
                            const std::filesystem::path& new_source,
                            const std::filesystem::path& out);

// The same from UTF-8 paths, as the C export takes them: a null pointer counts as an empty
// argument, and nothing is thrown.
int DeltapakFileOfText(const char* old_source, const char* new_source, const char* out) noexcept;

}  // namespace qn::deltapak

// The library's C export, its only one (deltapak_export.cpp): UTF-8 paths; a null pointer
// counts as an empty argument.
extern "C" __attribute__((visibility("default"))) int DeltapakFile(const char* old_source,
                                                                   const char* new_source,
                                                                   const char* out);
