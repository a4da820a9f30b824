/*
 * Shows the top cases, the cases of one top case and the log as Qt tables, and lets the user pick
 * a stored result. Filling a pane rebuilds its rows from the model, so a row's position is the
 * position in the list it was filled from. Clicks go out as signals carrying a row, a case id or a
 * log index. While a case runs, a one-second timer writes the elapsed time straight into the
 * running row's cell; the model is not touched by it.
 */
#include "tracelens/autotest/result_panes.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <span>

#include "tracelens/ui/loglist/colorref.h"

namespace qn {

namespace {

struct Column {
  const char* title;
  int width;
};

constexpr Column kTopCaseColumns[] = {
    {"No.", 50}, {"CaseName", 250}, {"Result", 100}, {"Delay(ms)", 100}, {"RunTime", 100}};
constexpr Column kCaseColumns[] = {{"No.", 50},        {"CaseName", 250},
                                   {"ATResult", 100},  {"MessageResult", 100},
                                   {"Delay(ms)", 100}, {"RunTime", 100}};
constexpr Column kLogColumns[] = {{"index", 100}, {"receive message", 700}, {"run time", 200}};
// Positions in the column tables above, counted from 0. They must change together with those
// tables, or results and run times land under the wrong title.
constexpr int kTopCaseResultColumn = 2;
constexpr int kTopCaseRunTimeColumn = 4;
constexpr int kCaseRunTimeColumn = 5;

struct StateLook {
  int red, green, blue;
};
// Idle grey, Waiting orange, Success green, Fail red; anything else grey like Idle.
constexpr StateLook kStateLooks[] = {{127, 127, 127}, {255, 128, 0}, {0, 255, 0}, {255, 0, 0}};

// Item data of a log row's first cell: the record's row index and case id.
constexpr int kRowIndexRole = Qt::UserRole;
constexpr int kCaseIdRole = Qt::UserRole + 1;

// A list filling its pane: full-row selection, grid lines, read-only cells.
template <typename Table>
Table* MakeTable(QWidget* pane, std::span<const Column> columns) {
  auto* table = new Table(pane);
  // The columns must exist before titles and widths can be set on them.
  table->setColumnCount(static_cast<int>(columns.size()));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int c = static_cast<int>(i);
    table->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[i].title));
    table->setColumnWidth(c, columns[i].width);
  }
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setShowGrid(true);
  table->verticalHeader()->setVisible(false);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table);
  return table;
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString StateText(autotest::CaseState state) {
  return Text(std::string(autotest::CaseStateName(state)));
}

std::uint32_t StateColorRef(autotest::CaseState state) {
  return ToColorRef(CaseStateColour(static_cast<int>(state)));
}

// Appends one row with a ticked check box in its first cell, so `cells` must hold at least one
// text, and its order must be that of the table's columns.
void AddCheckedRow(QTableWidget& table, const std::vector<QString>& cells) {
  const int row = table.rowCount();
  table.insertRow(row);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    table.setItem(row, static_cast<int>(c), Cell(cells[c]));
  }
  table.item(row, 0)->setFlags(table.item(row, 0)->flags() | Qt::ItemIsUserCheckable);
  table.item(row, 0)->setCheckState(Qt::Checked);
}

}  // namespace

QColor CaseStateColour(int state) {
  // The range is checked because a stored state may be any integer; 7, for one, gets the look of
  // Idle.
  const StateLook look = state >= 0 && state < static_cast<int>(std::size(kStateLooks))
                             ? kStateLooks[state]
                             : kStateLooks[0];
  return QColor(look.red, look.green, look.blue);
}

