// TracelensView: the hub of the viewer window. It holds the tab strip ("Log Item View" first
// and always, then filter tabs, "Message_%d" windows, "Measure View" and "AutoTest View"), the
// docked "Air Message" pane, shown or hidden with the selected tab, and the hidden AT console.
// Records from the trace work object reach its panes through the RecordDispatcher.
// Invariants:
//   (1) The "Log Item View" tab exists from construction to Shutdown and is never closed.
//   (2) Every pane that receives records unsubscribes before it is destroyed; the AutoTest and
//       AT console sinks are cleared before their windows go.
//   (3) Everything here runs on the user-interface thread, except what the dispatcher calls.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/ui/dialog_prompt.h"
#include "tracelens/capture/link/record_dispatcher.h"

class QDockWidget;
class QMainWindow;
class QTabWidget;

namespace qn {

class CAppConfig;
class LogListView;
class LogTab;
struct FilterTabRequest;
class CAirDlg;
class AtConsoleDialog;
class CellMeasureView;
class CAutoTestPanel;
struct AutoTestSetup;

inline constexpr char kLogItemCaption[] = "Log Item View";
inline constexpr char kMeasureCaption[] = "Measure View";
inline constexpr char kAutoTestCaption[] = "AutoTest View";
inline constexpr char kAirPaneCaption[] = "Air Message";

class TracelensView final : public QWidget {
  Q_OBJECT
 public:
  // The "Air Message" pane docks in `frame`.
  TracelensView(QMainWindow& frame, RecordDispatcher& dispatcher, QWidget* parent = nullptr);
  ~TracelensView() override;

  // Shows the store the engine has open, from its end (after a connect, a store reset and an
  // open); an empty list while none is open. False when nothing is shown.
  bool ShowOpenedStore();

  // A filter tab: `caption`, or "Filter Table %d" (the tab count before it) when empty: a log
  // tab with the structure and hex views beside its list ("M3 Log": the list alone). Its list
  // stays empty until StartFilter is called on it.
  LogListView* OpenFilterTab(const std::string& caption);
  // A filter tab whose list copies the rows `request` asks for from `source`'s table.
  LogListView* OpenFilterList(LogListView& source, const FilterTabRequest& request);
  // kind 0 "PS Log", 1 "Phy Log", 2 "M3 Log", when no tab of that caption is open; extracted
  // from the main list while a store is open, else an empty tab.
  void OpenLayerTab(int kind);
  // A "Message_%d" tab listing the primitives of `source`'s table (none: an empty window);
  // a double click on its rows goes back to `source`.
  void OpenMessageWindow(LogListView* source = nullptr);
  void ShowMeasureView();
  // The "AutoTest View" tab, made once; a second command selects nothing and makes nothing.
  void ShowAutoTestPanel();
  // What the AutoTest panel is made with (prompts, connection flag...); unset: the program's
  // message boxes and settings.
  void SetAutoTestSetup(std::function<AutoTestSetup()> make) { autotest_setup_ = std::move(make); }
  // A store was opened for viewing: the AutoTest panel loads the store's copy of the case file.
  void ReloadAutoTestFile();
  void ShowAtConsole();
  void ShowAirMessagePane();
  // A row of the air-message window was clicked: the main list and the "PS Log" tab's list
  // go to that IndexId, and the "Log Item View" shows the located row's details.
  void LocateIndex(qint64 index_id);
  // Writes the store's IP packets to a pcap file the user chooses (`air`: ESM data transport).
  void ExportWireshark(bool air);

  void CloseTab(int index);
  void CloseOtherTabs();
  void CloseFilterTabs();
  // Closes the filter tabs, clears the panes and shows the opened store in the main list.
  void ResetForNewStore();
  // In mini mode the main list shows the rows miniLog names (from the next store on).
  void SetMiniMode(bool mini);
  // Destroys every child window in order; the view then holds no record receiver.
  void Shutdown();

