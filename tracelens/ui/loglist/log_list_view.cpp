#include "tracelens/ui/loglist/log_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>

#include "tracelens/ui/loglist/filter_job.h"
#include "tracelens/ui/loglist/list_dialog_hookup.h"
#include "tracelens/ui/loglist/tail_notice.h"

namespace qn {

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
    : QWidget(parent), model_(new LogListModel(this)), table_(new QTableView(this)) {
  AttachListDialogs(*this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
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
  SetUpScrollBar();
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
}

std::function<void(const std::string&, int)> LogListView::RowsCommittedObserver() const {
  return [notice = tail_notice_](const std::string&, int) { notice->Announce(); };
}

std::string LogListView::ShowTable(CppSQLite3DB& db, ListTable table) {
  CancelFind();  // its key would be looked up in the new table
  poll_.stop();
  std::string error = model_->Open(db, std::move(table));
  if (!error.empty()) return error;
  follow_ = true;
  table_->scrollToBottom();
  poll_.start();
  return {};
}

void LogListView::Clear() {
  CancelFind();
  poll_.stop();
  model_->Close();
}

void LogListView::SetFollow(bool follow) {
  follow_ = follow;
  if (follow_) table_->scrollToBottom();
}

bool LogListView::GoToRow(std::int64_t position) {
  if (position < 0 || position >= model_->rowCount()) return false;
  follow_ = false;
  const QModelIndex index = model_->index(static_cast<int>(position), 0);
  table_->setCurrentIndex(index);
  table_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  MarkLocated(static_cast<int>(position));
  return true;
}

void LogListView::PollNow() {
  CopyNewSourceRows();
  if (model_->Poll() && follow_) table_->scrollToBottom();
}

void LogListView::CopyCurrentCell() const {
  const QModelIndex index = table_->currentIndex();
  if (index.isValid()) QApplication::clipboard()->setText(index.data().toString());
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
