// CColumnSetting ("Column Setting"): which columns of the main log list are shown. A column of
// width 0 is hidden. OK writes the widths back: an unchecked column gets 0, a checked column
// that was hidden gets kDefaultColumnWidth, a checked column keeps its width. Cancel changes
// nothing. The caller applies the widths to the list.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace qn {

class CColumnSetting : public QDialog {
  Q_OBJECT
 public:
  // One entry per name, in order; `widths` is read now and written at OK (one per name then).
  CColumnSetting(const std::vector<std::string>* names, std::vector<int>* widths,
                 QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  void accept() override;

 private:
  std::vector<int>* widths_;
  QListWidget* list_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace qn
