#include "tracelens/capture/store/store_names.h"

#include <cstdio>

namespace qn {
namespace {

std::tm LocalTime(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  return tm;
}

}  // namespace

std::string StoreFolderPath(std::string root) {
  if (!root.empty() && root.back() != '/') root += '/';
  if (root.find(kStoreFolderName) == std::string::npos) root += kStoreFolderName;
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

std::string NewStoreName(std::string_view prefix, std::time_t when) {
  const std::tm tm = LocalTime(when);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return std::string(prefix) + stamp + std::string(kStoreExtension);
}

std::string CaptureFolderName(std::string_view capture_name, std::time_t when) {
  const std::tm tm = LocalTime(when);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d%02d%02d", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return std::string(capture_name) + stamp;
}

}  // namespace qn
