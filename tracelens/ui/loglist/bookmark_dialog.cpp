/*
 * Shows a bookmark map as a two-column table and edits that map in place. The constructor leaves
 * the table empty, so rows appear only once Fill is called. Rename and the two removals change the
 * map first and then rebuild the table from it, while jumping to a row and redrawing marks are
 * left to whoever receives the signals.
 */
#include "tracelens/ui/loglist/bookmark_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tracelens/ui/loglist/progress_rename_dialogs.h"

namespace qn {

CBookMarkDlg::CBookMarkDlg(BookmarkMap& bookmarks, QWidget* parent)
    : QDialog(parent),
      bookmarks_(bookmarks),
      table_(new QTableWidget(0, 2, this)),
      location_(new QPushButton("location", this)),
      remove_sel_(new QPushButton("Remove sel", this)),
      remove_all_(new QPushButton("Remove all", this)),
      rename_(new QPushButton("Rename", this)) {
  setWindowTitle("Bookmark");
  table_->setHorizontalHeaderLabels({"index", "content"});
  table_->setColumnWidth(0, 100);
  table_->setColumnWidth(1, 300);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {location_, remove_sel_, remove_all_, rename_}) {
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them,
    // perhaps a removal.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  connect(location_, &QPushButton::clicked, this, &CBookMarkDlg::OnLocation);
  connect(rename_, &QPushButton::clicked, this, &CBookMarkDlg::OnRename);
  connect(remove_sel_, &QPushButton::clicked, this, &CBookMarkDlg::OnRemoveSel);
  connect(remove_all_, &QPushButton::clicked, this, &CBookMarkDlg::OnRemoveAll);
}

void CBookMarkDlg::Fill() {
  // Dropping the rows also drops the selection, so after a rename or removal a row must be picked
  // again.
  table_->setRowCount(0);
  int row = 0;
  for (const auto& [index_id, caption] : bookmarks_) {
    table_->insertRow(row);
    auto* number = new QTableWidgetItem(QString::number(row + 1));
    // The visible number is only a position; the map key travels as item data. Keys 7 and 40 show
    // as 1 and 2 but still yield 7 and 40.
    number->setData(Qt::UserRole, QVariant::fromValue<qint64>(index_id));
    table_->setItem(row, 0, number);
    table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(caption)));
    ++row;
  }
}

std::optional<std::int64_t> CBookMarkDlg::SelectedIndexId() const {
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  // Whole rows are selected, so the first selected item may be in either column; the key is read
  // from column 0.
  const QTableWidgetItem* number = table_->item(selected.first()->row(), 0);
  return number->data(Qt::UserRole).toLongLong();
}

void CBookMarkDlg::OnLocation() {
  if (const auto index_id = SelectedIndexId()) emit LocateRequested(*index_id);
}

void CBookMarkDlg::OnRename() {
  const auto index_id = SelectedIndexId();
  if (!index_id) return;
  RenameDialog rename(QString::fromStdString(bookmarks_[*index_id]), this);
  if (rename.exec() != QDialog::Accepted) return;
  // Cancelling has already returned, leaving the map untouched. The key stays the same, so the row
  // keeps its place.
  bookmarks_[*index_id] = rename.Text().toStdString();
  Fill();
}

void CBookMarkDlg::OnRemoveSel() {
  const auto index_id = SelectedIndexId();
  if (!index_id) return;
  bookmarks_.erase(*index_id);
  Fill();
  emit MarksChanged();
}

void CBookMarkDlg::OnRemoveAll() {
  bookmarks_.clear();
  Fill();
  emit MarksChanged();
}

}  // namespace qn
