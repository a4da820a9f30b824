#include "tracelens/capture/config/shared_ini.h"

#include "platform/ini_file.h"
#include "platform/program_folder.h"

namespace qn {

std::string SharedIniPath() { return GetExeDir() + std::string(kSharedIniName); }

int ReadSharedInt(const SharedIniKey& key) {
  return IniFile(SharedIniPath())
      .GetInt(key.section, key.key, ParseProfileInt(key.default_value, 0));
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

}  // namespace qn
