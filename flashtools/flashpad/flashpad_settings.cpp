#include "flashtools/flashpad/flashpad_settings.h"

#include <utility>

#include "platform/ini_file.h"

namespace qn {
namespace {

constexpr const char* kMergeInfo = "MergeInfo";
constexpr const char* kDownInfo = "DownInfo";
constexpr std::size_t kMaxPathChars = 511;

// The eight keys with their members, in file order.
constexpr std::pair<const char*, std::string DefaultPaths::*> kPathKeys[] = {
    {"DownFile", &DefaultPaths::DownFile},   {"MergeFolder", &DefaultPaths::MergeFolder},
    {"MergeFile", &DefaultPaths::MergeFile}, {"SplitFolder", &DefaultPaths::SplitFolder},
    {"SplitFile", &DefaultPaths::SplitFile}, {"OldImage", &DefaultPaths::OldImage},
    {"NewImage", &DefaultPaths::NewImage},   {"DiffFile", &DefaultPaths::DiffFile},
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

DownInfoSettings LoadDownInfo(const std::string& folder) {
  const IniFile ini(DownloadConfigPath(folder));
  DownInfoSettings s;
  s.UseSel = ini.GetInt(kDownInfo, "UseSel", s.UseSel);
  s.AotuRun = ini.GetInt(kDownInfo, "AotuRun", s.AotuRun);
  s.EraseNv = ini.GetInt(kDownInfo, "EraseNv", s.EraseNv);
  s.EraseRf = ini.GetInt(kDownInfo, "EraseRf", s.EraseRf);
  s.EnableUseSel = ini.GetInt(kDownInfo, "EnableUseSel", s.EnableUseSel);
  s.EnableNV = ini.GetInt(kDownInfo, "EnableNV", s.EnableNV);
  s.EnableRfNv = ini.GetInt(kDownInfo, "EnableRfNv", s.EnableRfNv);
  s.EnableRun = ini.GetInt(kDownInfo, "EnableRun", s.EnableRun);
  s.PortIdx = ini.GetInt(kDownInfo, "PortIdx", s.PortIdx);
  s.DownType = ini.GetInt(kDownInfo, "DownType", s.DownType);
  return s;
}

bool SaveDownInfo(const std::string& folder, const DownInfoSettings& s) {
  const IniFile ini(DownloadConfigPath(folder));
  const std::pair<const char*, int> values[] = {
      {"UseSel", s.UseSel},   {"AotuRun", s.AotuRun},           {"EraseNv", s.EraseNv},
      {"EraseRf", s.EraseRf}, {"CheckContent", s.CheckContent}, {"PortIdx", s.PortIdx}};
  bool ok = true;
  for (const auto& [key, value] : values) ok = !ini.WriteInt(kDownInfo, key, value) && ok;
  return ok;
}

}  // namespace qn
