/*
 * Builds the main window and turns its commands into work. A table maps command ids to handlers,
 * and the actions of the ribbon, menus and style list all run through ExecuteCommand. Their
 * enabled and checked states are recomputed from one snapshot of the frame's state after each
 * command and on a 250 ms timer. Handlers pass the work to the view, the connection control, the
 * engine or a dialog, and tell failures through the shared prompt. Closing asks the user, waits
 * until nested event loops have ended, and then shuts the parts down once in a fixed order.
 */
#include "tracelens/shell/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <utility>

#include "jotline/jotline.h"
#include "platform/file_bytes.h"
#include "platform/program_folder.h"
#include "tracelens/autotest/autotest_main_ctrl.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/decode/decode_library.h"
#include "tracelens/capture/decode/enum_xml_parser.h"
#include "tracelens/capture/devices/port_catalogue.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/ui/connect/port_list_dialog.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/settings/file_store_setting.h"
#include "tracelens/ui/settings/item_config_file.h"
#include "tracelens/shell/app_look.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/modal_loops.h"
#include "tracelens/shell/parsing_library.h"
#include "tracelens/shell/ribbon_layout.h"
#include "tracelens/shell/status_bar.h"
#include "tracelens/shell/store_tool_commands.h"
#include "tracelens/ui/tools/device_log_filter_dialog.h"
#include "tracelens/ui/tools/hex_bin_dialog.h"
#include "tracelens/ui/tools/version_notes.h"
#include "tracelens/ui/unpack_dialog.h"

