// ListDialogHookup: the dialogs a log list opens, hooked onto one LogListView.
//
// It owns the list's modeless find and bookmark dialogs and answers the list's dialog commands
// (its keys and context menu): find (Ctrl+F) shows the find dialog, find next / previous (F3, F4)
// search with the dialog's words and wrap-around ("No item" when nothing matches), go to line
// (Ctrl+G) asks for a line, Advance runs the advanced extraction. A filter tab of the find words
// or of the advanced extraction's ticks goes to the list's tab host as the list's own request.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>

#include "tracelens/ui/dialog_prompt.h"

namespace qn {

class CBookMarkDlg;
class CFindCondition;
class LogListView;
enum class CopyStatus;

class ListDialogHookup : public QObject {
  Q_OBJECT

 public:
  explicit ListDialogHookup(LogListView& list);

  // Where the hooked dialogs' messages go (message boxes by default).
  void SetPrompt(DialogPrompt prompt) { prompt_ = std::move(prompt); }
  // Whether the viewer is connected to a trace server (the settings' flag by default).
  void SetConnectedFlag(std::function<bool()> connected) { connected_ = std::move(connected); }

  // The level and module names (value -> name) the advanced extraction offers (the decode
  // dictionary's by default).
  struct ExtractNames {
    std::map<int, std::string> levels;
    std::map<int, std::string> modules;
  };
  void SetExtractNames(std::function<ExtractNames()> names) { names_ = std::move(names); }

  CFindCondition* FindDialog() const { return find_; }
  CBookMarkDlg* BookmarkDialog() const { return bookmark_dialog_; }

 public slots:
  // Centres and shows the find dialog, its Extract button hidden while connected.
  void ShowFindDialog();
  // Starts the search for the next (previous) match of the find dialog's words from the current
  // row (false when it cannot start); at its end the list shows the match, or "No item" is told
  // ("read log data fail" when the store could not be read). While that box is up (or about to
  // open) no search starts, so the user sees one box at a time.
  bool FindNext();
  bool FindPrev();
  // Asks for a line in 1..row count and goes there (nothing while the list is empty).
  void GotoLine();
  // Runs the advanced extraction dialog; after Extract with something ticked, the list asks its
  // host for a filter tab of the ticks.
  void AdvancedExtract();
  // Refills and shows the bookmark dialog over the list's bookmarks.
  void ShowBookmarks();

 private:
  bool FindFromDialog(bool up);
  // Tells a search's end that found nothing (one box at a time).
  void OnFindEnded(bool found, CopyStatus status);
  DialogPrompt ForwardingPrompt();

  LogListView& list_;
  DialogPrompt prompt_ = MessageBoxPrompt();
  std::function<bool()> connected_;
  std::function<ExtractNames()> names_;
  CFindCondition* find_;
  CBookMarkDlg* bookmark_dialog_;
  bool searching_ = false;  // a search of the find dialog runs: its end is told
  bool telling_ = false;    // a search's end is told (queued or on screen): no search starts
};

// Hooks the dialogs onto `list` once (a child of the list); later calls return the same one.
ListDialogHookup* AttachListDialogs(LogListView& list);
// The hookup of `list`, or null.
ListDialogHookup* ListDialogsOf(const LogListView& list);

}  // namespace qn
