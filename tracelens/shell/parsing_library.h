// The "Parsing library" choice: switching the decode library to another 3GPP release.
// The new choice is written to "qnDownLoadCfg.ini" (`DownInfo` `DownType` 2 for Release13, else
// 1, and `ReleaseVer3GPP`) before the library is loaded, because the loader and the dictionary
// read it there. A load that fails puts the previous ini values back, loads the previous
// library again and tells the user, so the viewer never runs on with no valid library while
// the ini names one it could not load.
#pragma once

#include <functional>

#include "tracelens/ui/user_prompt.h"

namespace qn {

enum class LibrarySwitch {
  kCancelled,  // the user said no: nothing was written
  kSwitched,   // the chosen release is loaded
  kRestored,   // the chosen release failed; the previous one is back in the ini and loaded
};

// Loads the decode library named in the ini (and rereads the dictionary); true on success.
using LibraryReload = std::function<bool()>;

// `current` and `chosen` are combo indices (0 Release13, 1 Release14, 2 Master). The caller
// shows `current` in the combo again unless the result is kSwitched.
LibrarySwitch SwitchParsingLibrary(int current, int chosen, UserPrompt& prompt,
                                   const LibraryReload& reload);

}  // namespace qn
