// The view's work over all its log lists: the ribbon's find and follow commands, and the row
// colours and column widths the lists keep in the settings.
#include <QTabWidget>

#include "jotline/jotline.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/loglist/list_dialog_hookup.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/settings/column_setting.h"
#include "tracelens/shell/main_view.h"

namespace qn {

LogListView* TracelensView::ListOfTab(QWidget* page) {
  auto* tab = qobject_cast<LogTab*>(page);
  return tab ? tab->List() : nullptr;
}

QWidget* TracelensView::TabOfList(const LogListView* list) const {
  for (int i = 0; list && i < tabs_->count(); ++i) {
    if (ListOfTab(tabs_->widget(i)) == list) return tabs_->widget(i);
  }
  return nullptr;
}

std::vector<LogListView*> TracelensView::Lists() const {
  std::vector<LogListView*> lists;
  if (main_list_) lists.push_back(main_list_);
  for (int i = 0; i < tabs_->count(); ++i) {
    LogListView* list = ListOfTab(tabs_->widget(i));
    if (list && list != main_list_) lists.push_back(list);
  }
  return lists;
}

void TracelensView::FindInLogItemView(bool next) {
  ListDialogHookup* dialogs = main_list_ ? ListDialogsOf(*main_list_) : nullptr;
  if (!dialogs) return;
  if (next) {
    dialogs->FindNext();
  } else {
    dialogs->FindPrev();
  }
}

void TracelensView::EnableAutoScroll() {
  for (LogListView* list : Lists()) list->SetFollow(true);
}

void TracelensView::SetDetailSources(std::function<bool()> mini_mode,
                                     std::function<StructViewPlaces()> places) {
  mini_mode_ = std::move(mini_mode);
  places_ = std::move(places);
}

void TracelensView::SetListSettings(CAppConfig* settings, DialogPrompt tell) {
  settings_ = settings;
  tell_ = std::move(tell);
  ApplyListSettings();
}

void TracelensView::ApplyListSettings() {
  if (!settings_) return;
  for (LogListView* list : Lists()) {
    list->Model()->SetTraceColours(settings_->m_traceColours);
    list->ApplyColumnWidths(settings_->m_colWidths);
  }
}

void TracelensView::WireListSettings(LogListView* list) {
  connect(list, &LogListView::ColumnSettingsRequested, this,
          [this, list] { ShowColumnSetting(list); });
  if (!settings_) return;
  list->Model()->SetTraceColours(settings_->m_traceColours);
  list->ApplyColumnWidths(settings_->m_colWidths);
}

// "&Column Setting": the dialog starts from the list's widths as they are now.
void TracelensView::ShowColumnSetting(LogListView* list) {
  if (!settings_) return;
  settings_->m_colWidths = list->ColumnWidths();
  CColumnSetting dialog(&settings_->m_colNames, &settings_->m_colWidths, this);
  if (dialog.exec() == QDialog::Accepted) list->ApplyColumnWidths(settings_->m_colWidths);
}

// A colour set in one list is every list's and is saved at once; a cleared one is saved with
// the settings at exit.
void TracelensView::OnTraceColourChanged(LogListView* list, qint64 colour) {
  const std::map<int, int> colours = list->Model()->TraceColours();
  for (LogListView* other : Lists()) {
    if (other != list) other->Model()->SetTraceColours(colours);
  }
  if (!settings_) return;
  settings_->m_traceColours = colours;
  if (colour < 0) return;
  if (const std::error_code error = settings_->Save()) {
    const std::string text = "The row colours could not be saved: " + error.message();
    WriteJotlineText(text);
    if (tell_) tell_(this, QString::fromStdString(text));
  }
}

}  // namespace qn
