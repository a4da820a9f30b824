/*
 * Edits a vector of column widths through a list of check boxes, where width 0 means hidden. The
 * constructor turns widths into check marks, and accept turns the marks back into widths. The
 * vector belongs to the caller and must outlive the dialog.
 */
#include "tracelens/ui/settings/column_setting.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "tracelens/capture/config/app_config.h"

namespace qn {

CColumnSetting::CColumnSetting(const std::vector<std::string>* names, std::vector<int>* widths,
                               QWidget* parent)
    : QDialog(parent), widths_(widths) {
  setWindowTitle("Column Setting");
  list_ = new QListWidget(this);
  for (std::size_t i = 0; i < names->size(); ++i) {
    // Passing the list as parent appends the item and gives the list ownership.
    auto* item = new QListWidgetItem(QString::fromStdString((*names)[i]), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The bounds test comes first: with 5 names and 3 widths, the last two columns start
    // unchecked.
    const bool shown = i < widths_->size() && (*widths_)[i] != 0;
    item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  cancel_ = buttons->button(QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CColumnSetting::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CColumnSetting::reject);
}

void CColumnSetting::accept() {
  // Brings the vector to one entry per row before it is indexed; added entries start hidden.
  widths_->resize(list_->count(), 0);
  for (int i = 0; i < list_->count(); ++i) {
    int& width = (*widths_)[i];
    if (list_->item(i)->checkState() != Qt::Checked) {
      width = 0;
    } else if (width == 0) {
      // Only a hidden column gets the default; a checked one at 120 stays at 120.
      width = kDefaultColumnWidth;
    }
  }
  QDialog::accept();
}

}  // namespace qn
