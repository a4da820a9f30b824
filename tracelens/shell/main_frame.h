// MainFrame: the viewer's main window. A ribbon built from the ribbon table (a tab per category,
// a group per panel, a tool button per command), the document menu, the "Style" looks, the
// status bar whose panes come from the layout, and the view as central widget.
// The layout of the status panes is CAppConfig's StatusBarPane ("AppConfig.xml"), read before
// the frame is made.
// Every command is a QAction keyed by its command id; one handler per id serves the ribbon and
// the menu alike. A command without a handler is shown disabled. The enable and check rules
// (command_rules.h) are applied to every action of an id by UpdateCommandStates, which a timer
// runs while the window lives.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

#include "tracelens/shell/app_values.h"
#include "tracelens/shell/command_rules.h"
#include "tracelens/shell/companion_launcher.h"
#include "tracelens/shell/connection_control.h"
#include "tracelens/ui/external_window.h"
#include "tracelens/capture/link/record_dispatcher.h"
#include "tracelens/shell/shell_engine.h"
#include "tracelens/shell/status_panes.h"
#include "tracelens/ui/user_prompt.h"

class QAction;
class QComboBox;
class QTabWidget;

namespace qn {

class CAppConfig;
class DefineStatusBar;
class TracelensView;

struct ShellContext {
  AppValues& app;
  CAppConfig& config;
  UserPrompt& prompt;
  ShellEngine& engine;
  RecordDispatcher& dispatcher;          // outlives the frame: the engine may still dispatch
  PortChooser choose_port = {};          // empty: the port dialog
  NumberAsker ask_number = {};           // empty: the number dialog CInputNum
  ExternalWindowKit* burnkit = nullptr;  // nullptr: "Download" says it is not available
  ExternalWindowKit* imgfuse = nullptr;  // nullptr: "FOTA" says it is not available
  std::string programs_dir = ExecutableDir();  // where the companion programs stand
};

class MainFrame final : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainFrame(ShellContext context, QWidget* parent = nullptr);
  ~MainFrame() override;

  // Runs the command as the ribbon would; false when the id has no handler.
  bool ExecuteCommand(int id);
  void UpdateCommandStates();
  // The parsing-library combo was set to `index` by the user.
  void OnParsingLibrary(int index);
  void SetStatusPaneText(int type, const std::string& text);
  // The close question, then the offer to save the capture. True when the window may close.
  bool RunCloseFlow();
  // Closes without the question (the session ends): shutdown, then close. Inside a dialog's
  // or a menu's loop it ends that loop first and comes back once the loops have returned
  // (modal_loops.h), so that no window is deleted under a loop still running on its stack.
  void QuitNow();
  // Opens the store file at `path` for viewing (command line, dropped file); failures are told.
  void OpenStorePath(const std::string& path);
  // Copies `path` over the active "loginfo.info" (the engine's data folder: the program
  // folder's own file is never written) and reloads the string-log formats; a failed copy is
  // told ("load loginfo fail") and the old formats stay.
  void LoadLogInfoFile(const std::string& path);

  QAction* Action(int id) const;  // the ribbon's action of `id`, else the first of the menu
  std::vector<QAction*> Actions(int id) const;
  QTabWidget* Ribbon() const { return ribbon_; }
  QComboBox* ParsingCombo() const { return parsing_combo_; }
  DefineStatusBar* StatusBar() const { return status_bar_; }
  TracelensView* View() const { return view_; }
  const ShellContext& Context() const { return context_; }
  ConnectionControl& Connection() { return *connection_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildHandlers();
  void BuildRibbon();
  void BuildDocumentMenu();
  QAction* MakeAction(int id, const QString& text);
  void OnApplicationLook(int look);
  void OpenUserGuide();
  void OpenStore();
  void OpenStoreSettings();
  void SetSplitMinutes();
  void OpenExternalWindow(ExternalWindowKit* kit, const char* name, bool& opened);
  void ShutdownOnce();
  // QuitNow once the nested loops ended now have returned.
  void QuitLater();
  void SaveItemConfigFile();
  void LoadItemConfigFile();
  void ShowStatusTexts();
  FrameState CurrentState() const;

  ShellContext context_;
  ProgramLauncher launcher_;
  std::map<int, std::function<void()>> handlers_;
  std::multimap<int, QAction*> actions_;
  QTabWidget* ribbon_ = nullptr;
  QComboBox* parsing_combo_ = nullptr;
  DefineStatusBar* status_bar_ = nullptr;
  TracelensView* view_ = nullptr;
  std::unique_ptr<ConnectionControl> connection_;
  static constexpr int kQuitRetryMs = 20;
  static constexpr int kQuitRetriesTold = 250;  // 5 s of retries: the wait is logged once
  bool closing_ = false;   // the shutdown ran
  bool quit_armed_ = false;  // a retry of the quit is queued
  int quit_retries_ = 0;
  bool quitting_ = false;  // the close was confirmed or not asked: the quit is under way
  bool burnkit_opened_ = false;
  bool imgfuse_opened_ = false;
};

}  // namespace qn
