// Conversion between text files of hexadecimal digits and binary files.
//
// Hex to binary: '0'-'9', 'a'-'f', 'A'-'F' are digits, every other character is skipped; digits
// pair up (high nibble first), an odd digit at the end is dropped. A "0x" prefix is not special:
// its 0 counts as a digit, as it always has for files made with this tool.
// Binary to hex: four bytes per line as eight lower-case digits, every line (also a shorter last
// one) followed by CR LF.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

std::vector<std::uint8_t> HexTextToBytes(std::string_view text);
std::string BytesToHexText(const std::vector<std::uint8_t>& bytes);

// The conversion of a stream given block by block: the blocks' outputs, joined, are the
// conversion of the whole (a digit pair or a line of four bytes may straddle two blocks).
class HexBinStream {
 public:
  // Appends the bytes of the hexadecimal text `text` to `out`.
  void HexToBin(std::string_view text, std::string& out);
  // Appends the lines of `bytes` to `out`.
  void BinToHex(std::string_view bytes, std::string& out);
  // After the last block: the end of a shorter last line.
  void FinishHex(std::string& out) const;

 private:
  int high_ = -1;            // a digit waiting for its pair
  std::uint64_t bytes_ = 0;  // bytes turned into text so far
};

enum class HexBinMode { kHexToBin = 0, kBinToHex = 1 };

enum class HexBinResult {
  kDone,
  kSameFile,     // source and destination name the same file: nothing is read or written
  kNoSource,     // the source cannot be read
  kCannotWrite,  // the destination cannot be written; an existing one is left as it was
  kMissingPath,  // a path is empty
  kCancelled,    // stopped on request: the destination is left as it was
};

inline constexpr std::size_t kHexBinBlock = 1 << 20;

// Streams the source in blocks of kHexBinBlock bytes through the conversion into a temporary
// file in the destination's folder, which replaces the destination once complete, so a failed
// or cancelled conversion never leaves a half-written destination and memory does not grow
// with the file. `cancel` is read before each block; `progress(bytes read, source size)` is
// called after each.
HexBinResult ConvertHexBinFile(
    HexBinMode mode, const std::filesystem::path& source, const std::filesystem::path& destination,
    const std::atomic<bool>& cancel,
    const std::function<void(std::int64_t, std::int64_t)>& progress = {});
// The same, to its end.
HexBinResult ConvertHexBinFile(HexBinMode mode, const std::filesystem::path& source,
                               const std::filesystem::path& destination);

// The text the dialog shows for a result.
std::string HexBinResultText(HexBinResult result);

}  // namespace qn
