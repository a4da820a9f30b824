// Conversion between text files of hexadecimal digits and binary files.
//
// Hex to binary: '0'-'9', 'a'-'f', 'A'-'F' are digits, every other character is skipped; digits
// pair up (high nibble first), an odd digit at the end is dropped. A "0x" prefix is not special:
// its 0 counts as a digit, as it always has for files made with this tool.
// Binary to hex: four bytes per line as eight lower-case digits, every line (also a shorter last
// one) followed by CR LF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

std::vector<std::uint8_t> HexTextToBytes(std::string_view text);
std::string BytesToHexText(const std::vector<std::uint8_t>& bytes);

enum class HexBinMode { kHexToBin = 0, kBinToHex = 1 };

enum class HexBinResult {
  kDone,
  kSameFile,     // source and destination name the same file: nothing is read or written
  kNoSource,     // the source cannot be read
  kCannotWrite,  // the destination cannot be written; an existing one is left as it was
  kMissingPath,  // a path is empty
};

// Reads the whole source, converts it and replaces the destination through a temporary file in
// the destination's folder, so a failed write never leaves a half-written destination.
HexBinResult ConvertHexBinFile(HexBinMode mode, const std::filesystem::path& source,
                               const std::filesystem::path& destination);

// The text the dialog shows for a result.
std::string HexBinResultText(HexBinResult result);

}  // namespace qn
