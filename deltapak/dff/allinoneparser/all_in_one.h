// The all-in-one image: a table of images with their cores, addresses and types, then the images,
// each guarded by an HMAC-SHA1. One image (the last whose core is 2 or 7) is itself an
// all-in-one image, the nested DSP image.
//
// Layout (little-endian): u32 magic (9527 outer, 5847 nested), u32 version 1, 20-byte HMAC of
// bytes 28..end, u32 entry count, the entries, then the image data in entry order.
// Entry: u32 core, u32 load address, u32 exec address, u32 type, u32 name length n, n name
// bytes, u32 image length, 20-byte HMAC of the image data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deltapak/dff/allinoneparser/sha1.h"

namespace qn::deltapak {

inline constexpr std::uint32_t kOuterMagic = 9527;
inline constexpr std::uint32_t kDspMagic = 5847;
inline constexpr std::uint32_t kImageVersion = 1;
inline constexpr std::size_t kImageHeadSize = 32;
inline constexpr std::size_t kCheckedFrom = 28;

struct ImageEntry {
  std::uint32_t image_core = 0;
  std::uint32_t image_load_addr = 0;
  std::uint32_t image_exec_addr = 0;
  std::uint32_t image_type = 0;
  std::string image_name;
  Digest check{};
  std::vector<std::uint8_t> data;
};

// Checks every check value and returns the outer images without the DSP entry followed by the
// nested DSP images; nullopt (with the log lines of the failed check) otherwise. Every length is
// checked against the bytes present before it is used.
std::optional<std::vector<ImageEntry>> ParseAllInOne(std::span<const std::uint8_t> file,
                                                     std::string_view hmac_key);

// Reads the file at `path` and parses it, logging the path first and "out\n" last.
std::optional<std::vector<ImageEntry>> ParseAllInOneFile(const std::filesystem::path& path,
                                                         std::string_view hmac_key);

// The whole file; nullopt (after "file=%s is not exist\n" when it cannot be opened) otherwise.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);

}  // namespace qn::deltapak
