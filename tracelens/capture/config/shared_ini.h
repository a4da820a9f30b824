// Reads and writes of the shared configuration file in the program folder, by the key table.
// Every call opens the file afresh, so a value another program wrote is seen at the next read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/ini_file.h"

#include "tracelens/capture/config/shared_ini_keys.h"

namespace qn {

// GetExeDir() + "qnDownLoadCfg.ini".
std::string SharedIniPath();

// An integer key: its value, or the table's default when the key is missing. A value that is
// no whole number in `range` is refused: the default is read, the refusal (naming the key, its
// section, the value and the file) goes to the application log and, when given, `refusal`.
int ReadSharedInt(const SharedIniKey& key, const IntRange& range = {},
                  std::string* refusal = nullptr);
// The same for a key whose writer may write hex (WideRange).
std::int64_t ReadSharedNumberOrHex(const SharedIniKey& key, const WideRange& range,
                                   std::string* refusal = nullptr);
// The same reads for a program that tells its refusals itself: a refusal is appended to
// `refusals`, not logged.
int ReadSharedInt(const SharedIniKey& key, const IntRange& range,
                  std::vector<std::string>& refusals);
std::int64_t ReadSharedNumberOrHex(const SharedIniKey& key, const WideRange& range,
                                   std::vector<std::string>& refusals);
std::string ReadSharedString(const SharedIniKey& key);
std::error_code WriteSharedInt(const SharedIniKey& key, int value);
std::error_code WriteSharedString(const SharedIniKey& key, std::string_view value);

// sysCfg delCatch: not 0 keeps a capture or work folder that would be deleted. A refused value
// keeps it too: nothing is deleted on a setting nobody can read.
bool KeepFoldersToDelete();

// One application-log line for each refused setting.
void LogSettingRefusals(const std::vector<std::string>& refusals);

// The refusals as one text, a line each, closed by what the program does about them: a
// program that refused a setting stops rather than run on a default the user did not choose.
std::string RefusedSettingsText(const std::vector<std::string>& refusals);

}  // namespace qn
