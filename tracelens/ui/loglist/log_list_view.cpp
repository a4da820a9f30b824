#include "tracelens/ui/loglist/log_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "tracelens/ui/loglist/filter_job.h"
#include "tracelens/ui/loglist/list_dialog_hookup.h"
#include "tracelens/ui/loglist/tail_notice.h"

namespace qn {

namespace {

// The view holds a window of the table: a typed row start would be searched in that window
// only, so typing moves nothing.
class WindowTableView final : public QTableView {
 public:
  using QTableView::QTableView;
  void keyboardSearch(const QString&) override {}
};

}  // namespace

QString DroppedStorePath(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "qnl" || suffix == "qnz") return path;
  }
  return {};
}

LogListView::LogListView(QWidget* parent)
    : QWidget(parent),
      model_(new LogListModel(this)),
      table_(new WindowTableView(this)),
      notice_(new QLabel(this)) {
  AttachListDialogs(*this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  notice_->hide();
  column->addWidget(notice_);
  auto* layout = new QHBoxLayout;
  column->addLayout(layout);
  layout->addWidget(table_);
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  // Millions of rows: fixed row heights and no row header keep the view from measuring rows.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->installEventFilter(this);
  setAcceptDrops(true);
  table_->setAcceptDrops(false);

  connect(table_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
    // The user moved the list: following ends unless the move reached the end.
    QScrollBar* bar = table_->verticalScrollBar();
    follow_ = bar->sliderPosition() >= bar->maximum();
  });
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &LogListView::PollNow);
  connect(table_, &QAbstractItemView::doubleClicked, this, &LogListView::OnDoubleClicked);
  tail_notice_ = std::make_shared<TailNotice>(this, [this] { PollNow(); });
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, &LogListView::ShowContextMenu);
  table_->viewport()->installEventFilter(this);
  connect(model_, &LogListModel::NoticeRaised, this, &LogListView::ShowNotice);
  WatchWindowMoves();
  SetUpScrollBar(layout);
}

// Announcements stop first, and the copy worker is joined before the table it fills and the
// model go.
LogListView::~LogListView() {
  tail_notice_->Detach();
  CancelFind();
  copy_job_.reset();
  // The children go after this object has stopped being a LogListView: their last signals
  // must not reach its slots.
  disconnect(table_->verticalScrollBar(), nullptr, this, nullptr);
  disconnect(table_, nullptr, this, nullptr);
  disconnect(model_, nullptr, this, nullptr);
  disconnect(table_->selectionModel(), nullptr, this, nullptr);
}

std::function<void(const std::string&, int)> LogListView::RowsCommittedObserver() const {
  return [notice = tail_notice_](const std::string&, int) { notice->Announce(); };
}

std::string LogListView::ShowTable(CppSQLite3DB& db, ListTable table) {
  CancelFind();  // its key would be looked up in the new table
  poll_.stop();
  current_position_ = -1;
  notice_->hide();
  std::string error = model_->Open(db, std::move(table));
  if (!error.empty()) return error;
  SetFollow(true);
  poll_.start();
  return {};
}

void LogListView::Clear() {
  CancelFind();
  poll_.stop();
  current_position_ = -1;
  notice_->hide();
  model_->Close();
}

void LogListView::SetFollow(bool follow) {
  follow_ = follow;
  if (!follow_) return;
  scrolling_ = true;
  const std::int64_t first = model_->WindowFirst();
  model_->ShowEnd();
  if (model_->WindowFirst() != first) table_->doItemsLayout();
  table_->scrollToBottom();
  scrolling_ = false;
}

bool LogListView::GoToRow(std::int64_t position) {
  if (position < 0 || position >= model_->RowCount()) return false;
  follow_ = false;
  ShowCentred(position);
  table_->setCurrentIndex(model_->index(*model_->RowOf(position), 0));
  MarkLocated(position);
  return true;
}

void LogListView::PollNow() {
  CopyNewSourceRows();
  model_->Poll();
}

// Rows appended or counted: the bar spans them, and a following list shows the new end.
void LogListView::OnCountChanged() {
  UpdateScrollRange();
  if (follow_) SetFollow(true);
}

void LogListView::CopyCurrentCell() const {
  if (current_position_ < 0) return;
  QApplication::clipboard()->setText(
      model_->CellData(current_position_, current_column_).toString());
}

// The model's window moves under the view: Qt then moves or drops the view's current index,
// which is not the user's choice; the list's own current row is put back where it shows.
void LogListView::WatchWindowMoves() {
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { TrackCurrent(current); });
  connect(model_, &LogListModel::WindowAboutToMove, this, [this] { window_moving_ = true; });
  connect(model_, &LogListModel::WindowMoved, this, &LogListView::RestoreCurrent);
}

void LogListView::TrackCurrent(const QModelIndex& current) {
  if (window_moving_ || !current.isValid()) return;
  current_position_ = model_->PositionOf(current.row());
  current_column_ = current.column();
}

void LogListView::RestoreCurrent() {
  window_moving_ = false;
  if (current_position_ >= model_->RowCount()) current_position_ = -1;
  const std::optional<int> row =
      current_position_ >= 0 ? model_->RowOf(current_position_) : std::nullopt;
  const QModelIndex index = row ? model_->index(*row, current_column_) : QModelIndex();
  if (table_->currentIndex() == index) return;
  window_moving_ = true;  // the view's current follows the list's, not the other way
  table_->selectionModel()->setCurrentIndex(
      index, index.isValid() ? QItemSelectionModel::Select | QItemSelectionModel::Rows
                             : QItemSelectionModel::NoUpdate);
  window_moving_ = false;
}

void LogListView::ShowNotice(const QString& text) {
  notice_->setText(text);
  notice_->show();
}

bool LogListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    CopyCurrentCell();
    return true;
  }
  if (watched == table_ && event->type() == QEvent::KeyPress &&
      HandleListKey(static_cast<QKeyEvent*>(event))) {
    return true;
  }
  if (watched == table_->viewport() && event->type() == QEvent::Wheel) {
    HandleWheel(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void LogListView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && !DroppedStorePath(event->mimeData()->urls()).isEmpty()) {
    event->acceptProposedAction();
  }
}

void LogListView::dropEvent(QDropEvent* event) {
  const QString path = DroppedStorePath(event->mimeData()->urls());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  emit OpenFileRequested(path);
}

}  // namespace qn
