#include "platform/ini_file.h"

#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace qn {
namespace {

struct IniText {
  std::vector<std::string> lines;  // without their line ends
  bool crlf = false;               // the file's line-end style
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

LineKind Classify(std::string_view line) {
  std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';') return {};
  if (text.front() == '[') {
    std::string_view inner = text.substr(1);
    return {LineKind::kSection, Trim(inner.substr(0, inner.find(']'))), {}};
  }
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  return {LineKind::kKey, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

IniText SplitLines(const std::string& content) {
  IniText text;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    bool had_cr = !line.empty() && line.back() == '\r';
    if (had_cr) line.pop_back();
    if (text.lines.empty()) text.crlf = had_cr;
    text.lines.push_back(std::move(line));
    start = end + 1;
  }
  return text;
}

std::string JoinLines(const IniText& text) {
  std::string content;
  for (const std::string& line : text.lines) {
    content += line;
    content += text.crlf ? "\r\n" : "\n";
  }
  return content;
}

// Reads the whole file. A missing file is an empty text; other failures are errors.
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
      std::error_code error(errno, std::generic_category());
      close(fd);
      return error;
    }
    content.append(buffer, std::size_t(n));
  }
  close(fd);
  text = SplitLines(content);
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
      in_first = in_section && !place.section_line;
      if (in_first) place.section_line = i, place.insert_at = i + 1;
    } else if (in_section && kind.type == LineKind::kKey) {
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
  if (Trim(section).empty() || section.find(']') != section.npos) return false;
  std::string_view name = Trim(key);
  return !name.empty() && name.find('=') == name.npos && name.front() != '[' && name.front() != ';';
}

// Holds an exclusive flock on "<path>.lock" for its lifetime.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& path) {
    std::filesystem::path lock_path = path;
    lock_path += ".lock";
    fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error_ = std::error_code(errno, std::generic_category());
      return;
    }
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(IniFile::kLockWaitMs);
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

  const std::error_code& Error() const { return error_; }

 private:
  int fd_ = -1;
  std::error_code error_;
};

}  // namespace

int ParseProfileInt(std::string_view value, int default_value) {
  std::string_view text = Trim(value);
  if (text.empty()) return default_value;
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::uint32_t result = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    result = result * 10u + std::uint32_t(text[i] - '0');
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view default_value) const {
  IniText text;
  if (ReadText(path_, text)) return std::string(default_value);
  KeyPlace place = Locate(text, section, key);
  if (!place.key_line) return std::string(default_value);
  return std::string(Unquote(Classify(text.lines[*place.key_line]).value));
}

int IniFile::GetInt(std::string_view section, std::string_view key, int default_value) const {
  IniText text;
  if (ReadText(path_, text)) return default_value;
  KeyPlace place = Locate(text, section, key);
  if (!place.key_line) return default_value;
  return ParseProfileInt(Unquote(Classify(text.lines[*place.key_line]).value), default_value);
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
      in_section = SameName(kind.name, section);
    } else if (in_section && kind.type == LineKind::kKey) {
      bool seen = false;
      for (const auto& entry : entries) seen = seen || SameName(entry.first, kind.name);
      if (!seen) entries.emplace_back(std::string(kind.name), std::string(Unquote(kind.value)));
    }
  }
  return entries;
}

std::error_code IniFile::WriteString(std::string_view section, std::string_view key,
                                     std::string_view value) const {
  if (!WritableEntry(section, key, value)) return std::make_error_code(std::errc::invalid_argument);
  WriteLock lock(path_);
  if (lock.Error()) return lock.Error();
  IniText text;
  if (std::error_code error = ReadText(path_, text)) return error;
  std::string line = std::string(Trim(key)) + "=" + std::string(value);
  KeyPlace place = Locate(text, section, key);
  if (place.key_line) {
    text.lines[*place.key_line] = std::move(line);
  } else if (place.section_line) {
    text.lines.insert(text.lines.begin() + std::ptrdiff_t(place.insert_at), std::move(line));
  } else {
    text.lines.push_back(std::string("[").append(Trim(section)).append("]"));
    text.lines.push_back(std::move(line));
  }
  return ReplaceFileContent(path_, JoinLines(text));
}

std::error_code IniFile::WriteInt(std::string_view section, std::string_view key, int value) const {
  return WriteString(section, key, std::to_string(value));
}

}  // namespace qn
