/*
 * Looks up and changes single settings in an ini file while leaving its other lines in place.
 * Nothing is cached: each lookup reads and decodes the file again, splits it into lines and
 * classifies them until the key is found. A write does the same under a side-file lock, changes or
 * adds one line, then joins, encodes and replaces the whole file. Numeric reads go through the
 * same lookup, then strip a comment, parse and check the range, and collect a message for each
 * refused value instead of failing.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/ini_encoding.h"

namespace qn {
namespace {

struct IniText {
  std::vector<std::string> lines;    // without their line ends
  std::string_view line_end = "\n";  // the file's style: LF, CR LF or CR alone
  IniEncoding encoding = IniEncoding::kPlain;
};

// One line as the profile rules see it.
struct LineKind {
  enum Type { kOther, kSection, kKey } type = kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Folds only the ASCII letters; bytes from 0x80 up must match exactly, whatever the locale.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

// The views in the result point into `line`, which must outlive them. The first '=' splits key
// from value, so "a=b=c" is key "a" with value "b=c". Quotes and trailing comments stay in the
// value for the callers to deal with.
LineKind Classify(std::string_view line) {
  std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';') return {};
  if (text.front() == '[') {
    std::string_view inner = text.substr(1);
    // With no ']' find gives npos and substr takes the rest, so "[main" still opens section
    // "main"; text after a ']' is ignored.
    return {LineKind::kSection, Trim(inner.substr(0, inner.find(']'))), {}};
  }
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  return {LineKind::kKey, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  // The size test keeps a lone quote character from counting as both ends of a pair. Only one pair
  // comes off.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Splits at LF, CR LF and CR alone; the first line end found sets the style.
IniText SplitLines(std::string_view content) {
  IniText text;
  bool style_seen = false;
  while (!content.empty()) {
    // With no line end left, npos is cut down to the content's size; `break_size` is then 0 and
    // this last line has no say in the style.
    const std::size_t end = std::min(content.find_first_of("\r\n"), content.size());
    text.lines.emplace_back(content.substr(0, end));
    std::size_t break_size = end < content.size() ? 1 : 0;
    if (content.substr(end).starts_with("\r\n")) break_size = 2;
    if (break_size && !style_seen) {
      text.line_end = break_size == 2 ? "\r\n" : content[end] == '\r' ? "\r" : "\n";
      style_seen = true;
    }
    content.remove_prefix(end + break_size);
  }
  return text;
}

// Each line gets the one style, so a file with mixed line ends comes out uniform, and a last line
// that had no end gains one. No lines give an empty text.
std::string JoinLines(const IniText& text) {
  std::string content;
  for (const std::string& line : text.lines) {
    content += line;
    content += text.line_end;
  }
  return content;
}

// Reads the whole file in its encoding. A missing file is an empty text; other failures are
// errors, illegal_byte_sequence for bytes that do not decode in the encoding their mark names.
std::error_code ReadText(const std::filesystem::path& path, IniText& text) {
  text = {};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
  std::string content;
  char buffer[8192];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may overwrite it.
      std::error_code error(errno, std::generic_category());
      close(fd);
      return error;
    }
    content.append(buffer, std::size_t(n));
  }
  close(fd);
  const IniEncoding encoding = DetectEncoding(content);
  const std::optional<std::string> decoded = DecodeIniBytes(content, encoding);
  // Set before the decoding check so that ReadProblem can name the encoding of a file that failed
  // to decode.
  text.encoding = encoding;
  if (!decoded) return std::make_error_code(std::errc::illegal_byte_sequence);
  text = SplitLines(*decoded);
  // SplitLines returned a fresh IniText marked kPlain. Without setting the encoding again, a
  // UTF-16 file would be written back as plain bytes.
  text.encoding = encoding;
  return {};
}

// Position of a key inside the text: its line, or where a new key line goes.
struct KeyPlace {
  std::optional<std::size_t> section_line;  // header of the first matching section
  std::optional<std::size_t> key_line;      // first matching key in it
  std::size_t insert_at = 0;                // after the section's last key
};

// A file edited by hand may repeat a section header; its keys are searched in every copy, in
// file order, and new keys go into the first copy.
KeyPlace Locate(const IniText& text, std::string_view section, std::string_view key) {
  KeyPlace place;
  bool in_section = false;
  bool in_first = false;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    LineKind kind = Classify(text.lines[i]);
    if (kind.type == LineKind::kSection) {
      in_section = SameName(kind.name, section);
      // True only inside the first matching section; a later copy is still searched but no longer
      // moves the insertion point.
      in_first = in_section && !place.section_line;
      // A section without keys takes its new key right below the header.
      if (in_first) place.section_line = i, place.insert_at = i + 1;
    } else if (in_section && kind.type == LineKind::kKey) {
      // For "[A]", "x=1", "; note", "[B]" this ends at 2, so a new key of A goes between "x=1" and
      // the note.
      if (in_first) place.insert_at = i + 1;
      if (SameName(kind.name, key)) {
        place.key_line = i;
        break;
      }
    }
  }
  return place;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// Names and values that would change the file's structure when written.
bool WritableEntry(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  // A ']' in the name would end the header early when it is read back, and the section would not
  // be found again.
  if (Trim(section).empty() || section.find(']') != section.npos) return false;
  std::string_view name = Trim(key);
  // Each test mirrors Classify: a key with '=' would be split too soon, and one starting with '['
  // or ';' would read back as a header or a comment.
  return !name.empty() && name.find('=') == name.npos && name.front() != '[' && name.front() != ';';
}

// Holds an exclusive flock on "<path>.lock" for its lifetime.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& path) {
    // The lock sits on a side file because a write renames a new file over the ini file: a lock on
    // the old one would not hold back a writer that opens the new one.
    std::filesystem::path lock_path = path;
    lock_path += ".lock";
    fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error_ = std::error_code(errno, std::generic_category());
      return;
    }
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(IniFile::kLockWaitMs);
    // The lock is polled without blocking, since a blocking flock has no time limit. The deadline
    // is checked after a failed attempt, so at least one attempt is made.
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error_ = std::error_code(errno, std::generic_category());
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        error_ = std::make_error_code(std::errc::timed_out);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~WriteLock() {
    if (fd_ >= 0) close(fd_);  // closing the descriptor releases the flock
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // The constructor reports failure only here, so the holder must check it before touching the
  // file.
  const std::error_code& Error() const { return error_; }

 private:
  int fd_ = -1;
  std::error_code error_;
};

// Magnitudes past every range a setting has read as this, so that no long run of digits wraps.
constexpr std::int64_t kSaturated = std::int64_t{1} << 40;

std::optional<std::int64_t> ReadDigits(std::string_view digits, int radix) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    // A character that is no digit maps to `radix` itself, so the one test below refuses it along
    // with digits too large for the base, such as 'a' in a decimal number.
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : radix;
    if (digit >= radix) return std::nullopt;
    // Capping at each step keeps the product small: at most 2^40 * 16 + 15, far inside 64 bits.
    value = std::min(value * radix + digit, kSaturated);
  }
  return value;
}

bool IsHex(std::string_view text) { return text.starts_with("0x") || text.starts_with("0X"); }

// A leading 0 before more digits is octal to C's readers and decimal to the profile calls.
bool AmbiguousOctal(std::string_view text, NumberBase base) {
  // The sign comes off first, so "-060" is ambiguous too. A single "0" is not, and "0x60" fails
  // the digits-only test.
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  return base == NumberBase::kDecimalOrHex && text.size() > 1 && text.front() == '0' &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::int64_t> ReadNumber(std::string_view text, NumberBase base) {
  // Hex takes no sign: "-0x10" falls through to the decimal reader and is refused at the 'x'. "0x"
  // alone leaves no digits and is refused as well.
  if (base == NumberBase::kDecimalOrHex && IsHex(text)) return ReadDigits(text.substr(2), 16);
  if (AmbiguousOctal(text, base)) return std::nullopt;
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const std::optional<std::int64_t> value = ReadDigits(text, 10);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

// Why `text` is refused. A meaning of its own ("a TCP port (1..65535)") says the range
// itself; the plain "a whole number" gets the limits, or for a whole number "out of range".
std::string Refusal(std::string_view text, NumberBase base, const WideRange& range) {
  // Built by appending: GCC's optimiser warns of a chain of + here.
  std::string limits = "(";
  limits.append(std::to_string(range.min)).append("..").append(std::to_string(range.max));
  limits += ')';
  // `plain` compares the wording, so a caller that passes the default text itself is treated like
  // one that left it out. With limits 0..10, "" gives "is empty, not a whole number (0..10)",
  // "12abc" gives "is not a whole number (0..10)" and "11" gives "is out of range (0..10)".
  const bool plain = range.meaning == IntRange().meaning;
  const bool narrowed = range.min != IntRange().min || range.max != IntRange().max;
  std::string meaning(range.meaning);
  if (plain && narrowed) meaning.append(" ").append(limits);
  if (text.empty()) return "is empty, not " + meaning;
  if (AmbiguousOctal(text, base))
    return "starts with 0, which C reads as octal and a settings file as decimal: write it "
           "without the 0, or in hex (0x...)";
  // `text` is expected to have been refused already, so if it reads as a number, the range must be
  // the reason.
  if (plain && ReadNumber(text, base)) return "is out of range " + limits;
  return "is not " + meaning;
}

}  // namespace

std::optional<int> ParseWholeNumber(std::string_view text, const IntRange& range) {
  const std::optional<std::int64_t> value = ReadNumber(Trim(text), NumberBase::kDecimal);
  // The range is checked in 64 bits before the cast. "99999999999999" reads as the cap 2^40, which
  // is beyond any int limit and so is refused rather than cut short.
  if (!value || *value < range.min || *value > range.max) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<std::int64_t> ParseNumberOrHex(std::string_view text, const WideRange& range) {
  const std::optional<std::int64_t> value = ReadNumber(Trim(text), NumberBase::kDecimalOrHex);
  // The limits must stay below the cap of 2^40, or an overlong number would pass as the cap
  // itself.
  if (!value || *value < range.min || *value > range.max) return std::nullopt;
  return value;
}

std::string NumberOrHexRefusal(std::string_view text, const WideRange& range) {
  return Refusal(Trim(text), NumberBase::kDecimalOrHex, range);
}

std::string_view WithoutComment(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    // The start of the value counts as after a blank, so "; MB" alone reads as empty. "200 ; MB"
    // gives "200", while "a;b" stays whole.
    const bool after_blank = i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t';
    if ((value[i] == ';' || value[i] == '#') && after_blank) return Trim(value.substr(0, i));
  }
  return Trim(value);
}

int NumericSettings::Get(std::string_view section, std::string_view key, int default_value,
                         const IntRange& range) {
  const WideRange wide{range.min, range.max, range.meaning};
  // The cast loses nothing: Read returns either the int default or a number within limits that are
  // ints themselves.
  return static_cast<int>(Read(section, key, default_value, NumberBase::kDecimal, wide));
}

std::int64_t NumericSettings::GetNumberOrHex(std::string_view section, std::string_view key,
                                             std::int64_t default_value, const WideRange& range) {
  return Read(section, key, default_value, NumberBase::kDecimalOrHex, range);
}

std::int64_t NumericSettings::Read(std::string_view section, std::string_view key,
                                   std::int64_t default_value, NumberBase base,
                                   const WideRange& range) {
  const std::optional<std::string> text = ini_.Find(section, key);
  if (!text) {
    // Find gives nullopt for a missing key and an unreadable file alike, so the file is read once
    // more to tell them apart. The flag keeps one bad file from adding a message for each setting.
    const std::string problem = ini_.ReadProblem();
    if (!problem.empty() && !told_unreadable_) refusals_.push_back(problem);
    told_unreadable_ = told_unreadable_ || !problem.empty();
    return default_value;
  }
  const std::string_view number = WithoutComment(*text);
  const std::optional<std::int64_t> value = ReadNumber(number, base);
  if (value && *value >= range.min && *value <= range.max) return *value;
  // The message quotes the value with its comment, as the user will find it in the file, but the
  // reason is worked out from the number alone.
  refusals_.push_back(std::string(key) + "=" + *text + " in [" + std::string(section) + "] of " +
                      file_name_ + " " + Refusal(number, base, range));
  return default_value;
}

std::string IniFile::ReadProblem() const {
  IniText text;
  const std::error_code error = ReadText(path_, text);
  if (!error) return {};
  if (error != std::errc::illegal_byte_sequence)
    return path_.string() + " cannot be read: " + error.message();
  const std::string name(EncodingName(text.encoding));
  return path_.string() + " starts with the byte-order mark of " + name + " but is not " + name +
         " text; it is not read, and not written";
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view default_value) const {
  return Find(section, key).value_or(std::string(default_value));
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  IniText text;
  if (ReadText(path_, text)) return std::nullopt;
  KeyPlace place = Locate(text, section, key);
  if (!place.key_line) return std::nullopt;
  // Copied into a string because the view points into `text`, which ends with this call.
  return std::string(Unquote(Classify(text.lines[*place.key_line]).value));
}

std::vector<std::pair<std::string, std::string>> IniFile::GetSection(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  IniText text;
  if (ReadText(path_, text)) return entries;
  bool in_section = false;
  for (const std::string& line : text.lines) {
    LineKind kind = Classify(line);
    if (kind.type == LineKind::kSection) {
      // The flag is set anew at each header, so keys from repeated copies of the section are
      // gathered too.
      in_section = SameName(kind.name, section);
    } else if (in_section && kind.type == LineKind::kKey) {
      bool seen = false;
      for (const auto& entry : entries) seen = seen || SameName(entry.first, kind.name);
      if (!seen) entries.emplace_back(std::string(kind.name), std::string(Unquote(kind.value)));
    }
  }
  return entries;
}

namespace {

// True when the key's `line` reads as `value` already: the line is kept as the user wrote it,
// quotes and a comment after a number included.
bool HoldsValue(std::string_view line, std::string_view value) {
  const std::string_view held = Unquote(Classify(line).value);
  // The comment is ignored only when `value` is a number: writing 200 keeps "200 ; MB", but
  // writing "red" replaces "red ; warm". The comparison is by text, so "0200" is replaced by
  // "200".
  return held == value || (ParseWholeNumber(value) && WithoutComment(held) == value);
}

}  // namespace

std::error_code IniFile::WriteString(std::string_view section, std::string_view key,
                                     std::string_view value) const {
  // Tested before the lock is taken, so a refused entry creates no file, not even the side file.
  if (!WritableEntry(section, key, value)) return std::make_error_code(std::errc::invalid_argument);
  // Held until the function returns, so the reading, the edit and the replacement are one step to
  // other writers. Reading before the lock could drop a key that another writer had just added.
  WriteLock lock(path_);
  if (lock.Error()) return lock.Error();
  IniText text;
  if (std::error_code error = ReadText(path_, text)) return error;
  std::string line = std::string(Trim(key)) + "=" + std::string(value);
  KeyPlace place = Locate(text, section, key);
  // Leaves without rewriting, so a value already in place costs no replacement of the file.
  if (place.key_line && HoldsValue(text.lines[*place.key_line], value)) return {};
  if (place.key_line) {
    text.lines[*place.key_line] = std::move(line);
  } else if (place.section_line) {
    text.lines.insert(text.lines.begin() + std::ptrdiff_t(place.insert_at), std::move(line));
  } else {
    // Reached for a missing or empty file as well, which ReadText gives as no lines; the header
    // must come before its key.
    text.lines.push_back(std::string("[").append(Trim(section)).append("]"));
    text.lines.push_back(std::move(line));
  }
  const std::optional<std::string> bytes = EncodeIniText(JoinLines(text), text.encoding);
  // Encoding is finished before the file is touched, so a value that is not valid UTF-8 leaves a
  // UTF-16 file as it was.
  if (!bytes) return std::make_error_code(std::errc::illegal_byte_sequence);
  return ReplaceFileContent(path_, *bytes);
}

std::error_code IniFile::WriteInt(std::string_view section, std::string_view key, int value) const {
  // The text has no '+' and no leading zeros, the form HoldsValue compares with.
  return WriteString(section, key, std::to_string(value));
}

}  // namespace qn
