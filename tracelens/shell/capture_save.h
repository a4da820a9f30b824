// Where a finished capture is saved: the "save log file" dialog proposes
// <prefix>LogFile<local time %Y%m%d%H%M%S>; the store makes the chosen folder and moves the
// capture's files into it.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace qn {

class UserPrompt;

std::string CaptureSaveName(const std::string& prefix, std::time_t now);
// The chosen target folder; nullopt when the user cancelled.
std::optional<std::string> ChooseCaptureTarget(UserPrompt& prompt, const std::string& prefix);

}  // namespace qn
