// CBookMarkDlg ("Bookmark"): the bookmarks of one log list, rows in ascending IndexId; the user
// jumps to one ("location"), renames one, removes one or all. The map belongs to the list; the
// dialog edits it in place and tells the list when its marks changed.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

#include "tracelens/ui/loglist/list_columns.h"

class QPushButton;
class QTableWidget;

namespace qn {

class CBookMarkDlg : public QDialog {
  Q_OBJECT

 public:
  CBookMarkDlg(BookmarkMap& bookmarks, QWidget* parent = nullptr);

  // Rebuilds the rows from the map: row n shows n + 1 and the caption.
  void Fill();

  QTableWidget* Table() const { return table_; }
  QPushButton* LocationButton() const { return location_; }
  QPushButton* RenameButton() const { return rename_; }
  QPushButton* RemoveSelButton() const { return remove_sel_; }
  QPushButton* RemoveAllButton() const { return remove_all_; }

 signals:
  // "location": the list goes to the row with `index_id` and selects it.
  void LocateRequested(qint64 index_id);
  // A bookmark was removed: the list redraws its marks.
  void MarksChanged();

 private:
  // The IndexId of the selected row; nullopt when none is selected.
  std::optional<std::int64_t> SelectedIndexId() const;
  void OnLocation();
  void OnRename();
  void OnRemoveSel();
  void OnRemoveAll();

  BookmarkMap& bookmarks_;
  QTableWidget* table_;
  QPushButton* location_;
  QPushButton* remove_sel_;
  QPushButton* remove_all_;
  QPushButton* rename_;
};

}  // namespace qn
