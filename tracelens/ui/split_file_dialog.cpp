/*
 * Lets the user pick a row or time range of an open store and copies it to a new file on a worker
 * thread. The constructor builds the widgets and fills them from the store; StartSplit takes a
 * snapshot of the input and starts the worker, which posts its message back to OnWorkerDone.
 * Whether worker_ is joinable serves as the "split running" flag, and it is used on the dialog's
 * thread only.
 */
#include "tracelens/ui/split_file_dialog.h"

#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qn {
namespace {

PcStamp PackDateTime(const QDateTime& when) {
  const QDate d = when.date();
  const QTime t = when.time();
  return {PackPcDate(d.year(), d.month(), d.day()),
          PackPcTime(t.hour(), t.minute(), t.second(), t.msec())};
}

// The reader's rule of the packed stamp: a millisecond field of 1000 or more is an afternoon.
QDateTime UnpackDateTime(const PcStamp& stamp) {
  // The fields from the top are hour (4 bits), minute (8), second (8) and millisecond (12). For
  // example 0x319074E2 holds 3, 25, 7 and 1250; as 1250 is at least 1000, the result is
  // 15:25:07.250.
  int hour = int(stamp.PCTime >> 28);
  int millis = int(stamp.PCTime & 0xFFF);
  if (millis >= 1000) {
    hour += 12;
    millis -= 1000;
  }
  const QDate date(int(stamp.PCDate >> 16), int((stamp.PCDate >> 8) & 0xFF),
                   int(stamp.PCDate & 0xFF));
  const QTime time(hour, int((stamp.PCTime >> 20) & 0xFF), int((stamp.PCTime >> 12) & 0xFF),
                   millis);
  return QDateTime(date, time);
}

}  // namespace

CSplitFileDlg::CSplitFileDlg(CppSQLite3DB& source, QWidget* parent, DialogPrompt prompt)
    : QDialog(parent), source_(source), prompt_(std::move(prompt)) {
  setWindowTitle("Split File");
  by_index_ = new QRadioButton("By Index", this);
  by_time_ = new QRadioButton("By Time", this);
  start_time_ = new QDateTimeEdit(this);
  end_time_ = new QDateTimeEdit(this);
  for (QDateTimeEdit* picker : {start_time_, end_time_}) picker->setDisplayFormat(kSplitTimeFormat);
  start_index_ = new QLineEdit(this);
  end_index_ = new QLineEdit(this);
  for (QLineEdit* edit : {start_index_, end_index_}) {
    // The upper bound is the largest 32-bit int, which Request reads with toInt.
    edit->setValidator(new QIntValidator(0, 2147483647, edit));
  }
  range_ = new QLineEdit(this);
  target_ = new QLineEdit(this);
  range_->setReadOnly(true);
  target_->setReadOnly(true);
  auto* browse = new QPushButton("...", this);
  start_ = new QPushButton("Start", this);
  close_ = new QPushButton("Close", this);
  start_->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(by_index_, 0, 0);
  grid->addWidget(by_time_, 0, 2);
  grid->addWidget(new QLabel("start Index:", this), 1, 0);
  grid->addWidget(start_index_, 1, 1);
  grid->addWidget(new QLabel("start datetime:", this), 1, 2);
  grid->addWidget(start_time_, 1, 3);
  grid->addWidget(new QLabel("end Index:", this), 2, 0);
  grid->addWidget(end_index_, 2, 1);
  grid->addWidget(new QLabel("end datetime:", this), 2, 2);
  grid->addWidget(end_time_, 2, 3);
  grid->addWidget(new QLabel("Range:", this), 3, 0);
  grid->addWidget(range_, 3, 1);
  grid->addWidget(new QLabel("Target File:", this), 4, 0);
  grid->addWidget(target_, 4, 1, 1, 2);
  grid->addWidget(browse, 4, 3);
  grid->addWidget(start_, 5, 2);
  grid->addWidget(close_, 5, 3);

  // The two radio buttons share a parent and so exclude each other: choosing "By Time" unchecks
  // this one, and its signal alone covers both directions.
  connect(by_index_, &QRadioButton::toggled, this, [this](bool on) { SetMode(!on); });
  connect(browse, &QPushButton::clicked, this, &CSplitFileDlg::Browse);
  connect(start_, &QPushButton::clicked, this, &CSplitFileDlg::StartSplit);
  connect(close_, &QPushButton::clicked, this, &CSplitFileDlg::reject);
  by_index_->setChecked(true);
  SetMode(false);
  FillFromStore();
}

