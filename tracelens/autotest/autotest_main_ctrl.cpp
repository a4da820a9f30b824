/*
 * Lets a user edit, run and look back at AutoTest cases in one form: a bar of commands above panes
 * for the top cases, the cases of the one shown, and a log. The case file's book is the state they
 * share; pane rows serve as positions in it, so a changed list must be filled into the panes
 * again. A run happens on the runner's threads, whose events are queued to the form's thread and
 * written there into the book and the panes. Edit commands do nothing until the run has finished.
 */
#include "tracelens/autotest/autotest_main_ctrl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "jotline/jotline.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "tracelens/autotest/autotest_report.h"
#include "tracelens/autotest/result_panes.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/devices/port_catalogue.h"
#include "tracelens/ui/loglist/dyn_splitter_wnd.h"

namespace qn {

namespace {

// Two rows: the commands, then the cycle count and the run status. On one row the status was
// squeezed to a few letters at a laptop's width.
constexpr int kControlsHeight = 80;
// QLineEdit keeps 2 px beside its text on either side.
constexpr int kLineEditTextPadding = 4;
// The widest run status: the most passes a run can have, and a pass of over a day.
constexpr char kWidestStatus[] = "Remain: 10000 Running Time: 99999(s)";

// The controls a run disables; "stop", "Open AT Port", "Scan Case Log" and "Cycle" stay.
constexpr const char* kEditCaptions[] = {"add case",    "modify select", "delete select",
                                         "Export Case", "Import Case",   "Export Log",
                                         "Export AT",   "run",           "run select"};

// The width at which `field` shows `text` whole: the text, the line edit's inner margins and
// its frame as the style draws them.
int WidthShowing(const QLineEdit& field, const QString& text) {
  QStyleOptionFrame option;
  option.initFrom(&field);
  option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
  const QMargins margins = field.textMargins() + field.contentsMargins();
  const QSize contents(field.fontMetrics().horizontalAdvance(text) + kLineEditTextPadding +
                           margins.left() + margins.right(),
                       field.fontMetrics().height());
  return field.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &field).width();
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "AutoTest Xml(*.xml)|*.XML||" as Qt writes filters: "AutoTest Xml(*.xml)".
QString QtFilter(std::string_view filter) {
  const std::size_t bar = filter.find('|');
  return Text(filter.substr(0, bar));
}

}  // namespace

// The case file's questions and messages go through the form's prompts.
class AutoTestMainCtrl::FilePrompt final : public autotest::CaseFilePrompt {
 public:
  FilePrompt(AutoTestPrompts& prompts, QWidget& owner) : prompts_(prompts), owner_(owner) {}
  std::optional<std::string> ChooseSaveFile(std::string_view default_name,
                                            std::string_view filter) override {
    return prompts_.choose_file(&owner_, true, Text(default_name), QtFilter(filter));
  }
  bool Confirm(std::string_view question) override { return prompts_.ask(&owner_, Text(question)); }
  void ShowMessage(std::string_view text) override { prompts_.tell(&owner_, Text(text)); }

 private:
  AutoTestPrompts& prompts_;
  QWidget& owner_;
};

// The runner's events, called on its threads: each is handed with copies to the form's thread
// (the runner never waits for the window).
class AutoTestMainCtrl::RunEvents final : public autotest::RunObserver {
 public:
  explicit RunEvents(AutoTestMainCtrl& form) : form_(form) {}

