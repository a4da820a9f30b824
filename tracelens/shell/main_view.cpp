/*
 * Runs the viewer's tabbed central widget, building its pages and connecting them to the opened
 * store and the record dispatcher. Pages enter mostly through AddTab and leave through
 * DestroyTabWindow, which clears the view's pointers to a page before deleting it. The log item
 * page is made in the constructor, is passed over whenever tabs are closed, and goes only in
 * Shutdown, so a null log_item_tab_ marks a view already shut down. Lists send their requests back
 * through the signals connected in WireList. Captions serve as keys too: layer and filter tabs are
 * found by their text.
 */
#include "tracelens/shell/main_view.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "jotline/jotline.h"
#include "tracelens/autotest/autotest_panel.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/msgviews/air_dlg.h"
#include "tracelens/msgviews/message_dlg.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/ui/details/hex_view.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/loglist/list_dialog_hookup.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/tools/at_console.h"
#include "tracelens/ui/tools/cell_measure_view.h"

namespace qn {

namespace {

// The position is the layer kind given to OpenLayerTab, 0 to 2. Index 0 is also the tab
// LocateIndex follows, and index 2 opens without detail panes, so the order matters as much as the
// text.
constexpr const char* kLayerCaptions[] = {"PS Log", "Phy Log", "M3 Log"};

// The lists name modules, levels and primitives from the process-wide decode dictionary,
// looked up at each use so that a reloaded library is seen at once.
ListNames DictionaryNames() {
  ListNames names;
  names.module_name = [](int id) { return CDecodeDict::GetInstance()->SrcName(id); };
  names.level_name = [](int id) { return CDecodeDict::GetInstance()->LevName(id); };
  names.module_id = [](const std::string& name) { return CDecodeDict::GetInstance()->SrcId(name); };
  names.primitive_name = [](std::uint32_t module, std::uint32_t primitive) {
    return CDecodeDict::GetInstance()->GetPrimitiveName(static_cast<int>(module),
                                                        static_cast<int>(primitive));
  };
  return names;
}

// Numbered tabs match by substring, so "Filter Table 3" counts, while a layer caption must match
// whole: "PS Log" counts, "PS Log 2" does not.
bool IsFilterCaption(const QString& caption) {
  return caption.contains("Filter Table") ||
         std::ranges::any_of(kLayerCaptions, [&](const char* c) { return caption == c; });
}

}  // namespace

TracelensView::TracelensView(QMainWindow& frame, RecordDispatcher& dispatcher, QWidget* parent)
    : QWidget(parent), frame_(frame), dispatcher_(dispatcher), tabs_(new QTabWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  tabs_->setTabsClosable(true);
  tabs_->setMovable(false);
  tabs_->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tabs_, &QTabWidget::tabCloseRequested, this, &TracelensView::CloseTab);
  connect(tabs_, &QTabWidget::tabBarDoubleClicked, this, &TracelensView::CloseTab);
  connect(tabs_, &QTabWidget::currentChanged, this, &TracelensView::OnTabSelected);
  connect(tabs_->tabBar(), &QWidget::customContextMenuRequested, this, &TracelensView::ShowTabMenu);

  // The tab signals are already connected here, so adding this first page runs OnTabSelected at
  // once; the air pane is created only at the end of the constructor.
  log_item_tab_ = CreateLogItemTab();
  AddTab(log_item_tab_, kLogItemCaption, 1);
  // The style decides which side carries the close button, so both sides are cleared. Index 0 is
  // this page because it was added first and the tabs cannot be moved.
  tabs_->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
  tabs_->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);

  at_console_ = new AtConsoleDialog(MessageBoxPrompt(), this);
  at_console_->hide();
  // The console is registered while still hidden, so ShowAtConsole only has to bring it up.
  dispatcher_.SetAtConsole(at_console_);
  CreateAirPane();
}

// Shutdown returns at once when it has already run, so an earlier explicit call and this one do
// not delete anything twice.
TracelensView::~TracelensView() { Shutdown(); }

std::vector<std::string> TracelensView::TabCaptions() const {
  std::vector<std::string> captions;
  for (int i = 0; i < tabs_->count(); ++i) captions.push_back(tabs_->tabText(i).toStdString());
  return captions;
}

