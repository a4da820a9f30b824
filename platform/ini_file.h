// IniFile: the private-profile reader and writer over one ini file.
// Rules kept from the profile calls the settings files were written for:
//   (1) Section and key names match without regard to ASCII case ("COLINFO" and "ColInfo" are
//       one section); a section header repeated in the file continues the same section, and the
//       first matching key wins. Names and values are trimmed of blanks.
//   (2) A value enclosed in a matching pair of quotes ('…' or "…") is read without them.
//   (3) A missing file, section or key reads as the caller's default.
//   (4) A numeric setting is read by NumericSettings only: a missing key gives the default; a
//       present value is a whole decimal number (an optional '+' or '-', then digits) within
//       the caller's range, or, where the writer writes hex, also "0x" and hex digits. A
//       comment after the number (';' or '#' after a blank: "200 ; MB") is not part of it, as
//       the profile calls read only the leading number; any other text after it is refused
//       ("12abc"), and so is a leading 0 where hex is taken ("060": octal to C, decimal here).
//       A refused value is named with its key, section and file and why: empty, out of range
//       (a..b), or not what the setting means.
//   (5) Lines are ended by LF, CR LF or CR alone; lines we do not understand (comments, blank
//       lines, text without '=') are kept as they stand when the file is rewritten, and the
//       file keeps its line-end style.
//   (9) The file's encoding is kept (ini_encoding.h): a UTF-8 byte-order mark is skipped on
//       reading, UTF-16 with its mark is converted, and every rewrite writes the file back in
//       the encoding it had. A file that does not decode in the encoding its mark names is
//       read as missing (NumericSettings tells why, once) and is never written.
//   (6) A write creates the file and the section when missing ("[section]" appended at the
//       end), leaves the first matching key's line as it stands when it reads as the value
//       written (a number with a comment after it, quotes), else replaces it, or adds
//       "key=value" after the last key of the section's first header.
//   (7) A write rewrites the whole file atomically: a temporary file in the same folder,
//       flushed to disk, then renamed over the old one. Readers therefore never see half a file
//       and take no lock.
//   (8) Writers serialise on an exclusive flock of the side file "<path>.lock" and read, modify
//       and rename under it, so two threads or two processes writing one file lose no key. The
//       lock wait is bounded (kLockWaitMs); a write that cannot get the lock fails with
//       std::errc::timed_out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <string_view>
#include <system_error>

namespace qn {

class IniFile {
 public:
  static constexpr int kLockWaitMs = 10000;

  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& Path() const { return path_; }

  // GetPrivateProfileString: the value of `key` in `section`, or `default_value`.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view default_value) const;
  // The value of `key` in `section` (rules 1 and 2); nullopt when the file, section or key is
  // missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // Every key of `section` with its value, in file order (rules 1 and 2); a key repeated in the
  // section is listed once, with the first value, as a lookup would find it.
  std::vector<std::pair<std::string, std::string>> GetSection(std::string_view section) const;

  // Why the file cannot be read, naming it ("... starts with the byte-order mark of UTF-16LE
  // but is not UTF-16LE text ..."); empty when it can be read or does not exist.
  std::string ReadProblem() const;

  // WritePrivateProfileString. Returns an empty error code on success; illegal_byte_sequence
  // for a file that does not decode (rule 9) or a value its encoding cannot hold.
  std::error_code WriteString(std::string_view section, std::string_view key,
                              std::string_view value) const;
  // Writes the value as decimal text ("%d").
  std::error_code WriteInt(std::string_view section, std::string_view key, int value) const;

 private:
  std::filesystem::path path_;
};

// The values a numeric setting may take, and what they are to the user. A refusal says
// "is empty, not <meaning>", or "is not <meaning>"; for the plain "a whole number" the limits
// are added, and a whole number outside them "is out of range (a..b)".
struct IntRange {
  int min = std::numeric_limits<int>::min();
  int max = std::numeric_limits<int>::max();
  std::string_view meaning = "a whole number";
};

inline constexpr IntRange kTcpPortRange{1, 65535, "a TCP port (1..65535)"};

// The values of a setting that its writer may write in hex as well ("0x88000000"): addresses,
// key bytes.
struct WideRange {
  std::int64_t min = 0;
  std::int64_t max = std::numeric_limits<std::uint32_t>::max();
  std::string_view meaning = "a whole number";
};

enum class NumberBase {
  kDecimal,       // [+-]digits
  kDecimalOrHex,  // [+-]digits without a leading 0, or 0x and hex digits
};

// Rule 4 on a value as read (blanks around it are the file's and are trimmed): the number, or
// nullopt for text that is no whole decimal number or falls outside `range`. Readers of other
// formats share it, so no comment is taken off here (see WithoutComment).
std::optional<int> ParseWholeNumber(std::string_view text, const IntRange& range = {});

// Rule 4 for values that may be written in hex: the number, or nullopt.
std::optional<std::int64_t> ParseNumberOrHex(std::string_view text, const WideRange& range);
// Why ParseNumberOrHex refuses `text`: "is empty, not ...", "is out of range (a..b)", ...
std::string NumberOrHexRefusal(std::string_view text, const WideRange& range);

// A value as rule 4 reads a number from it: without a comment after a blank, trimmed.
std::string_view WithoutComment(std::string_view value);

// The numeric settings of one ini file, read by rule 4. A refused value reads as the default
// and leaves its refusal, so that a program can read all its settings and then tell every
// refused one before it gives up.
class NumericSettings {
 public:
  explicit NumericSettings(const IniFile& ini) : ini_(ini), file_name_(ini.Path().string()) {}
  // Names the file as `file_name` in refusals: a file extracted into a work folder is named
  // after where the user's copy of it lives.
  NumericSettings(const IniFile& ini, std::string file_name)
      : ini_(ini), file_name_(std::move(file_name)) {}

  int Get(std::string_view section, std::string_view key, int default_value,
          const IntRange& range = {});
  // A setting whose writer may write hex (WideRange).
  std::int64_t GetNumberOrHex(std::string_view section, std::string_view key,
                              std::int64_t default_value, const WideRange& range);

  // One message per refused value, in reading order, such as
  //   serverPort=12abc in [serverInfor] of /opt/qn/qnDownLoadCfg.ini is not a TCP port (1..65535)
  // and, once, why a file that exists cannot be read (IniFile::ReadProblem).
  const std::vector<std::string>& Refusals() const { return refusals_; }

 private:
  std::int64_t Read(std::string_view section, std::string_view key, std::int64_t default_value,
                    NumberBase base, const WideRange& range);

  const IniFile& ini_;
  std::string file_name_;
  std::vector<std::string> refusals_;
  bool told_unreadable_ = false;
};

}  // namespace qn