namespace qn {

namespace {

// The AutoTest panel asks and tells through the frame's prompt and reads the frame's
// connection flag; the rest is the program's.
AutoTestSetup AutoTestSetupOf(const ShellContext& context) {
  // The lambdas hold references to the prompt and the config, so both must outlive the returned
  // setup.
  AutoTestSetup setup = DefaultAutoTestSetup();
  UserPrompt& prompt = context.prompt;
  setup.prompts.tell = [&prompt](QWidget*, const QString& text) {
    prompt.Tell(text.toStdString());
  };
  setup.prompts.ask = [&prompt](QWidget*, const QString& text) {
    return prompt.Ask(text.toStdString(), PromptButtons::kYesNo) == PromptAnswer::kYes;
  };
  setup.prompts.choose_file = [&prompt](QWidget*, bool save, const QString& default_name,
                                        const QString& filter) {
    return save ? prompt.ChooseSaveFile("", default_name.toStdString(), filter.toStdString())
                : prompt.ChooseOpenFile("", default_name.toStdString(), filter.toStdString());
  };
  CAppConfig& config = context.config;
  setup.connected = [&config] { return config.m_bConnected.load() != 0; };
  return setup;
}

constexpr int kStateRefreshMs = 250;
// The parsing combo gets one entry per release, 0 to 2, so its index is used directly as the
// release number.
constexpr int kReleaseCount = 3;
constexpr int kMinSplitMinutes = 1;
// The upper limit, 24 times 60 minutes, is one day.
constexpr int kMaxSplitMinutes = 1440;
// Archives first: the dialog preselects the first filter.
constexpr char kStoreFilter[] = "log Flie(*.qnz);;log Flie(*.qnl)";
constexpr char kLogInfoFilter[] = "loginfo.info(*.*) (*)";
constexpr char kLogInfoFileName[] = "loginfo.info";  // proposed in the open dialog
constexpr char kItemConfigFilter[] = "ItemConfig Xml(*.xml *.XML)";

// Standard icons stand in for the ribbon's images.
QStyle::StandardPixmap IconFor(int id) {
  switch (id) {
    case cmd::kOpenFile:
      return QStyle::SP_DialogOpenButton;
    case cmd::kSaveAs:
      return QStyle::SP_DialogSaveButton;
    case cmd::kReset:
      return QStyle::SP_BrowserReload;
    case cmd::kConnect:
      return QStyle::SP_DriveNetIcon;
    case cmd::kExit:
      return QStyle::SP_DialogCloseButton;
    case cmd::kUserGuide:
      return QStyle::SP_DialogHelpButton;
    case cmd::kSearchDown:
      return QStyle::SP_ArrowDown;
    case cmd::kSearchUp:
      return QStyle::SP_ArrowUp;
    default:
      return QStyle::SP_FileIcon;
  }
}

// The port dialog of the viewer (mode 1) over the ports present.
std::optional<ChosenPort> ChoosePortByDialog(QWidget* parent, int show_ble,
                                             const CAppConfig& config) {
  // The lambdas capture the settings by value, so they do not depend on this local variable. The
  // port list and the catalogue are built anew at each call, so the dialog can ask again while it
  // is open.
  const IniFile shared(SharedIniPath());
  PortListSetup setup{1, show_ble, config.GetStoreOptions(),
                      [shared] { return SystemPortEntries(shared); },
                      [shared](int number) { return LoadPortCatalogue(shared).PathFor(number); }};
  CPortListDlg dialog(setup, shared, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ChosenPort{dialog.GetComNo(), dialog.BleLink()};
}

QString FileNamePart(const std::string& path) {
  // Turns "/data/run1.qnl" into "run1.qnl"; an empty path gives an empty string.
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}

}  // namespace

// launcher_ is built from context_, and members are initialised in the order the class declares
// them, so context_ has to stay declared before launcher_.
MainFrame::MainFrame(ShellContext context, QWidget* parent)
    : QMainWindow(parent),
      context_(std::move(context)),
      launcher_(context_.prompt, context_.programs_dir) {
  setObjectName("MainFrame");
  // A caller may supply its own way to ask for a number. Filling in the default here lets the
  // later users call ask_number without checking it.
  if (!context_.ask_number) {
    context_.ask_number = [](QWidget* parent, const NumberRequest& request) {
      return AskNumber(parent, request);
    };
  }
  const bool mini = context_.engine.MiniDecodeLib();
  context_.app.m_bMiniDecodeLib = mini;
  // The suffix is added before the version is shown anywhere, so the title, status pane 0 and the
  // connection names built from it, such as "<version>_mini_7", all carry it.
  if (mini) context_.config.m_strToolVer += "_mini";
  setWindowTitle(QString::fromStdString(context_.config.m_strToolVer));

  BuildHandlers();
  BuildRibbon();
  BuildDocumentMenu();
  // Created before the view and the connection control, because SetStatusPaneText dereferences
  // status_bar_ without a check.
  status_bar_ = new DefineStatusBar(this);
  setStatusBar(status_bar_);
  view_ = new TracelensView(*this, context_.dispatcher, this);
  view_->SetMiniMode(mini);
  view_->SetAutoTestSetup([this] { return AutoTestSetupOf(context_); });
  // Asked at each request, so a switch of decode library, of release or of loginfo.info
  // reaches the structure views at their next request.
  view_->SetDetailSources([this] { return context_.app.m_bMiniDecodeLib; }, [this] {
    // The format file the dictionary reads: the active copy, else the program folder's own.
    std::filesystem::path loginfo = context_.engine.ActiveLogInfoPath();
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing and leads to the program folder's file.
    std::error_code error;
    if (loginfo.empty() || !std::filesystem::exists(loginfo, error))
      loginfo = std::filesystem::path(GetExeDir()) / kLogInfoFileName;
    return StructViewPlaces{context_.engine.AllTmpPath(), loginfo, context_.app.m_nReleaseVer3GPP};
  });
  view_->SetListSettings(&context_.config, TellingPrompt(context_.prompt));
  connect(view_, &TracelensView::OpenFileRequested, this,
          [this](const QString& path) { OpenStorePath(path.toStdString()); });
  setCentralWidget(view_);
  // Made after the view and the status bar, since its timers and the engine's callbacks reach both
  // through the frame. The default chooser reads the BLE setting at each connect, not once here.
  connection_ = std::make_unique<ConnectionControl>(
      *this, context_.choose_port ? context_.choose_port : PortChooser([this](QWidget* parent) {
        return ChoosePortByDialog(parent, context_.app.m_nShowBle, context_.config);
      }));
  ShowStatusTexts();
  UpdateCommandStates();

  // The flags also change outside commands, for instance when a link is lost, so the states are
  // polled as well as refreshed after each command.
  auto* refresh = new QTimer(this);
  connect(refresh, &QTimer::timeout, this, &MainFrame::UpdateCommandStates);
  refresh->start(kStateRefreshMs);
  resize(1280, 800);
}

MainFrame::~MainFrame() = default;

void MainFrame::BuildHandlers() {
  // The handlers keep the address of the member, not its value: view_ is created only after this
  // table is built, and each handler reads it when it runs.
  TracelensView** view = &view_;
  handlers_[cmd::kOpenFile] = [this] { OpenStore(); };
  handlers_[cmd::kConnect] = [this] { connection_->OnConnect(); };
  handlers_[cmd::kSaveAs] = [this] { connection_->SaveAs(); };
  handlers_[cmd::kReset] = [this] { connection_->Reset(); };
  handlers_[cmd::kLoadLogInf] = [this] {
    const auto path =
        context_.prompt.ChooseOpenFile("LoadLogInf", kLogInfoFileName, kLogInfoFilter);
    if (path) LoadLogInfoFile(*path);
  };
  handlers_[cmd::kDownload] = [this] {
    OpenExternalWindow(context_.burnkit, "Download", burnkit_opened_);
  };
  handlers_[cmd::kFota] = [this] { OpenExternalWindow(context_.imgfuse, "FOTA", imgfuse_opened_); };
  handlers_[cmd::kDumpMemory] = [this] { connection_->DumpMemory(); };
  handlers_[cmd::kLogMaxSize] = [this] { connection_->SetUeLogMaxSize(); };
  handlers_[cmd::kSplitByTime] = [this] { SetSplitMinutes(); };
  handlers_[cmd::kUeAssert] = [this] { connection_->SendAssert(); };
  handlers_[cmd::kExit] = [this] { close(); };
  handlers_[cmd::kMenuExit] = [this] { close(); };
  handlers_[cmd::kCellMeasure] = [view] { (*view)->ShowMeasureView(); };
  handlers_[cmd::kAirMessage] = [view] { (*view)->ShowAirMessagePane(); };
  handlers_[cmd::kAutoTest] = [view] { (*view)->ShowAutoTestPanel(); };
  handlers_[cmd::kAt] = [view] { (*view)->ShowAtConsole(); };
  handlers_[cmd::kBookMark] = [view] { (*view)->ShowBookmarks(); };
  handlers_[cmd::kExportByAir] = [view] { (*view)->ExportWireshark(true); };
  handlers_[cmd::kExportByString] = [view] { (*view)->ExportWireshark(false); };
  handlers_[cmd::kSearchDown] = [view] { (*view)->FindInLogItemView(true); };
  handlers_[cmd::kSearchUp] = [view] { (*view)->FindInLogItemView(false); };
  handlers_[cmd::kItemScroll] = [view] { (*view)->EnableAutoScroll(); };
  handlers_[cmd::kSplit] = [this] { RunSplitFileDialog(context_.prompt); };
  handlers_[cmd::kSwitchDb] = [this] {
    // The rebuild closed the store that was open: the status bar names none any more.
    if (RunSwitchDbDialog(*view_, context_.engine.StoreRebuildHost(), context_.prompt)) {
      context_.app.m_strOpenedStore.clear();
      SetStatusPaneText(0, context_.config.m_strToolVer);
    }
  };
  // Both command ids share this function, so they open the same two tabs in the same order.
  auto ps_phy = [view] {
    (*view)->OpenLayerTab(0);
    (*view)->OpenLayerTab(1);
  };
  handlers_[cmd::kPsPhy] = ps_phy;
  handlers_[cmd::kMenuPsPhyLog] = ps_phy;
  handlers_[cmd::kUserLog] = [view] { (*view)->OpenLayerTab(2); };
  // Only the flag is flipped. ExecuteCommand then refreshes the check mark, which is set while the
  // heartbeat is off, and SendHeartbeat reads the flag at its next tick.
  handlers_[cmd::kCloseUeHeart] = [this] {
    context_.app.m_bHeartbeat = !context_.app.m_bHeartbeat;
  };
  handlers_[cmd::kUserGuide] = [this] { OpenUserGuide(); };
  handlers_[cmd::kUnCompress] = [this] {
    UnCompressDlg dialog(
        this, [this](QWidget*, const QString& text) { context_.prompt.Tell(text.toStdString()); });
    dialog.exec();
  };
  handlers_[cmd::kHexBin] = [this] {
    HexBinDialog dialog(
        [this](QWidget*, const QString& text) { context_.prompt.Tell(text.toStdString()); }, this);
    dialog.exec();
  };
  handlers_[cmd::kFilterSetting] = [this] {
    DeviceLogFilterDialog dialog(
        FilterTreeSourceFrom(*CDecodeDict::GetInstance(), *CEnumXmlParser::GetInstance()),
        GetExeDir() + kFilterFileName, context_.app.m_nReleaseVer3GPP,
        [this](QWidget*, const QString& text) { context_.prompt.TellError(text.toStdString()); },
        this);
    // A cancelled dialog leaves the running or finished series of sends as it is.
    if (dialog.exec() == QDialog::Accepted) connection_->RestartFilterSends();
  };
  handlers_[cmd::kReleaseVersion] = [this] {
    VersionNotesDialog dialog(
        GetExeDir() + kVersionNotesFileName,
        [this](QWidget*, const QString& text) { context_.prompt.Tell(text.toStdString()); }, this);
    dialog.exec();
  };
  handlers_[cmd::kFileStoreSetting] = [this] { OpenStoreSettings(); };
  handlers_[cmd::kSaveItemConfig] = [this] { SaveItemConfigFile(); };
  handlers_[cmd::kLoadItemConfig] = [this] { LoadItemConfigFile(); };
  // UpdateCommandStates disables the actions of an id without a handler, so this empty entry lets
  // the idle-only rule alone decide.
  handlers_[cmd::kParsingLibrary] = [] {};  // the combo acts through OnParsingLibrary
  for (const CompanionProgram& program : kCompanionPrograms) {
    // The file name is copied into the lambda because the loop variable is gone when the command
    // runs. It is a view of a string literal, so the text itself stays valid.
    handlers_[program.command] = [this, file = program.file] { launcher_.Launch(file); };
  }
  for (const LookEntry& look : StyleMenu()) {
    handlers_[look.id] = [this, id = look.id] { OnApplicationLook(id); };
  }
}

QAction* MainFrame::MakeAction(int id, const QString& text) {
  auto* action = new QAction(text, this);
  action->setData(id);
  // Triggering any action runs the id's handler and then refreshes the states, whichever menu or
  // button the action sits in.
  connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
  actions_.emplace(id, action);
  return action;
}

// Puts a menu bar above a tab widget in one container, then fills the tabs from the flat element
// list. The menu bar stays empty until BuildDocumentMenu runs.
void MainFrame::BuildRibbon() {
  auto* top = new QWidget(this);
  auto* top_layout = new QVBoxLayout(top);
  top_layout->setContentsMargins(0, 0, 0, 0);
  top_layout->setSpacing(0);
  auto* menu_bar = new QMenuBar(top);
  // BuildDocumentMenu finds the bar by this name and uses the result unchecked, so the two strings
  // must match.
  menu_bar->setObjectName("DocumentMenu");
  top_layout->addWidget(menu_bar);
  ribbon_ = new QTabWidget(top);
  ribbon_->setObjectName("Ribbon");
  top_layout->addWidget(ribbon_);
  setMenuWidget(top);

  auto* app_button = new QToolButton(ribbon_);
  app_button->setText("File");
  app_button->setPopupMode(QToolButton::InstantPopup);
  auto* app_menu = new QMenu(app_button);
  for (const RibbonElement& element : ApplicationMenu()) {
    // The label is passed with its length, because a string view need not end in a zero byte.
    app_menu->addAction(
        MakeAction(element.id, QString::fromUtf8(element.label.data(), element.label.size())));
  }
  app_button->setMenu(app_menu);
  ribbon_->setCornerWidget(app_button, Qt::TopLeftCorner);

  auto* style_button = new QToolButton(ribbon_);
  style_button->setText("Style");
  style_button->setPopupMode(QToolButton::InstantPopup);
  auto* style_menu = new QMenu(style_button);
  // An action group is exclusive by default, so checking one look unchecks the one before it.
  auto* looks = new QActionGroup(style_menu);
  for (const LookEntry& look : StyleMenu()) {
    QAction* action = MakeAction(look.id, QString::fromUtf8(look.label.data(), look.label.size()));
    looks->addAction(action);
    style_menu->addAction(action);
  }
  style_button->setMenu(style_menu);
  ribbon_->setCornerWidget(style_button, Qt::TopRightCorner);

  const std::vector<std::string> shown = RibbonCategories(context_.app.m_nShowBle);
  QWidget* page = nullptr;
  QHBoxLayout* panels = nullptr;
  QHBoxLayout* panel = nullptr;
  std::string_view category, panel_name;
  // A change of category starts a tab and a change of panel starts a group box, so the elements of
  // one category must stand together: categories A, A, B give two tabs, while A, B, A would give
  // three.
  for (const RibbonElement& element : RibbonElements()) {
    // Hidden categories are skipped before anything is made, so their elements get no action here
    // and do not disturb the comparison with the previous category.
    if (std::find(shown.begin(), shown.end(), element.category) == shown.end()) continue;
    if (!page || element.category != category) {
      // The stretch at the end of a finished page keeps its panels at the left; the last page gets
      // its own after the loop.
      if (panels) panels->addStretch();
      page = new QWidget(ribbon_);
      panels = new QHBoxLayout(page);
      panels->setContentsMargins(2, 2, 2, 2);
      ribbon_->addTab(page, QString::fromUtf8(element.category.data(), element.category.size()));
      category = element.category;
      // Forces a new group box even if the new tab's first panel has the same name as the last
      // panel of the previous tab. Otherwise its widgets would land on the old page.
      panel = nullptr;
    }
    if (!panel || element.panel != panel_name) {
      auto* group = new QGroupBox(QString::fromUtf8(element.panel.data(), element.panel.size()));
      panel = new QHBoxLayout(group);
      panels->addWidget(group);
      panel_name = element.panel;
    }
    const QString label = QString::fromUtf8(element.label.data(), element.label.size());
    switch (element.kind) {
      case RibbonKind::kLabel:
        panel->addWidget(new QLabel(label));
        break;
      case RibbonKind::kSeparator: {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::VLine);
        panel->addWidget(line);
        break;
      }
      case RibbonKind::kCombo: {
        parsing_combo_ = new QComboBox;
        for (int release = 0; release < kReleaseCount; ++release) {
          const std::string_view name = ReleaseName(release);
          parsing_combo_->addItem(QString::fromUtf8(name.data(), name.size()));
        }
        // A release outside 0 to 2 is not applied, so the combo stays on its first entry, which Qt
        // selects when an item is added to an empty combo.
        if (context_.app.m_nReleaseVer3GPP >= 0 && context_.app.m_nReleaseVer3GPP < kReleaseCount)
          parsing_combo_->setCurrentIndex(context_.app.m_nReleaseVer3GPP);
        // `activated` is sent for a choice by the user and not for setCurrentIndex, so presetting
        // or restoring the index never starts a library switch.
        connect(parsing_combo_, &QComboBox::activated, this, &MainFrame::OnParsingLibrary);
        panel->addWidget(parsing_combo_);
        MakeAction(element.id, "Release Version");  // carries the combo's enable rule
        break;
      }
      case RibbonKind::kButton:
      case RibbonKind::kCheck: {
        QAction* action = MakeAction(element.id, label);
        action->setIcon(style()->standardIcon(IconFor(element.id)));
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        panel->addWidget(button);
        break;
      }
    }
  }
  if (panels) panels->addStretch();
}

// Each caption path is walked from the top, creating the menus that do not exist yet. Entries with
// a common prefix thus share their parent menus, whatever order they come in.
void MainFrame::BuildDocumentMenu() {
  auto* menu_bar = menuWidget()->findChild<QMenuBar*>("DocumentMenu");
  std::map<QString, QMenu*> menus;
  for (const MenuEntry& entry : DocumentMenu()) {
    const QStringList path = QString::fromUtf8(entry.path.data(), entry.path.size()).split('>');
    QString key;
    QMenu* menu = nullptr;
    for (const QString& part : path) {
      // The key is the whole path so far: "A>B" uses ">A" and then ">A>B". Submenus of the same
      // name under different parents therefore stay apart.
      key += ">" + part;
      // A new key starts with a null pointer, and the reference stores the created menu straight
      // into the map for later entries.
      QMenu*& found = menus[key];
      if (!found) found = menu ? menu->addMenu(part) : menu_bar->addMenu(part);
      menu = found;
    }
    menu->addAction(
        MakeAction(entry.id, QString::fromUtf8(entry.caption.data(), entry.caption.size())));
  }
}

// An id without a handler returns false and changes nothing.
bool MainFrame::ExecuteCommand(int id) {
  const auto handler = handlers_.find(id);
  if (handler == handlers_.end()) return false;
  handler->second();
  // The handler has returned by now, dialogs included, so its effect shows at once instead of at
  // the next timer tick.
  UpdateCommandStates();
  return true;
}

FrameState MainFrame::CurrentState() const {
  // The values are matched to FrameState by position: connected, saveable, mini, heartbeat, look.
  // Most are bools, so a swapped pair would still compile.
  return {context_.config.m_bConnected.load() != 0, context_.config.m_bSaveable.load() != 0,
          context_.app.m_bMiniDecodeLib, context_.app.m_bHeartbeat, context_.app.m_nAppLook};
}

void MainFrame::UpdateCommandStates() {
  const FrameState state = CurrentState();
  for (const auto& [id, action] : actions_) {
    const CommandState command = CommandStateOf(id, state);
    action->setEnabled(handlers_.contains(id) && command.enabled);
    // Checkable has to be set first, because Qt ignores setChecked on an action that is not
    // checkable. Setting the check emits `toggled` but not `triggered`, so no command runs from
    // here.
    action->setCheckable(command.checkable);
    if (command.checkable) action->setChecked(command.checked);
  }
  if (parsing_combo_) {
    // The combo is a widget of its own and does not follow the action registered under the same
    // id, so the rule is applied to it directly.
    parsing_combo_->setEnabled(CommandStateOf(cmd::kParsingLibrary, state).enabled);
  }
}

std::vector<QAction*> MainFrame::Actions(int id) const {
  std::vector<QAction*> found;
  const auto [first, last] = actions_.equal_range(id);
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  return found;
}

// Gives a single action even when the id has several; use Actions to reach all of them.
QAction* MainFrame::Action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void MainFrame::OnParsingLibrary(int index) {
  const int current = context_.app.m_nReleaseVer3GPP;
  // The combo reports a choice even when the user picks the current entry again, and that must not
  // reload the library.
  if (index == current) return;
  const LibrarySwitch result = SwitchParsingLibrary(
      current, index, context_.prompt, [this] { return context_.engine.ReloadDecodeLibrary(); });
  if (result != LibrarySwitch::kSwitched) {
    // The combo already shows the refused choice, so it is put back to the release still in force.
    // The signals are blocked because this is no choice by the user.
    QSignalBlocker block(parsing_combo_);
    parsing_combo_->setCurrentIndex(current);
    return;
  }
  context_.app.m_nReleaseVer3GPP = index;
  // The reloaded library may differ in kind from the one before, so the flag is asked again. The
  // rule for kSwitchDb and the view's structure sources depend on it.
  context_.app.m_bMiniDecodeLib = context_.engine.MiniDecodeLib();
  view_->SetMiniMode(context_.app.m_bMiniDecodeLib);
  // A store that was being viewed is opened again once the new library is in place. If that fails
  // the user is told, but the switch itself stands.
  if (!context_.app.m_strOpenedStore.empty()) {
    const std::string failure = context_.engine.OpenLogFile(context_.app.m_strOpenedStore);
    if (!failure.empty()) context_.prompt.TellError(failure);
  }
}

void MainFrame::OnApplicationLook(int look) {
  // The look counts for this session even if saving it fails; a failed write is only logged,
  // without a message to the user.
  context_.app.m_nAppLook = look;
  // The cast gives null when there is no widget application, and then the look is just recorded
  // and saved.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    ApplyApplicationLook(*app, look);
  }
  if (!WriteApplicationLook(look)) {
    WriteJotline("application look %d not saved to %sregistry.ini", look, ConfigDir().c_str());
  }
}