CSplitFileDlg::~CSplitFileDlg() {
  // Destroying a joinable std::thread ends the program, and the worker uses this dialog and
  // source_, so the destructor waits for it.
  if (worker_.joinable()) worker_.join();
}

void CSplitFileDlg::FillFromStore() {
  const SplitRange range = ReadSplitRange(source_);
  range_->setText(QString("1~%1").arg(range.row_count));
  start_index_->setText("1");
  end_index_->setText(QString::number(range.row_count));
  // A store without a first or last stamp leaves the picker at its own default.
  if (range.first) start_time_->setDateTime(UnpackDateTime(*range.first));
  if (range.last) end_time_->setDateTime(UnpackDateTime(*range.last));
}

void CSplitFileDlg::SetMode(bool by_time) {
  start_index_->setEnabled(!by_time);
  end_index_->setEnabled(!by_time);
  start_time_->setEnabled(by_time);
  end_time_->setEnabled(by_time);
}

void CSplitFileDlg::SetTarget(const QString& path) { target_->setText(path); }

// Fills both ranges whatever the mode; mode tells which of them applies. An empty index field
// reads as 0.
SplitRequest CSplitFileDlg::Request() const {
  SplitRequest request;
  request.mode = by_time_->isChecked() ? SplitMode::kByTime : SplitMode::kByIndex;
  request.start_index = start_index_->text().toInt();
  request.end_index = end_index_->text().toInt();
  request.start_time = PackDateTime(start_time_->dateTime());
  request.end_time = PackDateTime(end_time_->dateTime());
  request.target = target_->text().toStdString();
  return request;
}

void CSplitFileDlg::Browse() {
  const QString path = QFileDialog::getSaveFileName(this, QString(), "new.qnl", "quarn log(*.qnl)");
  // A cancelled dialog keeps the target chosen earlier.
  if (!path.isEmpty()) target_->setText(path);
}

void CSplitFileDlg::StartSplit() {
  // worker_ stays joinable after its function has ended, until OnWorkerDone joins it, so no second
  // split can start before the first has reported.
  if (worker_.joinable() || !source_.IsOpen()) return;
  // Read here and captured by value, so the worker never touches a widget.
  const SplitRequest request = Request();
  if (request.target.empty()) {
    OnWorkerDone("target file is empty");
    return;
  }
  start_->setEnabled(false);
  close_->setEnabled(false);
  worker_ = std::thread([this, request] {
    const QString message = QString::fromStdString(SplitMessage(SplitStoreFile(source_, request)));
    // Queued to the dialog's thread, because OnWorkerDone changes widgets and joins the worker,
    // which a thread cannot do to itself.
    QMetaObject::invokeMethod(
        this, [this, message] { OnWorkerDone(message); }, Qt::QueuedConnection);
  });
}

void CSplitFileDlg::OnWorkerDone(const QString& message) {
  // The check is needed for the empty-target path, where no worker was started. Otherwise the wait
  // is short, as posting the report is the worker's last step. Joining before the prompt also lets
  // the dialog close again.
  if (worker_.joinable()) worker_.join();
  start_->setEnabled(true);
  close_->setEnabled(true);
  prompt_(this, message);
  emit SplitFinished(message);
}

// While a split runs the window stays: its worker reports back into it.
void CSplitFileDlg::reject() {
  // Escape and the window's close box arrive here too, so disabling the Close button would not be
  // enough.
  if (!worker_.joinable()) QDialog::reject();
}

}  // namespace qn
