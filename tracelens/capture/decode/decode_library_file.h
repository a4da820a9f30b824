// The decode-library file ("qnDecode"): the definition XML of one 3GPP release, packed.
//
// Layout (offsets in bytes, integers little-endian):
//   offset  size       content
//   0       32         MD5 of bytes 32..end as stored, 32 lower-case hex characters
//   32      4          u32 mini flag (0: no mini part)           | scrambled: each byte
//   36      4          u32 full size                             | stored as plain + key
//   40      4          u32 mini size                             | (mod 256); the digest
//   44      full size  full definition XML                       | covers the scrambled
//   ..      mini size  mini definition XML (when the flag is set)| bytes
// Bytes after the last part are ignored.
//
// The scrambling is an obfuscation of the shipped XML, not protection: the key is one byte
// and sits in the settings. The MD5 only detects damaged files. Nothing relies on either
// for security.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

namespace qn {

// Scrambling key of the files our packer (qndecode-pack) writes; the viewer reads the key
// from `DownInfo` / kDecodeScrambleKeyName and uses this value when the key is missing.
inline constexpr std::uint8_t kDefaultDecodeScrambleKey = 0x3C;
inline constexpr std::string_view kDecodeScrambleSection = "DownInfo";
inline constexpr std::string_view kDecodeScrambleKeyName = "DecodeScrambleKey";
// The key as the packer's -k and the setting both take it: decimal or hex, one byte.
inline constexpr WideRange kDecodeScrambleKeyRange{0, 255, "a scrambling key (0..255)"};

inline constexpr std::size_t kDecodeDigestSize = 32;
inline constexpr std::size_t kDecodeHeaderSize = 44;  // digest + three u32 fields

// The two definition XMLs of a checked and unscrambled file.
struct DecodeLibraryParts {
  std::vector<std::uint8_t> full;
  std::optional<std::vector<std::uint8_t>> mini;  // set when the mini flag is not 0
};

// Checks the digest, unscrambles and cuts the file into its parts. nullopt for a file shorter
// than its header, a digest that differs (upper-case digits included) or sizes past its end;
// then `why`, when given, says which.
std::optional<DecodeLibraryParts> ParseDecodeLibrary(std::span<const std::uint8_t> file,
                                                     std::uint8_t key, std::string* why = nullptr);

// Packs the parts into the layout above (mini flag 1 when a mini part is given).
std::vector<std::uint8_t> PackDecodeLibrary(std::span<const std::uint8_t> full,
                                            const std::optional<std::span<const std::uint8_t>>& mini,
                                            std::uint8_t key);

}  // namespace qn
