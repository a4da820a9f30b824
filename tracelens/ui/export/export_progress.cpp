/*
 * Keeps the window responsive by running a job on a worker while a modal dialog's event loop runs
 * on the calling thread. The worker never touches the widgets: its progress and its end are queued
 * to the dialog's thread, and the queued end is what closes the dialog.
 */
#include "tracelens/ui/export/export_progress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "tracelens/ui/loglist/filter_job.h"

namespace qn {

ExportProgressDialog::ExportProgressDialog(QWidget* parent)
    : QDialog(parent), bar_(new QProgressBar(this)), cancel_(new QPushButton("Cancel", this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  connect(cancel_, &QPushButton::clicked, this, &ExportProgressDialog::reject);
  resize(360, height());
}

void ExportProgressDialog::SetProgress(std::int64_t done, std::int64_t total) {
  bar_->setValue(ProgressPercent(done, total));
}

int ExportProgressDialog::Percent() const { return bar_->value(); }

// Does not call QDialog::reject, so Cancel, Escape and the close box leave the dialog open until
// the queued end accepts it.
void ExportProgressDialog::reject() {
  cancel_->setEnabled(false);
  emit CancelRequested();
}

ExportResult RunExport(QWidget* parent, const QString& title, ExportJob::Work work) {
  ExportProgressDialog dialog(parent);
  dialog.setWindowTitle(title);
  ExportResult result;
  // Declared after the dialog and the result, so it is destroyed, and its thread joined, before
  // the objects its callbacks refer to.
  ExportJob job(std::move(work));
  QObject::connect(&dialog, &ExportProgressDialog::CancelRequested, [&job] { job.Cancel(); });
  const bool started = job.Start(
      [&dialog](std::int64_t done, std::int64_t total) {
        QMetaObject::invokeMethod(
            &dialog, [&dialog, done, total] { dialog.SetProgress(done, total); },
            Qt::QueuedConnection);
      },
      [&dialog, &result](const ExportResult& end) {
        // `end` is captured by copy, since the worker's own result may be gone when the UI thread
        // runs this.
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog, &result, end] {
              result = end;
              dialog.accept();
            },
            Qt::QueuedConnection);
      });
  if (!started) return {ExportStatus::kWriteFailed, 0, "the export worker did not start"};
  dialog.exec();
  job.Wait();
  return result;
}

}  // namespace qn