  void OnPassStarted(int remaining, const std::vector<autotest::CaseInfo>& cases) override {
    // The arguments belong to the runner and may change or go before the form's thread gets to the
    // call, so it carries its own copies.
    Queue([remaining, cases](AutoTestMainCtrl& f) { f.OnPassStarted(remaining, cases); });
  }
  void OnPassEnded() override {
    // Only the clock stops: another pass may follow, so the controls stay locked until
    // OnRunFinished.
    Queue([](AutoTestMainCtrl& f) { f.status_timer_->stop(); });
  }
  void OnTopCaseStarted(int position) override {
    Queue([position](AutoTestMainCtrl& f) { f.OnTopCaseStarted(position); });
  }
  void OnTopCaseChanged(int position, const autotest::CaseInfo& top) override {
    Queue([position, top](AutoTestMainCtrl& f) { f.OnTopCaseChanged(position, top); });
  }
  void OnCaseStarted(int position, int case_position) override {
    Queue([=](AutoTestMainCtrl& f) { f.OnCaseStarted(position, case_position); });
  }
  void OnCaseChanged(int position, int case_position, const autotest::ItemCaseInfo& item) override {
    Queue([=](AutoTestMainCtrl& f) { f.OnCaseChanged(position, case_position, item); });
  }
  void OnLogCleared() override {
    Queue([](AutoTestMainCtrl& f) { f.log_pane_->Clear(); });
  }
  void OnLogAppended(const autotest::CaseLogRecord& record) override {
    Queue([record](AutoTestMainCtrl& f) { f.log_pane_->Append(record); });
  }
  void OnRunFinished(const autotest::RunSummary& summary) override {
    Queue([summary](AutoTestMainCtrl& f) { f.OnRunFinished(summary); });
  }
  void OnAtPortLost(std::string_view reason) override {
    Queue([reason = std::string(reason)](AutoTestMainCtrl& f) { f.OnAtPortLost(reason); });
  }

 private:
  template <typename Call>
  void Queue(Call call) {
    // Queued to the form's thread; calls still queued when the form goes die with it.
    QMetaObject::invokeMethod(
        &form_, [this, call = std::move(call)] { call(form_); }, Qt::QueuedConnection);
  }
  AutoTestMainCtrl& form_;
};

// Wires the form to the running program. The connection state, the primitives and the ports are
// functions, asked afresh at each use, so a connect or a change in the shared ini shows without a
// new form; the store is a pointer taken once, here.
AutoTestSetup DefaultAutoTestSetup() {
  AutoTestSetup setup;
  setup.program_dir = GetExeDir();
  setup.prompts = MessageBoxAutoTestPrompts();
  setup.connected = [] { return CAppConfig::GetInstance()->m_bConnected.load() != 0; };
  setup.primitives = [] { return CDecodeDict::GetInstance()->PrimList(); };
  setup.ports = [] { return SystemPortEntries(IniFile(SharedIniPath())); };
  setup.port_path = [](int com_number) {
    return LoadPortCatalogue(IniFile(SharedIniPath())).PathFor(com_number);
  };
  setup.store = GetLogDb();
  return setup;
}

// Without a store db_ stays null and the form works from the case file alone, so code that uses
// db_ has to test it or be able to take a null pointer.
AutoTestMainCtrl::AutoTestMainCtrl(AutoTestSetup setup, QWidget* parent)
    : QWidget(parent),
      setup_(std::move(setup)),
      file_prompt_(std::make_unique<FilePrompt>(setup_.prompts, *this)),
      case_file_(setup_.program_dir, file_prompt_.get()),
      db_(setup_.store ? std::make_unique<autotest::CAutoTestDb>(*setup_.store) : nullptr),
      events_(std::make_unique<RunEvents>(*this)),
      runner_(std::make_unique<autotest::AutoTestRunner>(*events_, clock_, db_.get())),
      run_editor_([](CEditorTopCase& editor) { return editor.exec() == QDialog::Accepted; }),
      choose_run_([](CCaseResultList& dialog) -> std::optional<int> {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Chosen();
      }),
      splitter_(new CDynSplitterWnd(Qt::Vertical, this)),
      top_pane_(new CTopCaseDlg(splitter_)),
      case_pane_(new CCaseShowListCtrl(splitter_)),
      log_pane_(new CAutoTestLog(splitter_)),
      status_timer_(new QTimer(this)) {
  splitter_->addWidget(top_pane_);
  splitter_->addWidget(case_pane_);
  splitter_->addWidget(log_pane_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(BuildButtons());
  layout->addWidget(splitter_, 1);

  status_timer_->setInterval(1000);
  connect(status_timer_, &QTimer::timeout, this, &AutoTestMainCtrl::OnStatusTick);
  connect(top_pane_, &CTopCaseDlg::TopCaseClicked, this, &AutoTestMainCtrl::ShowTopCase);
  connect(case_pane_, &CCaseShowListCtrl::CaseClicked, this, &AutoTestMainCtrl::ShowCaseLog);
  connect(log_pane_, &CAutoTestLog::LocateRequested, this, &AutoTestMainCtrl::LocateRequested);

  case_file_.LoadCaseFile();
  top_pane_->Fill(case_file_.Book().caseInfos);
  ShowTopCase(0);
  RunStopped();
}

// The runner's threads are joined before the form's panes go; events still queued die with it.
AutoTestMainCtrl::~AutoTestMainCtrl() {
  runner_->StopRun();
  runner_->CloseAtPort();
}

// Builds the bar from a table of captions and commands. The captions are also the keys by which
// Button finds a control later, so a caption changed here must change in kEditCaptions too, or
// EnableEditControls passes that button over without a word.
QWidget* AutoTestMainCtrl::BuildButtons() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(kControlsHeight);
  auto* rows = new QVBoxLayout(bar);
  auto* row = new QHBoxLayout;
  auto* status_row = new QHBoxLayout;
  rows->addLayout(row);
  rows->addLayout(status_row);
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"run", [this] { Run(false); }},
      {"run select", [this] { Run(true); }},
      {"stop", [this] { Stop(); }},
      {"Open AT Port", [this] { ToggleAtPort(); }},
      {"Scan Case Log", [this] { ScanCaseLog(); }},
      {"add case", [this] { AddCase(); }},
      {"modify select", [this] { ModifySelect(); }},
      {"delete select", [this] { DeleteSelect(); }},
      {"Import Case", [this] { ImportCase(); }},
      {"Export Case", [this] { ExportCase(); }},
      {"Export Log", [this] { ExportLog(); }},
      {"Export AT", [this] { ExportAt(); }},
  };
  for (const auto& [caption, command] : commands) {
    auto* button = new QPushButton(caption, bar);
    connect(button, &QPushButton::clicked, this, command);
    row->addWidget(button);
    buttons_.push_back(button);
  }
  // Kept as a pointer because its caption changes with the port's state, after which a search for
  // "Open AT Port" finds nothing.
  at_port_ = Button("Open AT Port");
  cycle_box_ = new QCheckBox("Cycle", bar);
  cycles_ = new QSpinBox(bar);
  cycles_->setRange(autotest::kMinCycles, autotest::kMaxCycles);
  cycles_->setValue(1);
  status_ = new QLineEdit(bar);
  status_->setReadOnly(true);
  status_->setMinimumWidth(WidthShowing(*status_, kWidestStatus));
  row->addStretch(1);
  status_row->addWidget(cycle_box_);
  status_row->addWidget(new QLabel(QString::fromUtf8("循环次数："), bar));
  status_row->addWidget(cycles_);
  status_row->addWidget(status_, 1);
  return bar;
}

