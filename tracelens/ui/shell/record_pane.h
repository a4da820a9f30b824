// RecordPane: a window that receives dispatched records. It stands where the Air Message
// window, the AT console and the AutoTest panel come, and shows how many records reached it.
// OnTraceRecord (control thread) copies the record and posts it to the pane's own thread; the
// pane unsubscribes before it is destroyed, and posted records die with it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "tracelens/ui/shell/record_dispatcher.h"

class QLabel;

namespace qn {

struct ReceivedRecord {
  std::uint32_t trace_word = 0;
  std::vector<std::uint8_t> bytes;
};

class RecordPane final : public QWidget, public RecordSubscriber {
  Q_OBJECT
 public:
  RecordPane(RecordDispatcher& dispatcher, const QString& title, QWidget* parent = nullptr);
  ~RecordPane() override;

  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) override;

  // Records handed over so far, in arrival order (user-interface thread).
  const std::vector<ReceivedRecord>& Received() const { return received_; }
  void Clear();

 private:
  void Take(ReceivedRecord record);

  RecordDispatcher& dispatcher_;
  QString title_;
  QLabel* summary_;
  std::vector<ReceivedRecord> received_;
};

}  // namespace qn
