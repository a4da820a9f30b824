/*
 * Runs the two store dialogs modally once a store is known to be there, and routes their messages
 * to the frame's prompt.
 */
#include "tracelens/shell/store_tool_commands.h"

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/ui/split_file_dialog.h"
#include "tracelens/ui/switch_db_dialog.h"

namespace qn {

// The returned function holds a reference, so `prompt` must outlive the dialog that gets it.
DialogPrompt TellingPrompt(UserPrompt& prompt) {
  return [&prompt](QWidget*, const QString& text) { prompt.Tell(text.toStdString()); };
}

void RunSplitFileDialog(UserPrompt& prompt) {
  if (!GetLogDb()->IsOpen()) {
    prompt.TellError("The store split is not available: no log store is open");
    return;
  }
  CSplitFileDlg dialog(*GetLogDb(), nullptr, TellingPrompt(prompt));
  dialog.exec();
}

bool RunSwitchDbDialog(TracelensView& view, RebuildHost* host, UserPrompt& prompt) {
  if (!host) {
    prompt.TellError("The store rebuild is not available: no log store is running");
    return false;
  }
  CSwithDb dialog(*host, &view, TellingPrompt(prompt));
  bool rebuilt = false;
  // exec() returns after the dialog has closed; the flag carries a finished rebuild over to the
  // lines below.
  QObject::connect(&dialog, &CSwithDb::RebuildFinished, &dialog, [&rebuilt] { rebuilt = true; });
  dialog.exec();
  if (rebuilt) view.ResetForNewStore();  // a dialog closed without a rebuild leaves the view
  return rebuilt;
}

}  // namespace qn
