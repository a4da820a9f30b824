/*
 * Turns an all-in-one image into one flat list of images, letting data through only after its HMAC
 * matches. ParseAllInOne runs ReadTable on the outer bytes, lets FindDspEntry choose the entry
 * that is itself a table, and runs ReadTable again on that entry's data with the other magic. Both
 * results are then joined into one list. The first failed check logs its reason and ends in
 * nullopt, so a caller never gets a partial list.
 */
#include "deltapak/dff/allinoneparser/all_in_one.h"

#include <cstring>

#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "platform/byte_reader.h"
#include "platform/file_bytes.h"

namespace qn::deltapak {
namespace {

// The fixed part of an entry: five u32 before the name, u32 length and 20-byte check after it.
constexpr std::size_t kEntryFixedSize = 5 * 4 + 4 + 20;

// The outer and nested tables share one layout and one set of checks; the accepted magic and the
// word used in log lines are what differ.
struct TableKind {
  std::uint32_t magic;
  const char* label;  // "total" for the outer image, "dsp" for the nested one
};

// Returns false as soon as the reader runs out of bytes, and may leave the entry partly filled;
// ReadTable then drops the whole list. The check value and length sit after the variable-length
// name, so they can only be reached once the name has been read.
bool ReadEntry(ByteReader& reader, ImageEntry& entry, std::uint32_t& length) {
  std::uint32_t name_length = 0;
  if (!reader.ReadU32(entry.image_core) || !reader.ReadU32(entry.image_load_addr) ||
      !reader.ReadU32(entry.image_exec_addr) || !reader.ReadU32(entry.image_type) ||
      !reader.ReadU32(name_length))
    return false;
  std::span<const std::uint8_t> name;
  if (!reader.ReadSpan(name_length, name)) return false;
  entry.image_name.assign(reinterpret_cast<const char*>(name.data()), name.size());
  return reader.ReadU32(length) && reader.ReadInto(entry.check.data(), entry.check.size());
}

// Checks the head of one table (magic, version, check value) and reads its entries and their
// image data.
std::optional<std::vector<ImageEntry>> ReadTable(std::span<const std::uint8_t> bytes,
                                                 const TableKind& kind, std::string_view hmac_key) {
  // The header fields take 4 + 4 + 20 + 4 = 32 bytes, so after this test the four reads below
  // cannot run short and their results need no check.
  if (bytes.size() < kImageHeadSize) {
    Log("%s image of %u bytes is shorter than its %u-byte header\n", kind.label,
        unsigned(bytes.size()), unsigned(kImageHeadSize));
    return std::nullopt;
  }
  ByteReader reader(bytes);
  std::uint32_t magic = 0, version = 0, count = 0;
  Digest stored{};
  reader.ReadU32(magic);
  reader.ReadU32(version);
  reader.ReadInto(stored.data(), stored.size());
  reader.ReadU32(count);
  if (magic != kind.magic) {
    Log("wrong magic num %u, should be %u\n", magic, kind.magic);
    return std::nullopt;
  }
  if (version != kImageVersion) {
    Log("wrong version %u, should be %u\n", version, kImageVersion);
    return std::nullopt;
  }
  Digest computed{};
  // The HMAC starts at byte 28, so it covers the entry count and all that follows. Magic and
  // version lie before that range and are therefore compared with constants above.
  if (!ComputeHmac(hmac_key, bytes.subspan(kCheckedFrom), computed) || computed != stored) {
    Log("wrong total sha\n");
    return std::nullopt;
  }
  Log("%u %u %u\n", kind.magic, kImageVersion, count);
  // Bounds the count before two vectors are sized from it. An entry with an empty name still takes
  // 44 bytes, so with 100 bytes left a count of 3 is refused, since 100 / 44 is 2.
  if (count > reader.Remaining() / kEntryFixedSize) {
    Log("entry count %u runs past the end of the image\n", count);
    return std::nullopt;
  }
  std::vector<ImageEntry> entries(count);
  std::vector<std::uint32_t> lengths(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    ImageEntry& e = entries[i];
    if (!ReadEntry(reader, e, lengths[i])) {
      Log("entry %u runs past the end of the image\n", i);
      return std::nullopt;
    }
    Log("%s image_core: %u, image_load_addr: 0x%x, image_exec_addr: 0x%x, image_type: %u, "
        "image_name: %s, image_len: %u\n",
        kind.label, e.image_core, e.image_load_addr, e.image_exec_addr, e.image_type,
        e.image_name.c_str(), lengths[i]);
  }
  // Image data starts after the last entry and has no offsets of its own. It must be read in entry
  // order, with the lengths gathered by the first loop.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::span<const std::uint8_t> data;
    if (!reader.ReadSpan(lengths[i], data)) {
      Log("image %u runs past the end of the image\n", i);
      return std::nullopt;
    }
    Digest check{};
    if (!ComputeHmac(hmac_key, data, check) || check != entries[i].check) {
      Log("wrong image sha\n");
      return std::nullopt;
    }
    entries[i].data.assign(data.begin(), data.end());
  }
  return entries;
}

// Index of the last entry whose core is 2 or 7.
std::optional<std::size_t> FindDspEntry(const std::vector<ImageEntry>& entries) {
  // Each match overwrites the one before, so with cores 2, 5, 7 the result is index 2. An earlier
  // match stays in the outer list as an ordinary image.
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].image_core == 2 || entries[i].image_core == 7) found = i;
  return found;
}

}  // namespace

std::optional<std::vector<ImageEntry>> ParseAllInOne(std::span<const std::uint8_t> file,
                                                     std::string_view hmac_key) {
  auto outer = ReadTable(file, {kOuterMagic, "total"}, hmac_key);
  if (!outer) return std::nullopt;
  const auto dsp_index = FindDspEntry(*outer);
  if (!dsp_index) {
    Log("no dsp image (image_core 2 or 7)\n");
    return std::nullopt;
  }
  // ReadTable reads through a span, so the nested bytes are kept in a local that outlives the
  // call. Only the data is moved out here; the emptied entry is erased later, while its index
  // still holds.
  const std::vector<std::uint8_t> nested_bytes = std::move((*outer)[*dsp_index].data);
  auto nested = ReadTable(nested_bytes, {kDspMagic, "dsp"}, hmac_key);
  if (!nested) return std::nullopt;
  // An outer list A, DSP, B with nested images X, Y comes out as A, B, X, Y.
  outer->erase(outer->begin() + std::ptrdiff_t(*dsp_index));
  for (auto& entry : *nested) outer->push_back(std::move(entry));
  return outer;
}

std::optional<std::vector<ImageEntry>> ParseAllInOneFile(const std::filesystem::path& path,
                                                         std::string_view hmac_key) {
  Log("%s\n", path.c_str());
  std::optional<std::vector<ImageEntry>> result;
  // An unreadable file and a rejected image both leave the result empty, so they share the
  // "failed" line.
  if (const auto bytes = ReadWholeFile(path)) result = ParseAllInOne(*bytes, hmac_key);
  if (!result) Log("failed\n");
  Log("out\n");
  return result;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing; a directory is
  // refused here too.
  if (!std::filesystem::is_regular_file(path, ec)) {
    Log("file=%s is not exist\n", path.c_str());
    return std::nullopt;
  }
  return ReadFileBytes(path);
}

}  // namespace qn::deltapak