void MainFrame::OpenUserGuide() {
  const std::string path = GetExeDir() + "UserGuide.pdf";
  std::error_code error;
  // Checked before the desktop is asked, so a missing file and a missing viewer get different
  // messages. A folder of that name, or a path that cannot be examined, counts as missing.
  if (!std::filesystem::is_regular_file(path, error)) {
    context_.prompt.TellError("Cannot open " + path + ": the file is missing");
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) {
    context_.prompt.TellError("Cannot open " + path + ": no viewer for it");
  }
}

void MainFrame::OpenStore() {
  if (context_.engine.IsConnected()) return;  // a capture runs: nothing to view
  const auto path = context_.prompt.ChooseOpenFile("OpenFile", "", kStoreFilter);
  if (path) OpenStorePath(*path);
}

void MainFrame::OpenStorePath(const std::string& path) {
  const std::string failure = context_.engine.OpenLogFile(path);
  // A failed open returns before the recorded path, the playback flag and pane 0 are touched.
  if (!failure.empty()) {
    context_.prompt.TellError(failure);
    return;
  }
  context_.app.m_strOpenedStore = path;
  context_.config.m_bPlayback = 1;
  view_->ReloadAutoTestFile();
  SetStatusPaneText(0, FileNamePart(path).toStdString());
}

