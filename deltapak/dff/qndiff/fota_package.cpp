/*
 * Turns two parsed image lists into the bytes of one update package. Selection walks the new list,
 * signs where needed, skips unchanged images and collects the segments of the others, charging
 * their size against a limit along the way. The finished contents are measured once more and then
 * serialized as head, records, segment data and trailer, with a keyed checksum put into the head
 * at the end. Lengths are computed apart from the writing, so the size constants and the
 * serializer must be changed together.
 */
#include "deltapak/dff/qndiff/fota_package.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "platform/byte_writer.h"
#include "platform/file_bytes.h"

namespace qn::deltapak {
namespace {

// The first of several equal names wins. The pointer refers into `list` and is valid only as long
// as that vector is unchanged.
const ImageEntry* FindByName(const std::vector<ImageEntry>& list, const std::string& name) {
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const ImageEntry& e) { return e.image_name == name; });
  return it == list.end() ? nullptr : &*it;
}

// Compares names only; the mode of an entry plays no part.
bool InNameTable(const std::vector<NameModeEntry>& table, const std::string& name) {
  return std::any_of(table.begin(), table.end(),
                     [&](const NameModeEntry& e) { return e.name == name; });
}

bool IsSignedCore(std::uint32_t core) { return core == 4 || core == 9; }
constexpr std::uint32_t kLastPackagedCore = 19;

// The digest of the image in diff byte order, its signature values, and the check that the
// public exponent opens them again.
bool SignImage(const ImageEntry& image, const DeltapakKeys& keys, PackageTrailer& trailer) {
  const auto ordered = DiffByteOrder(image.image_name, image.data);
  const Digest digest = ComputeSha1(ordered);
  const SignatureValues values = SignDigest(digest, keys.private_key);
  if (OpenSignature(values, keys.public_key) != digest) return false;
  trailer.digest = digest;
  trailer.signature = values;
  return true;
}

// A block is a 20-byte head (type, data length, 12 zero bytes) followed by the data; the length
// does not count the head.
void PutTrailerBlock(Bytes& out, std::uint32_t type, std::span<const std::uint8_t> data) {
  PutU32(out, type);
  PutU32(out, std::uint32_t(data.size()));
  out.insert(out.end(), 12, 0);
  PutBytes(out, data);
}

}  // namespace

// Adds up in 64 bits, so a total beyond the 32-bit range is still compared correctly with the
// limit. It must agree with what SerializePackage writes.
std::uint64_t PackageLength(const std::vector<PackageImage>& images) {
  std::uint64_t length = kPackageHeadSize + kTrailerSize;
  for (const auto& image : images) {
    length += kImageRecordSize;
    for (const auto& segment : image.segments.segments)
      length += kSegmentRecordSize + segment.TotalLength();
  }
  return length;
}

bool CheckPackageSize(const std::vector<PackageImage>& images, std::uint64_t limit) {
  const std::uint64_t length = PackageLength(images);
  // A package of exactly `limit` bytes is accepted.
  if (length > limit) {
    Log("no enough space for fota\n");
    return false;
  }
  Log("fota_pkg_start_addr:0x%x, fota_pkg_len:0x%x\n", kFotaAreaStart, unsigned(length));
  return true;
}

std::optional<PackageContents> SelectAndDiffImages(const std::vector<NameModeEntry>& table,
                                                   const std::vector<ImageEntry>& old_list,
                                                   const std::vector<ImageEntry>& new_list,
                                                   const DeltapakKeys& keys,
                                                   std::uint64_t size_limit) {
  if (table.empty() || old_list.empty() || new_list.empty()) return std::nullopt;
  Log("backup_start_addr: 0x%x, backup_len: 0x%x\n", kBackupStartAddr, kBackupLength);
  // Starts with the parts every package has, so the limit applies to the complete package and not
  // just to its images.
  std::uint64_t length = kPackageHeadSize + kTrailerSize;
  // Handed to the segment builder as well, so an oversized package can be given up before all
  // differences are computed. A refused amount stays added: once over the limit, every later
  // request is refused too.
  const SegmentBudget take = [&](std::uint64_t bytes) {
    length += bytes;
    if (length <= size_limit) return true;
    Log("no enough space for fota\n");
    return false;
  };
  PackageContents contents;
  // Only names in the new list are looked at. An image that exists solely in the old list is
  // passed over here, but makes the opposite direction fail, where it is the one missing.
  for (const ImageEntry& image : new_list) {
    const ImageEntry* old_image = FindByName(old_list, image.image_name);
    if (!old_image) {
      Log("%s is missing from the old image list\n", image.image_name.c_str());
      return std::nullopt;
    }
    if (!InNameTable(table, image.image_name)) {
      Log("%s is not in the image name table\n", image.image_name.c_str());
      return std::nullopt;
    }
    Log("\n");
    // Comes after the two lookups, so an image above this core number must still be in the old
    // list and the table, though it is neither signed nor packaged.
    if (image.image_core > kLastPackagedCore) continue;
    // Signing precedes the comparison with the old data, so a signed image that did not change
    // still supplies the trailer although it gets no record.
    if (IsSignedCore(image.image_core) && !SignImage(image, keys, contents.trailer)) {
      Log("signature check of %s failed\n", image.image_name.c_str());
      return std::nullopt;
    }
    Log("qndiff %s %d %d %d\n", image.image_name.c_str(), int(kBlockSize),
        int(old_image->data.size()), int(image.data.size()));
    // Identical images take no space. When nothing changed, the result is a package with an image
    // count of 0, not a failure.
    if (old_image->data == image.data) {
      Log("qndiff %s %d %d %d\n", image.image_name.c_str(), int(kBlockSize),
          int(old_image->data.size()), int(image.data.size()));
      continue;
    }
    if (!take(kImageRecordSize)) return std::nullopt;
    auto segments =
        MakeImageSegments(image.image_name, old_image->data, image.data, keys.hmac_key, take);
    if (!segments) return std::nullopt;
    contents.images.push_back({image.image_name, image.image_core, image.image_load_addr,
                               image.image_exec_addr, 0, std::move(*segments)});
  }
  return contents;
}

