/*
 * Plots signal values from the measurement store as line series and lists one snapshot's cells in
 * a table. The timer and the arrow keys both ask browse_ which snapshot the chart should end at;
 * when it names one, RedrawChart copies that window out of the store, refills the series and then
 * the table. A click on a line refills the table alone. Snapshot numbers count from 1 while the
 * store is read from offset 0, hence the subtractions before each copy. The store is held by
 * reference, so it must outlive the view.
 */
#include "tracelens/ui/tools/cell_measure_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace qn {
namespace {

struct SlotStyle {
  const char* label;
  QRgb colour;
};
// The position here is the slot number used for the check boxes and, through s % kMeasSlots, for
// both series of a slot.
constexpr SlotStyle kSlots[kMeasSlots] = {
    {"SC", qRgb(128, 255, 0)},  {"NC1", qRgb(255, 255, 0)},   {"NC2", qRgb(100, 100, 200)},
    {"NC3", qRgb(0, 255, 0)},   {"NC4", qRgb(255, 255, 255)}, {"NC5", qRgb(200, 255, 255)},
    {"NC6", qRgb(128, 192, 40)}};
// The order must match values[] in UpdateCellTable, which fills the columns by position.
constexpr const char* kColumns[] = {"Cell ID", "Cell Type ", "Earfcn", "Rsrp", "Rsrq"};

QValueAxis* MakeAxis(const char* title, double low, double high) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(low, high);
  return axis;
}

}  // namespace

