#include "tracelens/ui/loglist/log_list_model.h"

#include <QColor>
#include <algorithm>
#include <climits>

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

}  // namespace

LogListModel::LogListModel(QObject* parent) : QAbstractTableModel(parent) {}

std::string LogListModel::Open(CppSQLite3DB& db, ListTable table) {
  beginResetModel();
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

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !pager_ || index.row() >= shown_) return {};
  if (role != Qt::DisplayRole && role != Qt::BackgroundRole) return {};
  const ListRow* row = pager_->RowAt(index.row());  // reads one page on a miss
  if (!row) return {};
  if (role == Qt::BackgroundRole)
    return FromColorRef(RowBackground(index.row(), row->Row, colours_));
  return QString::fromStdString(CellText(*row, index.column(), names_, pager_->Table().IdMode()));
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kListColumnCount) {
    return {};
  }
  return QString::fromLatin1(kColumnNames[section]);
}

}  // namespace qn
