/*
 * Builds four check lists and turns their ticks into a filter condition. Each item stores an
 * integer beside its text, and GetCondition reads those integers back, so the displayed names play
 * no part in the result. For levels and modules the integer is the dictionary value; for types it
 * is an index into kExtractTypes, which is expanded into record classes. The buttons only accept
 * or reject the dialog; the caller asks for the condition afterwards.
 */
#include "tracelens/ui/loglist/extract_advance_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qn {
namespace {

// A list of check boxes in its group; each item carries its value as data.
QListWidget* AddCheckList(QGridLayout& grid, int row, int column, const QString& title,
                          QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  auto* list = new QListWidget(group);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(list);
  grid.addWidget(group, row, column);
  return list;
}

void AddItem(QListWidget& list, const QString& text, int value) {
  // Passing the list as parent appends the item and gives the list ownership.
  auto* item = new QListWidgetItem(text, &list);
  // Without the selectable flag a row can be ticked but not highlighted, so the tick is the only
  // state.
  item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
  item->setCheckState(Qt::Unchecked);
  item->setData(Qt::UserRole, value);
}

void Fill(QListWidget& list, const CExtrAdv::NameMap& names) {
  // The map iterates by ascending value, so that is the list order, not the alphabetical one.
  for (const auto& [value, name] : names) AddItem(list, QString::fromStdString(name), value);
}

// The values of the ticked items, in list order.
std::vector<int> TickedValues(const QListWidget& list) {
  std::vector<int> values;
  for (int i = 0; i < list.count(); ++i) {
    const QListWidgetItem* item = list.item(i);
    if (item->checkState() == Qt::Checked) values.push_back(item->data(Qt::UserRole).toInt());
  }
  return values;
}

}  // namespace

CExtrAdv::CExtrAdv(const NameMap& levels, const NameMap& modules, QWidget* parent)
    : QDialog(parent),
      extract_(new QPushButton("Extract", this)),
      cancel_(new QPushButton("Cancel", this)) {
  setWindowTitle("Extract Advance");
  auto* grid = new QGridLayout(this);
  types_ = AddCheckList(*grid, 0, 0, "Type", this);
  levels_ = AddCheckList(*grid, 0, 1, "Level", this);
  sources_ = AddCheckList(*grid, 1, 0, "Source Thread", this);
  destinations_ = AddCheckList(*grid, 1, 1, "Destination Thread", this);
  for (int i = 0; i < static_cast<int>(std::size(kExtractTypes)); ++i) {
    AddItem(*types_,
            QString::fromUtf8(kExtractTypes[i].name.data(),
                              static_cast<int>(kExtractTypes[i].name.size())),
            i);
  }
  Fill(*levels_, levels);
  Fill(*sources_, modules);
  Fill(*destinations_, modules);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(extract_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 2, 0, 1, 2);
  extract_->setDefault(true);
  connect(extract_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

FilterSpec CExtrAdv::GetCondition() const {
  FilterSpec spec;
  for (const int type : TickedValues(*types_)) {
    for (const int record_class : kExtractTypes[type].record_classes) {
      // Zero pads types that have a single class and must not reach the filter. Ticking StringLog
      // and Primitive gives 1, 2, 4.
      if (record_class != 0) spec.record_classes.push_back(record_class);
    }
  }
  spec.levels = TickedValues(*levels_);
  spec.sources = TickedValues(*sources_);
  spec.destinations = TickedValues(*destinations_);
  return spec;
}

}  // namespace qn
