/*
 * Converts between hexadecimal text and bytes, in memory or from file to file. HexBinStream
 * carries the unfinished part from one block to the next: a waiting high digit in one direction,
 * the byte count in the other. It has no reset, so each conversion needs a new object.
 * ConvertHexBinFile checks the paths, then reads, converts and writes block by block, and commits
 * the output only after the last step succeeded.
 */
#include "tracelens/ui/tools/hex_bin_convert.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "tracelens/ui/export/export_file.h"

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
  // Catches links to the same file as well as equal paths. The error code keeps a missing file
  // from throwing.
  if (std::filesystem::equivalent(a, b, ec)) return true;
  // A destination that does not exist yet cannot be the source; compare the spelled paths too.
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

}  // namespace

void HexBinStream::HexToBin(std::string_view text, std::string& out) {
  for (char c : text) {
    const int v = HexDigitValue(c);
    // Skipped characters leave a waiting digit in place: "4g1" gives the single byte 0x41, even
    // when a block ends after the 4.
    if (v < 0) continue;
    if (high_ < 0) {
      high_ = v;
    } else {
      out += static_cast<char>(high_ << 4 | v);
      high_ = -1;
    }
  }
}

void HexBinStream::BinToHex(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (char c : bytes) {
    // char may be signed, and shifting a negative value would give an index outside kDigits.
    const auto b = static_cast<std::uint8_t>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
    // The count runs across calls, so lines do not depend on block borders: after a block of 6
    // bytes, the next line end comes 2 bytes into the following block.
    if (++bytes_ % 4 == 0) out += "\r\n";
  }
}

void HexBinStream::FinishHex(std::string& out) const {
  // Adds nothing after zero bytes or a full line. Five bytes give a line of eight digits and one
  // of two, and the second gets its line end here.
  if (bytes_ % 4 != 0) out += "\r\n";
}

std::vector<std::uint8_t> HexTextToBytes(std::string_view text) {
  std::string bytes;
  HexBinStream().HexToBin(text, bytes);
  return {bytes.begin(), bytes.end()};
}

std::string BytesToHexText(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  HexBinStream stream;
  stream.BinToHex({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, text);
  stream.FinishHex(text);
  return text;
}

HexBinResult ConvertHexBinFile(HexBinMode mode, const std::filesystem::path& source,
                               const std::filesystem::path& destination,
                               const std::atomic<bool>& cancel,
                               const std::function<void(std::int64_t, std::int64_t)>& progress) {
  if (source.empty() || destination.empty()) return HexBinResult::kMissingPath;
  if (SameFile(source, destination)) return HexBinResult::kSameFile;
  std::error_code ec;
  std::ifstream in(source, std::ios::binary);
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(source, ec));
  // The source is checked before the destination is opened; one whose size cannot be told counts
  // as unreadable.
  if (!in || ec) return HexBinResult::kNoSource;
  ExportFile out;
  if (!out.Open(destination)) return HexBinResult::kCannotWrite;
  HexBinStream stream;
  std::string block(kHexBinBlock, '\0');
  std::string converted;
  std::int64_t read = 0;
  // The last read usually comes up short and sets the end-of-file state, yet its bytes are still
  // converted before the loop ends. An empty source makes one pass with zero bytes.
  while (in) {
    if (cancel.load()) return HexBinResult::kCancelled;
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::string_view got(block.data(), static_cast<std::size_t>(in.gcount()));
    // Only a real read error sets bad(); reaching the end of the file does not.
    if (in.bad()) return HexBinResult::kNoSource;
    converted.clear();
    if (mode == HexBinMode::kHexToBin) {
      stream.HexToBin(got, converted);
    } else {
      stream.BinToHex(got, converted);
    }
    if (!out.Write(converted)) return HexBinResult::kCannotWrite;
    read += static_cast<std::int64_t>(got.size());
    if (progress) progress(read, size);
  }
  converted.clear();
  if (mode == HexBinMode::kBinToHex) stream.FinishHex(converted);
  // Commit comes last, so the earlier returns leave the destination as it was.
  if (!out.Write(converted) || !out.Commit()) return HexBinResult::kCannotWrite;
  return HexBinResult::kDone;
}

HexBinResult ConvertHexBinFile(HexBinMode mode, const std::filesystem::path& source,
                               const std::filesystem::path& destination) {
  static const std::atomic<bool> kNoCancel{false};
  return ConvertHexBinFile(mode, source, destination, kNoCancel);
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
    case HexBinResult::kCancelled:
      // Empty because the dialog returns on a cancelled conversion without showing a text.
      return "";
  }
  return {};
}

}  // namespace qn
