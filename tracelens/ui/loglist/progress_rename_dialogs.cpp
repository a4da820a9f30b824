/*
 * Shows a copy's progress as a percentage bar, and lets the user edit a name that the caller reads
 * back after OK.
 */
#include "tracelens/ui/loglist/progress_rename_dialogs.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include "tracelens/ui/loglist/filter_job.h"

namespace qn {

CopyProgressDialog::CopyProgressDialog(QWidget* parent)
    : QDialog(parent), bar_(new QProgressBar(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  bar_->setRange(0, 100);
  bar_->setValue(0);
}

// Does not move the bar: the new total counts from the next SetProgress(), so set it first.
void CopyProgressDialog::SetTotal(std::int64_t total) { total_ = total; }

void CopyProgressDialog::SetProgress(std::int64_t done) {
  bar_->setValue(ProgressPercent(done, total_));
}

int CopyProgressDialog::Percent() const { return bar_->value(); }

RenameDialog::RenameDialog(const QString& text, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(text, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  edit_->selectAll();
  edit_->setFocus();
}

// Returns the edit's text as typed, untrimmed and possibly empty, and also after a cancel, so
// callers check the dialog's result first.
QString RenameDialog::Text() const { return edit_->text(); }

}  // namespace qn