void MainFrame::LoadLogInfoFile(const std::string& path) {
  const std::filesystem::path target = context_.engine.ActiveLogInfoPath();
  // The whole source is in memory before the target is replaced, so choosing the active file
  // itself does not lose its content.
  const auto content = ReadFileBytes(path);
  // This preset covers the cases that yield no code of their own: an unreadable source, an empty
  // target path or a folder that cannot be made. When the copy is tried, its result replaces the
  // preset, and an empty code means success.
  std::error_code error = std::make_error_code(std::errc::no_such_file_or_directory);
  if (content && !target.empty() && MakeDirPath(target.parent_path())) {
    error = ReplaceFileContent(
        target, std::string_view(reinterpret_cast<const char*>(content->data()), content->size()));
  }
  if (error) {
    WriteJotline("loginfo %s not copied: %s", path.c_str(), error.message().c_str());
    context_.prompt.TellError("load loginfo fail");
    return;
  }
  // The copy stays in place when the reload fails; the log line tells this case apart from a
  // failed copy, while the user sees the same text.
  if (!context_.engine.ReloadLogInfo()) {
    WriteJotline("loginfo %s copied but not read", path.c_str());
    context_.prompt.TellError("load loginfo fail");
  }
}

// `opened` refers to the frame's flag for this kit, which ShutdownOnce reads to decide whether
// there is a window to release.
void MainFrame::OpenExternalWindow(ExternalWindowKit* kit, const char* name, bool& opened) {
  if (!kit) {
    context_.prompt.Tell(std::string(name) + " is not available in this installation");
    return;
  }
  // A window from an earlier call is released before a new one is made. The flag stays false until
  // Init succeeds, so a failed Init leaves nothing to release at shutdown.
  kit->Release();
  opened = false;
  QWidget* window = kit->Init(this);
  if (!window) return;  // the subsystem failed to make its window: nothing to show
  opened = true;
  // Centres the window on the frame: a frame at (100, 50) of 1280 by 800 has its centre at (739,
  // 449), a 400 by 300 window has (199, 149), so the window moves to (540, 300).
  window->move(geometry().center() - window->rect().center());
  window->show();
  window->activateWindow();
}

