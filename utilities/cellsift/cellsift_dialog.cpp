/*
 * Collects a phone log and a target folder, runs the export on a thread of its own and reports the
 * result in a prompt and a signal. OK copies the paths and starts the thread; the thread posts its
 * message back to the window, where OnExportDone joins it and enables OK again. The thread handle
 * is used on the window's thread only, and its joinable state is what Running() reports. Starting,
 * finishing, rejecting and destroying all go through JoinWorker first.
 */
#include "utilities/cellsift/cellsift_dialog.h"

#include <time.h>

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/about/about_box.h"
#include "platform/program_folder.h"
#include "utilities/cellsift/phone_log_export.h"

namespace qn {
namespace {

// Milliseconds since the system started, in 32 bits: the suffix of a new target folder name.
std::uint32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 5 s and 250,000,000 ns give 5250. The cast keeps the low 32 bits, so the number starts again
  // from 0 after about 49.7 days of uptime.
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

CCellsiftDlg::CCellsiftDlg(QWidget* parent, DialogPrompt prompt)
    : QDialog(parent), prompt_(std::move(prompt)) {
  setWindowTitle("Cellsift");
  AddAboutItem(*this, "Cellsift");
  phone_log_ = new QLineEdit(this);
  target_ = new QLineEdit(this);
  for (QLineEdit* edit : {phone_log_, target_}) {
    edit->setReadOnly(true);
    edit->setMinimumWidth(360);
  }
  auto* browse_log = new QPushButton("...", this);
  auto* browse_target = new QPushButton("...", this);
  ok_ = new QPushButton("确定", this);
  cancel_ = new QPushButton("取消", this);
  ok_->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("PhoneLog:", this), 0, 0);
  grid->addWidget(phone_log_, 0, 1);
  grid->addWidget(browse_log, 0, 2);
  grid->addWidget(new QLabel("TargetLog:", this), 1, 0);
  grid->addWidget(target_, 1, 1);
  grid->addWidget(browse_target, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 2, 0, 1, 3);

  connect(browse_log, &QPushButton::clicked, this, &CCellsiftDlg::OnBrowsePhoneLog);
  connect(browse_target, &QPushButton::clicked, this, &CCellsiftDlg::OnBrowseTarget);
  connect(ok_, &QPushButton::clicked, this, &CCellsiftDlg::OnStartExport);
  // reject is virtual and overridden here, so Cancel and the Escape key both wait for a running
  // export before the dialog closes.
  connect(cancel_, &QPushButton::clicked, this, &CCellsiftDlg::reject);
}

// Destroying a std::thread that is still joinable ends the program, so the worker is joined before
// the members go.
CCellsiftDlg::~CCellsiftDlg() { JoinWorker(); }

CellsiftData CCellsiftDlg::Data() const {
  return {phone_log_->text().toStdString(), target_->text().toStdString()};
}

void CCellsiftDlg::SetData(const CellsiftData& data) {
  phone_log_->setText(QString::fromStdString(data.phone_log));
  target_->setText(QString::fromStdString(data.target));
}

void CCellsiftDlg::ChooseTarget(const QString& path) {
  // The folder is made when it is chosen, before any export starts; SetData only fills the edits
  // and creates nothing.
  MakeDirPath(path.toStdString());
  target_->setText(path);
}

void CCellsiftDlg::OnBrowsePhoneLog() {
  const QString path =
      QFileDialog::getOpenFileName(this, QString(), "Monitor.qnlx", "Phone log(*.qnlx)");
  if (!path.isEmpty()) phone_log_->setText(path);
}

void CCellsiftDlg::OnBrowseTarget() {
  // A save dialog lets the user name a folder that does not exist yet; the proposed name looks
  // like "PhoneLog_5250".
  const QString name = QString("PhoneLog_%1").arg(TickCount());
  const QString path = QFileDialog::getSaveFileName(this, QString(), name, "diff File(*.*)");
  if (!path.isEmpty()) ChooseTarget(path);
}

void CCellsiftDlg::OnStartExport() {
  // The paths are read from the edits here and copied into the thread, which must not touch
  // widgets.
  const CellsiftData data = Data();
  if (data.phone_log.empty() || data.target.empty()) {
    prompt_(this, kCellsiftNoPaths);
    return;
  }
  JoinWorker();  // a finished worker whose report is still queued
  ok_->setEnabled(false);
  worker_ = std::thread([this, data] {
    const QString message =
        QString::fromStdString(ExportMessage(ExportPhoneLog(data.phone_log, data.target)));
    // The window joins this thread before it goes, so `this` outlives the post.
    QMetaObject::invokeMethod(
        this, [this, message] { OnExportDone(message); }, Qt::QueuedConnection);
  });
}

void CCellsiftDlg::OnExportDone(const QString& message) {
  // Posting this report is the worker's last step, so the join is brief. It comes first so that
  // Running() is already false when the prompt shows and ExportFinished is emitted.
  JoinWorker();
  ok_->setEnabled(true);
  prompt_(this, message);
  emit ExportFinished(message);
}

void CCellsiftDlg::JoinWorker() {
  // join throws on a thread that never started or was already joined. The latter happens when
  // reject has joined the worker and its queued report arrives afterwards.
  if (worker_.joinable()) worker_.join();
}

void CCellsiftDlg::reject() {
  JoinWorker();
  QDialog::reject();
}

}  // namespace qn