std::vector<std::uint8_t> SerializePackage(const PackageContents& contents,
                                           std::string_view hmac_key) {
  Bytes out;
  out.reserve(std::size_t(PackageLength(contents.images)));
  PutU32(out, kPackageMagic);
  PutU32(out, kPackageVersion);
  // Holds the place of the checksum at offsets 8..27, as long as a SHA-1 digest; it is filled in
  // last.
  out.insert(out.end(), 20, 0);
  PutU32(out, std::uint32_t(contents.images.size()));
  PutU32(out, kBackupStartAddr);
  PutU32(out, kBackupLength);
  PutU32(out, 2);
  for (const auto& image : contents.images) {
    PutU32(out, image.image_core);
    PutU32(out, image.image_load_addr);
    PutU32(out, image.image_exec_addr);
    PutU32(out, image.mode);
    PutU32(out, std::uint32_t(image.segments.total_length));
    PutU32(out, std::uint32_t(image.segments.segments.size()));
    PutBytes(out, image.segments.check);
    // Five 32-bit values make 20 bytes for each segment record. The records follow their image's
    // record directly.
    for (const auto& segment : image.segments.segments) {
      PutU32(out, segment.max_block_length);
      PutU32(out, segment.new_block_length);
      PutU32(out, segment.control_length);
      PutU32(out, segment.diff_length);
      PutU32(out, segment.extra_length);
    }
  }
  // All data comes after all records. No offsets are stored, so the data must keep exactly the
  // order of the records above.
  for (const auto& image : contents.images)
    for (const auto& segment : image.segments.segments) PutBytes(out, segment.data);
  // The signature values are laid out little-endian in a buffer first because the block's head
  // needs their length in bytes.
  Bytes signature;
  for (std::uint32_t value : contents.trailer.signature) PutU32(signature, value);
  PutTrailerBlock(out, 0, signature);
  PutTrailerBlock(out, 1, contents.trailer.digest);
  Digest check{};
  // Must follow every other write: the checksum runs from kCheckedFrom to the end of the package,
  // trailer included, and a later change in that range would invalidate it.
  ComputeHmac(hmac_key, std::span(out).subspan(kCheckedFrom), check);
  std::copy(check.begin(), check.end(), out.begin() + 8);
  return out;
}

std::optional<Bytes> BuildPackageBytes(const std::vector<NameModeEntry>& table,
                                       const std::vector<ImageEntry>& old_list,
                                       const std::vector<ImageEntry>& new_list,
                                       const DeltapakKeys& keys, const PackageOptions& options) {
  const auto contents = SelectAndDiffImages(table, old_list, new_list, keys, options.size_limit);
  // The length is taken again from the finished segments, before the output buffer is allocated,
  // so an oversized package never reaches the serializer.
  if (!contents || !CheckPackageSize(contents->images, options.size_limit)) return std::nullopt;
  return SerializePackage(*contents, keys.hmac_key);
}

bool CalcDelta(const std::vector<NameModeEntry>& table, const std::vector<ImageEntry>& old_list,
               const std::vector<ImageEntry>& new_list, const std::filesystem::path& out_path,
               const DeltapakKeys& keys, const PackageOptions& options) {
  const auto package = BuildPackageBytes(table, old_list, new_list, keys, options);
  if (!package) return false;
  // The package keeps the mode of the file it replaces, else 0644, so whoever distributes it
  // can read it.
  if (ReplaceFileContent(out_path, std::string_view(reinterpret_cast<const char*>(package->data()),
                                                    package->size()))) {
    Log("%s cannot be written\n", out_path.c_str());
    return false;
  }
  return true;
}

}  // namespace qn::deltapak
