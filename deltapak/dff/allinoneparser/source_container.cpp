/*
 * Takes a source container apart: the whole file is read into memory, its head yields the tag and
 * two lengths, and one reader then moves forward through the image and the two ini blobs. That
 * reader is the state the steps share, so the blobs can only be taken after the image and in their
 * stored order. Each blob is written to the work folder first, because the ini parser works from a
 * path, and is then parsed into a list of image settings. The name table is derived later from
 * those lists and needs no file.
 */
#include "deltapak/dff/allinoneparser/source_container.h"

#include <array>
#include <cstring>
#include <fstream>

#include "deltapak/dff/allinoneparser/all_in_one.h"
#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "platform/byte_reader.h"
#include "platform/ini_file.h"

namespace qn::deltapak {
namespace {

constexpr std::uint32_t kTagPass = 0x53534150;  // "PASS"
constexpr std::uint32_t kTagHead = 0x44414548;  // "HEAD"
constexpr std::size_t kPassExtraHead = 32;

// An existing file is truncated, and an empty span gives an empty file.
bool WriteWhole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The stream buffers, so a full disk may show only at the flush. Leaving that to the destructor
  // would lose the error.
  return bool(out.flush());
}

// Success leaves the reader just behind the blob, which is what lets a second call pick up the
// next one. A length outside the range is refused before any bytes are taken.
bool ExtractIniBlob(ByteReader& reader, const std::filesystem::path& target) {
  std::uint32_t length = 0;
  std::span<const std::uint8_t> text;
  if (!reader.ReadU32(length) || length < 1 || length > kMaxIniBlob) return false;
  if (!reader.ReadSpan(length, text)) return false;
  return WriteWhole(target, text);
}

std::string ConfigText(const IniFile& ini, const std::string& section, const char* key) {
  std::string value = ini.GetString(section, key, "");
  // The cut counts bytes, not characters: a value of 300 bytes keeps its first 259.
  if (value.size() > kMaxConfigText) value.resize(kMaxConfigText);
  return value;
}

// An absent or empty value, or one that is only a comment, gives 0 without reaching `numbers`, so
// it is not recorded as a refusal. Other values are range-checked there as 64-bit numbers before
// being narrowed.
std::uint32_t ConfigAddress(const IniFile& ini, NumericSettings& numbers,
                            const std::string& section, const char* key) {
  if (WithoutComment(ini.GetString(section, key, "")).empty()) return 0;
  constexpr WideRange kAddress{kMinConfigAddress, kMaxConfigAddress, "a 32-bit address"};
  // The cast keeps the low 32 bits, so -2147483648 becomes 0x80000000 and 4294967295 stays
  // 0xFFFFFFFF.
  return static_cast<std::uint32_t>(numbers.GetNumberOrHex(section, key, 0, kAddress));
}

}  // namespace

std::optional<UnpackedContainer> UnpackSourceContainer(const std::filesystem::path& source,
                                                       const std::filesystem::path& image_path,
                                                       const std::filesystem::path& work_dir) {
  // Only a regular file: a device or a pipe named as the container would be read without end.
  const auto bytes = ReadWholeFile(source);
  if (!bytes) return std::nullopt;
  // Head bytes the file does not have keep their preset: tag "PASS", skip 0, size 0.
  std::array<std::uint8_t, 12> head{'P', 'A', 'S', 'S'};
  // The guard keeps memcpy away from the possibly null data pointer of an empty vector. An empty
  // file therefore passes the tag check as "PASS" with both lengths 0.
  if (!bytes->empty())
    std::memcpy(head.data(), bytes->data(), std::min(head.size(), bytes->size()));
  ByteReader head_reader(head.data(), head.size());
  std::uint32_t tag = 0, skip = 0, size = 0;
  head_reader.ReadU32(tag);
  head_reader.ReadU32(skip);
  head_reader.ReadU32(size);
  if (tag != kTagPass && tag != kTagHead) {
    Log("%s 文件格式错误\n", source.c_str());
    return std::nullopt;
  }
  ByteReader reader(*bytes);
  reader.Skip(std::min(head.size(), reader.Remaining()));
  // 12 + 32 gives the 44-byte head of "PASS". Both head skips are clamped to what remains, so a
  // short file is judged by the image check below and not here.
  if (tag == kTagPass) reader.Skip(std::min(kPassExtraHead, reader.Remaining()));
  std::span<const std::uint8_t> image;
  if (!reader.Skip(skip) || !reader.ReadSpan(size, image)) {
    Log("%s ends before its image of %u bytes\n", source.c_str(), size);
    return std::nullopt;
  }
  UnpackedContainer result;
  const auto main_ini = work_dir / "quarnSrc.ini";
  const auto dsp_ini = work_dir / "quarn_dspSrc.ini";
  // The order matters: the main blob is stored first, and when it fails the DSP blob is not tried,
  // since the reader would not stand at its start.
  if (ExtractIniBlob(reader, main_ini) && ExtractIniBlob(reader, dsp_ini)) {
    auto main = LoadImageConfig(main_ini, "quarnSrc.ini of " + source.string());
    auto dsp = LoadImageConfig(dsp_ini, "quarn_dspSrc.ini of " + source.string());
    if (!main || !dsp) return std::nullopt;  // the refused value is logged
    result.config = ContainerConfig{std::move(*main), std::move(*dsp)};
  }
  if (!result.config) Log("%s has no readable image configuration\n", source.c_str());
  // Written after the configuration was accepted, so a refused value leaves no new image behind.
  // `image` is a view into `bytes`, which has to stay alive until here.
  if (!WriteWhole(image_path, image)) return std::nullopt;
  return result;
}

std::optional<std::vector<ImageConfig>> LoadImageConfig(const std::filesystem::path& path,
                                                        const std::string& shown_as) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const IniFile ini(path);
  NumericSettings numbers(ini, shown_as.empty() ? path.string() : shown_as);
  std::vector<ImageConfig> list;
  // Sections are read without gaps: with image0, image1 and image3 filled in, the missing image2
  // ends the list and image3 is not seen.
  for (int n = 0; n < kMaxConfigImages; ++n) {
    const std::string section = "image" + std::to_string(n);
    ImageConfig config;
    config.image_core = ConfigText(ini, section, "image_core");
    if (config.image_core.empty()) break;
    config.image_exec_addr = ConfigAddress(ini, numbers, section, "image_exec_addr");
    config.image_load_addr = ConfigAddress(ini, numbers, section, "image_load_addr");
    config.image_name = ConfigText(ini, section, "image_name");
    config.image_type = ConfigText(ini, section, "image_type");
    config.force_exist = ConfigText(ini, section, "force_exist");
    list.push_back(std::move(config));
  }
  // Refusals are gathered over all the sections read and logged together, so one run shows every
  // bad address. A single one rejects the whole list.
  for (const std::string& refusal : numbers.Refusals()) Log("%s\n", refusal.c_str());
  if (!numbers.Refusals().empty()) return std::nullopt;
  return list;
}

// The ".img" test applies to main names alone and matches anywhere in the name; a DSP entry with
// ".img" stays. Duplicates are kept, and each entry gets mode 0.
std::vector<NameModeEntry> BuildImageNameTable(const ContainerConfig& config) {
  std::vector<NameModeEntry> table;
  for (const auto& image : config.dsp) table.push_back({image.image_name, 0});
  for (const auto& image : config.main)
    if (image.image_name.find(".img") == std::string::npos) table.push_back({image.image_name, 0});
  return table;
}

}  // namespace qn::deltapak
