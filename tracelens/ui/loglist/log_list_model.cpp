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

constexpr const char* kColumnNames[kListColumnCount] = {"Index",  "Type",   "SeqNum", "Time",
                                                        "PCDate", "PCTime", "Source", "Destination",
                                                        "Level",  "Content"};

// A view addresses rows by int: tables beyond INT_MAX rows show their first INT_MAX rows.
int ShownCount(const RowPager& pager) {
  return static_cast<int>(std::min<std::int64_t>(pager.RowCount(), INT_MAX));
}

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

LogListModel::LogListModel(QObject* parent) : QAbstractTableModel(parent) {}

std::string LogListModel::Open(CppSQLite3DB& db, ListTable table) {
  beginResetModel();
  ForgetMarks();
  pager_ = std::make_unique<RowPager>(db, std::move(table));
  std::string error;
  if (!pager_->Open()) {
    error = pager_->Error();
    pager_.reset();
  }
  shown_ = pager_ ? ShownCount(*pager_) : 0;
  endResetModel();
  return error;
}

void LogListModel::Close() {
  beginResetModel();
  ForgetMarks();
  pager_.reset();
  shown_ = 0;
  endResetModel();
}

bool LogListModel::Poll() {
  if (!pager_ || !pager_->PollRowCount()) return false;
  const int now = ShownCount(*pager_);
  if (now < shown_) {
    beginResetModel();
    shown_ = now;
    endResetModel();
    return false;
  }
  if (now == shown_) return false;
  beginInsertRows({}, shown_, now - 1);
  shown_ = now;
  endInsertRows();
  return true;
}

int LogListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

int LogListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kListColumnCount;
}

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
  if (shown_ > 0) emit dataChanged(index(0, 0), index(shown_ - 1, kListColumnCount - 1));
}

QVariant LogListModel::Image(const ListRow& row) const {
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
  if (primitive_names_.size() >= kMaxPrimitiveNames) primitive_names_.clear();
  primitive_names_.emplace(index_id, name);
  return name;
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !pager_ || index.row() >= shown_) return {};
  if (role != Qt::DisplayRole && role != Qt::BackgroundRole && role != Qt::DecorationRole) {
    return {};
  }
  const ListRow* row = pager_->RowAt(index.row());  // reads one page on a miss
  if (!row) return ReadFailure(index);
  if (role == Qt::BackgroundRole)
    return FromColorRef(RowBackground(index.row(), row->Row, colours_));
  if (role == Qt::DecorationRole) return index.column() == 0 ? Image(*row) : QVariant();
  if (index.column() == 9) return ContentText(*row);
  return QString::fromStdString(
      CellText(*row, index.column(), names_, pager_->Table().ShowsKeyAsIndex()));
}

// A row the store could not give (a damaged file) says so in its Content cell, and the
// application log gets the reason once.
QVariant LogListModel::ReadFailure(const QModelIndex& index) const {
  const std::string& error = pager_->Error();
  if (error.empty() || (index.column() != 0 && index.column() != 9)) return {};
  if (error != told_error_) {
    told_error_ = error;
    WriteJotlineText("log list: " + error);
  }
  // The Index cell says so where the eye starts; the Content cell gives the reason.
  if (index.column() == 0) return QString(kReadFailText);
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
