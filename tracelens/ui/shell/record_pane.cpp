/*
 * Collects records from another thread and shows their count in a label. OnTraceRecord only copies
 * and posts; Take and Clear change the list and the label, so these need no lock. The constructor
 * does not subscribe the pane, which is left to its creator.
 */
#include "tracelens/ui/shell/record_pane.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qn {

RecordPane::RecordPane(RecordDispatcher& dispatcher, const QString& title, QWidget* parent)
    : QWidget(parent), dispatcher_(dispatcher), title_(title), summary_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  summary_->setTextFormat(Qt::PlainText);
  layout->addWidget(summary_);
  layout->addStretch();
  Clear();
}

RecordPane::~RecordPane() { dispatcher_.Unsubscribe(this); }

void RecordPane::OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) {
  // The posted call runs after this one has returned, when the span's memory may be gone.
  ReceivedRecord copy{trace_word, {record.begin(), record.end()}};
  QMetaObject::invokeMethod(
      this, [this, copy = std::move(copy)]() mutable { Take(std::move(copy)); },
      Qt::QueuedConnection);
}

void RecordPane::Take(ReceivedRecord record) {
  received_.push_back(std::move(record));
  summary_->setText(QStringLiteral("%1: %2 records").arg(title_).arg(received_.size()));
}

void RecordPane::Clear() {
  received_.clear();
  summary_->setText(QStringLiteral("%1: no records").arg(title_));
}

}  // namespace qn