int TracelensView::AirFlag(QWidget* window) const {
  const auto it = m_tabAirFlags.find(window);
  // A window without an entry counts as 0. The autotest panel relies on this: it is added without
  // a flag, and selecting it hides the air pane.
  return it == m_tabAirFlags.end() ? 0 : it->second;
}

void TracelensView::AddTab(QWidget* window, const QString& caption, int air_flag) {
  // The flag must be stored before the page is added, because addTab or setCurrentIndex emits
  // currentChanged and OnTabSelected then looks it up.
  m_tabAirFlags[window] = air_flag;
  const int index = tabs_->addTab(window, caption);
  tabs_->setCurrentIndex(index);
  ShowAirPane(air_flag != 0);
}

LogListView* TracelensView::OpenFilterTab(const std::string& caption) {
  // The number is the count of all tabs before this one is added, not of filter tabs: with the log
  // item page and one message window open, the next is "Filter Table 2".
  const QString text = caption.empty() ? QStringLiteral("Filter Table %1").arg(tabs_->count())
                                       : QString::fromStdString(caption);
  LogTab* tab = MakeLogTab(text != kLayerCaptions[2]);
  WireList(tab->List());
  AddTab(tab, text, 1);
  return tab->List();
}

LogListView* TracelensView::OpenFilterList(LogListView& source, const FilterTabRequest& request) {
  RowPager* pager = source.Model()->Pager();
  // No pager means the source shows no table to filter, so no tab is opened and the caller gets
  // null.
  if (!pager) return nullptr;
  LogListView* list = OpenFilterTab(request.caption);
  // The source tab may be closed before a row of this one is double-clicked.
  connect(list, &LogListView::SourceRowRequested, this,
          [this, source = QPointer<LogListView>(&source)](qint64 index_id) {
            QWidget* tab = source ? TabOfList(source) : nullptr;
            if (!tab) return;
            tabs_->setCurrentWidget(tab);
            source->LocateIndexId(index_id);
          });
  // The tab was wired inside OpenFilterTab, so FillEnded is connected before the copy can start.
  if (!list->StartFilter(pager->Db(), request)) {
    WriteJotlineText("log list: the filter copy did not start");
  }
  return list;
}

// Requests of a list open filter tabs; a filter that was cancelled or failed closes its tab
// (after the signal has returned).
void TracelensView::WireList(LogListView* list) {
  list->Model()->SetNames(DictionaryNames());
  connect(list, &LogListView::PrimitiveMessagesRequested, this,
          [this, list] { OpenMessageWindow(list); });
  connect(list, &LogListView::FilterTabRequested, this,
          [this, list](const FilterTabRequest& request) { OpenFilterList(*list, request); });
  connect(list, &LogListView::OpenFileRequested, this, &TracelensView::OpenFileRequested);
  // A row colour belongs to its trace id in every list.
  connect(list, &LogListView::TraceColourChanged, this,
          [this, list](int, qint64 colour) { OnTraceColourChanged(list, colour); });
  connect(list, &LogListView::FillEnded, this, [this, list](CopyStatus status) {
    if (status == CopyStatus::kCopied) return;
    // The tab may be closed by hand before the timer fires, which leaves the QPointer null. The
    // index is looked up only then, since indices shift as tabs close. For the main list this ends
    // in CloseTab, which keeps the log item page.
    QTimer::singleShot(0, this, [this, source = QPointer<LogListView>(list)] {
      if (QWidget* tab = source ? TabOfList(source) : nullptr) CloseTab(tabs_->indexOf(tab));
    });
  });
  WireListSettings(list);
}

void TracelensView::OpenLayerTab(int kind) {
  if (kind < 0 || kind > 2) return;
  for (int i = 0; i < tabs_->count(); ++i) {
    if (tabs_->tabText(i) == kLayerCaptions[kind]) return;
  }
  // With no table behind the main list there is nothing to extract from, so an empty tab with the
  // layer's caption is opened instead.
  if (main_list_ && main_list_->Model()->Pager()) {
    main_list_->ExtractLayer(kind);
  } else {
    OpenFilterTab(kLayerCaptions[kind]);
  }
}