// "Splite File By Time": the minutes after which the store starts a new file.
void MainFrame::SetSplitMinutes() {
  const NumberRequest request{"Split File By Time", kMinSplitMinutes, kMaxSplitMinutes,
                              static_cast<std::uint16_t>(context_.config.m_nLogMinute.load()),
                              "Minutes"};
  const std::optional<int> minutes = context_.ask_number(this, request);
  if (!minutes) return;
  // Set before the save, so the new time is in the running configuration even when writing it
  // fails.
  context_.config.m_nLogMinute = *minutes;
  if (const std::error_code error = context_.config.Save()) {
    const std::string text = "The split time could not be saved: " + error.message();
    WriteJotlineText(text);
    context_.prompt.TellError(text);
  }
}

void MainFrame::OpenStoreSettings() {
  auto choose_folder = [this](QWidget*, const QString& start) {
    const auto folder = context_.prompt.ChooseFolder("TmpStore", start.toStdString());
    // The settings dialog receives an empty string when the folder choice was cancelled.
    return folder ? QString::fromStdString(*folder) : QString();
  };
  CFileStoreSetting dialog(
      context_.config, context_.app.m_strStoreRoot, this, choose_folder,
      [this](QWidget*, const QString& text) { context_.prompt.TellError(text.toStdString()); });
  if (dialog.exec() != QDialog::Accepted) return;
  context_.app.m_strStoreRoot = dialog.Data().StoreRoot;
  // The engine gets the new root before the save, and a failed save is told without taking the
  // root back.
  context_.engine.SetStoreRoot(context_.app.m_strStoreRoot);
  if (const std::error_code error = context_.config.Save()) {
    const std::string text = "The store settings could not be saved: " + error.message();
    WriteJotlineText(text);
    context_.prompt.TellError(text);
  }
}

