#include "tracelens/capture/config/shared_ini.h"

#include "jotline/jotline.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"

namespace qn {

namespace {

// One numeric read of the shared file by `get`, its refusal logged and handed to `refusal`.
template <typename Get>
auto ReadSharedNumber(std::string* refusal, Get get) {
  const IniFile ini(SharedIniPath());
  NumericSettings numbers(ini);
  const auto value = get(numbers);
  LogSettingRefusals(numbers.Refusals());
  if (refusal && !numbers.Refusals().empty()) *refusal = numbers.Refusals().front();
  return value;
}

}  // namespace

std::string SharedIniPath() { return GetExeDir() + std::string(kSharedIniName); }

int ReadSharedInt(const SharedIniKey& key, const IntRange& range, std::string* refusal) {
  // The table's defaults are whole numbers for every integer key.
  const int fallback = ParseWholeNumber(key.default_value).value_or(0);
  return ReadSharedNumber(refusal, [&](NumericSettings& numbers) {
    return numbers.Get(key.section, key.key, fallback, range);
  });
}

std::int64_t ReadSharedNumberOrHex(const SharedIniKey& key, const WideRange& range,
                                   std::string* refusal) {
  const std::int64_t fallback = ParseNumberOrHex(key.default_value, range).value_or(0);
  return ReadSharedNumber(refusal, [&](NumericSettings& numbers) {
    return numbers.GetNumberOrHex(key.section, key.key, fallback, range);
  });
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

}  // namespace qn
