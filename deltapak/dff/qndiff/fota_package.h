// The FOTA package: which images go in, their segments, the trailer signature and the file.
//
// Layout (little-endian): u32 magic 3513, u32 version 1, 20-byte HMAC-SHA1 of bytes 28..end,
// u32 image count, u32 backup start 0x271BC000, u32 backup length 0x10000, u32 2; per image a
// 44-byte record (core, load address, exec address, mode, segment data length, segment count,
// 20-byte check value) followed by its 20-byte segment records (max block length, new block
// length, control, diff and extra stream lengths); then every segment's data; then the 140-byte
// trailer: type 0, length 80, 12 zero bytes, 20 u32 signature values; type 1, length 20, 12
// zero bytes, the SHA-1 digest of the signed image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "deltapak/dff/allinoneparser/all_in_one.h"
#include "deltapak/dff/allinoneparser/deltapak_keys.h"
#include "deltapak/dff/allinoneparser/source_container.h"
#include "deltapak/dff/qndiff/image_segments.h"

namespace qn::deltapak {

inline constexpr std::uint32_t kPackageMagic = 3513;
inline constexpr std::uint32_t kPackageVersion = 1;
inline constexpr std::uint32_t kBackupStartAddr = 0x271BC000;
inline constexpr std::uint32_t kBackupLength = 0x10000;
inline constexpr std::uint32_t kFotaAreaStart = 0x271B4000;
// The device's FOTA area: a package of exactly this many bytes fits.
inline constexpr std::uint64_t kFotaAreaLimit = 0x4A000;
inline constexpr std::size_t kPackageHeadSize = 44;
inline constexpr std::size_t kImageRecordSize = 44;
inline constexpr std::size_t kTrailerSize = 140;

struct PackageImage {
  std::string name;
  std::uint32_t image_core = 0;
  std::uint32_t image_load_addr = 0;
  std::uint32_t image_exec_addr = 0;
  std::uint32_t mode = 0;
  ImageSegments segments;
};

struct PackageTrailer {
  SignatureValues signature{};
  Digest digest{};
};

struct PackageOptions {
  std::uint64_t size_limit = kFotaAreaLimit;
};

// 44 + sum over images of (44 + sum over segments of (20 + segment data length)) + 140.
std::uint64_t PackageLength(const std::vector<PackageImage>& images);
// True when the package fits `limit`; logs the refusal or the area it takes.
bool CheckPackageSize(const std::vector<PackageImage>& images, std::uint64_t limit);

// The package contents: images chosen from the lists and their trailer, nullopt on failure.
struct PackageContents {
  std::vector<PackageImage> images;
  PackageTrailer trailer;
};
// The package's length is kept while its images are diffed: as soon as it passes
// `size_limit`, the build stops ("no enough space for fota").
std::optional<PackageContents> SelectAndDiffImages(
    const std::vector<NameModeEntry>& table, const std::vector<ImageEntry>& old_list,
    const std::vector<ImageEntry>& new_list, const DeltapakKeys& keys,
    std::uint64_t size_limit = std::numeric_limits<std::uint64_t>::max());

std::vector<std::uint8_t> SerializePackage(const PackageContents& contents,
                                           std::string_view hmac_key);

// The package's bytes; nullopt when it was not built (the log says why).
std::optional<std::vector<std::uint8_t>> BuildPackageBytes(const std::vector<NameModeEntry>& table,
                                                           const std::vector<ImageEntry>& old_list,
                                                           const std::vector<ImageEntry>& new_list,
                                                           const DeltapakKeys& keys,
                                                           const PackageOptions& options);

// Builds the package and writes it to `out_path` through a temporary file in the same folder
// renamed over the target, so a failed build leaves any earlier file at `out_path` as it was.
bool CalcDelta(const std::vector<NameModeEntry>& table, const std::vector<ImageEntry>& old_list,
               const std::vector<ImageEntry>& new_list, const std::filesystem::path& out_path,
               const DeltapakKeys& keys, const PackageOptions& options);

}  // namespace qn::deltapak
