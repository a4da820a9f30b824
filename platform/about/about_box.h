// The About item of a program's window. A desktop here gives a window no system menu, so the
// item "关于 <program>(&A)..." goes into the window's own context menu (a right click on the
// window's background); it opens the About box modally: caption "关于 <program>", the window's
// icon, the text "<program>，1.0 版" and the button "确定".
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QPushButton;
class QWidget;

namespace qn {

class AboutBox final : public QDialog {
  Q_OBJECT
 public:
  AboutBox(const QString& program, const QIcon& icon, QWidget* parent = nullptr);

  QLabel* Text() const { return text_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  QLabel* text_;
  QPushButton* ok_;
};

// Adds the About item of `program` to `window`'s context menu; returns the item.
QAction* AddAboutItem(QWidget& window, const QString& program);

}  // namespace qn
