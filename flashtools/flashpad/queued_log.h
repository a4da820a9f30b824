// QueuedLog: a page's log text fed from a LogQueue. Lines may be pushed from any thread; a
// 10 ms timer on the UI thread appends every queued line, each with its line end, and scrolls
// to the last one.
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

#include "flashtools/flashpad/log_queue.h"

class QPlainTextEdit;

namespace qn {

class QueuedLog : public QObject {
  Q_OBJECT
 public:
  QueuedLog(QPlainTextEdit* view, QObject* parent);

  void Push(std::string line) { queue_.Push(std::move(line)); }
  void Clear();
  // Appends what is queued now (the timer's work).
  void Drain();
  QPlainTextEdit* View() const { return view_; }

 private:
  QPlainTextEdit* view_;
  LogQueue queue_;
  QTimer timer_;
};

}  // namespace qn