void TracelensView::OpenMessageWindow(LogListView* source) {
  // Numbers repeat once windows were closed: the count of open ones plus one.
  const QString caption = QStringLiteral("Message_%1").arg(message_windows_.size() + 1);
  auto* window = new MessageDlg;
  connect(window->ListView(), &MessageListView::ActivateListTabRequested, this,
          [this](LogListView* owner) {
            if (QWidget* tab = TabOfList(owner)) tabs_->setCurrentWidget(tab);
          });
  AddTab(window, caption, 0);
  message_windows_.push_back(window);
  // Without a source, or with a source that shows no table, the window stays open and empty.
  if (RowPager* pager = source ? source->Model()->Pager() : nullptr) {
    window->LoadMessages(pager->Db(), pager->Table().name, source);
  }
}

void TracelensView::ShowMeasureView() {
  if (measure_view_) return;
  measure_view_ = new CellMeasureView(GetMeasurementStore());
  AddTab(measure_view_, kMeasureCaption, 0);
}

void TracelensView::ShowAutoTestPanel() {
  if (autotest_) return;
  ShowAirPane(false);
  // The setup is asked for each time a panel is made, so a changed source takes effect with the
  // next panel.
  autotest_ = new CAutoTestPanel(autotest_setup_ ? autotest_setup_() : DefaultAutoTestSetup());
  // A log record's row comes to the front in the "Log Item View".
  connect(autotest_->Form(), &AutoTestMainCtrl::LocateRequested, this, [this](qint64 index_id) {
    if (!main_list_) return;
    tabs_->setCurrentWidget(log_item_tab_);
    main_list_->LocateIndexId(index_id);
  });
  tabs_->setCurrentIndex(tabs_->addTab(autotest_, kAutoTestCaption));
  // Registered last, so the dispatcher learns of the panel only when it is built and connected.
  dispatcher_.SetAutoTest(autotest_);
}

void TracelensView::ReloadAutoTestFile() {
  if (autotest_) autotest_->Form()->ReloadFromStore();
}

void TracelensView::ShowAtConsole() {
  if (!at_console_) return;
  at_console_->show();
  at_console_->raise();
}

void TracelensView::CreateAirPane() {
  air_pane_ = new QDockWidget(kAirPaneCaption, &frame_);
  // QMainWindow identifies a dock by its object name when it saves and restores a layout, so a
  // remade pane must carry the same one.
  air_pane_->setObjectName("AirMessagePane");
  air_pane_->setAllowedAreas(Qt::AllDockWidgetAreas);
  air_window_ = new CAirDlg(air_pane_);
  air_pane_->setWidget(air_window_);
  air_window_->RegisterRecordTypes(dispatcher_);
  connect(air_window_, &CAirDlg::LocateRequested, this, &TracelensView::LocateIndex);
  frame_.addDockWidget(Qt::BottomDockWidgetArea, air_pane_);
  // A pane destroyed behind our back must not stay subscribed, and is made anew on demand.
  connect(air_pane_, &QObject::destroyed, this, [this] {
    air_pane_ = nullptr;
    air_window_ = nullptr;
  });
}

void TracelensView::ShowAirMessagePane() {
  if (!air_pane_) CreateAirPane();
  air_pane_->show();
  air_pane_->raise();
}

void TracelensView::LocateIndex(qint64 index_id) {
  for (int i = 0; i < tabs_->count(); ++i) {
    if (tabs_->tabText(i) != kLayerCaptions[0]) continue;
    if (LogListView* ps_list = ListOfTab(tabs_->widget(i))) ps_list->LocateIndexId(index_id);
  }
  // The details follow only when the main list found the row; otherwise they keep what they show.
  // LocateIndexId has to run first, because CurrentPosition is read from the list afterwards.
  if (!main_list_ || !main_list_->LocateIndexId(index_id)) return;
  if (log_tab_) log_tab_->OnRowClicked(main_list_->CurrentPosition());
}

void TracelensView::ShowAirPane(bool show) {
  if (air_pane_) air_pane_->setVisible(show);
}

