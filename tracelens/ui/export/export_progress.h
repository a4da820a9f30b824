// RunExport: runs an export on its worker while a modal progress window shows how far it got;
// "Cancel" (or closing the window) asks the export to stop before its next chunk. The window
// closes when the export has ended, and the result comes back to the caller on the UI thread.
#pragma once

#include <QDialog>

#include "tracelens/ui/export/export_job.h"

class QProgressBar;
class QPushButton;

namespace qn {

class ExportProgressDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit ExportProgressDialog(QWidget* parent = nullptr);

  void SetProgress(std::int64_t done, std::int64_t total);
  int Percent() const;
  QPushButton* CancelButton() const { return cancel_; }

 signals:
  void CancelRequested();

 public slots:
  void reject() override;  // cancels; the window closes when the export ends

 private:
  QProgressBar* bar_;
  QPushButton* cancel_;
};

// Runs `work` with `title` as the window's caption; returns when it has ended.
ExportResult RunExport(QWidget* parent, const QString& title, ExportJob::Work work);

}  // namespace qn
