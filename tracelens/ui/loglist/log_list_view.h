// LogListView: the log list window: a table view over a LogListModel, a poll of the row count
// (once a second by default) and follow mode, which keeps the newest row in sight while rows
// arrive. Scrolling away from the end stops following; ScrollToEnd / SetFollow(true) resume it.
// Ctrl+C copies the current cell; dropping a ".qnl" or ".qnz" file asks to open it.
// The table view sees a window of the list's rows (LogListModel); positions in the list are
// int64 and the list keeps its current row by position while the window moves. A line about the
// table (its keys skip values) shows above the rows.
// A filter list (StartFilter) and the mini mode's list (StartMiniTable) first fill a table of
// their own on a worker, the progress dialog showing, then show it; each poll copies the rows
// their source gained since, before the row count is reread.
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/worker_thread.h"
#include "tracelens/ui/loglist/filter_request.h"
#include "tracelens/ui/loglist/log_list_model.h"
#include "tracelens/ui/loglist/log_search.h"

class QBoxLayout;
class QLabel;
class QMenu;
class QScrollBar;
class QTableView;
class QWheelEvent;

namespace qn {

class CopyProgressDialog;
class FilterJob;
class TailNotice;

class LogListView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 1000;

  explicit LogListView(QWidget* parent = nullptr);
  ~LogListView() override;

  // Shows `table` of `db` (the list follows from its end); "" or the reason it cannot. Reads
  // no rows and never counts them: the window fills as its first page is read.
  std::string ShowTable(CppSQLite3DB& db, ListTable table);
  void Clear();

  void SetFollow(bool follow);
  bool Following() const { return follow_; }
  void SetPollInterval(int ms) { poll_.setInterval(ms); }
  // Selects and shows the row at `position` (0-based); false outside the list. Stops following.
  bool GoToRow(std::int64_t position);
  // Starts the search for the next (or previous) row whose Content holds one of `words`, from
  // the current row, on the list's worker with the progress dialog (closing it cancels the
  // search). FindEnded tells the end, after the list moved to the row found. False when the
  // search cannot start (no table, a copy or a search running).
  bool Find(const std::vector<std::string>& words, FindDirection direction, bool wrap);
  // Stops a running search and waits for its worker; its FindEnded says kCancelled.
  void CancelFind();
  bool Finding() const { return finder_ != nullptr; }
  // The current row's position; -1 when there is none.
  std::int64_t CurrentPosition() const { return current_position_; }
  // The line shown above the rows (hidden while there is nothing to tell).
  QLabel* Notice() const { return notice_; }
  // Runs one poll now (the timer's work).
  void PollNow();
  // For the capture engine's commit notice (store file, last IndexId), callable from any
  // thread: the list polls on its own thread at once instead of at the next tick. Harmless
  // after the list is gone.
  std::function<void(const std::string&, int)> RowsCommittedObserver() const;

  LogListModel* Model() const { return model_; }
  QTableView* Table() const { return table_; }

  // Filter list: copies the rows of `request.source` matching its spec into a new table;
  // false when the copy cannot start. A filter list has a source until it is destroyed.
  bool StartFilter(CppSQLite3DB& db, const FilterTabRequest& request);
  // Mini mode: fills miniLogFld from miniLog and shows it.
  bool StartMiniTable(CppSQLite3DB& db);
  bool IsFilterList() const { return filter_list_; }
  // Mini mode: the main list shows miniLogFld, filled on OnRefreshLogList.
  void SetMiniMode(bool mini) { mini_mode_ = mini; }
  bool MiniMode() const { return mini_mode_; }
  // True while a first copy runs on its worker.
  bool Filling() const { return filling_; }
  CopyProgressDialog* ProgressDialog() const { return progress_; }
  // Goes to the row whose IndexId is `index_id` (an Id-keyed list looks its Id up); false when
  // the list has no such row.
  bool LocateIndexId(std::int64_t index_id);

  // The context menu for the row at `row` (-1 when none is selected: the entries that need a
  // row do nothing). While connected it leaves out what needs a finished store.
  std::unique_ptr<QMenu> MakeContextMenu(std::int64_t row);
  // The settings' connected flag: the viewer is capturing from a trace server.
  bool Connected() const;
  // IndexId -> caption; the bookmark dialog edits it and calls RefreshMarks.
  BookmarkMap& Bookmarks() { return model_->Bookmarks(); }
  // Width per column (0 hides it), as the settings keep them.
  void ApplyColumnWidths(const std::vector<int>& widths);
  std::vector<int> ColumnWidths() const;
  // The list's own scroll bar: range [-1, row count], position in the list's numbering.
  QScrollBar* ListScrollBar() const { return scroll_bar_; }