void MainFrame::SaveItemConfigFile() {
  const auto path = context_.prompt.ChooseSaveFile("Save", kItemConfigFileName, kItemConfigFilter);
  if (!path) return;
  std::vector<const BookmarkMap*> bookmarks;
  // Pointers to the lists' own bookmark maps are collected, not copies, so the lists must stay
  // alive until the configuration has been made from them.
  for (LogListView* list : view_->Lists()) bookmarks.push_back(&list->Bookmarks());
  const ItemCfg cfg = MakeItemCfg(context_.config, bookmarks, context_.app.m_strOpenedStore);
  if (const std::error_code error = WriteItemConfigFile(*path, cfg)) {
    const std::string text =
        "The item configuration could not be written to " + *path + ": " + error.message();
    WriteJotlineText(text);
    context_.prompt.TellError(text);
  }
}

void MainFrame::LoadItemConfigFile() {
  const auto path = context_.prompt.ChooseOpenFile("Load", kItemConfigFileName, kItemConfigFilter);
  if (!path) return;
  ItemCfg cfg;
  ItemCfgLoaded loaded;
  // The file is read into local objects, so a failed read leaves the settings and bookmarks as
  // they were.
  if (ReadItemConfigFile(*path, cfg, loaded) != kItemConfigRead) {
    const std::string text = "The item configuration " + *path + " could not be read";
    WriteJotlineText(text);
    context_.prompt.TellError(text);
    return;
  }
  LogListView* main_list = view_->MainList();
  // Without a main list the null pointer leaves bookmarks out. The open store is passed as its
  // bare file name, so its folder plays no part here.
  ApplyItemCfg(cfg, loaded, FileNamePart(context_.app.m_strOpenedStore).toStdString(),
               context_.config, main_list ? &main_list->Bookmarks() : nullptr);
  // The bookmark map was filled behind the model's back, so the model has to be told to refresh
  // its marks.
  if (main_list) main_list->Model()->RefreshMarks();
  view_->ApplyListSettings();
}

