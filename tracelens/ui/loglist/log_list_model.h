// LogListModel: the thin Qt table model of a log list over a RowPager. rowCount() is the row
// count last announced; data() formats cells of the pager's cached rows on demand. Rows the
// store appended are announced by Poll() in one beginInsertRows per call.
#pragma once

#include <QAbstractTableModel>
#include <map>
#include <memory>
#include <string>

#include "tracelens/ui/loglist/list_columns.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

// What a row shows in its Index and Content cells when the store could not be read there.
inline constexpr char kReadFailText[] = "read log data fail";

class LogListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit LogListModel(QObject* parent = nullptr);

  // Shows `table` of `db`; "" on success, else the reason (the list is then empty).
  std::string Open(CppSQLite3DB& db, ListTable table);
  // Empties the list (no store).
  void Close();
  // Rereads the row count: appended rows are inserted at the end (true when any were), a
  // smaller count resets the model.
  bool Poll();

  void SetNames(ListNames names) {
    names_ = std::move(names);
    primitive_names_.clear();
  }
  const ListNames& Names() const { return names_; }
  void SetTraceColours(std::map<int, int> colours) {
    colours_ = std::move(colours);
    RefreshMarks();
  }
  RowPager* Pager() const { return pager_.get(); }

  // Bookmarks (IndexId -> caption) and the located row get their images in the Index column.
  BookmarkMap& Bookmarks() { return bookmarks_; }
  void SetLocatedIndexId(std::int64_t index_id);
  std::int64_t LocatedIndexId() const { return located_index_id_; }
  // Repaints every row (marks or colours changed).
  void RefreshMarks();
  const std::map<int, int>& TraceColours() const { return colours_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::unique_ptr<RowPager> pager_;
  int shown_ = 0;  // rows announced to the views
  QString ContentText(const ListRow& row) const;
  QVariant Image(const ListRow& row) const;
  QVariant ReadFailure(const QModelIndex& index) const;
  void ForgetMarks();

  ListNames names_;
  std::map<int, int> colours_;
  BookmarkMap bookmarks_;
  std::int64_t located_index_id_ = -1;
  // Primitive names read from payload heads, by IndexId; the payload bytes land in the list's
  // own buffer, never in one another view shows.
  mutable std::map<std::int64_t, QString> primitive_names_;
  mutable std::vector<std::uint8_t> payload_head_;
  mutable std::string told_error_;  // the last read failure written to the application log
};

}  // namespace qn