  // What the details of every log tab ask at each request: whether the decode library is in
  // its mini mode, and the structure view's places.
  void SetDetailSources(std::function<bool()> mini_mode,
                        std::function<StructViewPlaces()> places);
  // The lists take their row colours and column widths from `settings` and keep them there:
  // a colour set is saved at once (a failure goes to `tell`), the widths are written back
  // when a list closes, and "&Column Setting" edits them. Null: each list keeps its own.
  void SetListSettings(CAppConfig* settings, DialogPrompt tell);
  // The settings' colours and widths, applied to every open list.
  void ApplyListSettings();
  // The list of every log tab, the main list first.
  std::vector<LogListView*> Lists() const;
  // "SearchDown" / "SearchUp": the next or previous match of the main list's find words.
  void FindInLogItemView(bool next);
  // "ItemScroll": every list follows its newest rows again.
  void EnableAutoScroll();

  void DispatchTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) {
    dispatcher_.DispatchTraceRecord(trace_word, record);
  }

  QTabWidget* Tabs() const { return tabs_; }
  QDockWidget* AirPane() const { return air_pane_; }
  CAirDlg* AirWindow() const { return air_window_; }
  AtConsoleDialog* AtConsole() const { return at_console_; }
  CAutoTestPanel* AutoTestPanel() const { return autotest_; }
  QWidget* LogItemTab() const { return log_item_tab_; }
  // The main log list of the "Log Item View" tab; null after Shutdown.
  LogListView* MainList() const { return main_list_; }
  // The list of the selected tab (the main list on the "Log Item View" tab); null when the
  // selected tab holds none.
  LogListView* SelectedList() const;
  // "BookMark": the bookmark dialog of the selected tab's list, refilled and shown.
  void ShowBookmarks();
  // The "Log Item View" page (list, structure and hex views); null after Shutdown.
  LogTab* MainLogTab() const { return log_tab_; }
  // Its structure view, linked to its hex view; null after Shutdown.
  CAutoParseStructView* MainStructView() const { return struct_view_; }
  std::vector<std::string> TabCaptions() const;

 signals:
  // A store file was dropped on one of the lists.
  void OpenFileRequested(const QString& path);

 private:
  QWidget* CreateLogItemTab();
  // A log tab, its structure view linked to its hex view when it has detail panes.
  LogTab* MakeLogTab(bool detail_panes);
  void WireList(LogListView* list);
  void WireListSettings(LogListView* list);
  void ShowColumnSetting(LogListView* list);
  void OnTraceColourChanged(LogListView* list, qint64 colour);
  static LogListView* ListOfTab(QWidget* page);
  QWidget* TabOfList(const LogListView* list) const;
  void AddTab(QWidget* window, const QString& caption, int air_flag);
  void DestroyTabWindow(QWidget* window);
  void RemoveTabAt(int index);
  void CreateAirPane();
  void ShowAirPane(bool show);
  void OnTabSelected(int index);
  void ShowTabMenu(const QPoint& pos);
  int AirFlag(QWidget* window) const;

  QMainWindow& frame_;
  RecordDispatcher& dispatcher_;
  QTabWidget* tabs_;
  QWidget* log_item_tab_ = nullptr;
  LogListView* main_list_ = nullptr;
  LogTab* log_tab_ = nullptr;
  CAutoParseStructView* struct_view_ = nullptr;
  CellMeasureView* measure_view_ = nullptr;
  CAutoTestPanel* autotest_ = nullptr;
  std::function<AutoTestSetup()> autotest_setup_;
  AtConsoleDialog* at_console_ = nullptr;
  QDockWidget* air_pane_ = nullptr;
  CAirDlg* air_window_ = nullptr;
  std::vector<QWidget*> message_windows_;
  std::map<QWidget*, int> m_tabAirFlags;  // 1: the Air Message pane shows with this tab
  std::function<bool()> mini_mode_;
  std::function<StructViewPlaces()> places_;
  CAppConfig* settings_ = nullptr;
  DialogPrompt tell_;
};

}  // namespace qn