void MainFrame::SetStatusPaneText(int type, const std::string& text) {
  // The qualifier is required: inside the class the member of the same name hides the free
  // function, and the four-argument call would not compile.
  qn::SetStatusPaneText(context_.config.StatusBarPane, type, text, *status_bar_);
}

void MainFrame::ShowStatusTexts() {
  // The panes are set up before the first texts are written into them.
  SetupStatusPanes(context_.config.StatusBarPane, *status_bar_);
  const CAppConfig& config = context_.config;
  SetStatusPaneText(0, config.m_strToolVer);
  SetStatusPaneText(1, "Soft Version: " + config.m_strSotfVer);
  SetStatusPaneText(2, "Board Version: " + config.m_strUEVer);
}

bool MainFrame::RunCloseFlow() {
  if (context_.prompt.Ask("Do you want to quit?", PromptButtons::kYesNo) != PromptAnswer::kYes) {
    return false;
  }
  // With no unsaved data the first operand is true and the quit goes on without a second question.
  // Otherwise the result of PromptSaveLogs decides, and false keeps the window open.
  return !context_.config.m_bStoreDirty.load() || context_.engine.PromptSaveLogs();
}

// Reached from the retry timer or called directly. It shuts down only once EndNestedLoops reports
// that no loop is left; until then it arms another try.
void MainFrame::QuitNow() {
  // Cleared before the check, because QuitLater does nothing while a retry is armed; left set, the
  // chain of retries would end here.
  quit_armed_ = false;
  if (EndNestedLoops()) return QuitLater();
  quitting_ = true;
  ShutdownOnce();
  // Both flags are set by now, so closeEvent neither asks the user nor shuts down a second time.
  close();
}