 public slots:
  // A filter tab of the rows like the one at `row` (0-based): same trace id, record class or
  // source module. Rows outside the list are ignored.
  void ExtractByItem(std::int64_t row);
  void ExtractByType(std::int64_t row);
  void ExtractBySource(std::int64_t row);
  // A filter tab of the rows whose Content holds one of `words` (none: nothing happens).
  void ExtractFindWords(const QStringList& words);
  // PS (0), Phy (1) or M3 (2) tab; a filter list ignores it.
  void ExtractLayer(int kind);
  void CopyContent() { CopyCurrentCell(); }
  // Marks the row at `row`; its caption is the row's Content. Known rows keep their caption.
  void BookmarkRow(std::int64_t row);
  // The colour (COLORREF) of every row with the trace id of the row at `row`; rows without a
  // trace id (-1) keep theirs. Row 0 is a row like any other.
  void SetRowColour(std::int64_t row, std::uint32_t colour);
  void ClearRowColour(std::int64_t row);
  // Repaints the rows' images and colours.
  void RefreshMarks() { model_->RefreshMarks(); }
  // Moves the page `step` rows towards newer rows (reaching the end resumes following) or older
  // ones (following is left as it is).
  void PageForward(int step);
  void PageBack(int step);
  // The store's rows changed as a whole (a store opened or rebuilt): in mini mode the main list
  // refills miniLogFld with the progress dialog; other lists reload at their poll.
  void OnRefreshLogList();

 signals:
  // A store file dropped on the list, by value.
  void OpenFileRequested(const QString& path);
  // The user asked for a filter tab; the host opens it and calls StartFilter on its list.
  void FilterTabRequested(const qn::FilterTabRequest& request);
  // A filter list's row was double-clicked: its source list should show `index_id`.
  void SourceRowRequested(qint64 index_id);
  // A first copy ended (on this list's thread); a cancelled or failed one shows no table.
  void FillEnded(qn::CopyStatus status);
  // A search ended: `found` when the list moved to a match; `status` kCopied when the search ran
  // to its end, kCancelled or kFailed (the application log says why) when it did not.
  void FindEnded(bool found, qn::CopyStatus status);
  // Context-menu and key commands for the dialogs and exports the host connects.
  void FindRequested();
  void FindNextRequested();
  void FindPrevRequested();
  void GotoLineRequested();
  void ColumnSettingsRequested();
  void SaveAsTextRequested();
  void AdvancedExtractRequested();
  void ExportRawDataRequested();
  void PrimitiveMessagesRequested();
  // A trace id's row colour was set (colour >= 0, COLORREF) or cleared (-1).
  void TraceColourChanged(int trace_id, qint64 colour);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CopyCurrentCell() const;
  bool StartCopy(CppSQLite3DB& db, std::unique_ptr<FilterCopier> copier);
  void OnFillProgress(int percent);
  CopyProgressDialog* ShowProgress(const QString& title);
  void OnProgressClosed();
  void OnFindDone(unsigned run, const FindResult& result);
  void OnFillDone(CopyStatus status, const std::string& error);
  void CopyNewSourceRows();
  void RequestFilterFromRow(std::int64_t row,
                            FilterTabRequest (*build)(const ListTable&, const LogRowInfo&));
  void OnDoubleClicked(const QModelIndex& index);
  void SetUpScrollBar(QBoxLayout* row);
  void UpdateScrollRange();
  void SyncScrollBar();
  void ScrollToPos(int pos);
  void ShowContextMenu(const QPoint& pos);
  void AddColourMenu(QMenu& menu, std::int64_t row);
  const ListRow* RowAtPosition(std::int64_t row) const;
  bool HandleListKey(QKeyEvent* event);
  void MoveCurrentTo(std::int64_t position);
  void HandleWheel(QWheelEvent* event);
  int VisibleRows() const;
  void MarkLocated(std::int64_t row);
  // The window follows the view: positions shown at the top or in the middle of the page.
  std::int64_t TopPosition() const;
  void ShowTop(std::int64_t position);
  void ShowCentred(std::int64_t position);
  void MoveWindowTo(std::int64_t position);
  void KeepWindowAroundView();
  void OnCountChanged();
  void WatchWindowMoves();
  void TrackCurrent(const QModelIndex& current);
  void RestoreCurrent();
  void ShowNotice(const QString& text);

  LogListModel* model_;
  QTableView* table_;
  QLabel* notice_;
  QTimer poll_;
  std::int64_t current_position_ = -1;
  int current_column_ = 0;
  bool window_moving_ = false;  // the model moves its window: the view's current is not the user's
  bool scrolling_ = false;      // the list scrolls the view itself
  bool follow_ = true;
  // Filter and mini lists: the job that fills the table, kept for the copies at each poll.
  CppSQLite3DB* copy_db_ = nullptr;
  std::unique_ptr<FilterJob> copy_job_;
  CopyProgressDialog* progress_ = nullptr;
  QScrollBar* scroll_bar_ = nullptr;
  bool filter_list_ = false;
  bool mini_mode_ = false;
  bool filling_ = false;
  std::string last_copy_error_;  // logged once until a copy succeeds again
  std::shared_ptr<TailNotice> tail_notice_;
  // The running search and its worker (null when none runs).
  std::unique_ptr<KeyFinder> finder_;
  std::atomic<bool> find_cancel_{false};
  std::unique_ptr<WorkerThread> find_worker_;
  unsigned find_run_ = 0;  // numbers the searches, so a cancelled one's end is ignored
};

// The store file among dropped local paths (".qnl" or ".qnz", any case); "" when none is.
QString DroppedStorePath(const QList<QUrl>& urls);

}  // namespace qn
