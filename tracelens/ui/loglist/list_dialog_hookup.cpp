#include "tracelens/ui/loglist/list_dialog_hookup.h"

#include <QKeyEvent>
#include <QTableView>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/decode/decode_dict.h"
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
      bookmark_dialog_(new CBookMarkDlg(bookmarks_, &list)) {
  connect(find_, &CFindCondition::FindRequested, this, &ListDialogHookup::FindFromDialog);
  connect(find_, &CFindCondition::ExtractRequested, this, [this] {
    QStringList words;
    for (const std::string& word : find_->GetWords()) words << QString::fromStdString(word);
    emit FindWordsExtractRequested(words);
  });

  connect(bookmark_dialog_, &CBookMarkDlg::LocateRequested, this, &ListDialogHookup::LocateIndex);
  connect(bookmark_dialog_, &CBookMarkDlg::MarksChanged, this, &ListDialogHookup::MarksChanged);
  // Another table (a new store) starts without bookmarks.
  connect(list.Model(), &QAbstractItemModel::modelReset, this, [this] {
    if (bookmarks_.empty()) return;
    bookmarks_.clear();
    bookmark_dialog_->Fill();
    emit MarksChanged();
  });
  list.Table()->installEventFilter(this);
}

bool ListDialogHookup::eventFilter(QObject* watched, QEvent* event) {
  // The keys act on a list that shows rows.
  if (event->type() != QEvent::KeyPress || list_.Model()->rowCount() == 0) {
    return QObject::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  switch (key->key()) {
    case Qt::Key_F:
      if (!ctrl) break;
      ShowFindDialog();
      return true;
    case Qt::Key_G:
      if (!ctrl) break;
      // Posted, so the key's own handling ends before the modal dialog runs.
      QMetaObject::invokeMethod(this, &ListDialogHookup::GotoLine, Qt::QueuedConnection);
      return true;
    case Qt::Key_F3:
      FindNext();
      return true;
    case Qt::Key_F4:
      FindPrev();
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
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
  const FindDirection direction = up ? FindDirection::kUp : FindDirection::kDown;
  if (list_.Find(find_->GetWords(), direction, find_->GetWrapAround())) return true;
  prompt_(&list_, "No item");
  return false;
}

void ListDialogHookup::GotoLine() {
  const int rows = list_.Model()->rowCount();
  if (rows <= 0) return;
  // Lines count from 1 in the list's numbering (IndexId, or Id in a filter or mini list), whose
  // keys run 1..row count: line n is the row at position n - 1.
  if (const auto line = AskLine(&list_, 1, rows, ForwardingPrompt())) list_.GoToRow(*line - 1);
}

void ListDialogHookup::AdvancedExtract() {
  const ExtractNames names = names_();
  CExtrAdv dialog(names.levels, names.modules, &list_);
  if (dialog.exec() != QDialog::Accepted) return;
  // Nothing ticked is no condition: no tab (an empty filter would copy every row).
  const FilterSpec spec = dialog.GetCondition();
  if (!spec.Empty()) emit AdvancedFilterRequested(spec);
}

void ListDialogHookup::BookmarkRow(qint64 position) {
  RowPager* pager = list_.Model()->Pager();
  if (!pager || position < 0 || position >= list_.Model()->rowCount()) return;
  const ListRow* row = pager->RowAt(position);
  if (!row) return;
  bookmarks_.try_emplace(row->Row.IndexId, QString::fromStdString(row->Row.Content));
  emit MarksChanged();
}

void ListDialogHookup::ShowBookmarks() {
  bookmark_dialog_->Fill();
  bookmark_dialog_->show();
  bookmark_dialog_->raise();
}

bool ListDialogHookup::LocateIndex(qint64 index_id) {
  RowPager* pager = list_.Model()->Pager();
  // The main table is keyed by IndexId; a filter or mini table needs its Id looked up first.
  if (!pager || pager->Table().IdMode()) return false;
  const auto position = pager->PositionOfKey(index_id);
  return position && list_.GoToRow(*position);
}

ListDialogHookup* AttachListDialogs(LogListView& list) {
  if (ListDialogHookup* existing = ListDialogsOf(list)) return existing;
  return new ListDialogHookup(list);
}

ListDialogHookup* ListDialogsOf(const LogListView& list) {
  return list.findChild<ListDialogHookup*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace qn