QString FormatRunTime(int milliseconds) {
  // Part seconds are dropped and the fields are not padded: 3725900 ms gives 3725 s, shown as
  // "1:2:5".
  const int seconds = milliseconds / 1000;
  return QString::asprintf("%d:%d:%d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

RowTimer::RowTimer(QTableWidget& table, int column, QObject* parent)
    : QObject(parent), table_(table), column_(column), timer_(new QTimer(this)) {
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &RowTimer::Tick);
}

// Starting while the timer already runs begins a new full second, so the first text for the new
// row appears one second after this call.
void RowTimer::Start(int row) {
  seconds_ = 0;
  row_ = row;
  timer_->start();
}

// The row is kept, so that a later Fill of the case pane can still select the case that ran last.
void RowTimer::Stop() { timer_->stop(); }

bool RowTimer::Active() const { return timer_->isActive(); }

void RowTimer::Tick() {
  // Counted before the row is checked: time goes on while the table has no such row, and the right
  // total shows once the row is there again.
  ++seconds_;
  if (row_ < 0 || row_ >= table_.rowCount()) return;
  if (QTableWidgetItem* cell = table_.item(row_, column_)) {
    cell->setText(FormatRunTime(seconds_ * 1000));
  }
}

CTopCaseDlg::CTopCaseDlg(QWidget* parent)
    : QWidget(parent),
      table_(MakeTable<QTableWidget>(this, kTopCaseColumns)),
      timer_(new RowTimer(*table_, kTopCaseRunTimeColumn, this)) {
  connect(table_, &QTableWidget::cellClicked, this,
          [this](int row, int) { emit TopCaseClicked(row); });
}

void CTopCaseDlg::Fill(const std::vector<autotest::CaseInfo>& top_cases) {
  // Dropping all rows also drops their check marks; every new row starts ticked, whatever the user
  // had chosen before.
  table_->setRowCount(0);
  for (std::size_t i = 0; i < top_cases.size(); ++i) {
    const autotest::CaseInfo& top = top_cases[i];
    AddCheckedRow(*table_, {QString::number(i + 1), Text(top.caseInfoName), StateText(top.state),
                            QString::number(top.caseInfoWait), FormatRunTime(top.run_time_ms)});
  }
  if (table_->rowCount() > 0) table_->selectRow(0);
}

void CTopCaseDlg::RefreshStates(const std::vector<autotest::CaseInfo>& top_cases) {
  // The pane may hold another number of rows than the list, so only rows present in both are
  // touched. Check marks, selection and run times stay as they are.
  const int rows = std::min(table_->rowCount(), static_cast<int>(top_cases.size()));
  for (int row = 0; row < rows; ++row) {
    table_->item(row, kTopCaseResultColumn)->setText(StateText(top_cases[row].state));
  }
}

void CTopCaseDlg::SetRunningRow(int position) {
  // The timer starts even for a position without a row; its ticks then write nothing.
  timer_->Start(position);
  if (position >= 0 && position < table_->rowCount()) table_->selectRow(position);
}

std::vector<int> CTopCaseDlg::GetAllRows() const {
  std::vector<int> rows;
  for (int row = 0; row < table_->rowCount(); ++row) rows.push_back(row);
  return rows;
}

// Positions come out in ascending order, which is the order of the list given to Fill, so they can
// index that list.
std::vector<int> CTopCaseDlg::GetCheckedRows() const {
  std::vector<int> rows;
  for (int row = 0; row < table_->rowCount(); ++row) {
    if (table_->item(row, 0)->checkState() == Qt::Checked) rows.push_back(row);
  }
  return rows;
}

int CTopCaseDlg::SelectedRow() const {
  // Each selected row gives one item per column, in no promised order, so the smallest row number
  // is searched for; -1 means that nothing is selected.
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  int first = -1;
  for (const QTableWidgetItem* item : selected) {
    if (first < 0 || item->row() < first) first = item->row();
  }
  return first;
}

CCaseShowListCtrl::CCaseShowListCtrl(QWidget* parent)
    : QWidget(parent),
      table_(MakeTable<CListCtrlCl>(this, kCaseColumns)),
      timer_(new RowTimer(*table_, kCaseRunTimeColumn, this)) {
  // Several rows can be selected at once here, which selecting every row in Fill depends on.
  table_->setSelectionMode(QAbstractItemView::MultiSelection);
  connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
    // Listeners get the case id and not the row, looked up in the list that Fill keeps beside the
    // table.
    if (row >= 0 && row < static_cast<int>(case_ids_.size())) emit CaseClicked(case_ids_[row]);
  });
}

