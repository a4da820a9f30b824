/*
 * Lets the user choose a source store, a format file and a target path, then runs RunStoreRebuild
 * on a worker thread. StartRebuild copies the fields into a RebuildRequest before the thread
 * starts, so the worker doesn't read the edit fields. Progress positions and the final message
 * come back as queued calls on the dialog's own thread, where OnWorkerDone joins the worker and
 * reports. A joinable worker_ is the mark of a running rebuild, and both StartRebuild and reject
 * test it.
 */
#include "tracelens/ui/switch_db_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace qn {

CSwithDb::CSwithDb(RebuildHost& host, QWidget* parent, DialogPrompt prompt)
    : QDialog(parent), host_(host), prompt_(std::move(prompt)) {
  setWindowTitle("SwitchDb");
  source_ = new QLineEdit(this);
  format_ = new QLineEdit(this);
  target_ = new QLineEdit(this);
  for (QLineEdit* edit : {source_, format_, target_}) edit->setReadOnly(true);
  auto* browse_source = new QPushButton("...", this);
  browse_format_ = new QPushButton("...", this);
  auto* browse_target = new QPushButton("...", this);
  default_loginfo_ = new QCheckBox(QString::fromUtf8("默认LogInfo"), this);
  progress_ = new QProgressBar(this);
  progress_->setRange(1, 100);
  ok_ = new QPushButton(QString::fromUtf8("确定"), this);
  cancel_ = new QPushButton(QString::fromUtf8("取消"), this);
  ok_->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QString::fromUtf8("源文件:"), this), 0, 0);
  grid->addWidget(source_, 0, 1);
  grid->addWidget(browse_source, 0, 2);
  grid->addWidget(new QLabel("LogInfo:", this), 1, 0);
  grid->addWidget(format_, 1, 1);
  grid->addWidget(browse_format_, 1, 2);
  grid->addWidget(new QLabel(QString::fromUtf8("目标文件："), this), 2, 0);
  grid->addWidget(target_, 2, 1);
  grid->addWidget(browse_target, 2, 2);
  grid->addWidget(default_loginfo_, 3, 1);
  grid->addWidget(progress_, 4, 0, 1, 3);
  grid->addWidget(ok_, 5, 1, Qt::AlignRight);
  grid->addWidget(cancel_, 5, 2);

  connect(browse_source, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), "log Flie(*.qnl)");
    if (!path.isEmpty()) source_->setText(path);
  });
  connect(browse_format_, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), "loginfo.info(*.*)");
    if (!path.isEmpty()) format_->setText(path);
  });
  connect(browse_target, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, "save log file", "new_db", "Log File(*.*)");
    if (!path.isEmpty()) target_->setText(path);
  });
  // The signal also fires when SetRequest changes the box, so the browse button follows it there
  // too. A path already in format_ stays and is still part of Request().
  connect(default_loginfo_, &QCheckBox::toggled, browse_format_, &QPushButton::setDisabled);
  connect(ok_, &QPushButton::clicked, this, &CSwithDb::StartRebuild);
  connect(cancel_, &QPushButton::clicked, this, &CSwithDb::reject);
}

CSwithDb::~CSwithDb() {
  // run_ is cleared before the join so that the rebuild, which was handed this flag, can see it.
  // The join must happen here because destroying a joinable std::thread ends the process.
  run_ = false;
  if (worker_.joinable()) worker_.join();
}

RebuildRequest CSwithDb::Request() const {
  return {source_->text().toStdString(), format_->text().toStdString(),
          target_->text().toStdString(), default_loginfo_->isChecked()};
}

void CSwithDb::SetRequest(const RebuildRequest& request) {
  source_->setText(QString::fromStdString(request.source));
  format_->setText(QString::fromStdString(request.format_file));
  target_->setText(QString::fromStdString(request.target));
  default_loginfo_->setChecked(request.use_current_formats);
}

void CSwithDb::SetRunning(bool running) {
  ok_->setEnabled(!running);
  cancel_->setEnabled(!running);
}

void CSwithDb::StartRebuild() {
  // worker_ stays joinable after its function returns, until OnWorkerDone joins it. Assigning a
  // new thread before that would call std::terminate.
  if (worker_.joinable()) return;
  const RebuildRequest request = Request();
  progress_->setValue(progress_->minimum());
  SetRunning(true);
  run_ = true;
  worker_ = std::thread([this, request] {
    RebuildProgress progress;
    progress.position = [this](int position) {
      // Widgets may be touched only on their own thread, so the position is captured by value and
      // posted there.
      QMetaObject::invokeMethod(
          this, [this, position] { progress_->setValue(position); }, Qt::QueuedConnection);
    };
    const RebuildResult result = RunStoreRebuild(request, host_, queue_, progress, run_);
    const QString message = QString::fromStdString(RebuildMessage(request, result));
    QMetaObject::invokeMethod(
        this, [this, message] { OnWorkerDone(message); }, Qt::QueuedConnection);
  });
}

void CSwithDb::OnWorkerDone(const QString& message) {
  // The message is posted as the worker's last step, so this join is short. It comes before the
  // prompt because a prompt may process events, and a new start would be refused while worker_ is
  // still joinable.
  if (worker_.joinable()) worker_.join();
  SetRunning(false);
  prompt_(this, message);
  emit RebuildFinished(message);
}

// While a rebuild runs the window stays: the store reads its queue.
void CSwithDb::reject() {
  // Escape and the window's close button also reach reject through QDialog, so disabling Cancel
  // alone would not keep the window open.
  if (!worker_.joinable()) QDialog::reject();
}

}  // namespace qn
