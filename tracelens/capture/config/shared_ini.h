// Reads and writes of the shared configuration file in the program folder, by the key table.
// Every call opens the file afresh, so a value another program wrote is seen at the next read.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "tracelens/capture/config/shared_ini_keys.h"

namespace qn {

// GetExeDir() + "qnDownLoadCfg.ini".
std::string SharedIniPath();

int ReadSharedInt(const SharedIniKey& key);
std::string ReadSharedString(const SharedIniKey& key);
std::error_code WriteSharedInt(const SharedIniKey& key, int value);
std::error_code WriteSharedString(const SharedIniKey& key, std::string_view value);

}  // namespace qn
