// The message windows: MessageDlg, a "Message_%d" tab holding, split 70 : 30 by a
// CDynSplitterWnd, a MessageListView (the primitive records of one log list: "IndexId", "Time",
// "Message", a search box with "√" and "X", up to five user columns) and a structure view with
// "Add Column".
//   - StartLoad reads the rows on a loader thread (message_rows.h); the window thread takes
//     them when the load ends. A window closed during a load stops the loader and joins it;
//     the search and reset buttons wait for the load to end.
//   - A click on a row shows its payload in the structure view, decoded by the structure
//     definitions under the row's Content; a double click locates the row in the log list the
//     window came from and asks for that list's tab to come to the front.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tracelens/msgviews/message_rows.h"
#include "tracelens/ui/dialog_prompt.h"

class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace qn {

class CAutoParseStructView;
class CppSQLite3DB;
class IStructView;
class LogListView;
class MessageListModel;

class MessageListView final : public QWidget {
  Q_OBJECT
 public:
  explicit MessageListView(QWidget* parent = nullptr, DialogPrompt prompt = MessageBoxPrompt());
  ~MessageListView() override;  // stops and joins a running load

  // Loads the class-4 rows of `table` of `db` on the loader thread; `owner` is the list the
  // window was opened from (double clicks locate in it). One load per window.
  void StartLoad(CppSQLite3DB& db, const std::string& table, LogListView* owner);
  bool Loading() const { return loading_; }
  void SetStructView(IStructView* view) { struct_view_ = view; }

  // "√": shows the rows whose Content holds the search box's text (any case); an empty box
  // changes nothing.
  void OnSearch();
  // "X": every row again, and no user column.
  void OnResetFilter();
  // "Add Column" of the structure view: a column for the member, unless it is there already;
  // a sixth is refused with "user column more than 5".
  void AddUserColumn(const UserColumnRequest& request);

  void OnRowClick(int row);
  void OnRowDblClk(int row);

  QTableView* Table() const { return table_; }
  QLineEdit* SearchBox() const { return search_; }
  QPushButton* SearchButton() const { return search_button_; }
  QPushButton* ResetButton() const { return reset_button_; }
  std::size_t LoadedRowCount() const { return all_rows_.size(); }
  const std::vector<UserColumnRequest>& UserColumns() const { return user_columns_; }

 signals:
  // The load ended; `status` is a MessageLoadStatus.
  void LoadFinished(int status);
  // A double click located a row in `owner`: its tab should come to the front.
  void ActivateListTabRequested(qn::LogListView* owner);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TakeLoad(MessageLoad load);
  void ShowRows(std::vector<std::size_t> shown);
  const MsgRow* ShownRow(int row) const;

  DialogPrompt prompt_;
  MessageListModel* model_;
  QTableView* table_;
  QLineEdit* search_;
  QPushButton* reset_button_;
  QPushButton* search_button_;
  IStructView* struct_view_ = nullptr;
  QPointer<LogListView> owner_;
  std::vector<MsgRow> all_rows_;
  std::vector<std::size_t> shown_;  // positions in all_rows_
  std::vector<UserColumnRequest> user_columns_;
  bool loading_ = false;
  std::jthread loader_;
};

class MessageDlg final : public QWidget {
  Q_OBJECT
 public:
  explicit MessageDlg(QWidget* parent = nullptr, DialogPrompt prompt = MessageBoxPrompt());
  ~MessageDlg() override;

  void LoadMessages(CppSQLite3DB& db, const std::string& table, LogListView* owner);

  MessageListView* ListView() const { return list_view_; }
  CAutoParseStructView* StructView() const { return struct_view_; }
  QSplitter* Splitter() const { return splitter_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSplitter* splitter_;
  MessageListView* list_view_;
  CAutoParseStructView* struct_view_;
};

}  // namespace qn
