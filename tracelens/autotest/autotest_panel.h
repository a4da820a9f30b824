// CAutoTestPanel: the "AutoTest View" tab of the viewer. It holds the AutoTest form and hands
// it the primitives of the live trace: the view's record dispatch gives it every class-4
// record on the trace work object's control thread, and the panel passes the record to the
// run engine, which is safe to call from any thread and only copies what it matches.
// Invariant: the view clears the dispatch sink before the panel goes, so no record reaches a
// panel being destroyed.
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>

#include "tracelens/autotest/autotest_main_ctrl.h"
#include "tracelens/capture/link/record_dispatcher.h"

namespace qn {

class CAutoTestPanel final : public QWidget, public RecordSubscriber {
  Q_OBJECT
 public:
  explicit CAutoTestPanel(AutoTestSetup setup, QWidget* parent = nullptr);

  // Control thread: a class-4 record (16-byte record header, then the device message).
  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) override;

  AutoTestMainCtrl* Form() const { return form_; }
  // Class-4 records handed to the panel so far.
  std::uint64_t PrimitiveRecords() const { return primitive_records_.load(); }

 private:
  AutoTestMainCtrl* form_;
  std::atomic<std::uint64_t> primitive_records_{0};
};

}  // namespace qn
