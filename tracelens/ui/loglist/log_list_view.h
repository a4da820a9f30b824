// LogListView: the log list window: a table view over a LogListModel, a poll of the row count
// (once a second by default) and follow mode, which keeps the newest row in sight while rows
// arrive. Scrolling away from the end stops following; ScrollToEnd / SetFollow(true) resume it.
// Ctrl+C copies the current cell; dropping a ".qnl" or ".qnz" file asks to open it.
#pragma once

#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "tracelens/ui/loglist/log_list_model.h"
#include "tracelens/ui/loglist/log_search.h"

class QTableView;

namespace qn {

class LogListView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 1000;

  explicit LogListView(QWidget* parent = nullptr);

  // Shows `table` of `db` (the list follows from its end); "" or the reason it cannot.
  std::string ShowTable(CppSQLite3DB& db, ListTable table);
  void Clear();

  void SetFollow(bool follow);
  bool Following() const { return follow_; }
  void SetPollInterval(int ms) { poll_.setInterval(ms); }
  // Selects and shows the row at `position` (0-based); false outside the list. Stops following.
  bool GoToRow(std::int64_t position);
  // Moves to the next (or previous) row whose Content holds one of `words`, from the current
  // row; false when none does (the caller says "No item").
  bool Find(const std::vector<std::string>& words, FindDirection direction, bool wrap);
  // Runs one poll now (the timer's work).
  void PollNow();

  LogListModel* Model() const { return model_; }
  QTableView* Table() const { return table_; }

 signals:
  // A store file dropped on the list, by value.
  void OpenFileRequested(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CopyCurrentCell() const;

  LogListModel* model_;
  QTableView* table_;
  QTimer poll_;
  bool follow_ = true;
};

// The store file among dropped local paths (".qnl" or ".qnz", any case); "" when none is.
QString DroppedStorePath(const QList<QUrl>& urls);

}  // namespace qn
