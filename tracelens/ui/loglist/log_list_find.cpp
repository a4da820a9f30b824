// The log list's find: the search runs on a worker of the list's own, page by page, with the
// progress dialog; the window's thread only starts it and takes its end.
#include <QTableView>

#include "jotline/jotline.h"
#include "platform/worker_thread.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/progress_rename_dialogs.h"

namespace qn {

bool LogListView::Find(const std::vector<std::string>& words, FindDirection direction, bool wrap) {
  RowPager* pager = model_->Pager();
  if (!pager || finder_ || filling_) return false;
  const ListRow* row = current_position_ >= 0 ? pager->RowAt(current_position_) : nullptr;
  // Without a current row a search down starts before the first row, a search up after the last.
  const std::int64_t from =
      row ? row->Key : (direction == FindDirection::kDown ? 0 : pager->RowCount() + 1);
  finder_ = std::make_unique<KeyFinder>(pager->Db(), pager->Table(), words, from, direction, wrap);
  find_cancel_ = false;
  find_worker_ = std::make_unique<WorkerThread>("find");
  ShowProgress(tr("Finding"));
  // The end comes back to this list's thread; the list joins the worker before it goes.
  const unsigned run = ++find_run_;
  const bool started = find_worker_->Start([this, run](WorkerThread&) {
    const FindResult result = finder_->Run(find_cancel_, [this](int percent) {
      QMetaObject::invokeMethod(this, [this, percent] { OnFillProgress(percent); });
    });
    QMetaObject::invokeMethod(this, [this, run, result] { OnFindDone(run, result); });
  });
  if (!started) {
    OnFindDone(run, {CopyStatus::kFailed, {}, "the find worker did not start"});
    return false;
  }
  return true;
}

void LogListView::CancelFind() {
  if (!finder_) return;
  find_cancel_ = true;
  finder_->Interrupt();
  find_worker_->Stop();
  // The worker's end is still queued for this list: it names an ended run and does nothing.
  OnFindDone(find_run_, {CopyStatus::kCancelled, {}, {}});
}

void LogListView::OnFindDone(unsigned run, const FindResult& result) {
  if (!finder_ || run != find_run_) return;  // a run that was cancelled and ended already
  if (find_worker_) find_worker_->Stop();    // the body has ended: this joins at once
  find_worker_.reset();
  finder_.reset();
  if (progress_ && !filling_) progress_->hide();
  if (result.status == CopyStatus::kFailed) WriteJotlineText("log list: find: " + result.error);
  RowPager* pager = model_->Pager();
  const auto position = result.key && pager ? pager->PositionOfKey(*result.key) : std::nullopt;
  const bool found = position && GoToRow(*position);
  emit FindEnded(found, result.status);
}

}  // namespace qn
