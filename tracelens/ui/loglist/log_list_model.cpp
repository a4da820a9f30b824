/*
 * Feeds table views from a sliding window over a database table that may hold more rows than an
 * int can count. A cell request goes from data() through CellData(), which turns the model row
 * into a list position, to the pager, and the row found there is formatted for its column.
 * Opening, polling and scrolling change the window, and first_ and rows_ change only between Qt's
 * begin and end calls, so views see a consistent model. count_ has to be set before a window is
 * computed, since the window's length is derived from it. A slow count runs on a worker, which
 * posts its result back to the model's thread.
 */
#include "tracelens/ui/loglist/log_list_model.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <algorithm>
#include <climits>

#include "jotline/jotline.h"
#include "tracelens/ui/loglist/colorref.h"

namespace qn {

namespace {

// The order is the column numbering used by CellData(): 0 is Index and 9 is Content.
constexpr const char* kColumnNames[kListColumnCount] = {"Index",  "Type",   "SeqNum", "Time",
                                                        "PCDate", "PCTime", "Source", "Destination",
                                                        "Level",  "Content"};

// Bytes of a primitive payload up to its PrimId; names kept before the cache starts over.
constexpr std::size_t kPrimitiveHeadBytes = 12;
constexpr std::size_t kMaxPrimitiveNames = 4096;

// The row marks, drawn: a plain row's empty frame, a bookmark's blue tab, a located row's red
// arrow head.
QIcon ListImage(RowImage image) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  switch (image) {
    case RowImage::kPlain:
      painter.setPen(QColor(0xC0, 0xC0, 0xC0));
      painter.drawRect(3, 3, 9, 9);
      break;
    case RowImage::kBookmark:
      painter.fillRect(4, 2, 8, 12, QColor(0x20, 0x60, 0xD0));
      break;
    case RowImage::kLocated:
      painter.setBrush(QColor(0xD0, 0x20, 0x20));
      painter.setPen(Qt::NoPen);
      painter.drawPolygon(QPolygon({QPoint(3, 2), QPoint(13, 8), QPoint(3, 14)}));
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

// INT_MAX - 1 leaves room for a bar that starts at -1: its span is then exactly INT_MAX. With
// 4294967292 rows, twice the limit, number 1000 gives 500. The product can exceed 64 bits, hence
// __int128. An empty list takes the first branch and never divides.
int ScrollValueOfNumber(std::int64_t number, std::int64_t rows) {
  constexpr std::int64_t kMaxValue = INT_MAX - 1;
  if (rows <= kMaxValue) return static_cast<int>(number);
  return static_cast<int>(static_cast<__int128>(number) * kMaxValue / rows);
}

// In a scaled list the way back is coarse: with twice the limit in rows, numbers 1000 and 1001
// both become 500, which returns as 1000.
std::int64_t NumberOfScrollValue(int value, std::int64_t rows) {
  constexpr std::int64_t kMaxValue = INT_MAX - 1;
  if (rows <= kMaxValue) return value;
  return static_cast<std::int64_t>(static_cast<__int128>(value) * rows / kMaxValue);
}

LogListModel::LogListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The worker's body reads count_cancel_ and posts to this model, so it is joined before the
// members go.
LogListModel::~LogListModel() { StopCount(); }

std::string LogListModel::Open(CppSQLite3DB& db, ListTable table) {
  // The running count reads the previous table through a plain database pointer, so it ends before
  // anything is replaced.
  StopCount();
  beginResetModel();
  ForgetMarks();
  pager_ = std::make_unique<RowPager>(db, std::move(table));
  std::string error;
  if (!pager_->Open()) {
    error = pager_->Error();
    pager_.reset();
  }
  count_ = pager_ ? pager_->RowCount() : 0;
  // With 10000 rows the window starts at 5904 and holds 4096; with 100 rows it starts at 0 and
  // holds 100.
  first_ = std::max<std::int64_t>(0, count_ - kWindowRows);  // a list opens at its end
  rows_ = WindowRowsFrom(first_);
  endResetModel();
  emit CountChanged();
  if (pager_ && pager_->CountPending()) StartCount();
  return error;
}

void LogListModel::Close() {
  StopCount();
  beginResetModel();
  ForgetMarks();
  pager_.reset();
  count_ = first_ = 0;
  rows_ = 0;
  endResetModel();
  emit CountChanged();
}

bool LogListModel::Poll() {
  if (!pager_ || !pager_->PollRowCount()) return false;
  const std::int64_t now = pager_->RowCount();
  // Fewer rows, or another file: what the window showed holds no more.
  const bool switched = pager_->TakeFileSwitched();
  if (switched && !pager_->Error().empty()) WriteJotlineText("log list: " + pager_->Error());
  if (now < count_ || switched) {
    if (switched) StopCount();
    count_ = now;
    // The window keeps its start if it still fits. When 10000 rows shrink to 5000, a start of 5904
    // becomes 904.
    ResetWindow(std::min(first_, std::max<std::int64_t>(0, now - kWindowRows)));
    emit CountChanged();
    if (switched && pager_->CountPending()) StartCount();
    return false;
  }
  if (now == count_) return false;
  // Must be taken before count_ changes. If 100 rows grow to 120, the window 0 .. 99 gains rows
  // 100 .. 119. A full window stays where it is, and only the count is announced.
  const bool window_at_end = first_ + rows_ == count_;
  count_ = now;
  if (window_at_end && rows_ < kWindowRows) {
    const int rows = WindowRowsFrom(first_);
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  }
  emit CountChanged();
  return true;
}

int LogListModel::WindowRowsFrom(std::int64_t first) const {
  return static_cast<int>(
      std::clamp<std::int64_t>(count_ - first, 0, static_cast<std::int64_t>(kWindowRows)));
}

std::optional<int> LogListModel::RowOf(std::int64_t position) const {
  if (position < first_ || position >= first_ + rows_) return std::nullopt;
  return static_cast<int>(position - first_);
}

// The room is 1024 rows. A window over 4096 .. 8191 of 20000 rows holds 5120 .. 7167. At the
// table's own edges no room is asked for, as no move could provide it.
bool LogListModel::Holds(std::int64_t position) const {
  constexpr int kRoom = kWindowRows / 4;
  const bool room_before = position - first_ >= kRoom || first_ == 0;
  const bool room_after = first_ + rows_ - position > kRoom || first_ + rows_ >= count_;
  return RowOf(position) && room_before && room_after;
}

// The position lands in the middle, so position 10000 asks for a start of 7952. MoveWindow()
// clamps a start that lies before or beyond the table.
void LogListModel::ShowAround(std::int64_t position) {
  if (!Holds(position)) MoveWindow(position - kWindowRows / 2);
}

void LogListModel::ShowEnd() { MoveWindow(count_ - kWindowRows); }

// Takes first as it is: the callers clamp it and set count_ beforehand.
void LogListModel::ResetWindow(std::int64_t first) {
  emit WindowAboutToMove();
  beginResetModel();
  first_ = first;
  rows_ = WindowRowsFrom(first);
  endResetModel();
  emit WindowMoved();
}

// An overlapping move removes and inserts rows at the window's ends, so the rows that stay
// keep their selection; a jump resets the window.
void LogListModel::MoveWindow(std::int64_t first) {
  first = std::clamp<std::int64_t>(first, 0, std::max<std::int64_t>(0, count_ - kWindowRows));
  const std::int64_t end = first + WindowRowsFrom(first);
  if (first == first_ && end == first_ + rows_) return;
  // Windows that merely touch share no row, so they count as a jump: from 0 .. 4095, a start of
  // 4096 resets while 1000 shifts.
  if (rows_ == 0 || first >= first_ + rows_ || end <= first_) {
    ResetWindow(first);
    return;
  }
  emit WindowAboutToMove();
  ShiftWindow(first, end);
  emit WindowMoved();
}

// Needs an overlap with the present window. Rows are removed before others are inserted, so the
// window never exceeds its size on the way. From 0 .. 4095 to a start of 1000, rows 0 .. 999 go,
// 3096 stay, and rows 3096 .. 4095 are inserted.
void LogListModel::ShiftWindow(std::int64_t first, std::int64_t end) {
  if (first > first_) {
    beginRemoveRows({}, 0, static_cast<int>(first - first_) - 1);
    rows_ -= static_cast<int>(first - first_);
    first_ = first;
    endRemoveRows();
  }
  if (end < first_ + rows_) {
    beginRemoveRows({}, static_cast<int>(end - first_), rows_ - 1);
    rows_ = static_cast<int>(end - first_);
    endRemoveRows();
  }
  if (first < first_) {
    beginInsertRows({}, 0, static_cast<int>(first_ - first) - 1);
    // rows_ grows before first_ moves, because the number of new rows is taken from the old
    // first_.
    rows_ += static_cast<int>(first_ - first);
    first_ = first;
    endInsertRows();
  }
  if (end > first_ + rows_) {
    beginInsertRows({}, rows_, static_cast<int>(end - first_) - 1);
    rows_ = static_cast<int>(end - first_);
    endInsertRows();
  }
}

// A table that turned out to skip keys is counted on a worker; the user is told once.
void LogListModel::TellGaps() {
  // Several cell reads may have queued this call before the first one runs. That one takes the
  // notice, and the others find it empty and return. The pager may also have been closed in
  // between.
  const std::string notice = pager_ ? pager_->TakeGapNotice() : std::string();
  if (notice.empty()) return;
  WriteJotlineText("log list: " + notice);
  emit NoticeRaised(QString::fromStdString(notice));
  StartCount();
}

void LogListModel::StartCount() {
  StopCount();
  // Cleared only after StopCount() has joined the previous worker, which would otherwise miss its
  // cancellation.
  count_cancel_ = false;
  count_worker_ = std::make_unique<WorkerThread>("list count");
  const unsigned run = ++count_run_;
  CppSQLite3DB* db = &pager_->Db();
  // The body gets the database pointer and its own copy of the table, so it does not touch pager_,
  // which belongs to the model's thread.
  const bool started = count_worker_->Start([this, run, db, table = pager_->Table()](WorkerThread&) {
    std::string error;
    std::optional<ListCount> counted = CountListRows(*db, table, count_cancel_, &error);
    QMetaObject::invokeMethod(this, [this, run, counted, error] { OnCounted(run, counted, error); });
  });
  if (!started) WriteJotlineText("log list: the count worker did not start");
}

void LogListModel::StopCount() {
  if (!count_worker_) return;
  // The flag goes first, so that the count can break off and Stop() need not wait for all of it.
  count_cancel_ = true;
  count_worker_->Stop();
  count_worker_.reset();
}

void LogListModel::OnCounted(unsigned run, std::optional<ListCount> counted,
                             const std::string& error) {
  if (run != count_run_ || !pager_) return;  // a count of a table no longer shown
  StopCount();  // its body has ended: this joins at once
  // Without a result the present count and window stay.
  if (!counted) {
    if (!error.empty()) WriteJotlineText("log list: " + error);
    return;
  }
  pager_->SetCounted(*counted);
  count_ = pager_->RowCount();
  ResetWindow(std::min(first_, std::max<std::int64_t>(0, count_ - kWindowRows)));
  emit CountChanged();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int LogListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kListColumnCount;
}

// Marks and cached names are keyed by IndexId, which identifies rows of one table only. Trace
// colours and the name functions are kept for the next table.
void LogListModel::ForgetMarks() {
  bookmarks_.clear();
  located_index_id_ = -1;
  primitive_names_.clear();
}

void LogListModel::SetLocatedIndexId(std::int64_t index_id) {
  located_index_id_ = index_id;
  RefreshMarks();
}

void LogListModel::RefreshMarks() {
  // An empty window has no valid corner indexes to report.
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kListColumnCount - 1));
}

QVariant LogListModel::Image(const ListRow& row) const {
  // Built at the first paint, since pixmaps need a running GUI application, and then shared by the
  // models. The order must match the values of RowImage, which index the array.
  static const QIcon kImages[] = {ListImage(RowImage::kPlain), ListImage(RowImage::kBookmark),
                                  ListImage(RowImage::kLocated)};
  return kImages[static_cast<int>(RowImageOf(row.Row.IndexId, bookmarks_, located_index_id_))];
}

QString LogListModel::ContentText(const ListRow& row) const {
  if (!ShowsPrimitiveName(row.Row) || !names_.primitive_name) {
    return QString::fromStdString(CellText(row, 9, names_, false));
  }
  const std::int64_t index_id = row.Row.IndexId;
  if (auto it = primitive_names_.find(index_id); it != primitive_names_.end()) return it->second;
  QString name;
  if (ReadPayloadHead(pager_->Db(), index_id, kPrimitiveHeadBytes, payload_head_)) {
    if (auto ids = PrimitiveIdsOf(payload_head_)) {
      name = QString::fromStdString(names_.primitive_name(ids->first, ids->second));
    }
  }
  // The cache is emptied as a whole when it is full. A payload that gave no name is stored as an
  // empty string, so repaints do not read it from the store again.
  if (primitive_names_.size() >= kMaxPrimitiveNames) primitive_names_.clear();
  primitive_names_.emplace(index_id, name);
  return name;
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  return CellData(PositionOf(index.row()), index.column(), role);
}

QVariant LogListModel::CellData(std::int64_t position, int column, int role) const {
  if (!pager_) return {};
  // Other roles leave before RowAt(), so that they cost no page read.
  if (role != Qt::DisplayRole && role != Qt::BackgroundRole && role != Qt::DecorationRole) {
    return {};
  }
  const ListRow* row = pager_->RowAt(position);  // reads one page on a miss
  if (!pager_->GapNotice().empty()) {
    // Told after this paint: the count it starts resets the model.
    QMetaObject::invokeMethod(const_cast<LogListModel*>(this), &LogListModel::TellGaps,
                              Qt::QueuedConnection);
  }
  if (!row) return ReadFailure(column);
  if (role == Qt::BackgroundRole) return FromColorRef(RowBackground(position, row->Row, colours_));
  if (role == Qt::DecorationRole) return column == 0 ? Image(*row) : QVariant();
  if (column == 9) return ContentText(*row);
  return QString::fromStdString(CellText(*row, column, names_, pager_->Table().ShowsKeyAsIndex()));
}

// A row the store could not give (a damaged file) says so in its Content cell, and the
// application log gets the reason once.
QVariant LogListModel::ReadFailure(int column) const {
  const std::string& error = pager_->Error();
  if (error.empty() || (column != 0 && column != 9)) return {};
  // Each repaint of an unreadable row comes through here; comparing with the last text keeps the
  // log to one line until the reason changes.
  if (error != told_error_) {
    told_error_ = error;
    WriteJotlineText("log list: " + error);
  }
  // The Index cell says so where the eye starts; the Content cell gives the reason.
  if (column == 0) return QString(kReadFailText);
  return QString::fromStdString(std::string(kReadFailText) + ": " + error);
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kListColumnCount) {
    return {};
  }
  return QString::fromLatin1(kColumnNames[section]);
}

}  // namespace qn
