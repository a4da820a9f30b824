/*
 * Fills the tab with the AutoTest form, edge to edge, and passes the records it receives to the
 * form's run engine after counting them.
 */
#include "tracelens/autotest/autotest_panel.h"

#include <QVBoxLayout>

namespace qn {

CAutoTestPanel::CAutoTestPanel(AutoTestSetup setup, QWidget* parent)
    : QWidget(parent), form_(new AutoTestMainCtrl(std::move(setup), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form_);
}

void CAutoTestPanel::OnTraceRecord(std::uint32_t, std::span<const std::uint8_t> record) {
  ++primitive_records_;
  form_->Runner().OnPrimitiveRecord(record);
}

}  // namespace qn
