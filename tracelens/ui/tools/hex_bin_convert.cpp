#include "tracelens/ui/tools/hex_bin_convert.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "platform/file_bytes.h"

namespace qn {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  // A destination that does not exist yet cannot be the source; compare the spelled paths too.
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

}  // namespace

std::vector<std::uint8_t> HexTextToBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  int high = -1;
  for (char c : text) {
    int v = HexDigitValue(c);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return bytes;
}

std::string BytesToHexText(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2 + bytes.size() / 2 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
    if (i % 4 == 3 || i + 1 == bytes.size()) text += "\r\n";
  }
  return text;
}

HexBinResult ConvertHexBinFile(HexBinMode mode, const std::filesystem::path& source,
                               const std::filesystem::path& destination) {
  if (source.empty() || destination.empty()) return HexBinResult::kMissingPath;
  if (SameFile(source, destination)) return HexBinResult::kSameFile;
  auto input = ReadFileBytes(source);
  if (!input) return HexBinResult::kNoSource;
  std::string output;
  if (mode == HexBinMode::kHexToBin) {
    auto bytes = HexTextToBytes(
        std::string_view(reinterpret_cast<const char*>(input->data()), input->size()));
    output.assign(bytes.begin(), bytes.end());
  } else {
    output = BytesToHexText(*input);
  }
  return ReplaceFileContent(destination, output) ? HexBinResult::kCannotWrite : HexBinResult::kDone;
}

std::string HexBinResultText(HexBinResult result) {
  switch (result) {
    case HexBinResult::kDone:
      return "转换完成";
    case HexBinResult::kSameFile:
      return "The source and the destination are the same file.";
    case HexBinResult::kNoSource:
      return "Cannot read the source file.";
    case HexBinResult::kCannotWrite:
      return "Cannot write the destination file.";
    case HexBinResult::kMissingPath:
      return "Choose a source and a destination file.";
  }
  return {};
}

}  // namespace qn
