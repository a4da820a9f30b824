// IniFile: the private-profile reader and writer over one ini file.
// Rules kept from the profile calls the settings files were written for:
//   (1) Section and key names match without regard to ASCII case ("COLINFO" and "ColInfo" are
//       one section); a section header repeated in the file continues the same section, and the
//       first matching key wins. Names and values are trimmed of blanks.
//   (2) A value enclosed in a matching pair of quotes ('…' or "…") is read without them.
//   (3) A missing file, section or key reads as the caller's default.
//   (4) GetInt parses like GetPrivateProfileInt: a missing key or an empty value gives the
//       default; otherwise leading blanks are skipped, an optional '+' or '-' is taken, then
//       decimal digits up to the first other character. A present value without digits
//       ("abc", "-") gives 0, not the default. Digits past the int range wrap modulo 2^32,
//       as the 32-bit accumulation of the profile call does.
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
  // GetPrivateProfileInt (rule 4).
  int GetInt(std::string_view section, std::string_view key, int default_value) const;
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

// Rule 4 on a value as read: exposed for the callers that hold a value already.
int ParseProfileInt(std::string_view value, int default_value);

}  // namespace qn
