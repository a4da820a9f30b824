// The log list's paging: the keys and the wheel move the page by steps of 1, 3 or 50 rows, and
// a scroll bar of the list's own spans [-1, row count] in the list's numbering (1 = first row).
// Dragging it to within a page of the end resumes following; any other move of it ends
// following.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>

#include "tracelens/ui/loglist/log_list_view.h"

namespace qn {

namespace {

constexpr int kLineStep = 1;
constexpr int kWheelStep = 3;
constexpr int kPageStep = 50;

}  // namespace

void LogListView::SetUpScrollBar() {
  scroll_bar_ = new QScrollBar(Qt::Vertical, this);
  layout()->addWidget(scroll_bar_);
  // The table's own bar stays hidden; it still tracks the view for SyncScrollBar.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_bar_->setSingleStep(3);
  scroll_bar_->setPageStep(kPageStep);
  connect(scroll_bar_, &QScrollBar::actionTriggered, this,
          [this] { ScrollToPos(scroll_bar_->sliderPosition()); });
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &LogListView::SyncScrollBar);
  connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          &LogListView::SyncScrollBar);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &LogListView::UpdateScrollRange);
  connect(model_, &QAbstractItemModel::modelReset, this, &LogListView::UpdateScrollRange);
  UpdateScrollRange();
}

void LogListView::UpdateScrollRange() {
  scroll_bar_->setRange(-1, model_->rowCount());
  SyncScrollBar();
}

// The bar shows the number of the row in the middle of the page (the last row while following).
void LogListView::SyncScrollBar() {
  if (scroll_bar_->isSliderDown()) return;
  const int rows = model_->rowCount();
  int middle = table_->rowAt(table_->viewport()->height() / 2);
  if (middle < 0) middle = rows - 1;
  const QSignalBlocker block(scroll_bar_);
  scroll_bar_->setValue(follow_ ? rows : middle + 1);
}

int LogListView::VisibleRows() const {
  const int height = table_->verticalHeader()->defaultSectionSize();
  return std::max(1, table_->viewport()->height() / std::max(1, height));
}

void LogListView::ScrollToPos(int pos) {
  const int rows = model_->rowCount();
  if (rows == 0) return;
  pos = std::max(pos, 1);
  if (pos + VisibleRows() >= rows - 1) {
    SetFollow(true);
    return;
  }
  follow_ = false;
  table_->scrollTo(model_->index(pos - 1, 0), QAbstractItemView::PositionAtCenter);
}

void LogListView::PageForward(int step) {
  const int rows = model_->rowCount();
  if (rows == 0) return;
  const int page = VisibleRows();
  QScrollBar* view_bar = table_->verticalScrollBar();
  const int first = view_bar->value() + step;
  if (first + page >= rows) {
    SetFollow(true);  // the page reaches the last row
    return;
  }
  view_bar->setValue(first);
}

void LogListView::PageBack(int step) {
  if (model_->rowCount() == 0) return;
  QScrollBar* view_bar = table_->verticalScrollBar();
  view_bar->setValue(std::max(0, view_bar->value() - step));
}

bool LogListView::HandleListKey(QKeyEvent* event) {
  if (model_->rowCount() == 0) return false;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_PageUp:
      PageBack(kPageStep);
      return true;
    case Qt::Key_PageDown:
      PageForward(kPageStep);
      return true;
    case Qt::Key_Up:
      PageBack(kLineStep);
      return true;
    case Qt::Key_Down:
      PageForward(kLineStep);
      return true;
    case Qt::Key_F3:
      emit FindNextRequested();
      return true;
    case Qt::Key_F4:
      emit FindPrevRequested();
      return true;
    case Qt::Key_F:
      if (ctrl) emit FindRequested();
      return ctrl;
    case Qt::Key_G:
      if (ctrl) emit GotoLineRequested();
      return ctrl;
    default:
      return false;
  }
}

// A wheel turn towards the user shows newer rows; any turn ends following unless it reaches
// the end.
void LogListView::HandleWheel(QWheelEvent* event) {
  if (model_->rowCount() == 0) return;
  follow_ = false;
  if (event->angleDelta().y() <= 0) {
    PageForward(kWheelStep);
  } else {
    PageBack(kWheelStep);
  }
}

void LogListView::ApplyColumnWidths(const std::vector<int>& widths) {
  const int count = std::min<int>(static_cast<int>(widths.size()), kListColumnCount);
  for (int column = 0; column < count; ++column) {
    table_->setColumnHidden(column, widths[column] <= 0);
    if (widths[column] > 0) table_->setColumnWidth(column, widths[column]);
  }
}

std::vector<int> LogListView::ColumnWidths() const {
  std::vector<int> widths;
  for (int column = 0; column < kListColumnCount; ++column) {
    widths.push_back(table_->isColumnHidden(column) ? 0 : table_->columnWidth(column));
  }
  return widths;
}

}  // namespace qn