void MainFrame::QuitLater() {
  // Marks the quit as decided, so a later close event does not ask the user again.
  quitting_ = true;
  if (std::exchange(quit_armed_, true)) return;  // one retry at a time, however often asked
  // The comparison is for equality, so a long wait is logged once and not at every further retry.
  if (++quit_retries_ == kQuitRetriesTold) {
    WriteJotlineText("quit: a dialog or event loop has not ended yet; the quit waits for it");
  }
  QTimer::singleShot(kQuitRetryMs, this, &MainFrame::QuitNow);
}

void MainFrame::ShutdownOnce() {
  // QuitNow shuts down and then closes the window, which leads here again. The flag is set before
  // the work starts, so a nested call returns as well.
  if (closing_) return;
  closing_ = true;
  // The sender thread calls into the engine, so it must have ended before the engine shuts down.
  connection_->FinishAckedSend();
  context_.engine.Shutdown();
  view_->Shutdown();
  // The flag is set only after OpenExternalWindow found a kit and got a window from it, so the
  // pointer needs no check of its own.
  if (burnkit_opened_) context_.burnkit->Release();
  if (imgfuse_opened_) context_.imgfuse->Release();
  burnkit_opened_ = imgfuse_opened_ = false;
}

void MainFrame::closeEvent(QCloseEvent* event) {
  // The user is asked only if no quit has been decided yet. Declining ignores the event, so the
  // window stays open with nothing shut down.
  if (!closing_ && !quitting_ && !RunCloseFlow()) {
    event->ignore();
    return;
  }
  // A dialog still open (of the download or FOTA window, say) runs its loop on the stack of a
  // window the shutdown deletes: the quit waits for it.
  if (EndNestedLoops()) {
    event->ignore();
    QuitLater();
    return;
  }
  ShutdownOnce();
  event->accept();
}

}  // namespace qn