void CCaseShowListCtrl::Fill(const std::vector<autotest::ItemCaseInfo>& cases) {
  table_->setRowCount(0);
  // The ids must be rebuilt together with the rows: entry n belongs to row n, and a stale entry
  // would report a click under another case's id.
  case_ids_.clear();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const autotest::ItemCaseInfo& item = cases[i];
    AddCheckedRow(*table_, {QString::number(i + 1), Text(item.CaseName), StateText(item.at_result),
                            StateText(item.msg_result), QString::number(item.CaseWaitTime),
                            FormatRunTime(item.run_time_ms)});
    const int row = table_->rowCount() - 1;
    // Columns 2 and 3 are ATResult and MessageResult; the colours are set once the row has been
    // added.
    table_->SetItemTextColor(row, 2, StateColorRef(item.at_result));
    table_->SetItemTextColor(row, 3, StateColorRef(item.msg_result));
    case_ids_.push_back(item.CaseId);
  }
  table_->clearSelection();
  // Until a case has run in this pane, every row shows selected.
  if (timer_->Row() < 0) {
    table_->selectAll();
  } else if (timer_->Row() < table_->rowCount()) {
    table_->selectRow(timer_->Row());
  }
}

void CCaseShowListCtrl::SetRunningRow(int position) {
  timer_->Start(position);
  // With multiple selection, selecting a row keeps the others selected, so the old selection is
  // cleared first to leave just the running row.
  table_->clearSelection();
  if (position >= 0 && position < table_->rowCount()) table_->selectRow(position);
}

CAutoTestLog::CAutoTestLog(QWidget* parent)
    : QWidget(parent), table_(MakeTable<CListCtrlCl>(this, kLogColumns)) {
  // Only a double click on a cell counts: one away from every row asks for nothing.
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    const QTableWidgetItem* first = table_->item(row, 0);
    // The index comes from the first cell's data, whichever cell was clicked. A record without a
    // log row sends its -1 on unchanged.
    if (first) emit LocateRequested(first->data(kRowIndexRole).toLongLong());
  });
}

void CAutoTestLog::Clear() { table_->setRowCount(0); }

void CAutoTestLog::Append(const autotest::CaseLogRecord& record) {
  const int row = table_->rowCount();
  table_->insertRow(row);
  // Numbers follow the row count, so they start again at 1 after Clear.
  QTableWidgetItem* number = Cell(QString::number(row + 1));
  number->setData(kRowIndexRole, QVariant::fromValue<qint64>(record.IndexId));
  number->setData(kCaseIdRole, record.CaseId);
  number->setFlags(number->flags() | Qt::ItemIsUserCheckable);
  number->setCheckState(Qt::Unchecked);
  table_->setItem(row, 0, number);
  table_->setItem(row, 1, Cell(Text(record.text)));
  table_->setItem(row, 2, Cell(Text(record.time)));
}

CCaseResultList::CCaseResultList(const std::vector<std::string>& stamps, DialogPrompt prompt,
                                 QWidget* parent)
    : QDialog(parent), prompt_(std::move(prompt)), list_(new QListWidget(this)) {
  setWindowTitle("Case Result List");
  for (const std::string& stamp : stamps) list_->addItem(Text(stamp));
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  // Connected to this class's own accept, so that the check for a selection runs before the dialog
  // can close.
  connect(buttons, &QDialogButtonBox::accepted, this, &CCaseResultList::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CCaseResultList::reject);
}

void CCaseResultList::accept() {
  const int row = list_->currentRow();
  // A list can have a current row while nothing is selected, so both are checked. Without a choice
  // the dialog stays open, and the message is shown if a prompt was given.
  if (row < 0 || list_->selectedItems().isEmpty()) {
    if (prompt_) prompt_(this, "please select case result");
    return;
  }
  // Stored before closing, so that it is set when the caller goes on. It is the position in
  // `stamps`, as the constructor adds them in that order.
  chosen_ = row;
  QDialog::accept();
}

}  // namespace qn
