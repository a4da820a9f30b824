#include "tracelens/capture/config/shared_ini.h"

#include "jotline/jotline.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"

namespace qn {

std::string SharedIniPath() { return GetExeDir() + std::string(kSharedIniName); }

int ReadSharedInt(const SharedIniKey& key, const IntRange& range, std::string* refusal) {
  std::vector<std::string> refusals;
  const int value = ReadSharedInt(key, range, refusals);
  LogSettingRefusals(refusals);
  if (refusal && !refusals.empty()) *refusal = refusals.front();
  return value;
}

int ReadSharedInt(const SharedIniKey& key, const IntRange& range,
                  std::vector<std::string>& refusals) {
  const IniFile ini(SharedIniPath());
  NumericSettings numbers(ini);
  // The table's defaults are whole numbers for every integer key.
  const int value =
      numbers.Get(key.section, key.key, ParseWholeNumber(key.default_value).value_or(0), range);
  refusals.insert(refusals.end(), numbers.Refusals().begin(), numbers.Refusals().end());
  return value;
}

std::string ReadSharedString(const SharedIniKey& key) {
  return IniFile(SharedIniPath()).GetString(key.section, key.key, key.default_value);
}

std::error_code WriteSharedInt(const SharedIniKey& key, int value) {
  return IniFile(SharedIniPath()).WriteInt(key.section, key.key, value);
}

std::error_code WriteSharedString(const SharedIniKey& key, std::string_view value) {
  return IniFile(SharedIniPath()).WriteString(key.section, key.key, value);
}

bool KeepFoldersToDelete() {
  std::string refusal;
  return ReadSharedInt(SharedKey("sysCfg", "delCatch"), {}, &refusal) != 0 || !refusal.empty();
}

void LogSettingRefusals(const std::vector<std::string>& refusals) {
  for (const std::string& refusal : refusals) WriteJotlineText(refusal);
}

std::string RefusedSettingsText(const std::vector<std::string>& refusals) {
  std::string text;
  for (const std::string& refusal : refusals) text += refusal + "\n";
  return text + "Nothing was started: correct the setting and start the program again.";
}

}  // namespace qn
