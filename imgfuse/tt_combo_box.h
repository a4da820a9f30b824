// CTTComboBox: a combo box whose entries may be longer than the control is wide. It shows the
// full text of an entry as a tooltip in three places:
//   - the closed combo: the selected entry's text, below and to the right of the text area;
//   - the item field (the line edit of an editable combo): its text, only when it does not fit;
//   - the drop-down list: the text of the entry under the mouse, at the entry's bottom-right.
// Each tooltip hides after kTipShowMs. The texts are kept as the combo's tool tip and the
// entries' Qt::ToolTipRole, so that they follow every insertion, change and selection.
#pragma once

#include <QComboBox>

namespace qn {

class CTTComboBox : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int kTipShowMs = 9000;

  explicit CTTComboBox(QWidget* parent = nullptr);

  // The tooltip text of the item field: its text when wider than the field, else empty.
  QString ItemFieldTip() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CopyTextsToTips(int first, int last);
  void WatchLineEdit();
  bool ShowListTip(const QPoint& pos);
  bool ShowComboTip();
  bool ShowItemFieldTip();
};

}  // namespace qn
