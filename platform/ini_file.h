// IniFile: the private-profile reader and writer over one ini file.
// Rules kept from the profile calls the settings files were written for:
//   (1) Section and key names match without regard to ASCII case ("COLINFO" and "ColInfo" are
//       one section); a section header repeated in the file continues the same section, and the
//       first matching key wins. Names and values are trimmed of blanks.
//   (2) A value enclosed in a matching pair of quotes ('…' or "…") is read without them.
//   (3) A missing file, section or key reads as the caller's default.
//   (4) A numeric setting is read by NumericSettings only: a missing key gives the default; a
//       present value is a whole decimal number (an optional '+' or '-', then digits and
//       nothing else) within the caller's range, or it is refused, named with its key, section
//       and file. No inline comment is taken ("23936 # note" is refused), nor hex ("0x10").
//   (5) Lines are ended by LF or CR LF; lines we do not understand (comments, blank lines,
//       text without '=') are kept as they stand when the file is rewritten, and the file keeps
//       its CR LF or LF style.
//   (6) A write creates the file and the section when missing ("[section]" appended at the
//       end), replaces the first matching key's line, or adds "key=value" after the last
//       key of the section's first header.
//   (7) A write rewrites the whole file atomically: a temporary file in the same folder,
//       flushed to disk, then renamed over the old one. Readers therefore never see half a file
//       and take no lock.
//   (8) Writers serialise on an exclusive flock of the side file "<path>.lock" and read, modify
//       and rename under it, so two threads or two processes writing one file lose no key. The
//       lock wait is bounded (kLockWaitMs); a write that cannot get the lock fails with
//       std::errc::timed_out.
#pragma once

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

  // WritePrivateProfileString. Returns an empty error code on success.
  std::error_code WriteString(std::string_view section, std::string_view key,
                              std::string_view value) const;
  // Writes the value as decimal text ("%d").
  std::error_code WriteInt(std::string_view section, std::string_view key, int value) const;

 private:
  std::filesystem::path path_;
};

// The values a numeric setting may take, and what they are to the user. A refusal says
// "is not <meaning>", with the limits added for the plain "a whole number" in a narrower range.
struct IntRange {
  int min = std::numeric_limits<int>::min();
  int max = std::numeric_limits<int>::max();
  std::string_view meaning = "a whole number";
};

inline constexpr IntRange kTcpPortRange{1, 65535, "a TCP port (1..65535)"};

// Rule 4 on a value as read (blanks around it are the file's and are trimmed): the number, or
// nullopt for text that is no whole decimal number or falls outside `range`.
std::optional<int> ParseWholeNumber(std::string_view text, const IntRange& range = {});

// The numeric settings of one ini file, read by rule 4. A refused value reads as the default
// and leaves its refusal, so that a program can read all its settings and then tell every
// refused one before it gives up.
class NumericSettings {
 public:
  explicit NumericSettings(const IniFile& ini) : ini_(ini) {}

  int Get(std::string_view section, std::string_view key, int default_value,
          const IntRange& range = {});

  // One message per refused value, in reading order, such as
  //   serverPort=12abc in [serverInfor] of /opt/qn/qnDownLoadCfg.ini is not a TCP port (1..65535)
  const std::vector<std::string>& Refusals() const { return refusals_; }

 private:
  const IniFile& ini_;
  std::vector<std::string> refusals_;
};

}  // namespace qn
