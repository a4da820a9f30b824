/*
 * Lets the user pick a port from a combo box and keeps the COM number behind the chosen row.
 * FillList builds the box and numbers_ together, one entry in each per port, so a row of the box
 * is an index into numbers_; accept relies on that.
 */
#include "tracelens/autotest/at_port_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qn {

AtPortDialog::AtPortDialog(AtPortSource ports, DialogPrompt prompt, QWidget* parent)
    : QDialog(parent),
      source_(std::move(ports)),
      prompt_(std::move(prompt)),
      ports_(new QComboBox(this)) {
  setWindowTitle("Port Select");
  auto* fresh = new QPushButton("Fresh", this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Port List:", this), 0, 0);
  grid->addWidget(ports_, 0, 1);
  grid->addWidget(fresh, 0, 2);
  grid->addWidget(buttons, 1, 0, 1, 3);
  FillList();
  connect(fresh, &QPushButton::clicked, this, &AtPortDialog::FillList);
  connect(buttons, &QDialogButtonBox::accepted, this, &AtPortDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &AtPortDialog::reject);
}

void AtPortDialog::FillList() {
  ports_->clear();
  numbers_.clear();
  // Without a source the list stays empty, and accept then refuses.
  if (!source_) return;
  for (const PortEntry& entry : source_()) {
    ports_->addItem(QString::fromStdString(entry.text));
    numbers_.push_back(entry.number);
  }
  if (!numbers_.empty()) ports_->setCurrentIndex(0);
}

void AtPortDialog::accept() {
  const int row = ports_->currentIndex();
  // An empty box gives row -1; the dialog then stays open and com_number_ keeps its old value.
  if (row < 0 || row >= static_cast<int>(numbers_.size())) {
    if (prompt_) prompt_(this, "please select port");
    return;
  }
  com_number_ = numbers_[static_cast<std::size_t>(row)];
  QDialog::accept();
}

}  // namespace qn
