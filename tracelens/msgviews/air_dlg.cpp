/*
 * Shows the decode queue's rows in a Qt table and turns row selections into locate requests.
 * Records go from OnTraceRecord into the queue; OnTimer later passes the queue's row count to the
 * model, which fetches each cell's text from the queue when the view asks for it. The model's
 * count can therefore lag behind the queue. programmatic_scroll_ tells the pane's own scrolling
 * from the user's, so that only the latter changes auto_scroll_.
 */
#include "tracelens/msgviews/air_dlg.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "tracelens/msgviews/report_table_look.h"

namespace qn {

namespace {

constexpr ReportColumn kAirColumns[] = {{"No.", 60},           {"Message Name", 250},
                                        {"PC Time", 250},      {"Direction", 100},
                                        {"Message Type", 200}, {"Struct Name", 300}};

}  // namespace

// The rows the pane has published: the count is set by the pane, the texts come from the
// queue at each request.
class AirMsgTableModel final : public QAbstractTableModel {
 public:
  AirMsgTableModel(const AirDecodeQueue& queue, QObject* parent)
      : QAbstractTableModel(parent), queue_(queue) {}

  // A valid parent is a cell, and the cells of a flat table have no children.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : count_;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kAirColumns));
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= count_) return {};
    if (role == Qt::DisplayRole) {
      return QString::fromStdString(queue_.Text(index.row(), index.column()));
    }
    if (role == Qt::DecorationRole && index.column() == 0 && index.row() == located_row_) {
      return LocatedRowIcon();
    }
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount()) {
      return QString(kAirColumns[section].caption);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
  }

  // Qt needs the inclusive range announced before the count changes and closed after it. Going
  // from 5 to 8 inserts rows 5 to 7, and going back removes the same rows; an equal count signals
  // nothing.
  void SetCount(int count) {
    if (count > count_) {
      beginInsertRows({}, count_, count - 1);
      count_ = count;
      endInsertRows();
    } else if (count < count_) {
      beginRemoveRows({}, count, count_ - 1);
      count_ = count;
      endRemoveRows();
    }
  }
  // Both rows are repainted, the old one to lose the icon and the new one to gain it. -1 stands
  // for no row, and rows outside the published count are skipped.
  void SetLocatedRow(int row) {
    const int old = located_row_;
    located_row_ = row;
    for (int r : {old, row}) {
      if (r >= 0 && r < count_) emit dataChanged(index(r, 0), index(r, 0), {Qt::DecorationRole});
    }
  }

 private:
  const AirDecodeQueue& queue_;
  int count_ = 0;
  int located_row_ = -1;
};

// Built on the first call and then shared, because a QPixmap needs the running QGuiApplication and
// cannot be made during static initialization.
QIcon LocatedRowIcon() {
  static const QIcon icon = [] {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 120, 215));
    painter.setPen(Qt::NoPen);
    const QPointF arrow[] = {{3, 2}, {13, 8}, {3, 14}};
    painter.drawPolygon(arrow, 3);
    painter.end();
    return QIcon(pixmap);
  }();
  return icon;
}

// The queue refers to *names_ and the model to *queue_, so these members must be declared, and
// thus built, in this order.
CAirDlg::CAirDlg(QWidget* parent, std::unique_ptr<AirNameSource> names)
    : QWidget(parent),
      names_(names ? std::move(names) : std::make_unique<ProcessAirNames>()),
      queue_(std::make_unique<AirDecodeQueue>(*names_)),
      model_(new AirMsgTableModel(*queue_, this)),
      table_(new QTableView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  // setModel creates the selection model that the currentRowChanged connection below needs, so it
  // has to come first.
  table_->setModel(model_);
  SetReportLook(*table_, kAirColumns);
  // A 9.3-point Song face where it is installed; Qt substitutes a near font elsewhere.
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(9.3);
  table_->setFont(font);
  table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);

  // One locate per user selection: a click (also on the row already selected), or a move of
  // the current row by the keyboard. The current row a mouse press sets waits for its click.
  connect(table_, &QTableView::clicked, this,
          [this](const QModelIndex& index) { OnRowClicked(index.row()); });
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (QGuiApplication::mouseButtons() == Qt::NoButton && current.isValid()) {
              OnRowClicked(current.row());
            }
          });
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (!programmatic_scroll_) UpdateAutoScroll(value);
  });
  timer_.setInterval(kAirTimerMs);
  connect(&timer_, &QTimer::timeout, this, &CAirDlg::OnTimer);
  timer_.start();
}

// Unsubscribing comes before the reset because OnTraceRecord pushes into queue_.
CAirDlg::~CAirDlg() {
  if (dispatcher_) dispatcher_->Unsubscribe(this);
  queue_.reset();  // stops and joins the decode thread before the names go
}

// The dispatcher is kept by address for the destructor's Unsubscribe, so it must outlive the pane.
void CAirDlg::RegisterRecordTypes(RecordDispatcher& dispatcher) {
  dispatcher_ = &dispatcher;
  for (std::uint32_t trace_word : kAirMessageTraceWords) dispatcher.Subscribe(trace_word, this);
}

void CAirDlg::OnTraceRecord(std::uint32_t, std::span<const std::uint8_t> record) {
  queue_->Push(record);
}

// Counts whole rows only: a viewport of 500 pixels with rows of 18 gives 27. The minimum of 1
// keeps the division valid.
int CAirDlg::RowsPerPage() const {
  const int row_height = std::max(1, table_->verticalHeader()->defaultSectionSize());
  return table_->viewport()->height() / row_height;
}

// With 100 published rows and 20 to a page, auto-scroll is on from first row 68, since 68 + 20 +
// 10 reaches 98; the very end is at 80.
void CAirDlg::UpdateAutoScroll(int first_row) {
  auto_scroll_ = first_row + RowsPerPage() + kAutoScrollSlack >= model_->rowCount() - 2;
}

void CAirDlg::OnTimer() {
  const int rows = static_cast<int>(queue_->RowCount());
  if (!auto_scroll_ || rows == shown_count_) return;
  model_->SetCount(rows);
  shown_count_ = rows;
  // The scroll bar emits valueChanged during scrollToBottom itself, so holding the flag just
  // around the call is enough.
  programmatic_scroll_ = true;
  table_->scrollToBottom();
  programmatic_scroll_ = false;
}

void CAirDlg::OnRowClicked(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const std::int64_t index_id = queue_->IndexIdAt(row);
  if (index_id >= 0) emit LocateRequested(index_id);
}

// The full count is published first because the target may lie beyond the rows shown while
// auto-scroll is off, and its index would then be invalid. Auto-scroll stays as it was, so if it
// is on, a later tick with new rows moves the view to the end again.
void CAirDlg::LocateRow(qint64 index_id) {
  const int row = queue_->RowAtOrAfter(index_id);
  if (row < 0) return;
  model_->SetCount(static_cast<int>(queue_->RowCount()));
  located_row_ = row;
  model_->SetLocatedRow(row);
  programmatic_scroll_ = true;
  table_->scrollTo(model_->index(row, 0));
  programmatic_scroll_ = false;
}

void CAirDlg::ClearRows() {
  queue_->Clear();
  shown_count_ = 0;
  located_row_ = -1;
  // The mark is removed while the model still has its rows, so the repaint signal names an
  // existing row.
  model_->SetLocatedRow(-1);
  model_->SetCount(0);
}

}  // namespace qn
