/*
 * Two ini files are read and written here through tables that pair each key with a member pointer,
 * so one loop serves a whole section. Every call builds its own IniFile by appending the file name
 * to the folder, which must therefore end in a separator.
 */
#include "flashtools/flashpad/flashpad_settings.h"

#include <utility>

#include "platform/ini_file.h"

namespace qn {
namespace {

constexpr const char* kMergeInfo = "MergeInfo";
constexpr const char* kDownInfo = "DownInfo";
// Counted in bytes and applied on loading only: a 600-byte path is handed to the ini file whole
// and comes back as its first 511 bytes.
constexpr std::size_t kMaxPathChars = 511;

// The eight keys with their members, in file order.
constexpr std::pair<const char*, std::string DefaultPaths::*> kPathKeys[] = {
    {"DownFile", &DefaultPaths::DownFile},   {"MergeFolder", &DefaultPaths::MergeFolder},
    {"MergeFile", &DefaultPaths::MergeFile}, {"SplitFolder", &DefaultPaths::SplitFolder},
    {"SplitFile", &DefaultPaths::SplitFile}, {"OldImage", &DefaultPaths::OldImage},
    {"NewImage", &DefaultPaths::NewImage},   {"DiffFile", &DefaultPaths::DiffFile},
};

// The keys of [DownInfo] read, with their members.
constexpr std::pair<const char*, int DownInfoSettings::*> kDownInfoKeys[] = {
    {"UseSel", &DownInfoSettings::UseSel},
    {"AotuRun", &DownInfoSettings::AotuRun},
    {"EraseNv", &DownInfoSettings::EraseNv},
    {"EraseRf", &DownInfoSettings::EraseRf},
    {"EnableUseSel", &DownInfoSettings::EnableUseSel},
    {"EnableNV", &DownInfoSettings::EnableNV},
    {"EnableRfNv", &DownInfoSettings::EnableRfNv},
    {"EnableRun", &DownInfoSettings::EnableRun},
    {"PortIdx", &DownInfoSettings::PortIdx},
    {"DownType", &DownInfoSettings::DownType},
};

IniFile PathsFile(const std::string& folder) { return IniFile(folder + "DefaultPath.ini"); }

}  // namespace

DefaultPaths LoadDefaultPaths(const std::string& folder) {
  const IniFile ini = PathsFile(folder);
  DefaultPaths paths;
  for (const auto& [key, member] : kPathKeys) {
    std::string value = ini.GetString(kMergeInfo, key, "");
    if (value.size() > kMaxPathChars) value.resize(kMaxPathChars);
    paths.*member = std::move(value);
  }
  return paths;
}

void SaveDefaultPaths(const std::string& folder, const DefaultPaths& paths) {
  const IniFile ini = PathsFile(folder);
  for (const auto& [key, member] : kPathKeys) ini.WriteString(kMergeInfo, key, paths.*member);
}

DownInfoSettings LoadDownInfo(const std::string& folder, std::vector<std::string>* refusals) {
  const IniFile ini(DownloadConfigPath(folder));
  NumericSettings numbers(ini);
  DownInfoSettings s;
  // The member still holds its initialiser when it is passed as the default, so the struct stays
  // the one place that states defaults. CheckContent has no row in the table and keeps its 0.
  for (const auto& [key, member] : kDownInfoKeys) s.*member = numbers.Get(kDownInfo, key, s.*member);
  if (refusals) *refusals = numbers.Refusals();
  return s;
}

// The Enable keys and DownType are not in this list, so saving does not write them.
bool SaveDownInfo(const std::string& folder, const DownInfoSettings& s) {
  const IniFile ini(DownloadConfigPath(folder));
  const std::pair<const char*, int> values[] = {
      {"UseSel", s.UseSel},   {"AotuRun", s.AotuRun},           {"EraseNv", s.EraseNv},
      {"EraseRf", s.EraseRf}, {"CheckContent", s.CheckContent}, {"PortIdx", s.PortIdx}};
  bool ok = true;
  // WriteInt stands left of && so that one failed write does not skip the keys after it. It
  // returns true on failure, hence the negation.
  for (const auto& [key, value] : values) ok = !ini.WriteInt(kDownInfo, key, value) && ok;
  return ok;
}

}  // namespace qn