QPushButton* AutoTestMainCtrl::Button(const QString& caption) const {
  for (QPushButton* button : buttons_) {
    if (button->text() == caption) return button;
  }
  return nullptr;
}

void AutoTestMainCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int h = splitter_->height();
  // Shares the height 4:5:1 between top cases, cases and log, so 500 pixels give 200, 250 and 50.
  // This runs on each resize, which undoes a split the user dragged.
  if (h > 0) splitter_->setSizes({h * 4 / 10, h * 5 / 10, h / 10});
}

void AutoTestMainCtrl::EnableEditControls(bool enable) {
  for (const char* caption : kEditCaptions) {
    if (QPushButton* button = Button(caption)) button->setEnabled(enable);
  }
  cycles_->setEnabled(enable);
  // The stop button works the other way round: it is usable while the edit controls are locked.
  if (QPushButton* stop = Button("stop")) stop->setEnabled(!enable);
}

QString AutoTestMainCtrl::StatusText() const { return status_->text(); }

// Called for each pass, not once a run: remain_ takes the runner's new figure and the seconds
// start again from 0, so the time shown is that of the pass.
void AutoTestMainCtrl::RunStarted(int remain) {
  running_ = true;
  remain_ = remain;
  EnableEditControls(false);
  run_seconds_ = 0;
  status_timer_->start();
}

