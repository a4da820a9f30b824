// The three result panes of the AutoTest form and the stored-run chooser:
//   CTopCaseDlg        the top cases: "No.", "CaseName", "Result", "Delay(ms)", "RunTime", each
//                      row with a check box ("run select" runs the checked rows);
//   CCaseShowListCtrl  the cases of one top case, the two result cells coloured by state;
//   CAutoTestLog       the log records of one case; a record's row index and case id ride on
//                      its first cell as item data in place of hidden columns;
//                      both lists are CListCtrlCl: 25-pixel rows, and a selected row keeps
//                      each cell's own text colour over the highlight;
//   CCaseResultList    "Case Result List": picks one stored run stamp.
// The panes hold no results of their own: the controller fills them from its model, and they
// tell it about clicks by signals. Everything here runs on the user-interface thread.
#pragma once

#include <QColor>
#include <QDialog>
#include <QWidget>
#include <string>
#include <vector>

#include "tracelens/autotest/case_model.h"
#include "tracelens/ui/dialog_prompt.h"
#include "tracelens/ui/loglist/list_ctrl_cl.h"

class QListWidget;
class QTableWidget;
class QTimer;

namespace qn {

// The text colour of a result state in the case list; grey for a value outside 0..3.
QColor CaseStateColour(int state);
// Whole seconds of `milliseconds` as "%d:%d:%d" (hours, minutes, seconds, no leading zeros).
QString FormatRunTime(int milliseconds);

// A pane row's "RunTime" cell counts the seconds of its running row once a second.
class RowTimer final : public QObject {
  Q_OBJECT
 public:
  RowTimer(QTableWidget& table, int column, QObject* parent);
  void Start(int row);
  void Stop();
  bool Active() const;
  int Row() const { return row_; }
  // One tick, as the timer gives it.
  void Tick();

 private:
  QTableWidget& table_;
  int column_;
  QTimer* timer_;
  int row_ = -1;
  int seconds_ = 0;
};

class CTopCaseDlg final : public QWidget {
  Q_OBJECT
 public:
  explicit CTopCaseDlg(QWidget* parent = nullptr);

  void Fill(const std::vector<autotest::CaseInfo>& top_cases);
  void RefreshStates(const std::vector<autotest::CaseInfo>& top_cases);
  void SetRunningRow(int position);
  void StopRowTimer() { timer_->Stop(); }
  std::vector<int> GetAllRows() const;
  std::vector<int> GetCheckedRows() const;
  // The first selected row, or -1.
  int SelectedRow() const;

  QTableWidget* Table() const { return table_; }
  RowTimer* Timer() const { return timer_; }

 signals:
  // A click on an existing row.
  void TopCaseClicked(int position);

 private:
  QTableWidget* table_;
  RowTimer* timer_;
};

class CCaseShowListCtrl final : public QWidget {
  Q_OBJECT
 public:
  explicit CCaseShowListCtrl(QWidget* parent = nullptr);

  void Fill(const std::vector<autotest::ItemCaseInfo>& cases);
  void SetRunningRow(int position);
  void StopRowTimer() { timer_->Stop(); }
  int RunningRow() const { return timer_->Row(); }

  CListCtrlCl* Table() const { return table_; }
  RowTimer* Timer() const { return timer_; }

 signals:
  // A click on an existing row: the case id of that row.
  void CaseClicked(int case_id);

 private:
  CListCtrlCl* table_;
  RowTimer* timer_;
  std::vector<int> case_ids_;  // of the rows, from the last fill
};

class CAutoTestLog final : public QWidget {
  Q_OBJECT
 public:
  explicit CAutoTestLog(QWidget* parent = nullptr);

  void Clear();
  void Append(const autotest::CaseLogRecord& record);

  CListCtrlCl* Table() const { return table_; }

 signals:
  // A double click on an existing row: the log row (IndexId) the record names, -1 for AT
  // records. A double click away from every row asks for nothing.
  void LocateRequested(qint64 index_id);

 private:
  CListCtrlCl* table_;
};

class CCaseResultList final : public QDialog {
  Q_OBJECT
 public:
  CCaseResultList(const std::vector<std::string>& stamps, DialogPrompt prompt,
                  QWidget* parent = nullptr);

  // The chosen position, valid after OK.
  int Chosen() const { return chosen_; }
  QListWidget* List() const { return list_; }

  void accept() override;

 private:
  DialogPrompt prompt_;
  QListWidget* list_;
  int chosen_ = -1;
};

}  // namespace qn
