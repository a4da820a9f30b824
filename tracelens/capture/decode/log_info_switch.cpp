#include "tracelens/capture/decode/log_info_switch.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/program_folder.h"

namespace qn {
namespace {

bool IsSafeVersionChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_' || c == '-' || c == '+';
}

// Copies through a sibling and a rename, so the dictionary never reads half a file.
bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(from, ec)) return false;
  std::filesystem::path partial = to;
  partial += ".part" + std::to_string(::getpid());
  if (!std::filesystem::copy_file(from, partial,
                                  std::filesystem::copy_options::overwrite_existing, ec)) {
    return false;
  }
  std::filesystem::rename(partial, to, ec);
  if (ec) std::filesystem::remove(partial, ec);
  return !ec;
}

}  // namespace

bool IsSafeVersionFolderName(std::string_view version) {
  if (version.empty() || version.size() > kMaxVersionFolderName || version.front() == '.') {
    return false;
  }
  for (const char c : version) {
    if (!IsSafeVersionChar(c)) return false;
  }
  return true;
}

LogInfoSwitchResult SwitchLogInfoVersion(CDecodeDict& dict,
                                         const std::filesystem::path& program_dir,
                                         std::string_view version) {
  LogInfoSwitchResult result;
  if (dict.LogInfoVersion() == version) {
    result.confirmed = true;
    return result;
  }
  if (!IsSafeVersionFolderName(version)) {
    result.refused = true;
    return result;
  }
  // The shipped file of the program folder stays as installed: the version's file becomes
  // the active one in the data folder.
  const std::filesystem::path active = dict.ActiveLogInfoPath();
  result.copied = MakeDirPath(active.parent_path()) &&
                  ReplaceFile(program_dir / version / kLogInfoFileName, active);
  dict.LoadLogInfo();
  result.confirmed = dict.LogInfoVersion() == version;
  return result;
}

}  // namespace qn
