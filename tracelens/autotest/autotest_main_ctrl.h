// AutoTestMainCtrl: the AutoTest form. Its buttons along the top, below them a splitter with
// the top-case, case and log panes (heights 4:5:1). It keeps the case book (the case file),
// edits it through the case editors, opens the AT port, and starts and stops runs of the run
// engine, whose notifications it takes on the user-interface thread.
// Invariants:
//   (1) Everything here runs on the user-interface thread; the engine's threads reach it only
//       through queued calls carrying copies (RunEvents).
//   (2) While a run is active the editing, import/export and run controls are disabled and
//       "stop" is enabled; idle, the reverse. The case book is changed only while idle.
//   (3) The AT port choice never writes the trace connection's port keys.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tracelens/autotest/at_port_dialog.h"
#include "tracelens/autotest/autotest_prompts.h"
#include "tracelens/autotest/autotest_runner.h"
#include "tracelens/autotest/case_editors.h"
#include "tracelens/autotest/case_file.h"
#include "tracelens/autotest/result_store.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTimer;

namespace qn {

class CppSQLite3DB;
class CAutoTestLog;
class CCaseResultList;
class CCaseShowListCtrl;
class CTopCaseDlg;

// Told when a run would record into a store opened for viewing.
inline constexpr const char* kPlayedStoreMessage =
    "AutoTest cannot record into a played file: connect to capture into a store of its own";

struct AutoTestSetup {
  std::string program_dir;  // holds "AutoTest.xml" and "tmpXml/"; ends with '/'
  AutoTestPrompts prompts;
  std::function<bool()> connected;            // the viewer's trace connection runs
  std::function<PrimitiveList()> primitives;  // the names the case editor offers
  AtPortSource ports;                         // the ports the AT port dialog lists
  // The device path of a COM number; none when it has none.
  std::function<std::optional<std::string>(int com_number)> port_path;
  // The AT port choice; empty: the AT port dialog. Gives the COM number, none on Cancel.
  std::function<std::optional<int>(QWidget* parent)> choose_at_port;
  // The log store the results go to; null stores nothing.
  CppSQLite3DB* store = nullptr;
};

// The program's setup: message boxes, the CAppConfig connection flag, the decode dictionary's
// primitives and the port catalogue of the shared ini.
AutoTestSetup DefaultAutoTestSetup();

class AutoTestMainCtrl final : public QWidget {
  Q_OBJECT
 public:
  explicit AutoTestMainCtrl(AutoTestSetup setup, QWidget* parent = nullptr);
  ~AutoTestMainCtrl() override;

  // The form's commands.
  void Run(bool checked_only);
  void Stop();
  void ToggleAtPort();
  void AddCase();
  void ModifySelect();
  void DeleteSelect();
  void ImportCase();
  void ExportCase();
  void ScanCaseLog();
  void ExportLog();
  void ExportAt();

  // The store renewed its file: a run stops and says so, results are reset.
  void OnStoreRenewed();
  // A store was opened: its copy of the case file is loaded.
  void ReloadFromStore();

  // "Scan Case Log" shows the stored runs through this chooser (CCaseResultList in the
  // program); it gives the chosen position, none on Cancel.
  using RunChooser = std::function<std::optional<int>(CCaseResultList& dialog)>;
  void SetRunChooser(RunChooser choose) { choose_run_ = std::move(choose); }
  // Tests drive the editors through this runner (exec() in the program).
  using TopCaseEditorRunner = std::function<bool(CEditorTopCase& editor)>;
  void SetTopCaseEditorRunner(TopCaseEditorRunner run) { run_editor_ = std::move(run); }

  bool Running() const { return running_; }
  bool AtPortOpen() const { return runner_->AtPortOpen(); }
  autotest::AutoTestRunner& Runner() { return *runner_; }
  QString StatusText() const;
  const autotest::CaseBook& Book() const { return case_file_.Book(); }
  CTopCaseDlg* TopCasePane() const { return top_pane_; }
  CCaseShowListCtrl* CasePane() const { return case_pane_; }
  CAutoTestLog* LogPane() const { return log_pane_; }
  QSplitter* Splitter() const { return splitter_; }
  QPushButton* Button(const QString& caption) const;
  QSpinBox* CycleBox() const { return cycles_; }
  QTimer* StatusTimer() const { return status_timer_; }

 signals:
  // A log record names this log row: the view shows it in the "Log Item View".
  void LocateRequested(qint64 index_id);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class FilePrompt;
  class RunEvents;

  QWidget* BuildButtons();
  void EnableEditControls(bool enable);
  void ShowTopCase(int position);
  // The selected row of the top-case pane; tells "please select case" and gives -1 when none.
  int SelectedTopCase();
  // A message box with `text`, and a line in the application log.
  void Tell(const std::string& text);
  void SaveAndStore(bool store_copy);
  void StoreCaseCopy(const std::string& written);
  // True (and told) when the open store is a played file: AutoTest records only into a store
  // this program captures, never into a file received from elsewhere.
  bool RefusePlayedStore();
  void OnStatusTick();
  void RunStarted(int remain);
  void RunStopped();
  void ResetResults();
  void ShowCaseLog(int case_id);
  // The run's events, on the user-interface thread.
  void OnPassStarted(int remaining, const std::vector<autotest::CaseInfo>& cases);
  void OnTopCaseStarted(int position);
  void OnTopCaseChanged(int position, const autotest::CaseInfo& top);
  void OnCaseStarted(int position, int case_position);
  void OnCaseChanged(int position, int case_position, const autotest::ItemCaseInfo& item);
  void OnRunFinished(const autotest::RunSummary& summary);
  void OnAtPortLost(const std::string& reason);

  AutoTestSetup setup_;
  std::unique_ptr<FilePrompt> file_prompt_;
  autotest::CaseFile case_file_;
  std::unique_ptr<autotest::CAutoTestDb> db_;
  autotest::SteadyRunClock clock_;
  std::unique_ptr<RunEvents> events_;
  std::unique_ptr<autotest::AutoTestRunner> runner_;
  TopCaseEditorRunner run_editor_;
  RunChooser choose_run_;
  int shown_top_ = -1;  // the top case whose cases the case pane shows
  bool running_ = false;
  int remain_ = 0;
  int run_seconds_ = 0;
  QSplitter* splitter_;
  CTopCaseDlg* top_pane_;
  CCaseShowListCtrl* case_pane_;
  CAutoTestLog* log_pane_;
  QSpinBox* cycles_ = nullptr;
  QPushButton* at_port_ = nullptr;  // "Open AT Port", then "Close SerialPort" / "Open SerialPort"
  QCheckBox* cycle_box_ = nullptr;
  QLineEdit* status_ = nullptr;
  QTimer* status_timer_;
  std::vector<QPushButton*> buttons_;
};

}  // namespace qn
