// What every Flashpad page shares: the library's table, the program folder, the last paths
// (owned by the main dialog) and how a page tells the user something.
#pragma once

#include <string>

#include "flashtools/flashpad/flashpad_settings.h"
#include "platform/flashcore/flashcore_library.h"
#include "tracelens/ui/dialog_prompt.h"

namespace qn {

struct FlashpadContext {
  FlashcoreApi api;
  std::string folder;  // the program folder, ending with '/'
  DefaultPaths* paths = nullptr;
  DialogPrompt prompt;
};

}  // namespace qn
