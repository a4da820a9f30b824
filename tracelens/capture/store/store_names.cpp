/*
 * Builds the names of capture folders and store files from local time and reserves store names on
 * disk. TakeNextStoreName remembers the last time and name per folder in one process-wide map, and
 * steps forward second by second until a name is later and free. CaptureFolderName and
 * IsCaptureFolderOf share CleanCaptureName, so a folder is recognised by the same spelling it was
 * made with.
 */
#include "tracelens/capture/store/store_names.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/display_text.h"

namespace qn {
namespace {

// localtime_r fills the caller's own struct, so concurrent callers do not share a result.
std::tm LocalTime(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  return tm;
}

// Per capture folder, the last time TakeNextStoreName took and the name it gave.
struct LastStoreName {
  std::time_t when = 0;
  std::string name;
};
struct LastStoreTimes {
  std::mutex mutex;  // guards by_folder
  std::map<std::string, LastStoreName> by_folder;
};

LastStoreTimes& Last() {
  static LastStoreTimes last;
  return last;
}

}  // namespace

// "/data" and "/data/QnTracelens" both give "/data/QnTracelens/"; an empty root gives the relative
// "QnTracelens/".
std::string StoreFolderPath(std::string root) {
  if (!root.empty() && root.back() != '/') root += '/';
  if (root.find(kStoreFolderName) == std::string::npos) root += kStoreFolderName;
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

std::string NewStoreName(std::string_view prefix, std::time_t when) {
  const std::tm tm = LocalTime(when);
  char stamp[32];
  // Fixed widths make text order follow time order. tm counts years from 1900 and months from 0,
  // so tm_year 125 and tm_mon 2 print as 202503.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return std::string(prefix) + stamp + std::string(kStoreExtension);
}

std::string TakeNextStoreName(const std::string& folder, std::time_t now, std::error_code& ec) {
  LastStoreTimes& times = Last();
  std::lock_guard lock(times.mutex);
  auto [last, first_in_folder] = times.by_folder.try_emplace(folder);
  // With 1000 as the last time taken and now also 1000, the search starts at 1001. The lock is
  // held until the file is made, so two threads cannot pick the same second.
  std::time_t when = first_in_folder ? now : std::max(now, last->second.when + 1);
  for (;; ++when) {
    std::string name = NewStoreName(kStorePrefix, when);
    // Compared by name too: when the clock falls back an hour, a later time can give an
    // earlier local name.
    if (!first_in_folder && name <= last->second.name) continue;
    const std::string stem = name.substr(0, name.size() - kStoreExtension.size());
    if (!StemFree(folder, stem)) continue;
    if (!TakeStoreStem(folder, stem, ec)) {
      // Not made: the folder refuses the file, unless a racer took the stem meanwhile.
      if (ec && ec != std::errc::file_exists) return {};
      continue;
    }
    last->second = {when, name};
    ec.clear();
    return name;
  }
}

std::string CleanCaptureName(std::string_view capture_name) {
  std::string name(capture_name.substr(0, TextCutLength(capture_name, kMaxCaptureName)));
  for (char& c : name) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative, fall below 0x20 and
    // be replaced.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) c = '_';
  }
  if (!name.empty() && name.front() == '.') name.front() = '_';
  return name;
}

std::string CaptureFolderName(std::string_view capture_name, std::time_t when) {
  const std::tm tm = LocalTime(when);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d%02d%02d", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return CleanCaptureName(capture_name) + stamp;
}

bool IsCaptureFolderOf(std::string_view folder_name, std::string_view capture_name) {
  constexpr std::size_t kStampDigits = 10;
  const std::string prefix = CleanCaptureName(capture_name) + "_";
  // The exact length keeps capture "a" from claiming "a_b_0102030405", which also starts with
  // "a_".
  if (folder_name.size() != prefix.size() + kStampDigits || !folder_name.starts_with(prefix))
    return false;
  return std::all_of(folder_name.begin() + prefix.size(), folder_name.end(),
                     [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace qn
