/*
 * Shows the messages of one database table in a list beside a structure view. A worker thread
 * reads the rows and posts them to the window's thread, which alone touches the widgets. The list
 * keeps all loaded rows once; searching, resetting and adding columns only change the indices or
 * column requests that the table model reads by reference, followed by a model reset. A click
 * sends the row's payload to the structure view, whose "Add Column" comes back as a further column
 * of the list. A double click takes the log list that owns the window to the same record.
 */
#include "tracelens/msgviews/message_dlg.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdlib>

#include "jotline/jotline.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/msgviews/report_table_look.h"
#include "tracelens/ui/loglist/dyn_splitter_wnd.h"
#include "tracelens/ui/loglist/log_list_view.h"

namespace qn {

namespace {

// The order must match the column cases in MessageListModel::data.
constexpr ReportColumn kFixedColumns[] = {{"IndexId", 80}, {"Time", 120}, {"Message", 300}};
constexpr int kFixedColumnCount = static_cast<int>(std::size(kFixedColumns));
constexpr int kUserColumnWidth = 80;
// Leaves room for the search line, which ends at 10 + 25 = 35.
constexpr int kListTop = 40;
constexpr int kButtonSize = 25;

}  // namespace

// The shown rows of a message window: three fixed columns, then the user columns.
class MessageListModel final : public QAbstractTableModel {
 public:
  // Keeps references to the view's vectors, not copies, so they must outlive the model's use, and
  // the view must call Reset after changing them.
  MessageListModel(const std::vector<MsgRow>& rows, const std::vector<std::size_t>& shown,
                   const std::vector<UserColumnRequest>& user_columns, QObject* parent)
      : QAbstractTableModel(parent), rows_(rows), shown_(shown), user_columns_(user_columns) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kFixedColumnCount + static_cast<int>(user_columns_.size());
  }
  // A table row is first looked up in shown_: with shown_ = {4, 9}, row 1 reads rows_[9]. Columns
  // from 3 on are user columns, so column 4 is user column 1.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const MsgRow& row = rows_[shown_[index.row()]];
    switch (index.column()) {
      case 0:
        return QString::fromStdString(row.strIndexId);
      case 1:
        return QString::fromStdString(row.strTime);
      case 2:
        return QString::fromStdString(row.strContent);
      default: {
        const std::size_t k = index.column() - kFixedColumnCount;
        if (k >= user_columns_.size()) return {};
        return QString::fromStdString(UserColumnText(row, user_columns_[k]));
      }
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0) {
      return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section < kFixedColumnCount) return QString(kFixedColumns[section].caption);
    const std::size_t k = section - kFixedColumnCount;
    return k < user_columns_.size() ? QString::fromStdString(user_columns_[k].strMemberName)
                                    : QVariant();
  }
  // The vectors have already changed when this runs, so nothing stands between begin and end. A
  // full reset is needed because the number of columns may have changed as well as the rows.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const std::vector<MsgRow>& rows_;
  const std::vector<std::size_t>& shown_;
  const std::vector<UserColumnRequest>& user_columns_;
};

MessageListView::MessageListView(QWidget* parent, DialogPrompt prompt)
    : QWidget(parent),
      prompt_(std::move(prompt)),
      model_(new MessageListModel(all_rows_, shown_, user_columns_, this)),
      table_(new QTableView(this)),
      search_(new QLineEdit(this)),
      reset_button_(new QPushButton(QStringLiteral("X"), this)),
      search_button_(new QPushButton(QStringLiteral("√"), this)) {
  table_->setModel(model_);
  SetReportLook(*table_, kFixedColumns);
  table_->horizontalHeader()->setSectionsClickable(false);
  connect(table_, &QTableView::clicked, this,
          [this](const QModelIndex& index) { OnRowClick(index.row()); });
  connect(table_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { OnRowDblClk(index.row()); });
  connect(search_button_, &QPushButton::clicked, this, &MessageListView::OnSearch);
  connect(reset_button_, &QPushButton::clicked, this, &MessageListView::OnResetFilter);
}

// The worker uses this object, so it must have ended before the members go. After TakeLoad the
// thread is no longer joinable and there is nothing to wait for.
MessageListView::~MessageListView() {
  if (loader_.joinable()) {
    loader_.request_stop();
    loader_.join();  // a result it posted dies with this window
  }
}

// Places the children by hand. At a width of 400 the search field covers 5 to 315, the reset
// button 320 to 345 and the search button 350 to 375; the max calls keep a very small window from
// giving negative sizes.
void MessageListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  table_->setGeometry(0, kListTop, w, std::max(0, height() - kListTop));
  search_button_->setGeometry(w - 50, 10, kButtonSize, kButtonSize);
  reset_button_->setGeometry(w - 80, 10, kButtonSize, kButtonSize);
  search_->setGeometry(5, 10, std::max(0, w - 90), kButtonSize);
}

// Ignored while a load is under way. The table name is copied into the thread, but db is held by
// reference and must stay alive until the thread has ended.
void MessageListView::StartLoad(CppSQLite3DB& db, const std::string& table, LogListView* owner) {
  if (loader_.joinable()) return;
  owner_ = owner;
  loading_ = true;
  search_button_->setEnabled(false);
  reset_button_->setEnabled(false);
  loader_ = std::jthread([this, &db, table](std::stop_token stop) {
    auto load = std::make_shared<MessageLoad>(LoadMessageRows(db, table, stop));
    if (stop.stop_requested()) return;
    // Queued, so that TakeLoad runs in the window's thread. The shared pointer keeps the rows
    // alive until then without copying them.
    QMetaObject::invokeMethod(
        this, [this, load] { TakeLoad(std::move(*load)); }, Qt::QueuedConnection);
  });
}