void AutoTestMainCtrl::OnStatusTick() {
  status_->setText(QString::asprintf("Remain: %d Running Time: %d(s)", remain_, run_seconds_));
  ++run_seconds_;
}

void AutoTestMainCtrl::RunStopped() {
  running_ = false;
  status_timer_->stop();
  status_->setText("status: Idle");
  EnableEditControls(true);
}

// A position outside the book empties the case pane and sets shown_top_ to -1. Callers count on
// this: an empty book is shown with position 0, and DeleteSelect passes the row it has just
// removed. With three cases, deleting row 0 shows the case that moved up, while deleting row 2
// leaves two, so position 2 is out of range and the pane is emptied.
void AutoTestMainCtrl::ShowTopCase(int position) {
  const auto& tops = case_file_.Book().caseInfos;
  if (position >= 0 && position < static_cast<int>(tops.size())) {
    shown_top_ = position;
    case_pane_->Fill(tops[static_cast<std::size_t>(position)].casesInfo);
  } else {
    shown_top_ = -1;
    case_pane_->Fill({});
  }
}

// Reads the runner's log, not the store, so it shows records of a run made here as well as those
// ScanCaseLog put there with ReplaceRunLog.
void AutoTestMainCtrl::ShowCaseLog(int case_id) {
  log_pane_->Clear();
  for (const autotest::CaseLogRecord& record : runner_->CaseLog(case_id)) {
    log_pane_->Append(record);
  }
}

// The text goes to the program's log as well as to the user. Plain refusals such as "please
// connect UE" go to the prompt alone.
void AutoTestMainCtrl::Tell(const std::string& text) {
  WriteJotlineText("AutoTest: " + text);
  setup_.prompts.tell(this, Text(text));
}

bool AutoTestMainCtrl::RefusePlayedStore() {
  // Only a store that is open and read-only stops a run; with no store, or a closed one, the run
  // may go on.
  if (!setup_.store || !setup_.store->IsOpen() || !setup_.store->IsReadOnly()) return false;
  Tell(kPlayedStoreMessage);
  return true;
}

// The case file proper is written at once; the open store's copy follows when asked.
void AutoTestMainCtrl::SaveAndStore(bool store_copy) {
  // After a failed save the change stays in the list in memory and the store's copy is not
  // touched, so it does not get ahead of the case file proper.
  if (!case_file_.SaveCaseFile().ok()) return;  // the case file told why
  if (store_copy) StoreCaseCopy("case file saved to " + case_file_.ProperPath());
}

// The case file proper, just written as `written` says, becomes the open store's copy, so that
// reopening the store brings these cases back. A played store is never written; the user, who
// saved, is told what became of the save, not of a recording.
void AutoTestMainCtrl::StoreCaseCopy(const std::string& written) {
  if (!db_ || !setup_.store->IsOpen()) return;
  if (setup_.store->IsReadOnly()) {
    Tell(written + "; the played log is left as it was");
    return;
  }
  if (!db_->StoreCaseFile(case_file_.ProperPath()))
    Tell(written + ", but the log store's copy of the cases was not updated");
}

void AutoTestMainCtrl::Run(bool checked_only) {
  if (setup_.connected && !setup_.connected()) {
    setup_.prompts.tell(this, "please connect UE");
    return;
  }
  if (!runner_->AtPortOpen()) {
    setup_.prompts.tell(this, "please connect AT serialport");
    return;
  }
  if (RefusePlayedStore()) return;
  const std::vector<int> positions =
      checked_only ? top_pane_->GetCheckedRows() : top_pane_->GetAllRows();
  const autotest::StartResult started =
      runner_->StartRun(case_file_.Book().caseInfos, positions, cycles_->value());
  if (!started.started) {
    setup_.prompts.tell(this, QString::fromStdString(started.message));
    return;
  }
  // Set here and not left to RunStarted: the runner's first event is queued and arrives only after
  // this method returns. Until then a click on an edit command could change the book under the
  // run's positions.
  running_ = true;
  EnableEditControls(false);
}

