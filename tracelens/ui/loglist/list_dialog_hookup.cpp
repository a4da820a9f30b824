#include "tracelens/ui/loglist/list_dialog_hookup.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <utility>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/ui/loglist/bookmark_dialog.h"
#include "tracelens/ui/loglist/extract_advance_dialog.h"
#include "tracelens/ui/loglist/find_dialog.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/number_dialogs.h"

namespace qn {

ListDialogHookup::ListDialogHookup(LogListView& list)
    : QObject(&list),
      list_(list),
      connected_([] { return CAppConfig::GetInstance()->m_bConnected.load() != 0; }),
      names_([] {
        const CDecodeDict& dict = *CDecodeDict::GetInstance();
        return ExtractNames{dict.LevNames(), dict.SrcNames()};
      }),
      find_(new CFindCondition(&list, ForwardingPrompt())),
      bookmark_dialog_(new CBookMarkDlg(list.Bookmarks(), &list)) {
  connect(find_, &CFindCondition::FindRequested, this, &ListDialogHookup::FindFromDialog);
  connect(find_, &CFindCondition::ExtractRequested, this, [this] {
    QStringList words;
    for (const std::string& word : find_->GetWords()) words << QString::fromStdString(word);
    list_.ExtractFindWords(words);
  });

  connect(&list, &LogListView::FindRequested, this, &ListDialogHookup::ShowFindDialog);
  connect(&list, &LogListView::FindEnded, this, &ListDialogHookup::OnFindEnded);
  connect(&list, &LogListView::FindNextRequested, this, &ListDialogHookup::FindNext);
  connect(&list, &LogListView::FindPrevRequested, this, &ListDialogHookup::FindPrev);
  // Queued, so the key or menu that asked has ended before the modal dialogs run.
  connect(&list, &LogListView::GotoLineRequested, this, &ListDialogHookup::GotoLine,
          Qt::QueuedConnection);
  connect(&list, &LogListView::AdvancedExtractRequested, this, &ListDialogHookup::AdvancedExtract,
          Qt::QueuedConnection);

  connect(bookmark_dialog_, &CBookMarkDlg::LocateRequested, this,
          [this](qint64 index_id) { list_.LocateIndexId(index_id); });
  connect(bookmark_dialog_, &CBookMarkDlg::MarksChanged, &list, &LogListView::RefreshMarks);
  // Another table (a new store) has no bookmarks: the dialog must not show the old ones.
  connect(list.Model(), &QAbstractItemModel::modelReset, bookmark_dialog_, &CBookMarkDlg::Fill);
}

DialogPrompt ListDialogHookup::ForwardingPrompt() {
  return [this](QWidget* parent, const QString& text) { prompt_(parent, text); };
}

void ListDialogHookup::ShowFindDialog() {
  find_->UpdateExtractButton(connected_());
  find_->adjustSize();
  const QRect frame = list_.window()->frameGeometry();
  find_->move(frame.center() - find_->rect().center());
  find_->show();
  find_->raise();
  find_->activateWindow();
}

bool ListDialogHookup::FindNext() { return FindFromDialog(false); }
bool ListDialogHookup::FindPrev() { return FindFromDialog(true); }

bool ListDialogHookup::FindFromDialog(bool up) {
  if (telling_) return false;  // the last search's end is being told: the user answers it first
  const FindDirection direction = up ? FindDirection::kUp : FindDirection::kDown;
  // Set before the search starts: a search that cannot start ends at once, and its failure is
  // told. A search already running keeps its own end to be told.
  const bool running = std::exchange(searching_, true);
  if (list_.Find(find_->GetWords(), direction, find_->GetWrapAround())) return true;
  if (!running) searching_ = false;
  return false;
}

void ListDialogHookup::OnFindEnded(bool found, CopyStatus status) {
  if (!searching_) return;  // a search the dialogs did not start
  searching_ = false;
  if (found || status == CopyStatus::kCancelled || telling_) return;
  // The box runs its own event loop: it opens from the event loop once the list has finished
  // the search's end (and hidden its progress window), never nested inside that end.
  telling_ = true;
  const QString text = status == CopyStatus::kFailed ? kReadFailText : "No item";
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        const QPointer<ListDialogHookup> alive(this);
        prompt_(&list_, text);
        if (alive) telling_ = false;  // the list may have closed meanwhile
      },
      Qt::QueuedConnection);
}

void ListDialogHookup::GotoLine() {
  // The dialog takes an int: lines beyond INT_MAX are reached by the scroll bar.
  const int rows = static_cast<int>(std::min<std::int64_t>(list_.Model()->RowCount(), INT_MAX));
  if (rows <= 0) return;
  // Lines count from 1 in the list's numbering (IndexId, or Id in a filter or mini list), whose
  // keys run 1..row count: line n is the row at position n - 1.
  if (const auto line = AskLine(&list_, 1, rows, ForwardingPrompt())) list_.GoToRow(*line - 1);
}

void ListDialogHookup::AdvancedExtract() {
  RowPager* pager = list_.Model()->Pager();
  if (!pager) return;
  const ExtractNames names = names_();
  CExtrAdv dialog(names.levels, names.modules, &list_);
  if (dialog.exec() != QDialog::Accepted) return;
  // Nothing ticked is no condition: no tab (an empty filter would copy every row).
  FilterSpec spec = dialog.GetCondition();
  if (spec.Empty()) return;
  emit list_.FilterTabRequested(FilterTabRequest{pager->Table(), std::move(spec), {}, true});
}

void ListDialogHookup::ShowBookmarks() {
  bookmark_dialog_->Fill();
  bookmark_dialog_->show();
  bookmark_dialog_->raise();
}

ListDialogHookup* AttachListDialogs(LogListView& list) {
  if (ListDialogHookup* existing = ListDialogsOf(list)) return existing;
  return new ListDialogHookup(list);
}

ListDialogHookup* ListDialogsOf(const LogListView& list) {
  return list.findChild<ListDialogHookup*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace qn
