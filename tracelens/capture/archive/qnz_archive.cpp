// The ".qnz" layout: see qnz_archive.h.
#include "tracelens/capture/archive/qnz_archive.h"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace qn {
namespace {

constexpr const char* kArchivePrefix = "qnl";
constexpr const char* kStoreExtension = ".qnl";
constexpr const char* kArchiveExtension = ".qnz";
// More archives than this in one second means something else is wrong.
constexpr int kMaxSameSecondArchives = 1000;

// Claims a free "qnl<stamp>[_n]" in `capture_folder` by creating its folder; creating the
// folder is the atomic step, so two packers never pick the same name.
bool ClaimBaseName(const fs::path& capture_folder, const std::string& stamp, std::string& base) {
  for (int n = 0; n < kMaxSameSecondArchives; ++n) {
    base = kArchivePrefix + stamp + (n ? "_" + std::to_string(n) : "");
    std::error_code ec;
    if (fs::exists(capture_folder / (base + kArchiveExtension), ec) || ec) continue;
    if (fs::create_directory(capture_folder / base, ec)) return true;
  }
  return false;
}

}  // namespace

std::string QnzStamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

StoreArchive PackStoreArchive(const fs::path& store_file, const fs::path& capture_folder,
                              std::time_t when, const ZipFolderHelper& helper) {
  std::error_code ec;
  if (!fs::is_regular_file(store_file, ec) || !FolderExists(capture_folder))
    return {ArchiveStatus::kBadArgument, {}, {}};
  std::string base;
  if (!ClaimBaseName(capture_folder, QnzStamp(when), base))
    return {ArchiveStatus::kCreateFolderFailed, {}, {}};
  const fs::path folder = capture_folder / base;
  const fs::path inner_store = folder / (base + kStoreExtension);
  const fs::path archive = capture_folder / (base + kArchiveExtension);

  fs::rename(store_file, inner_store, ec);
  if (ec) {
    fs::remove(folder, ec);
    return {ArchiveStatus::kReadFailed, {}, {}};
  }
  const ArchiveStatus status = helper.PackFolder(folder, archive);
  if (status != ArchiveStatus::kOk) {
    fs::rename(inner_store, store_file, ec);
    if (!ec) fs::remove(folder, ec);  // only once the store is back where it was
    return {status, {}, {}};
  }
  return {ArchiveStatus::kOk, archive, folder};
}

}  // namespace qn