// Touches no control: the form goes idle when the runner's OnRunFinished event comes in.
void AutoTestMainCtrl::Stop() { runner_->StopRun(); }

void AutoTestMainCtrl::ToggleAtPort() {
  if (setup_.connected && !setup_.connected()) {
    setup_.prompts.tell(this, "please connect UE");
    return;
  }
  if (runner_->AtPortOpen()) {
    runner_->CloseAtPort();
    at_port_->setText("Open SerialPort");
    return;
  }
  std::optional<int> com_number;
  if (setup_.choose_at_port) {
    com_number = setup_.choose_at_port(this);
  } else {
    AtPortDialog dialog(setup_.ports, setup_.prompts.tell, this);
    if (dialog.exec() == QDialog::Accepted) com_number = dialog.GetComNo();
  }
  if (!com_number) return;
  const std::optional<std::string> path =
      setup_.port_path ? setup_.port_path(*com_number) : std::nullopt;
  // A number with no path counts as a failed open: the user gets the same short message, and the
  // log names the COM number.
  if (!path || runner_->OpenAtPort(*path) != SerialStatus::kOk) {
    WriteJotline("AutoTest: the AT port COM%d did not open", *com_number);
    setup_.prompts.tell(this, "open fail");
    return;
  }
  at_port_->setText("Close SerialPort");
}

void AutoTestMainCtrl::OnAtPortLost(const std::string& reason) {
  at_port_->setText("Open SerialPort");
  Tell("the AT port was lost: " + reason);
}

// Run fields only: names, ids and expectations stay as the book holds them.
void AutoTestMainCtrl::OnPassStarted(int remaining, const std::vector<autotest::CaseInfo>& cases) {
  auto& tops = case_file_.Book().caseInfos;
  // Bounded by the book as well as by the copy, since ReloadFromStore may have put in another list
  // after the event was queued. The inner loop does not look at the book's length because
  // OnCaseChanged checks both positions itself.
  for (std::size_t i = 0; i < tops.size() && i < cases.size(); ++i) {
    OnTopCaseChanged(static_cast<int>(i), cases[i]);
    for (std::size_t c = 0; c < cases[i].casesInfo.size(); ++c) {
      OnCaseChanged(static_cast<int>(i), static_cast<int>(c), cases[i].casesInfo[c]);
    }
  }
  log_pane_->Clear();
  top_pane_->RefreshStates(tops);
  RunStarted(remaining);
}

void AutoTestMainCtrl::OnTopCaseStarted(int position) {
  top_pane_->RefreshStates(case_file_.Book().caseInfos);
  top_pane_->SetRunningRow(position);
  ShowTopCase(position);
}

void AutoTestMainCtrl::OnTopCaseChanged(int position, const autotest::CaseInfo& top) {
  auto& tops = case_file_.Book().caseInfos;
  if (position < 0 || position >= static_cast<int>(tops.size())) return;
  autotest::CaseInfo& kept = tops[static_cast<std::size_t>(position)];
  kept.state = top.state;
  kept.run_time_ms = top.run_time_ms;
  kept.test_count = top.test_count;
  kept.success_count = top.success_count;
  // The timer belongs to one row: it stops when that row's own case is reported in a state other
  // than waiting, and changes to other rows leave it running.
  if (top.state != autotest::CaseState::kWaiting && top_pane_->Timer()->Row() == position) {
    top_pane_->StopRowTimer();
  }
  top_pane_->RefreshStates(tops);
}

void AutoTestMainCtrl::OnCaseStarted(int position, int case_position) {
  // The user may have clicked another top case meanwhile. Marking the row without going back to
  // the running one would mark a case of the wrong list.
  if (position != shown_top_) ShowTopCase(position);
  case_pane_->SetRunningRow(case_position);
}