void TracelensView::OnTabSelected(int index) {
  // QTabWidget reports -1 when its last page is removed, as happens during Shutdown.
  if (index < 0) return;
  ShowAirPane(AirFlag(tabs_->widget(index)) != 0);
}

// The caller has already taken the window out of the tab widget. Everything read from it, such as
// the column widths, and every pointer to it must be dealt with before the delete at the end. Each
// closed list overwrites the kept widths, so the last one closed wins.
void TracelensView::DestroyTabWindow(QWidget* window) {
  if (LogListView* list = ListOfTab(window); list && settings_) {
    settings_->m_colWidths = list->ColumnWidths();  // saved with the settings
  }
  if (window == measure_view_) measure_view_ = nullptr;
  if (window == log_item_tab_) {
    main_list_ = nullptr;
    log_tab_ = nullptr;
    struct_view_ = nullptr;
  }
  if (window == autotest_) {
    dispatcher_.SetAutoTest(nullptr);  // before the window goes (invariant 2)
    autotest_ = nullptr;
  }
  std::erase(message_windows_, window);
  m_tabAirFlags.erase(window);
  delete window;
}

void TracelensView::RemoveTabAt(int index) {
  QWidget* window = tabs_->widget(index);
  // removeTab takes the page out without deleting it, so the window is still valid for
  // DestroyTabWindow. It may also select another tab, whose air flag is still in the map.
  tabs_->removeTab(index);
  DestroyTabWindow(window);
}

void TracelensView::CloseTab(int index) {
  // A double click beside the tabs arrives as -1, and so does indexOf for a window that is no
  // longer a page.
  if (index < 0 || index >= tabs_->count()) return;
  if (tabs_->widget(index) != log_item_tab_) RemoveTabAt(index);
  OnTabSelected(tabs_->currentIndex());
}

void TracelensView::CloseOtherTabs() {
  QWidget* keep = tabs_->currentWidget();
  // Going backwards keeps the remaining indices valid: with tabs 0 to 3 and 2 current, it removes
  // 3, keeps 2, removes 1 and keeps 0. The kept page is held by pointer because its index can
  // change.
  for (int i = tabs_->count() - 1; i >= 0; --i) {
    QWidget* window = tabs_->widget(i);
    if (window != log_item_tab_ && window != keep) RemoveTabAt(i);
  }
  OnTabSelected(tabs_->currentIndex());
}

void TracelensView::CloseFilterTabs() {
  for (int i = tabs_->count() - 1; i >= 0; --i) {
    if (tabs_->widget(i) != log_item_tab_ && IsFilterCaption(tabs_->tabText(i))) RemoveTabAt(i);
  }
}

void TracelensView::ResetForNewStore() {
  // Filter tabs were filled from the rows shown before, so they close before the main list turns
  // to the store now open.
  CloseFilterTabs();
  if (log_tab_) log_tab_->ResetPanes();
  ShowOpenedStore();
  if (air_window_) air_window_->ClearRows();
  if (autotest_) autotest_->Form()->OnStoreRenewed();
  if (measure_view_) measure_view_->ResetChart();
  ClearCellMeas();
}

LogListView* TracelensView::SelectedList() const { return ListOfTab(tabs_->currentWidget()); }

void TracelensView::ShowBookmarks() {
  LogListView* list = SelectedList();
  if (ListDialogHookup* dialogs = list ? ListDialogsOf(*list) : nullptr) dialogs->ShowBookmarks();
}

// The "Log Item View" page: the main list beside the structure view over the hex view, whose
// rows' byte ranges it highlights.
QWidget* TracelensView::CreateLogItemTab() {
  log_tab_ = MakeLogTab(true);
  // The cast holds only because MakeLogTab(true) installs a CAutoParseStructView; another pane
  // type there would break it.
  struct_view_ = static_cast<CAutoParseStructView*>(log_tab_->StructPane());
  main_list_ = log_tab_->List();
  WireList(main_list_);
  return log_tab_;
}

