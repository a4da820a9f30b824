// ListDialogHookup: the dialogs a log list opens, hooked onto one LogListView.
//
// It owns the list's modeless find and bookmark dialogs (and the bookmarks) and answers the
// list's keys while it shows rows: Ctrl+F shows the find dialog, F3 and F4 find the next and
// previous match with the dialog's words and wrap-around ("No item" when nothing matches),
// Ctrl+G asks for a line. Requests that need the tab host (a filter tab of the find words or of
// the advanced extraction's ticks) leave as signals.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <string>

#include "tracelens/ui/dialog_prompt.h"
#include "tracelens/ui/loglist/bookmark_dialog.h"
#include "tracelens/ui/loglist/log_search.h"

namespace qn {

class CFindCondition;
class LogListView;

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
  // The list's bookmarks (IndexId -> caption); emptied when the list shows another table.
  const BookmarkMap& Bookmarks() const { return bookmarks_; }

 public slots:
  // Centres and shows the find dialog, its Extract button hidden while connected.
  void ShowFindDialog();
  // The next (previous) match of the find dialog's words from the current row; false after
  // telling "No item".
  bool FindNext();
  bool FindPrev();
  // Asks for a line in 1..row count and goes there (nothing while the list is empty).
  void GotoLine();
  // Runs the advanced extraction dialog; after Extract with something ticked, asks the host
  // for a filter tab of the ticks.
  void AdvancedExtract();
  // Bookmarks the row at `position` with its Content as caption, unless its IndexId already
  // has one (the first caption stays). Positions outside the list are ignored.
  void BookmarkRow(qint64 position);
  // Refills and shows the bookmark dialog.
  void ShowBookmarks();
  // Goes to the row with `index_id` and selects it; false when the list has no such row, and
  // for now on a filter or mini list (its Id is not looked up here).
  bool LocateIndex(qint64 index_id);

 signals:
  // Extract in the find dialog: a filter tab of the rows whose Content holds one of `words`.
  void FindWordsExtractRequested(const QStringList& words);
  // Extract in the advanced extraction dialog: a filter tab of the rows `spec` keeps.
  void AdvancedFilterRequested(const qn::FilterSpec& spec);
  // The bookmarks changed: the list redraws its marks.
  void MarksChanged();

 protected:
  // The list's keys: Ctrl+F, F3, F4, Ctrl+G.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FindFromDialog(bool up);
  DialogPrompt ForwardingPrompt();

  LogListView& list_;
  DialogPrompt prompt_ = MessageBoxPrompt();
  std::function<bool()> connected_;
  std::function<ExtractNames()> names_;
  CFindCondition* find_;
  BookmarkMap bookmarks_;
  CBookMarkDlg* bookmark_dialog_;
};

// Hooks the dialogs onto `list` once (a child of the list); later calls return the same one.
ListDialogHookup* AttachListDialogs(LogListView& list);
// The hookup of `list`, or null.
ListDialogHookup* ListDialogsOf(const LogListView& list);

}  // namespace qn
