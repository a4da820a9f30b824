/*
 * Shows the filter tree in a QTreeWidget and writes it back on OK. The states live in model_;
 * nodes_ links each widget item to its node. A click changes the widget first, OnItemChanged
 * passes it to the model, and ShowStates then paints the whole model back, so cascaded changes
 * become visible.
 */
#include "tracelens/ui/tools/device_log_filter_dialog.h"

#include <QDialogButtonBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qn {

// Members initialise in declaration order, so file_ is ready when image_ is loaded from it. Layout
// and image use the same selector and therefore agree in size.
DeviceLogFilterDialog::DeviceLogFilterDialog(const FilterTreeSource& source,
                                             std::filesystem::path file, int release_selector,
                                             DialogPrompt prompt, QWidget* parent)
    : QDialog(parent),
      model_(source),
      file_(std::move(file)),
      layout_(FilterLayoutFor(release_selector)),
      image_(LoadFilterImage(file_, release_selector)),
      prompt_(std::move(prompt)),
      tree_(new QTreeWidget(this)) {
  setWindowTitle("日志过滤");
  tree_->setHeaderHidden(true);
  model_.ApplyImage(image_, layout_);
  for (const auto& root : model_.Roots()) {
    AddItems(nullptr, *root);
  }
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->topLevelItem(i)->setExpanded(true);
  ShowStates();
  // Connected after the first ShowStates, so filling the tree is not taken for clicks.
  connect(tree_, &QTreeWidget::itemChanged, this, &DeviceLogFilterDialog::OnItemChanged);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("确定", QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &DeviceLogFilterDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_, 1);
  layout->addWidget(buttons);
  resize(420, 560);
}

void DeviceLogFilterDialog::AddItems(QTreeWidgetItem* parent_item, FilterNode& node) {
  auto* item = parent_item ? new QTreeWidgetItem(parent_item) : new QTreeWidgetItem(tree_);
  item->setText(0, QString::fromStdString(node.name));
  // Automatic tristate stays off because the model, not Qt, decides the state of parents.
  item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
  nodes_[item] = &node;
  for (auto& child : node.children) AddItems(item, *child);
}

void DeviceLogFilterDialog::ShowStates() {
  // setCheckState emits itemChanged for items that change; the flag keeps those signals from
  // toggling the model again.
  showing_ = true;
  for (auto& [item, node] : nodes_)
    item->setCheckState(0, node->checked ? Qt::Checked : Qt::Unchecked);
  showing_ = false;
}

void DeviceLogFilterDialog::OnItemChanged(QTreeWidgetItem* item) {
  if (showing_) return;
  auto found = nodes_.find(item);
  if (found == nodes_.end()) return;
  // The box already shows the new state; the cascade starts from the old one.
  if ((item->checkState(0) == Qt::Checked) == found->second->checked) return;
  model_.Toggle(*found->second);
  ShowStates();
}

// Goes through the itemChanged signal like a mouse click, so the cascade runs here too.
void DeviceLogFilterDialog::ClickCheckBox(QTreeWidgetItem* item) {
  item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void DeviceLogFilterDialog::accept() {
  // Writes into the image loaded at the start, keeping its uncovered bits. After a failed save the
  // user can press OK again, which collects afresh.
  model_.CollectImage(image_, layout_);
  if (!SaveFilterImage(file_, image_)) {
    prompt_(this, QString("Cannot write %1: the modem keeps its old filter.")
                      .arg(QString::fromStdString(file_.string())));
    return;
  }
  QDialog::accept();
}

}  // namespace qn