void AutoTestMainCtrl::OnCaseChanged(int position, int case_position,
                                     const autotest::ItemCaseInfo& item) {
  auto& tops = case_file_.Book().caseInfos;
  if (position < 0 || position >= static_cast<int>(tops.size())) return;
  auto& cases = tops[static_cast<std::size_t>(position)].casesInfo;
  if (case_position < 0 || case_position >= static_cast<int>(cases.size())) return;
  autotest::ItemCaseInfo& kept = cases[static_cast<std::size_t>(case_position)];
  kept.at_result = item.at_result;
  kept.msg_result = item.msg_result;
  kept.run_time_ms = item.run_time_ms;
  // The result is in the book by now; a top case that is not shown gets its rows from there when
  // ShowTopCase fills the pane.
  if (position != shown_top_) return;
  // A run time above 0 is taken as the sign that the case is done; with 0 the row's timer goes on.
  if (item.run_time_ms > 0 && case_pane_->RunningRow() == case_position) {
    case_pane_->StopRowTimer();
  }
  case_pane_->Fill(cases);
}

void AutoTestMainCtrl::OnRunFinished(const autotest::RunSummary& summary) {
  top_pane_->StopRowTimer();
  case_pane_->StopRowTimer();
  auto& tops = case_file_.Book().caseInfos;
  for (std::size_t i = 0; i < tops.size() && i < summary.cases.size(); ++i) {
    OnTopCaseChanged(static_cast<int>(i), summary.cases[i]);
  }
  RunStopped();
  // Told last: a prompt may wait for the user, and the form is already idle by then.
  if (!summary.message.empty()) Tell(summary.message);
}

void AutoTestMainCtrl::ResetResults() {
  // Results live in two places, the runner and the run fields of the book. Both have to be
  // cleared, or a click on a case could bring old records back.
  runner_->ClearResults();
  // The case-file override stays: while the list in memory is a store's copy, a save still
  // asks before it replaces the case file proper.
  autotest::ResetRunState(case_file_.Book().caseInfos, true);
  top_pane_->StopRowTimer();
  case_pane_->StopRowTimer();
  top_pane_->Fill(case_file_.Book().caseInfos);
  // Stays on the top case that was shown; with none shown it tries the first, and on an empty book
  // ShowTopCase ends at -1 again.
  ShowTopCase(shown_top_ < 0 ? 0 : shown_top_);
  log_pane_->Clear();
}

void AutoTestMainCtrl::OnStoreRenewed() {
  if (runner_->Running()) runner_->OnStoreRenewed();
  ResetResults();
}

// A store without a copy of the case file shows the case file proper: the list of a store
// opened before is never offered as this store's cases, nor saved over the case file.
void AutoTestMainCtrl::ReloadFromStore() {
  std::error_code error;
  const bool has_copy = std::filesystem::is_regular_file(case_file_.StoreCopyPath(), error);
  // With no copy in the store and the case file proper already in the list, results and panes stay
  // as they are.
  if (!has_copy && !case_file_.LoadedFromOverride()) return;
  ResetResults();
  case_file_.ReloadCaseFile(has_copy ? case_file_.StoreCopyPath() : std::string());
  top_pane_->Fill(case_file_.Book().caseInfos);
  ShowTopCase(0);
}

void AutoTestMainCtrl::AddCase() {
  // The run's positions point into the book, so the list must keep its order and length until the
  // run ends.
  if (running_) return;
  autotest::CaseBook& book = case_file_.Book();
  autotest::CaseInfo top;
  const std::optional<int> id = autotest::NextTopCaseId(book);
  if (!id) {
    setup_.prompts.tell(this, autotest::kNoIdLeft);
    return;
  }
  top.caseInfoId = *id;
  CEditorTopCase editor(book, std::move(top), true,
                        setup_.primitives ? setup_.primitives() : PrimitiveList{}, setup_.prompts,
                        this);
  if (!run_editor_(editor)) return;
  // The book gets the case only after the editor was accepted. Added at the end, it leaves the
  // other positions alone: with four cases before, the new one is at position 4, which is the new
  // size 5 less 1.
  book.caseInfos.push_back(editor.TopCase());
  top_pane_->Fill(book.caseInfos);
  ShowTopCase(static_cast<int>(book.caseInfos.size()) - 1);
  // Only the case file proper is written for a new case; the open store's copy is brought up to
  // date by ModifySelect, DeleteSelect and ImportCase.
  SaveAndStore(false);
}

