/*
 * Sends typed text to the current target and shows a log of both directions. Send checks, sends
 * and logs on the user-interface thread, while OnTraceRecord adds replies from the control thread
 * and posts a Refresh. Refresh rebuilds the whole view from log_, so the log and not the widget
 * holds the content. The show and hide events keep visible_, which decides whether replies are
 * logged.
 */
#include "tracelens/ui/tools/at_console.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qn {

AtConsoleDialog::AtConsoleDialog(DialogPrompt prompt, QWidget* parent)
    : QDialog(parent),
      prompt_(std::move(prompt)),
      log_view_(new QPlainTextEdit(this)),
      input_(new QLineEdit(this)),
      ble_(new QCheckBox("BLE", this)) {
  setWindowTitle("ATCommand");
  log_view_->setReadOnly(true);
  auto* send = new QPushButton("Send", this);
  auto* close = new QPushButton("Close", this);
  auto* clean = new QPushButton("Clean Log", this);
  // As the default button, Send is also triggered by Enter in the input field.
  send->setDefault(true);
  auto* group = new QGroupBox("SendMessage", this);
  auto* row = new QHBoxLayout(group);
  row->addWidget(input_, 1);
  row->addWidget(ble_);
  row->addWidget(send);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clean);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(log_view_, 1);
  layout->addWidget(group);
  layout->addLayout(buttons);
  connect(send, &QPushButton::clicked, this, &AtConsoleDialog::Send);
  // Hiding keeps the dialog and its log for the next time it is shown.
  connect(close, &QPushButton::clicked, this, &AtConsoleDialog::hide);
  connect(clean, &QPushButton::clicked, this, &AtConsoleDialog::CleanLog);
  resize(560, 420);
}

void AtConsoleDialog::Send() {
  AtInput input = CheckAtInput(input_->text().toStdString());
  if (input.check == AtInputCheck::kTooLong) {
    prompt_(this, kAtTooLongText);
    // Returning before setText leaves the overlong input as typed, so the user can shorten it.
    return;
  }
  input_->setText(QString::fromStdString(input.text));
  if (input.check == AtInputCheck::kEmpty) return;
  UeCommandResult result = SendAtText(target_, input.text, ble_->isChecked());
  // Only text that was really sent gets a log line. After a failure the input stays in place for
  // another try.
  if (result != UeCommandResult::kSent) {
    prompt_(this, QString::fromUtf8(UeCommandResultText(result)));
    return;
  }
  log_.Append(AtLogLine(true, LocalTimeNow(), input.text));
  Refresh();
}

void AtConsoleDialog::OnTraceRecord(std::uint32_t, std::span<const std::uint8_t> record) {
  // Replies that arrive while the window is hidden are dropped, not stored for later. The flag is
  // atomic because it is written on the other thread.
  if (!visible_) return;
  log_.Append(AtLogLine(false, LocalTimeNow(), ReceivedAtText(record)));
  QMetaObject::invokeMethod(this, &AtConsoleDialog::Refresh, Qt::QueuedConnection);
}

void AtConsoleDialog::CleanLog() {
  log_.Clear();
  Refresh();
}

QString AtConsoleDialog::LogText() const { return QString::fromStdString(log_.Text()); }

void AtConsoleDialog::Refresh() {
  // The log keeps the CR LF line ends the modem and the console use; the view shows lines.
  QString text = LogText();
  text.remove('\r');
  log_view_->setPlainText(text);
  // Replacing the text loses the scroll position, so the view is moved to the newest line.
  log_view_->verticalScrollBar()->setValue(log_view_->verticalScrollBar()->maximum());
}

void AtConsoleDialog::showEvent(QShowEvent* event) {
  visible_ = true;
  QDialog::showEvent(event);
}

void AtConsoleDialog::hideEvent(QHideEvent* event) {
  visible_ = false;
  QDialog::hideEvent(event);
}

}  // namespace qn
