/*
 * Lets the user pick an archive and a folder, unpacks one into the other on a worker thread and
 * reports the outcome as a line of text. A click on OK copies both paths out of the edits, and
 * RunUnpack hands them to the worker and waits in a local event loop. Cancelling travels to the
 * worker through an atomic flag; progress and the final message travel back as queued calls.
 * Widgets are therefore touched on the window's thread only.
 */
#include "tracelens/ui/unpack_dialog.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <filesystem>

#include "platform/worker_thread.h"

namespace qn {

// The helper creates the missing levels of the target and removes them again when the unpack
// fails or is cancelled.
std::string UnpackArchiveInto(const UnpackDialogData& data, const UnpackControl& control) {
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(data.archive, data.target, control);
  if (unpacked) return "uncompress success";
  return "uncompress fail: " + std::string(ArchiveStatusText(unpacked.status));
}

UnCompressDlg::UnCompressDlg(QWidget* parent, DialogPrompt prompt)
    : QDialog(parent), prompt_(std::move(prompt)) {
  setWindowTitle("UnCompress");
  archive_ = new QLineEdit(this);
  target_ = new QLineEdit(this);
  // Read-only edits leave the browse buttons and SetData as the ways to set a path.
  archive_->setReadOnly(true);
  target_->setReadOnly(true);
  auto* browse_archive = new QPushButton("...", this);
  auto* browse_folder = new QPushButton("...", this);
  ok_ = new QPushButton(QString::fromUtf8("确定"), this);
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
  ok_->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("SrcFile:", this), 0, 0);
  grid->addWidget(archive_, 0, 1);
  grid->addWidget(browse_archive, 0, 2);
  grid->addWidget(new QLabel("DstFolder:", this), 1, 0);
  grid->addWidget(target_, 1, 1);
  grid->addWidget(browse_folder, 1, 2);
  grid->addWidget(ok_, 2, 1, Qt::AlignRight);
  grid->addWidget(cancel, 2, 2);

  connect(browse_archive, &QPushButton::clicked, this, &UnCompressDlg::BrowseArchive);
  connect(browse_folder, &QPushButton::clicked, this, &UnCompressDlg::BrowseFolder);
  connect(ok_, &QPushButton::clicked, this, &UnCompressDlg::Unpack);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

UnpackDialogData UnCompressDlg::Data() const {
  return {archive_->text().toStdString(), target_->text().toStdString()};
}

void UnCompressDlg::SetData(const UnpackDialogData& data) {
  archive_->setText(QString::fromStdString(data.archive));
  target_->setText(QString::fromStdString(data.target));
}

void UnCompressDlg::BrowseArchive() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), "log Flie(*.qnz)");
  if (!path.isEmpty()) archive_->setText(path);
}

void UnCompressDlg::BrowseFolder() {
  const QString path = QFileDialog::getExistingDirectory(this);
  if (!path.isEmpty()) target_->setText(path);
}

// The dialog stays open after a run, so several archives can be unpacked in a row.
void UnCompressDlg::Unpack() {
  // The event loop keeps turning inside RunUnpack, so an enabled OK could start a second run on
  // top of the first.
  ok_->setEnabled(false);
  const std::string message = RunUnpack(Data());
  ok_->setEnabled(true);
  prompt_(this, QString::fromStdString(message));
}

// Runs the unpack on a worker and turns the event loop until it has ended; the worker reaches
// the window only through queued calls, which go with the window.
std::string UnCompressDlg::RunUnpack(const UnpackDialogData& data) {
  QProgressDialog progress(
      QString::fromStdString(std::filesystem::path(data.archive).filename().string()), "Cancel",
      0, 100, this);
  progress.setWindowTitle("UnCompress");
  progress.setWindowModality(Qt::WindowModal);
  // By default the progress dialog resets and hides itself on reaching its maximum; here it stays
  // up at 100 until the worker has reported its result.
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  std::atomic<bool> cancel{false};
  // Cancelling only raises the flag. The loop below goes on until the worker has posted its
  // result, so the message tells how the unpack really ended.
  connect(&progress, &QProgressDialog::canceled, &progress, [&cancel] { cancel = true; });
  connect(&progress, &QDialog::rejected, &progress, [&cancel] { cancel = true; });
  // The percentage is worked out where the callback runs and only the number is posted: 50 of 200
  // gives 25, and a total of 0 gives 0 instead of a division by zero.
  const UnpackControl control{&cancel, [&progress](std::uint64_t done, std::uint64_t total) {
                                const int percent = total ? int(done * 100 / total) : 0;
                                QMetaObject::invokeMethod(
                                    &progress, [&progress, percent] { progress.setValue(percent); },
                                    Qt::QueuedConnection);
                              }};
  QEventLoop loop;
  // Returned unchanged when Start fails, since no queued call then replaces it.
  std::string message = "uncompress fail: the unpack worker did not start";
  WorkerThread worker("unpack");
  const bool started = worker.Start([&](WorkerThread&) {
    const std::string result = UnpackArchiveInto(data, control);
    // Posting the end, rather than calling quit from the worker, keeps a very quick unpack from
    // quitting the loop before exec has begun, which would have no effect and leave exec waiting.
    // The result is captured by value because the worker's local string is gone by the time the
    // call runs.
    QMetaObject::invokeMethod(
        &progress,
        [&message, &loop, result] {
          message = result;
          loop.quit();
        },
        Qt::QueuedConnection);
  });
  if (started) {
    progress.show();
    loop.exec();
  }
  // The worker's function refers to data, control, progress and loop on this stack frame, so it is
  // stopped before they go out of scope.
  worker.Stop();
  return message;
}

}  // namespace qn