// Gives a position valid in the book, or -1 after telling the user, so callers just return.
int AutoTestMainCtrl::SelectedTopCase() {
  const int p = top_pane_->SelectedRow();
  if (p >= 0 && p < static_cast<int>(case_file_.Book().caseInfos.size())) return p;
  setup_.prompts.tell(this, "please select case");
  return -1;
}

void AutoTestMainCtrl::ModifySelect() {
  if (running_) return;
  autotest::CaseBook& book = case_file_.Book();
  const int p = SelectedTopCase();
  if (p < 0) return;
  CEditorTopCase editor(book, book.caseInfos[static_cast<std::size_t>(p)], false,
                        setup_.primitives ? setup_.primitives() : PrimitiveList{}, setup_.prompts,
                        this);
  if (!run_editor_(editor)) return;
  book.caseInfos[static_cast<std::size_t>(p)] = editor.TopCase();
  ShowTopCase(p);
  top_pane_->Fill(book.caseInfos);
  SaveAndStore(true);
}

void AutoTestMainCtrl::DeleteSelect() {
  if (running_) return;
  autotest::CaseBook& book = case_file_.Book();
  const int p = SelectedTopCase();
  if (p < 0) return;
  if (!setup_.prompts.ask(this, "delete item ?")) return;
  book.caseInfos.erase(book.caseInfos.begin() + p);
  SaveAndStore(true);
  top_pane_->Fill(book.caseInfos);
  ShowTopCase(p);
}

void AutoTestMainCtrl::ImportCase() {
  if (running_) return;
  const auto path = setup_.prompts.choose_file(this, false, Text(autotest::kCaseFileName),
                                               QtFilter(autotest::kImportCaseFilter));
  if (!path) return;
  // No SaveCaseFile follows: a successful import is taken to have written the case file proper,
  // which StoreCaseCopy then copies from.
  if (!case_file_.ImportCase(*path).ok()) return;  // refused files change nothing
  // The open store keeps the imported cases too.
  StoreCaseCopy("case file imported from " + *path + " to " + case_file_.ProperPath());
  top_pane_->Fill(case_file_.Book().caseInfos);
  ShowTopCase(0);
}

void AutoTestMainCtrl::ExportCase() {
  if (running_) return;
  case_file_.ExportCase();
}

void AutoTestMainCtrl::ScanCaseLog() {
  if (setup_.connected && setup_.connected()) {
    setup_.prompts.tell(this, "please disconnect UE");
    return;
  }
  std::vector<std::string> stamps;
  if (db_) db_->LoadRuns(stamps);
  if (stamps.empty()) {
    setup_.prompts.tell(this, "no case result");
    return;
  }
  CCaseResultList dialog(stamps, setup_.prompts.tell, this);
  const std::optional<int> chosen = choose_run_(dialog);
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(stamps.size())) return;
  // Past the checks above db_ is set, since a stamp can only have come from it.
  const autotest::StoredRun run =
      autotest::LoadStoredRun(*db_, stamps[static_cast<std::size_t>(*chosen)]);
  auto& tops = case_file_.Book().caseInfos;
  autotest::ApplyStoredRun(tops, run);
  // From here a click on a case shows the stored run's records, as ShowCaseLog asks the runner.
  runner_->ReplaceRunLog(run.logs);
  log_pane_->Clear();
  // A run stored without top rows has nothing to show in the list, but its log has already
  // replaced the runner's.
  if (run.top_rows.empty()) return;
  top_pane_->Fill(tops);
  const int position = autotest::StoredRunTopPosition(tops, run);
  // A negative position means no top case was found for the run, and the one shown before stays.
  ShowTopCase(position >= 0 ? position : shown_top_);
}

void AutoTestMainCtrl::ExportLog() {
  std::vector<autotest::ExportLogEntry> reports = runner_->Reports();
  // The reports are those the runner holds, fetched into a local list first; db_.get() is null
  // when the form has no store.
  autotest::ExportLog(*file_prompt_, reports, db_.get());
}

void AutoTestMainCtrl::ExportAt() {
  std::string at_log = runner_->AtLogText();
  autotest::ExportAt(*file_prompt_, at_log, db_.get());
}

}  // namespace qn
