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

void LogListView::SetUpScrollBar(QBoxLayout* row) {
  scroll_bar_ = new QScrollBar(Qt::Vertical, this);
  row->addWidget(scroll_bar_);
  // The table's own bar stays hidden; it still tracks the view for SyncScrollBar.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_bar_->setSingleStep(3);
  scroll_bar_->setPageStep(kPageStep);
  connect(scroll_bar_, &QScrollBar::actionTriggered, this,
          [this] { ScrollToPos(scroll_bar_->sliderPosition()); });
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    SyncScrollBar();
    // Once the view has settled: a reset or a layout passes the bar through other values.
    QMetaObject::invokeMethod(this, &LogListView::KeepWindowAroundView, Qt::QueuedConnection);
  });
  connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          &LogListView::SyncScrollBar);
  connect(model_, &LogListModel::CountChanged, this, &LogListView::OnCountChanged);
  UpdateScrollRange();
}

// The bar counts rows in the list's numbering while they fit an int, in proportion beyond.
void LogListView::UpdateScrollRange() {
  const std::int64_t rows = model_->RowCount();
  scroll_bar_->setRange(-1, ScrollValueOfNumber(rows, rows));
  SyncScrollBar();
}

// The bar shows the number of the row in the middle of the page (the last row while following).
void LogListView::SyncScrollBar() {
  if (scroll_bar_->isSliderDown()) return;
  const std::int64_t rows = model_->RowCount();
  const int middle_row = table_->rowAt(table_->viewport()->height() / 2);
  const std::int64_t middle = middle_row < 0 ? rows - 1 : model_->PositionOf(middle_row);
  const QSignalBlocker block(scroll_bar_);
  scroll_bar_->setValue(ScrollValueOfNumber(follow_ ? rows : middle + 1, rows));
}

int LogListView::VisibleRows() const {
  const int height = table_->verticalHeader()->defaultSectionSize();
  return std::max(1, table_->viewport()->height() / std::max(1, height));
}

std::int64_t LogListView::TopPosition() const {
  return model_->PositionOf(table_->verticalScrollBar()->value());
}

// The window moves first (the view's rows then stand for other positions), the view next.
void LogListView::ShowTop(std::int64_t position) {
  scrolling_ = true;
  MoveWindowTo(position);
  if (const auto row = model_->RowOf(position)) table_->verticalScrollBar()->setValue(*row);
  scrolling_ = false;
  SyncScrollBar();
}

void LogListView::ShowCentred(std::int64_t position) {
  scrolling_ = true;
  MoveWindowTo(position);
  if (const auto row = model_->RowOf(position)) {
    table_->scrollTo(model_->index(*row, 0), QAbstractItemView::PositionAtCenter);
  }
  scrolling_ = false;
  SyncScrollBar();
}

// The view lays its rows out at once after a move, so that its bar spans the new window.
void LogListView::MoveWindowTo(std::int64_t position) {
  if (model_->Holds(position)) return;
  model_->ShowAround(position);
  table_->doItemsLayout();
}

// The view scrolled by itself (a drag selecting rows, keys the table handles): the window
// moves on before the view reaches its edge.
void LogListView::KeepWindowAroundView() {
  if (scrolling_ || window_moving_ || model_->RowCount() == 0) return;
  const std::int64_t top = TopPosition();
  if (!model_->Holds(top)) ShowTop(top);
}

void LogListView::ScrollToPos(int pos) {
  const std::int64_t rows = model_->RowCount();
  if (rows == 0) return;
  const std::int64_t number = std::max<std::int64_t>(NumberOfScrollValue(pos, rows), 1);
  if (number + VisibleRows() >= rows - 1) {
    SetFollow(true);
    return;
  }
  follow_ = false;
  ShowCentred(number - 1);
}

void LogListView::PageForward(int step) {
  const std::int64_t rows = model_->RowCount();
  if (rows == 0) return;
  const std::int64_t first = TopPosition() + step;
  if (first + VisibleRows() >= rows) {
    SetFollow(true);  // the page reaches the last row
    return;
  }
  ShowTop(first);
}

void LogListView::PageBack(int step) {
  if (model_->RowCount() == 0) return;
  ShowTop(std::max<std::int64_t>(0, TopPosition() - step));
}

bool LogListView::HandleListKey(QKeyEvent* event) {
  if (model_->RowCount() == 0) return false;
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
    case Qt::Key_Home:
      MoveCurrentTo(0);
      return true;
    case Qt::Key_End:
      MoveCurrentTo(model_->RowCount() - 1);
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

// Home and End, whatever the modifiers, make the table's first or last row current, as in a
// list view (the table view would move within its window); the last row resumes following.
void LogListView::MoveCurrentTo(std::int64_t position) {
  if (position == model_->RowCount() - 1) {
    SetFollow(true);
  } else {
    follow_ = false;
    ShowTop(position);
  }
  if (const auto row = model_->RowOf(position)) {
    table_->setCurrentIndex(model_->index(*row, current_column_));
  }
}

// A wheel turn towards the user shows newer rows; any turn ends following unless it reaches
// the end.
void LogListView::HandleWheel(QWheelEvent* event) {
  if (model_->RowCount() == 0) return;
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
