#include "imgfuse/merge_config.h"

#include <optional>
#include <utility>

#include "imgfuse/user_data_protection.h"
#include "jotline/jotline.h"
#include "platform/display_text.h"
#include "platform/ini_file.h"

namespace qn {
namespace {

// The private-profile reads of these texts went into a 512-character buffer.
constexpr std::size_t kMaxTextBytes = 511;

// The eight path texts with their members, in file order.
constexpr std::pair<const char*, std::string MergeConfig::*> kMergePaths[] = {
    {"DownFile", &MergeConfig::DownFile},   {"MergeFolder", &MergeConfig::MergeFolder},
    {"MergeFile", &MergeConfig::MergeFile}, {"SplitFolder", &MergeConfig::SplitFolder},
    {"SplitFile", &MergeConfig::SplitFile}, {"OldImage", &MergeConfig::OldImage},
    {"NewImage", &MergeConfig::NewImage},   {"DiffFile", &MergeConfig::DiffFile},
};

std::string ReadText(const IniFile& ini, const char* key) {
  std::string value = ini.GetString(kMergeInfoSection, key, "");
  value.resize(Utf8CutLength(value, kMaxTextBytes));
  return value;
}

// The code held by a stored Decode value: a sealed value opened, a clear one as it stands.
std::string StoredCode(const std::string& stored, const std::string& path) {
  if (!IsProtectedForm(stored)) return stored;
  if (std::optional<std::string> code = UnprotectUserData(stored)) return *code;
  WriteJotline("%s: the remembered decode code cannot be opened by this user", path.c_str());
  return "";
}

}  // namespace

MergeConfig LoadMergeConfig(const std::string& folder) {
  const IniFile ini(folder + kMergeConfigFile);
  MergeConfig config;
  config.DownPort = ini.GetInt(kMergeInfoSection, "DownPort", config.DownPort);
  for (const auto& [key, member] : kMergePaths) config.*member = ReadText(ini, key);
  config.Decode = StoredCode(ReadText(ini, "Decode"), ini.Path().string());
  config.Remember = ini.GetInt(kMergeInfoSection, "Remember", config.Remember);
  return config;
}

bool SaveMergeConfig(const std::string& folder, const MergeConfig& config) {
  const IniFile ini(folder + kMergeConfigFile);
  bool saved = !ini.WriteInt(kMergeInfoSection, "DownPort", config.DownPort);
  for (const auto& [key, member] : kMergePaths) {
    saved = !ini.WriteString(kMergeInfoSection, key, config.*member) && saved;
  }
  saved = !ini.WriteInt(kMergeInfoSection, "Remember", config.Remember) && saved;
  std::string stored;
  if (config.Remember != 0 && !config.Decode.empty()) {
    const std::optional<std::string> sealed = ProtectUserData(config.Decode);
    if (!sealed)
      WriteJotline("%s: the decode code cannot be sealed, written empty", ini.Path().c_str());
    saved = sealed.has_value() && saved;
    stored = sealed.value_or("");
  }
  saved = !ini.WriteString(kMergeInfoSection, "Decode", stored) && saved;
  if (!saved) WriteJotline("%s not fully written", ini.Path().c_str());
  return saved;
}

}  // namespace qn