// Joining makes loader_ free for another StartLoad.
void MessageListView::TakeLoad(MessageLoad load) {
  loader_.join();  // it has posted this and ends
  loading_ = false;
  search_button_->setEnabled(true);
  reset_button_->setEnabled(true);
  if (load.status == MessageLoadStatus::kBadTable || load.status == MessageLoadStatus::kFailed) {
    WriteJotlineText("message window: the rows could not be read: " + load.error);
  }
  // A load without rows leaves the list as it was. Otherwise the new rows are all shown, by the
  // indices 0, 1, 2 and so on.
  if (!load.rows.empty()) {
    all_rows_ = std::move(load.rows);
    std::vector<std::size_t> all(all_rows_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    ShowRows(std::move(all));
  }
  // Sent after a failed load too; the receiver tells the outcome by the status.
  emit LoadFinished(static_cast<int>(load.status));
}

// The one way to change what is listed. Widths are set again after the reset, which gives new user
// columns theirs and undoes widths dragged by hand.
void MessageListView::ShowRows(std::vector<std::size_t> shown) {
  shown_ = std::move(shown);
  model_->Reset();
  for (int c = 0; c < model_->columnCount(); ++c) {
    table_->setColumnWidth(c, c < kFixedColumnCount ? kFixedColumns[c].width : kUserColumnWidth);
  }
  if (!shown_.empty()) table_->scrollToBottom();
}

// Turns a table row into its stored message, or null when out of range. The pointer holds only
// until a later load replaces all_rows_.
const MsgRow* MessageListView::ShownRow(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return nullptr;
  return &all_rows_[shown_[row]];
}

void MessageListView::OnSearch() {
  if (loading_) return;
  const std::string text = search_->text().toStdString();
  if (text.empty()) return;
  // Searches all loaded rows, not just those shown, so a second search does not narrow the first.
  ShowRows(MatchRows(all_rows_, text));
}

void MessageListView::OnResetFilter() {
  if (loading_ || all_rows_.empty()) return;
  // Cleared before ShowRows, whose model reset then drops the user columns from the table.
  user_columns_.clear();
  ShowRows(MatchRows(all_rows_, ""));
}

// A column is identified by structure and member name together, so equal member names of two
// structures get a column each. The limit is tested first: with the columns full, even a repeated
// request brings the prompt.
void MessageListView::AddUserColumn(const UserColumnRequest& request) {
  if (user_columns_.size() >= kMaxUserColumns) {
    prompt_(this, QStringLiteral("user column more than 5"));
    return;
  }
  for (const UserColumnRequest& column : user_columns_) {
    if (column.strStructName == request.strStructName &&
        column.strMemberName == request.strMemberName) {
      return;
    }
  }
  user_columns_.push_back(request);
  // The indices go out and straight back in, so a filter stays in force while the model picks up
  // the new column.
  ShowRows(std::move(shown_));
}

// The row's message text serves as the structure name. The payload is lent only for the call.
void MessageListView::OnRowClick(int row) {
  const MsgRow* r = ShownRow(row);
  if (!r || !struct_view_) return;
  struct_view_->ClearStructView();
  StructViewRequest request;
  request.strStructName = r->strContent;
  request.nDataSize = static_cast<int>(r->payload.size());
  request.nDecoder = 0;  // raw bytes, decoded by the structure definitions
  struct_view_->ShowMessageData(request, r->payload.data());
}

// Needs the owner given to StartLoad. The record is located first, then the host is asked to bring
// that list's tab forward.
void MessageListView::OnRowDblClk(int row) {
  const MsgRow* r = ShownRow(row);
  if (!r || !owner_) return;
  owner_->LocateIndexId(std::strtoll(r->strIndexId.c_str(), nullptr, 10));
  emit ActivateListTabRequested(owner_);
}

// Both panes are children of the splitter. The two connections between them are made here: clicked
// rows go to the structure view, column requests come back to the list.
MessageDlg::MessageDlg(QWidget* parent, DialogPrompt prompt)
    : QWidget(parent),
      splitter_(new CDynSplitterWnd(Qt::Horizontal, this)),
      list_view_(new MessageListView(splitter_, std::move(prompt))),
      struct_view_(new CAutoParseStructView(splitter_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);
  list_view_->SetStructView(struct_view_);
  struct_view_->EnableAddColumn();
  connect(struct_view_, &CAutoParseStructView::UserColumnRequested, list_view_,
          &MessageListView::AddUserColumn);
}

MessageDlg::~MessageDlg() = default;

void MessageDlg::LoadMessages(CppSQLite3DB& db, const std::string& table, LogListView* owner) {
  list_view_->StartLoad(db, table, owner);
}

void MessageDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  // A width of 1000 gives 700 to the list and 300 to the structure. This is applied at each
  // resize, so a division dragged by hand lasts only until the next one.
  splitter_->setSizes({static_cast<int>(w * 0.7), static_cast<int>(w * 0.3)});
}

}  // namespace qn
