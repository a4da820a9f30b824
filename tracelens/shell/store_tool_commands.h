// The ribbon's store tools "Split" and "SwitchDB": each opens its modal dialog, which tells
// its results through the frame's prompt.
#pragma once

#include "tracelens/ui/dialog_prompt.h"
#include "tracelens/ui/user_prompt.h"

namespace qn {

class RebuildHost;
class TracelensView;

// A dialog's messages, told through `prompt`.
DialogPrompt TellingPrompt(UserPrompt& prompt);

// "Split": the split dialog over the store open for viewing, without a parent; without an
// open store it is not available, which is told.
void RunSplitFileDialog(UserPrompt& prompt);

// "SwitchDB": the store rebuild dialog with `view` as its parent, over the engine's `host`
// (null: the rebuild is not available, which is told). After a rebuild the view shows the
// store the engine holds open; a dialog closed without one leaves the view as it was. True
// when a rebuild finished.
bool RunSwitchDbDialog(TracelensView& view, RebuildHost* host, UserPrompt& prompt);

}  // namespace qn
