/*
 * Lays out the dialog as one row of picture, text and button, and ties it to a window action that
 * builds a new box for each showing.
 */
#include "platform/about/about_box.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qn {

namespace {

constexpr int kIconSize = 32;

}  // namespace

AboutBox::AboutBox(const QString& program, const QIcon& icon, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("关于 ") + program);
  auto* picture = new QLabel(this);
  if (!icon.isNull()) picture->setPixmap(icon.pixmap(kIconSize, kIconSize));
  text_ = new QLabel(program + QString::fromUtf8("，1.0 版"), this);
  ok_ = new QPushButton(QString::fromUtf8("确定"), this);
  ok_->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  row->addWidget(text_, 1);
  row->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

QAction* AddAboutItem(QWidget& window, const QString& program) {
  auto* item = new QAction(QString::fromUtf8("关于 ") + program + "(&A)...", &window);
  // `program` is captured by value because the lambda outlives this call; `window` may be a
  // reference, since as context object its destruction ends the connection.
  QObject::connect(item, &QAction::triggered, &window, [&window, program] {
    AboutBox box(program, window.windowIcon(), &window);
    box.exec();
  });
  // Under this policy Qt builds the context menu from the window's own actions, so adding the item
  // suffices.
  window.setContextMenuPolicy(Qt::ActionsContextMenu);
  window.addAction(item);
  return item;
}

}  // namespace qn