CellMeasureView::CellMeasureView(const MeasurementStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      chart_(new QChart),
      chart_view_(new QChartView(chart_, this)),
      x_axis_(new QValueAxis),
      table_(new QTableWidget(0, 5, this)),
      timer_(new QTimer(this)) {
  // A plain QWidget takes no keyboard focus by default, and without focus keyPressEvent would not
  // be reached.
  setFocusPolicy(Qt::StrongFocus);
  chart_->legend()->hide();
  chart_->setBackgroundBrush(QColor(192, 192, 192));
  QValueAxis* rsrp = MakeAxis("RSRP", -150, -50);
  QValueAxis* rsrq = MakeAxis("RSRQ", -330, 30);
  // The axes go into the chart before the loop below, because a series can attach only to an axis
  // its chart already has.
  chart_->addAxis(x_axis_, Qt::AlignBottom);
  chart_->addAxis(rsrp, Qt::AlignLeft);
  chart_->addAxis(rsrq, Qt::AlignRight);
  x_axis_->setLabelFormat("%d");
  x_axis_->setRange(1, kMeasChartPoints);
  auto* boxes = new QHBoxLayout;
  // Series 0-6 use the left axis and 7-13 the right one. For example, s = 9 takes the colour of
  // slot 2 and hangs on the RSRQ axis.
  for (int s = 0; s < 2 * kMeasSlots; ++s) {
    auto* series = new QLineSeries;
    series->setColor(QColor(kSlots[s % kMeasSlots].colour));
    chart_->addSeries(series);
    series->attachAxis(x_axis_);
    series->attachAxis(s < kMeasSlots ? rsrp : rsrq);
    // The chart reports where on the line the click fell (2 may come as 1.98): the nearest
    // snapshot number is meant.
    connect(series, &QLineSeries::clicked, this,
            [this](const QPointF& point) { UpdateCellTable(qRound(point.x())); });
    series_[s] = series;
  }
  for (int slot = 0; slot < kMeasSlots; ++slot) {
    auto* box = new QCheckBox(this);
    box->setChecked(true);
    auto* label = new QLabel(kSlots[slot].label, this);
    label->setStyleSheet(QString("color: %1").arg(QColor(kSlots[slot].colour).name()));
    boxes->addWidget(box);
    boxes->addWidget(label);
    // Connected after setChecked(true), so building the view triggers no call; a new series is
    // visible anyway.
    connect(box, &QCheckBox::toggled, this,
            [this, slot](bool shown) { ApplySeriesVisibility(slot, shown); });
    boxes_[slot] = box;
  }
  boxes->addStretch(1);
  for (int c = 0; c < 5; ++c) table_->setHorizontalHeaderItem(c, new QTableWidgetItem(kColumns[c]));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setFixedHeight(160);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chart_view_, 1);
  layout->addLayout(boxes);
  layout->addWidget(table_);
  // The view takes the browsing keys itself: the chart, table and boxes would use the arrows.
  for (QWidget* child : findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
  connect(timer_, &QTimer::timeout, this, &CellMeasureView::Tick);
  timer_->start(kMeasRefreshMs);
}

void CellMeasureView::Tick() {
  if (auto end = browse_.OnTick(static_cast<int>(store_.CellMeasCount()))) RedrawChart(*end);
}

void CellMeasureView::RedrawChart(int n) {
  const int count = static_cast<int>(store_.CellMeasCount());
  // With an empty store count is 0, so every n is turned away here and the chart keeps what it
  // shows.
  if (n <= 0 || n > count) return;
  const int first = MeasChartFirst(n);
  // The copy takes an offset and a length: for n = 120 and first = 71 that is offset 70 and 50
  // snapshots.
  std::vector<CellMeasSnapshot> shown = store_.CopyCellMeas(
      static_cast<std::size_t>(first - 1), static_cast<std::size_t>(n - first + 1));
  std::array<QList<QPointF>, 2 * kMeasSlots> points;
  for (std::size_t j = 0; j < shown.size(); ++j) {
    const double x = first + static_cast<int>(j);
    std::array<double, 2 * kMeasSlots> y{};  // slots without a cell stay at 0
    // The chart draws the first seven cells of a snapshot; further ones still appear in the table.
    for (std::size_t k = 0; k < shown[j].cells.size() && k < kMeasSlots; ++k) {
      y[k] = shown[j].cells[k].rsrp;
      y[kMeasSlots + k] = shown[j].cells[k].rsrq;
    }
    for (int s = 0; s < 2 * kMeasSlots; ++s) points[s].append(QPointF(x, y[s]));
  }
  // Replacing a series' points in one call avoids a chart update for each appended point.
  for (int s = 0; s < 2 * kMeasSlots; ++s) series_[s]->replace(points[s]);
  // Keeps the axis at least one unit wide: n = 1 gives the range 1 to 2 instead of an empty one.
  x_axis_->setRange(first, std::max(n, first + 1));
  UpdateCellTable(n);
}

void CellMeasureView::UpdateCellTable(int n) {
  // A click can arrive with a number that no longer fits the store, for instance after it was
  // emptied.
  if (n < 1 || n > static_cast<int>(store_.CellMeasCount())) return;
  std::vector<CellMeasSnapshot> one = store_.CopyCellMeas(static_cast<std::size_t>(n - 1), 1);
  if (one.empty()) return;
  table_->setRowCount(0);
  for (const CellMeasCell& cell : one[0].cells) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    const int values[] = {cell.cell_id, cell.cell_type, cell.earfcn, cell.rsrp, cell.rsrq};
    for (int c = 0; c < 5; ++c)
      table_->setItem(row, c, new QTableWidgetItem(QString::number(values[c])));
  }
}

// The timer is started again because browsing with Left may have stopped it.
void CellMeasureView::ResetChart() {
  for (QLineSeries* series : series_) series->clear();
  table_->setRowCount(0);
  browse_.Reset();
  timer_->start(kMeasRefreshMs);
}

// A slot owns two lines, kMeasSlots apart: slot 2 switches series 2 and 9.
void CellMeasureView::ApplySeriesVisibility(int slot, bool shown) {
  series_[slot]->setVisible(shown);
  series_[kMeasSlots + slot]->setVisible(shown);
}

void CellMeasureView::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(store_.CellMeasCount());
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  std::optional<int> end;
  switch (event->key()) {
    case Qt::Key_Left:
      // Stops polling so that new reports do not move the chart while the user looks back. Right
      // leaves the timer as it is, so polling resumes with S or ResetChart.
      timer_->stop();
      end = browse_.Back(count, ctrl, shift);
      break;
    case Qt::Key_Right:
      end = browse_.Forward(count, ctrl, shift);
      break;
    case Qt::Key_S:
      // No end is set here, so any redraw waits for the next tick, up to kMeasRefreshMs later.
      browse_.Follow();
      timer_->start(kMeasRefreshMs);
      break;
    default:
      // Other keys go to the base class, which lets them travel on to the parent widget.
      QWidget::keyPressEvent(event);
      return;
  }
  if (end) RedrawChart(*end);
}

}  // namespace qn
