/*
 * Keeps text colours in a map beside the table's items and applies them while painting.
 * SetItemTextColor records a colour and asks for a repaint; the delegate then looks up each cell
 * it draws through ItemTextColor, which falls back to the default.
 */
#include "tracelens/ui/loglist/list_ctrl_cl.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include "tracelens/ui/loglist/colorref.h"

namespace qn {
namespace {

// Draws a cell's text in its own colour, on a selected row too (where the style would take the
// palette's highlighted-text colour).
class CellColourDelegate : public QStyledItemDelegate {
 public:
  explicit CellColourDelegate(CListCtrlCl& list) : QStyledItemDelegate(&list), list_(list) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call fills the option from the model and must come first, or it could overwrite the
    // colours set below.
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor text = FromColorRef(list_.ItemTextColor(index.row(), index.column()));
    option->palette.setColor(QPalette::Text, text);
    option->palette.setColor(QPalette::HighlightedText, text);
    option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  }

 private:
  CListCtrlCl& list_;
};

}  // namespace

CListCtrlCl::CListCtrlCl(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new CellColourDelegate(*this));
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Colours are keyed by row and column position, not by item.
void CListCtrlCl::SetItemTextColor(int row, int column, std::uint32_t colorref) {
  text_colours_[{row, column}] = colorref;
  // The map is outside the model, so no model signal would trigger this repaint.
  viewport()->update();
}

std::uint32_t CListCtrlCl::ItemTextColor(int row, int column) const {
  const auto found = text_colours_.find({row, column});
  return found == text_colours_.end() ? kDefaultTextColour : found->second;
}

}  // namespace qn