// The details ask the view's sources at each request, so that a later SetDetailSources (a
// switched library or loginfo.info) reaches every tab.
LogTab* TracelensView::MakeLogTab(bool detail_panes) {
  auto* tab = new LogTab(detail_panes);
  tab->SetMiniModeSource([this] { return mini_mode_ && mini_mode_(); });
  if (detail_panes) {
    auto* view = new CAutoParseStructView;
    view->SetLinkedView(tab->Hex());
    view->SetPlacesSource([this] { return places_ ? places_() : DefaultStructViewPlaces(); });
    tab->SetStructView(view, view);
  }
  connect(tab, &LogTab::AirLocateRequested, this, [this](qint64 index_id) {
    // The pane's window is looked up at each signal, since the pane can be destroyed and made
    // again while this tab lives.
    if (air_window_) air_window_->LocateRow(index_id);
  });
  return tab;
}

// The main window's Wireshark commands: the store's packets, named after the window by default.
void TracelensView::ExportWireshark(bool air) {
  if (log_tab_) log_tab_->ExportPcap(air, frame_.windowTitle() + ".pcap");
}

void TracelensView::SetMiniMode(bool mini) {
  if (main_list_) main_list_->SetMiniMode(mini);
}

// The main list reads the store the engine opened for viewing (the process-wide connection); it
// is empty while none is open. In mini mode it first copies the rows miniLog names.
bool TracelensView::ShowOpenedStore() {
  if (!main_list_) return false;
  CppSQLite3DB& db = *GetLogDb();
  // Held from the open test until the list has taken its table, so another holder of this lock
  // cannot close the store in between.
  DbLock lock(db);
  if (!db.IsOpen()) {
    main_list_->Clear();
    return false;
  }
  if (main_list_->MiniMode()) {
    // True here means that the copy was started, not that the rows are already listed.
    if (main_list_->StartMiniTable(db)) return true;
    WriteJotlineText("log list: the mini table is busy");
    return false;
  }
  if (const std::string error = main_list_->ShowTable(db, ListTable::Main()); !error.empty()) {
    WriteJotlineText("log list: " + error);
    return false;
  }
  return true;
}

void TracelensView::Shutdown() {
  if (!log_item_tab_) return;
  // The main list's columns are the ones kept: filter tabs closing after it keep the widths
  // they opened with.
  const std::vector<int> main_widths = main_list_ ? main_list_->ColumnWidths() : std::vector<int>{};
  // Order: "Log Item View", Measure View, Air Message, AutoTest, AT console, message windows.
  for (QWidget* window : {log_item_tab_, static_cast<QWidget*>(measure_view_)}) {
    if (!window) continue;
    tabs_->removeTab(tabs_->indexOf(window));
    DestroyTabWindow(window);
  }
  // Cleared only after the loop, because DestroyTabWindow compares against it to drop the main
  // list, log tab and structure view pointers.
  log_item_tab_ = nullptr;
  delete air_pane_;  // its window unsubscribes as it goes
  air_pane_ = nullptr;
  air_window_ = nullptr;
  if (autotest_) RemoveTabAt(tabs_->indexOf(autotest_));
  // The dispatcher must let go of the console before it is deleted, or it would keep a dangling
  // pointer.
  dispatcher_.SetAtConsole(nullptr);
  delete at_console_;
  at_console_ = nullptr;
  while (tabs_->count() > 0) RemoveTabAt(tabs_->count() - 1);
  // The list tabs closed above have each stored their own widths, so the main list's are put back
  // last. They are empty when there was no main list, and then nothing is replaced.
  if (settings_ && !main_widths.empty()) settings_->m_colWidths = main_widths;
}

void TracelensView::ShowTabMenu(const QPoint& pos) {
  if (!log_item_tab_) return;
  QMenu menu(this);
  QAction* close_tab = menu.addAction("Close Tab");
  QAction* close_others = menu.addAction("Close others");
  // The position arrives in tab bar coordinates and exec wants global ones. A dismissed menu
  // returns null, which matches neither action.
  QAction* chosen = menu.exec(tabs_->tabBar()->mapToGlobal(pos));
  if (chosen == close_tab) CloseTab(tabs_->currentIndex());
  if (chosen == close_others) CloseOtherTabs();
}

}  // namespace qn
