// "Measure View": RSRP and RSRQ of the serving cell (SC) and up to six neighbours (NC1-NC6) over
// the last 50 cell-measurement reports, one check box per cell slot, and the cells of one report
// in a table. It polls the measurement store once a second and redraws when the count changed;
// Left/Right (with Ctrl, Ctrl+Shift) browse, 'S' follows the reports again, a click on a point
// shows that report in the table.
#pragma once

#include <QWidget>
#include <array>

#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/ui/tools/cell_meas_browse.h"

class QCheckBox;
class QChart;
class QChartView;
class QLineSeries;
class QTableWidget;
class QTimer;
class QValueAxis;

namespace qn {

inline constexpr int kMeasSlots = 7;  // SC, NC1 .. NC6
inline constexpr int kMeasRefreshMs = 1000;

class CellMeasureView : public QWidget {
  Q_OBJECT
 public:
  explicit CellMeasureView(const MeasurementStore& store, QWidget* parent = nullptr);

  // Shows snapshots n-49 .. n and snapshot n in the table; nothing outside 1..count.
  void RedrawChart(int n);
  void UpdateCellTable(int n);
  // A new store: chart and table empty, following the reports again.
  void ResetChart();
  void Tick();

  QLineSeries* Series(int index) const { return series_[index]; }  // 0-6 RSRP, 7-13 RSRQ
  QCheckBox* SlotBox(int slot) const { return boxes_[slot]; }
  QTableWidget* Table() const { return table_; }
  QChartView* ChartView() const { return chart_view_; }
  QTimer* RefreshTimer() const { return timer_; }
  int ChartEnd() const { return browse_.ChartEnd(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplySeriesVisibility(int slot, bool shown);

  const MeasurementStore& store_;
  CellMeasBrowse browse_;
  QChart* chart_;
  QChartView* chart_view_;
  std::array<QLineSeries*, 2 * kMeasSlots> series_{};
  std::array<QCheckBox*, kMeasSlots> boxes_{};
  QValueAxis* x_axis_;
  QTableWidget* table_;
  QTimer* timer_;
};

}  // namespace qn
