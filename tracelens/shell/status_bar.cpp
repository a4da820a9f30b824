/*
 * Keeps a row of fixed-width labels for the panes and one hidden loss label to their left.
 * SetPaneCount must run first: the text and width setters look their label up through Pane() and
 * do nothing for an index without one.
 */
#include "tracelens/shell/status_bar.h"

#include <QLabel>

namespace qn {

DefineStatusBar::DefineStatusBar(QWidget* parent) : QStatusBar(parent) {
  setContextMenuPolicy(Qt::PreventContextMenu);
  setSizeGripEnabled(false);
  losses_ = new QLabel(this);
  losses_->setTextFormat(Qt::PlainText);
  losses_->hide();
  addWidget(losses_);
}

void DefineStatusBar::ShowLosses(const std::string& text) {
  losses_->setText(QString::fromStdString(text));
  losses_->setVisible(!text.empty());
}

void DefineStatusBar::SetPaneCount(int count) {
  // Panes go from the end, so the ones that stay keep their index and their text.
  while (PaneCount() > count) {
    delete panes_.back();
    panes_.pop_back();
  }
  while (PaneCount() < count) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setContextMenuPolicy(Qt::PreventContextMenu);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setFixedWidth(kDefaultPaneWidth);
    addPermanentWidget(label);
    panes_.push_back(label);
  }
}

QLabel* DefineStatusBar::Pane(int pane) const {
  return pane >= 0 && pane < PaneCount() ? panes_[pane] : nullptr;
}

void DefineStatusBar::SetPaneTextAndTip(int pane, const std::string& text, const std::string& tip) {
  QLabel* label = Pane(pane);
  if (!label) return;
  label->setToolTip(QString::fromStdString(tip));
  label->setText(QString::fromStdString(text));
}

void DefineStatusBar::SetPaneWidth(int pane, int width) {
  // A width of 0 or below leaves the pane as it was, which is 80 right after SetPaneCount.
  if (QLabel* label = Pane(pane); label && width > 0) label->setFixedWidth(width);
}

}  // namespace qn
