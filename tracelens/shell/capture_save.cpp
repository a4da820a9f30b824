/*
 * Proposes a time-stamped name in a save dialog and returns the user's choice.
 */
#include "tracelens/shell/capture_save.h"

#include "tracelens/ui/user_prompt.h"

namespace qn {

std::string CaptureSaveName(const std::string& prefix, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // With prefix "A", 5 March 2024 at 14:07:09 gives "ALogFile20240305140709".
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  return prefix + "LogFile" + stamp;
}

std::optional<std::string> ChooseCaptureTarget(UserPrompt& prompt, const std::string& prefix) {
  return prompt.ChooseSaveFile("save log file", CaptureSaveName(prefix, std::time(nullptr)),
                               "Log File (*)");
}

}  // namespace qn
