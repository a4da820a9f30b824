// The list's two small dialogs: the progress of a long copy (driven from the window's thread;
// workers post to it) and the rename box whose text starts preselected.
#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QProgressBar;

namespace qn {

class CopyProgressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CopyProgressDialog(QWidget* parent = nullptr);

  void SetTotal(std::int64_t total);
  // The bar shows done * 100 / total, truncated; 0 while the total is 0.
  void SetProgress(std::int64_t done);
  int Percent() const;

 private:
  QProgressBar* bar_;
  std::int64_t total_ = 0;
};

class RenameDialog : public QDialog {
  Q_OBJECT

 public:
  RenameDialog(const QString& text, QWidget* parent = nullptr);

  QString Text() const;
  QLineEdit* Edit() const { return edit_; }

 private:
  QLineEdit* edit_;
};

}  // namespace qn
