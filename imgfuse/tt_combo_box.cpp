/*
 * Shows an entry's full text as a tooltip over the closed combo, its line edit and the drop-down
 * list. Model signals copy new and changed texts into the entries' Qt::ToolTipRole, where the
 * list's tip later reads them. Tooltip events for the combo itself arrive in event(), those of the
 * list's viewport and the line edit in eventFilter(), and each hands over to the method that shows
 * the tip.
 */
#include "imgfuse/tt_combo_box.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>

namespace qn {

CTTComboBox::CTTComboBox(QWidget* parent) : QComboBox(parent) {
  connect(model(), &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { CopyTextsToTips(first, last); });
  connect(model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            // Empty roles mean that anything may have changed. A change of the tooltip role alone
            // is passed over, because CopyTextsToTips itself causes it.
            if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) {
              CopyTextsToTips(from.row(), to.row());
            }
          });
  connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
  view()->viewport()->installEventFilter(this);
}

void CTTComboBox::CopyTextsToTips(int first, int last) {
  for (int row = first; row <= last; ++row) {
    const QString text = itemText(row);
    // Writing only on a difference ends the recursion even when a model reports the tooltip change
    // without naming roles.
    if (itemData(row, Qt::ToolTipRole).toString() != text) setItemData(row, text, Qt::ToolTipRole);
  }
}

QString CTTComboBox::ItemFieldTip() const {
  const QLineEdit* field = lineEdit();
  if (!field) return {};
  const int text_width = field->fontMetrics().horizontalAdvance(field->text());
  // The comparison is strict: a text 150 pixels wide in a field of 150 gives no tip, one of 151
  // does.
  return text_width > field->contentsRect().width() ? field->text() : QString();
}

bool CTTComboBox::event(QEvent* event) {
  if (event->type() == QEvent::ChildAdded) WatchLineEdit();
  if (event->type() == QEvent::ToolTip && ShowComboTip()) return true;
  return QComboBox::event(event);
}

void CTTComboBox::WatchLineEdit() {
  if (QLineEdit* field = lineEdit()) field->installEventFilter(this);
}

bool CTTComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    if (watched == view()->viewport()) {
      // The position is relative to the watched viewport, which is what indexAt() expects.
      return ShowListTip(static_cast<QHelpEvent*>(event)->pos());
    }
    if (lineEdit() && watched == lineEdit()) return ShowItemFieldTip();
  }
  return QComboBox::eventFilter(watched, event);
}

// The text area is the part of the closed combo left of the drop button.
bool CTTComboBox::ShowComboTip() {
  // Returning false lets event() pass the request on to QComboBox.
  if (currentText().isEmpty()) return false;
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect area =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  QToolTip::showText(mapToGlobal(area.bottomRight()), currentText(), this, area, kTipShowMs);
  return true;
}

bool CTTComboBox::ShowItemFieldTip() {
  const QString tip = ItemFieldTip();
  if (tip.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(lineEdit()->mapToGlobal(QPoint(0, 0)), tip, lineEdit(), {}, kTipShowMs);
  }
  return true;
}

bool CTTComboBox::ShowListTip(const QPoint& pos) {
  const QModelIndex index = view()->indexAt(pos);
  // Over the blank part of the list a tip left from another entry is taken down, and the event
  // still counts as handled.
  if (!index.isValid()) {
    QToolTip::hideText();
    return true;
  }
  const QRect entry = view()->visualRect(index);
  QToolTip::showText(view()->viewport()->mapToGlobal(entry.bottomRight()),
                     index.data(Qt::ToolTipRole).toString(), view()->viewport(), entry, kTipShowMs);
  return true;
}

}  // namespace qn
