// Test support shared by the test suites: a private temporary folder, a scoped environment
// variable, small file helpers, numbers read from a program's output and calendar times.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_folder.h"

namespace qn::testing {

// A TCP port of this process's own for a test's trace server: above the system's ephemeral
// ports (32768-60999), which the client sockets of the tests running beside it are given, at a
// place the process id picks, in `slot` (0..7: each test file that starts servers has its own).
inline int OwnServerPort(int slot) { return 61000 + static_cast<int>(getpid() % 500) * 8 + slot; }
// The COM number whose trace server listens on OwnServerPort(slot) (23323 + COM).
inline int OwnServerCom(int slot) { return OwnServerPort(slot) - 23323; }

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qn-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as a string ending with '/'.
  std::string Dir() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

// Sets (or with nullopt, removes) an environment variable; restores it at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    {
      std::lock_guard lock(EnvironmentMutex());
      if (const char* old = getenv(name)) old_ = old;
    }
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Under the lock the program's own environment readings take: a log writer thread may be
  // reading the program folder meanwhile.
  void Apply(const std::optional<std::string>& value) {
    std::lock_guard lock(EnvironmentMutex());
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  std::string name_;
  std::optional<std::string> old_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes `content` to `path`, making its folder first.
inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The whole number right after the first `label` in `text`; -1 without the label.
inline long long NumberAfter(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size());
}

// The whole number right before the last `label` in `text` ("12 rows" for " rows"); -1 without
// the label or a number before it.
inline long long LastNumberBefore(const std::string& text, const std::string& label) {
  const auto end = text.rfind(label);
  if (end == std::string::npos) return -1;
  auto begin = end;
  while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
  return begin == end ? -1 : std::atoll(text.c_str() + begin);
}

// A broken-down time as written on a calendar (month 1 to 12), daylight saving not in force.
inline std::tm CalendarTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return when;
}

// What a user may leave where a file is read: a FIFO (an open for reading waits for a writer)
// and a link to /dev/zero (a read never ends). `make` puts it at the path; false when it could
// not.
struct NotRegularFile {
  const char* name;
  bool (*make)(const std::filesystem::path& path);
};
inline const NotRegularFile kNotRegularFiles[] = {
    {"FIFO", [](const std::filesystem::path& path) { return mkfifo(path.c_str(), 0600) == 0; }},
    {"link to /dev/zero",
     [](const std::filesystem::path& path) {
       std::error_code error;
       std::filesystem::create_symlink("/dev/zero", path, error);
       return !error;
     }},
};

}  // namespace qn::testing
