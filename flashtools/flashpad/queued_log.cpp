/*
 * Carries queued lines into a read-only text view by a timer.
 */
#include "flashtools/flashpad/queued_log.h"

#include <QPlainTextEdit>

namespace qn {

QueuedLog::QueuedLog(QPlainTextEdit* view, QObject* parent) : QObject(parent), view_(view) {
  view_->setReadOnly(true);
  connect(&timer_, &QTimer::timeout, this, &QueuedLog::Drain);
  timer_.start(10);
}

void QueuedLog::Clear() {
  // Lines still queued would otherwise appear in the cleared view at the next tick.
  queue_.TakeAll();
  view_->clear();
}

void QueuedLog::Drain() {
  for (const std::string& line : queue_.TakeAll()) {
    if (!line.empty()) view_->appendPlainText(QString::fromStdString(line));
  }
}

}  // namespace qn
