// LogListModel: the thin Qt table model of a log list over a RowPager. The views see a window of
// at most kWindowRows rows of the table (row r of the model is position WindowFirst() + r of
// the list), so what a view keeps per row does not grow with the table and positions go beyond
// INT_MAX; RowCount() is the table's row count last announced. data() formats cells of the
// pager's cached rows on demand. Rows the store appended are announced by Poll(): CountChanged,
// and inserted rows while the window reaches the table's end. A table the pager finds skipping
// keys is counted on a worker of the model's own; the list shows the notice (NoticeRaised).
#pragma once

#include <QAbstractTableModel>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/worker_thread.h"
#include "tracelens/ui/loglist/list_columns.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

// What a row shows in its Index and Content cells when the store could not be read there.
inline constexpr char kReadFailText[] = "read log data fail";

// A scroll bar's int value for the row number `number` (0..rows) of a list of `rows` rows:
// the number itself while it fits, else in proportion; and back.
int ScrollValueOfNumber(std::int64_t number, std::int64_t rows);
std::int64_t NumberOfScrollValue(int value, std::int64_t rows);

class LogListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kWindowRows = 4096;

  explicit LogListModel(QObject* parent = nullptr);
  ~LogListModel() override;

  // Shows `table` of `db`; "" on success, else the reason (the list is then empty).
  std::string Open(CppSQLite3DB& db, ListTable table);
  // Empties the list (no store).
  void Close();
  // Rereads the row count: true when rows were appended (inserted in the window while it
  // reaches the end), a smaller count or a store switched to another file resets the model.
  bool Poll();
  // The table's rows and the window the views see of them.
  std::int64_t RowCount() const { return count_; }
  std::int64_t WindowFirst() const { return first_; }
  std::int64_t PositionOf(int row) const { return first_ + row; }
  // The model row of `position`; nullopt outside the window.
  std::optional<int> RowOf(std::int64_t position) const;
  // True when the window holds `position` with room around it (a quarter window, or the
  // table's edge).
  bool Holds(std::int64_t position) const;
  // Moves the window so that it holds `position` with room around it (kept when it already
  // does); rows that stay keep their selection. The window ends at the table's end at most.
  void ShowAround(std::int64_t position);
  // The window over the table's last rows.
  void ShowEnd();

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
  // What the cell of `column` at `position` shows, inside the window or not.
  QVariant CellData(std::int64_t position, int column, int role = Qt::DisplayRole) const;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 signals:
  // RowCount() changed.
  void CountChanged();
  // Around a move of the window (rows removed, inserted or reset so that the model's rows stand
  // for other positions): a view's current index is then not the user's choice.
  void WindowAboutToMove();
  void WindowMoved();
  // A line for the user about the table shown (once per cause).
  void NoticeRaised(const QString& text);

 private:
  void MoveWindow(std::int64_t first);
  void ResetWindow(std::int64_t first);
  void ShiftWindow(std::int64_t first, std::int64_t end);
  int WindowRowsFrom(std::int64_t first) const;
  void TellGaps();
  void StartCount();
  void StopCount();
  void OnCounted(unsigned run, std::optional<ListCount> counted, const std::string& error);

  std::unique_ptr<RowPager> pager_;
  std::int64_t count_ = 0;  // rows announced
  std::int64_t first_ = 0;  // the window: positions first_ .. first_ + rows_ - 1
  int rows_ = 0;
  // The count of a table whose keys skip, on its worker.
  std::unique_ptr<WorkerThread> count_worker_;
  std::atomic<bool> count_cancel_{false};
  unsigned count_run_ = 0;
  QString ContentText(const ListRow& row) const;
  QVariant Image(const ListRow& row) const;
  QVariant ReadFailure(int column) const;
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
