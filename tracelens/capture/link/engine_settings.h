// The numeric settings the capture engine runs on, checked before a program starts it. A
// refused value reads as a default nobody chose (a cyclic deletion the user switched off, a
// size that splits every store), so a program that finds one stops before it captures, opens
// or deletes anything, and names each refused value.
#pragma once

#include <string>
#include <vector>

#include "tracelens/capture/config/app_config.h"

namespace qn {

// One message per refused value, in reading order: the store options and column layout that
// `config` loaded, the decode library's settings and sysCfg delCatch.
std::vector<std::string> EngineSettingRefusals(const CAppConfig& config);

}  // namespace qn
