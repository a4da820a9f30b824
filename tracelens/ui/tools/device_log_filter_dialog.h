// "日志过滤": the modem's log filter as a tree of check boxes over filter.cfg. OK writes the file
// (a failure is told and the dialog stays open); Cancel writes nothing.
#pragma once

#include <QDialog>
#include <filesystem>
#include <map>

#include "tracelens/ui/dialog_prompt.h"
#include "tracelens/ui/tools/device_log_filter.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace qn {

class DeviceLogFilterDialog : public QDialog {
  Q_OBJECT
 public:
  DeviceLogFilterDialog(const FilterTreeSource& source, std::filesystem::path file,
                        int release_selector, DialogPrompt prompt, QWidget* parent = nullptr);

  QTreeWidget* Tree() const { return tree_; }
  // A click on the check box of `item` (what the mouse does).
  void ClickCheckBox(QTreeWidgetItem* item);
  void accept() override;

 private:
  void AddItems(QTreeWidgetItem* parent_item, FilterNode& node);
  void ShowStates();
  void OnItemChanged(QTreeWidgetItem* item);

  FilterTree model_;
  std::filesystem::path file_;
  FilterLayout layout_;
  std::vector<std::uint8_t> image_;
  DialogPrompt prompt_;
  QTreeWidget* tree_;
  std::map<QTreeWidgetItem*, FilterNode*> nodes_;
  bool showing_ = false;
};

}  // namespace qn
