#include "tracelens/shell/command_rules.h"

#include "tracelens/shell/command_ids.h"

namespace qn {

namespace {

// Commands that change or read the store underneath a running capture.
constexpr int kIdleOnly[] = {cmd::kFileStoreSetting, cmd::kExportByAir,
                             cmd::kExportByString,   cmd::kSplit,
                             cmd::kOpenFile,         cmd::kParsingLibrary};

bool IsIdleOnly(int id) {
  for (int idle_id : kIdleOnly) {
    if (idle_id == id) return true;
  }
  return false;
}

}  // namespace

CommandState CommandStateOf(int id, const FrameState& state) {
  CommandState result;
  if (IsIdleOnly(id)) {
    result.enabled = !state.connected;
  } else if (id == cmd::kSwitchDb) {
    result.enabled = !state.mini;  // a store is rebuilt only from a full decode library
  } else if (id == cmd::kCloseUeHeart) {
    result.checkable = true;
    result.checked = !state.heartbeat;
  } else if (id == cmd::kSaveAs) {
    result.enabled = state.saveable;
  } else if (id == cmd::kReset) {
    result.enabled = state.connected;
  } else if (id >= cmd::kLookFirst && id <= cmd::kLookLast) {
    result.checkable = true;
    result.checked = id == state.app_look;
  }
  return result;
}

}  // namespace qn
