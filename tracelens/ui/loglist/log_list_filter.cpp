// The log list's filter and mini modes: the first copy on a worker with its progress dialog,
// the copies of new source rows at each poll, the extraction commands and locate by IndexId.
#include <QTableView>

#include "jotline/jotline.h"
#include "tracelens/ui/loglist/filter_job.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/progress_rename_dialogs.h"

namespace qn {

bool LogListView::StartFilter(CppSQLite3DB& db, const FilterTabRequest& request) {
  filter_list_ = true;
  return StartCopy(db, std::make_unique<FilterCopier>(db, request.source, request.spec));
}

bool LogListView::StartMiniTable(CppSQLite3DB& db) {
  return StartCopy(db, FilterCopier::MiniTable(db));
}

bool LogListView::StartCopy(CppSQLite3DB& db, std::unique_ptr<FilterCopier> copier) {
  if (filling_) return false;
  Clear();
  copy_db_ = &db;
  copy_job_ = std::make_unique<FilterJob>(std::move(copier));
  ShowProgress(tr("Copying rows"));
  filling_ = true;
  // The worker's callbacks come back to this list's thread; a list destroyed meanwhile drops
  // them (its destructor joins the worker first).
  const bool started = copy_job_->Start(
      [this](int percent) {
        QMetaObject::invokeMethod(this, [this, percent] { OnFillProgress(percent); });
      },
      [this](CopyStatus status, const std::string& error) {
        QMetaObject::invokeMethod(this, [this, status, error] { OnFillDone(status, error); });
      });
  if (!started) {
    OnFillDone(CopyStatus::kFailed, "the copy worker did not start");
    return false;
  }
  return true;
}

void LogListView::OnRefreshLogList() {
  RowPager* pager = model_->Pager();
  CppSQLite3DB* db = pager ? &pager->Db() : copy_db_;
  if (mini_mode_ && !filter_list_ && db) StartMiniTable(*db);
}

CopyProgressDialog* LogListView::ShowProgress(const QString& title) {
  if (!progress_) {
    progress_ = new CopyProgressDialog(this);
    // Closing the dialog (Esc, the window's close button) cancels the copy or the search.
    connect(progress_, &QDialog::rejected, this, &LogListView::OnProgressClosed);
  }
  progress_->setWindowTitle(title);
  progress_->SetTotal(100);
  progress_->SetProgress(0);
  progress_->show();
  return progress_;
}

void LogListView::OnProgressClosed() {
  if (filling_ && copy_job_) copy_job_->Cancel();
  if (finder_) {
    find_cancel_ = true;
    finder_->Interrupt();
  }
}

void LogListView::OnFillProgress(int percent) {
  if (progress_) progress_->SetProgress(percent);
}

void LogListView::OnFillDone(CopyStatus status, const std::string& error) {
  filling_ = false;
  if (progress_) progress_->hide();
  if (copy_job_) copy_job_->Wait();  // the worker has ended its body: this joins at once
  if (status == CopyStatus::kCopied) {
    const std::string shown = ShowTable(*copy_db_, copy_job_->Copier().Table());
    if (!shown.empty()) WriteJotlineText("log list: " + shown);
  } else if (status == CopyStatus::kFailed) {
    WriteJotlineText("log list: " + error);
  }
  if (status != CopyStatus::kCopied) copy_job_.reset();
  emit FillEnded(status);
}

void LogListView::CopyNewSourceRows() {
  if (!copy_job_ || filling_) return;
  // The window's thread never waits for a worker's page (another list filling, a find, an
  // export): while the store is busy the new rows wait for the next poll.
  TryDbLock lock(*copy_db_);
  if (!lock.Held()) return;
  static const std::atomic<bool> kNoCancel{false};
  FilterCopier& copier = copy_job_->Copier();
  if (copier.Copy(kNoCancel) == CopyStatus::kCopied) {
    last_copy_error_.clear();
  } else if (copier.Error() != last_copy_error_) {
    last_copy_error_ = copier.Error();
    WriteJotlineText("log list: " + last_copy_error_);
  }
}

bool LogListView::LocateIndexId(std::int64_t index_id) {
  RowPager* pager = model_->Pager();
  if (!pager) return false;
  const auto key = IdOfIndex(pager->Db(), pager->Table(), index_id);
  const auto position = key ? pager->PositionOfKey(*key) : std::nullopt;
  return position && GoToRow(*position);
}

void LogListView::RequestFilterFromRow(std::int64_t row,
                                       FilterTabRequest (*build)(const ListTable&,
                                                                 const LogRowInfo&)) {
  if (const ListRow* found = RowAtPosition(row)) {
    emit FilterTabRequested(build(model_->Pager()->Table(), found->Row));
  }
}

void LogListView::ExtractByItem(std::int64_t row) {
  RequestFilterFromRow(row, &SameTraceIdRequest);
}
void LogListView::ExtractByType(std::int64_t row) {
  RequestFilterFromRow(row, &SameRecordClassRequest);
}
void LogListView::ExtractBySource(std::int64_t row) {
  RequestFilterFromRow(row, &SameSourceRequest);
}

void LogListView::ExtractFindWords(const QStringList& words) {
  RowPager* pager = model_->Pager();
  if (!pager) return;
  std::vector<std::string> texts;
  for (const QString& word : words) texts.push_back(word.toStdString());
  if (auto request = FindWordsRequest(pager->Table(), std::move(texts))) {
    emit FilterTabRequested(*request);
  }
}

void LogListView::ExtractLayer(int kind) {
  RowPager* pager = model_->Pager();
  if (!pager || filter_list_ || kind < 0 || kind > 2) return;
  emit FilterTabRequested(
      LayerRequest(pager->Table(), static_cast<LayerKind>(kind), model_->Names().module_id));
}

void LogListView::OnDoubleClicked(const QModelIndex& index) {
  RowPager* pager = model_->Pager();
  if (!filter_list_ || !pager || !index.isValid()) return;
  if (const ListRow* row = pager->RowAt(model_->PositionOf(index.row()))) {
    emit SourceRowRequested(row->Row.IndexId);
  }
}

}  // namespace qn
