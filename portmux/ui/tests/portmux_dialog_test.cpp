// The trace server's windows, offscreen, over a real server on a simulated modem.
#include "portmux/ui/portmux_dialog.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/about/tests/about_probe.h"
#include "platform/tests/test_support.h"
#include "testkit/relay_client.h"
#include "testkit/sim_modem.h"

namespace qn::portmux {
namespace {

// Drives the dialogs through their own widgets and checks what the tables, menus and ini file hold
// afterwards. Start writes an ini for one COM number, loads the settings from it and builds the
// main dialog, whose server listens on 23323 plus that number; relay clients then connect to it
// over loopback. Results that arrive later are awaited with WaitFor, which runs the Qt event loop
// on the test's own thread. A test has to call Start before it uses dialog_ or ini_, while the
// AddNewPortTest cases build a CAddNewPort directly and never call it.
template <typename Pred>
bool WaitFor(Pred pred) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    // A condition that stays false ends the wait after five seconds, so the test fails instead of
    // hanging.
    if (timer.elapsed() > 5000) return false;
    // A plain sleep would not do: widgets change only when this thread handles events. The call
    // returns early when nothing is pending, so the loop polls.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A cell that has no item yet reads as an empty string, so conditions may poll a row before it
// exists.
QString Cell(QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text() : QString();
}

// Waits until a row of the App Log page holds `line`.
bool WaitLogLine(QTableWidget* table, const QString& line) {
  // Every row is scanned again on each poll, because the line's position is not known beforehand;
  // the whole text of column 1 has to match.
  return WaitFor([&] {
    for (int row = 0; row < table->rowCount(); ++row)
      if (Cell(table, row, 1) == line) return true;
    return false;
  });
}

class PortmuxDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for its whole life, so these must outlive
    // this function.
    static int argc = 1;
    static char name[] = "portmux_ui_tests";
    static char* argv[] = {name, nullptr};
    // Runs once for each suite, AddNewPortTest included. The check keeps a second application from
    // being created beside a living one.
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  // Deleted before the leak check, so that the font caches it holds are released.
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static inline QApplication* app_ = nullptr;
  // Each test its own COM number, so parallel runs never share a server port.
  // `tray`: whether the desktop shows tray icons; nullopt asks the (offscreen) desktop.
  void Start(int com_no, std::optional<bool> tray = std::nullopt) {
    ASSERT_TRUE(modem_.Ok());
    // The process id keeps the folders of test programs running at the same time apart.
    home_ = std::filesystem::temp_directory_path() /
            ("portmux_ui_" + std::to_string(com_no) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    // Set before the settings are loaded and the dialog is built, so that both run with this
    // test's folder in QN_HOME.
    home_env_ = std::make_unique<qn::testing::ScopedEnv>("QN_HOME", home_.string());
    // COM 7301, for example, gives port 30624.
    server_port_ = 23323 + com_no;
    // The unnamed stream is closed at the end of this statement, so the file is complete when
    // IniFile opens it below. The PortMap entry leads the COM number to the simulated modem's
    // device path.
    std::ofstream(home_ / kIniFileName)
        << "[serverInfor]\nserverPort=" << server_port_ << "\n[DevInfo]\nComNo=" << com_no
        << "\nBaut=921600\nPortName=SimModem\n[PortMap]\nCom" << com_no << "="
        << modem_.DevicePath() << "\n";
    ini_ = std::make_unique<IniFile>(home_ / kIniFileName);
    std::vector<std::string> refusals;
    dialog_ = std::make_unique<CPortmuxDlg>(PortmuxSettings::Load(*ini_, refusals), *ini_, tray);
    ASSERT_EQ(refusals, std::vector<std::string>{});
  }
  void TearDown() override {
    // The dialog goes first, while its folder, its ini and the modem still exist; the other
    // members are destroyed only after TearDown.
    dialog_.reset();
    // The application log's writer may still be appending there; what it leaves is let be.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  testkit::SimModem modem_;
  std::filesystem::path home_;
  std::unique_ptr<qn::testing::ScopedEnv> home_env_;
  int server_port_ = 0;
  std::unique_ptr<IniFile> ini_;
  std::unique_ptr<CPortmuxDlg> dialog_;
};

TEST_F(PortmuxDialogTest, PagesAreStateActiveClientAndAppLog) {
  Start(7301);
  ASSERT_EQ(dialog_->tabs()->count(), 3);
  EXPECT_EQ(dialog_->tabs()->tabText(0), "State");
  EXPECT_EQ(dialog_->tabs()->tabText(1), "Active Client");
  EXPECT_EQ(dialog_->tabs()->tabText(2), "App Log");
}

// The window's About item opens the About box of the program.
TEST_F(PortmuxDialogTest, AboutItemShowsTheAboutBox) {
  Start(7312);
  testing::ExpectAboutItemShowsTheAboutBox(*dialog_, "Portmux");
}

TEST_F(PortmuxDialogTest, StatePageShowsThePortAndThatItIsConnected) {
  Start(7302);
  QTableWidget* table = dialog_->state_table();
  // The port opens some time after construction. Once column 3 says "connect", the other cells of
  // the row can be read without waiting.
  ASSERT_TRUE(WaitFor([&] { return Cell(table, 0, 3) == "connect"; }));
  EXPECT_EQ(Cell(table, 0, 0), "SimModem");
  EXPECT_EQ(Cell(table, 0, 1), "Com7302");
  EXPECT_EQ(Cell(table, 0, 2), "921600");
}

// A modem that vanishes mid-stream is told on the App Log page and the State page.
TEST_F(PortmuxDialogTest, VanishedModemIsLoggedAndTheStatePageShowsDisconnect) {
  Start(7313);
  QTableWidget* state = dialog_->state_table();
  // The port has to be open before the unplugging, or there would be no connection to lose.
  ASSERT_TRUE(WaitFor([&] { return Cell(state, 0, 3) == "connect"; }));
  modem_.Unplug();
  EXPECT_TRUE(WaitLogLine(dialog_->log_table(), "close port 7313 success"));
  EXPECT_TRUE(WaitFor([&] { return Cell(state, 0, 3) == "disconnect"; }));
}

TEST_F(PortmuxDialogTest, ClientsAreListedAndTheLastOneToLeaveEndsTheDialog) {
  Start(7303);
  // Attached before the client connects, so an end of the dialog at any later moment is recorded.
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  testkit::RelayClient client;
  ASSERT_TRUE(client.Connect(std::uint16_t(server_port_), "viewer"));
  QTableWidget* table = dialog_->client_table();
  // A successful Connect does not mean the page has its row yet.
  ASSERT_TRUE(WaitFor([&] { return table->rowCount() == 1; }));
  EXPECT_EQ(Cell(table, 0, 0), "viewer");
  EXPECT_EQ(Cell(table, 0, 1), "127.0.0.1");
  EXPECT_EQ(Cell(table, 0, 2), "SimModem");
  EXPECT_EQ(Cell(table, 0, 3), " Get All Log");
  EXPECT_TRUE(finished.isEmpty());
  client.Close();
  ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }));
  EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(PortmuxDialogTest, AppLogNumbersLinesHidesMarkedOnesAndClears) {
  Start(7304);
  QTableWidget* table = dialog_->log_table();
  // Removes what start-up has logged, so that the row count below covers this test's lines.
  dialog_->OnClearAllLogs();
  dialog_->AddLogLine("first");
  // A line containing ***### gets no row: three lines are added and two are shown.
  dialog_->AddLogLine("hidden ***### line");
  dialog_->AddLogLine("second");
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(Cell(table, 0, 1), "first");
  EXPECT_EQ(Cell(table, 1, 1), "second");
  // Only the difference is checked, so the numbering may start anywhere; the hidden line uses up
  // no number.
  EXPECT_EQ(Cell(table, 1, 0).toInt(), Cell(table, 0, 0).toInt() + 1);
  dialog_->OnClearAllLogs();
  EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(PortmuxDialogTest, RelayLinesReachTheAppLog) {
  Start(7305);
  testkit::RelayClient client;
  ASSERT_TRUE(client.Connect(std::uint16_t(server_port_), "viewer"));
  EXPECT_TRUE(WaitLogLine(dialog_->log_table(), "client \"viewer\" arrived"));
}

TEST_F(PortmuxDialogTest, AppLogSaysWhereTheServerListens) {
  Start(7310);
  EXPECT_TRUE(WaitLogLine(dialog_->log_table(),
                          QString("listening on 127.0.0.1:%1").arg(server_port_)));
  EXPECT_EQ(dialog_->listen_error(), nullptr);
}

TEST_F(PortmuxDialogTest, PortThatCannotBeListenedOnIsShown) {
  const int holder = socket(AF_INET, SOCK_STREAM, 0);  // another program holds the port
  ASSERT_GE(holder, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Has to equal the port Start derives from 7311, which is 30634, and the holder must be
  // listening before Start runs.
  addr.sin_port = htons(23323 + 7311);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  Start(7311);
  ASSERT_NE(dialog_->listen_error(), nullptr);
  // The test shows no window itself, so the notice must have come up while the dialog was being
  // built.
  EXPECT_TRUE(dialog_->listen_error()->isVisible());
  EXPECT_TRUE(dialog_->listen_error()->text().startsWith("cannot listen on serverPort 30634"));
  // The dialog is destroyed before the holder lets go, so the port stays taken for the dialog's
  // whole life.
  dialog_.reset();
  close(holder);
}

TEST_F(PortmuxDialogTest, ParseCheckSumIsCheckedByTheSettingAndFlipsIt) {
  Start(7306);
  QAction* action = dialog_->parse_crc_action();
  // Start writes no ParseInfo section, so this is the default: checked. Each trigger below flips
  // the mark and stores "0" or "1" in the ini.
  EXPECT_TRUE(action->isChecked());
  action->trigger();
  EXPECT_FALSE(action->isChecked());
  EXPECT_EQ(ini_->GetString("ParseInfo", "ParseCrc", ""), "0");
  action->trigger();
  EXPECT_TRUE(action->isChecked());
  EXPECT_EQ(ini_->GetString("ParseInfo", "ParseCrc", ""), "1");
}

TEST_F(PortmuxDialogTest, CloseBoxHidesTheWindowAndTheServerRunsOn) {
  Start(7307, /*tray=*/true);
  dialog_->show();
  dialog_->close();
  EXPECT_FALSE(dialog_->isVisible());
  // A client that connects after the window is hidden shows that the server still accepts.
  testkit::RelayClient client;
  EXPECT_TRUE(client.Connect(std::uint16_t(server_port_), "late"));
}

// A hidden window without a tray icon could never be shown again.
TEST_F(PortmuxDialogTest, WithoutATrayTheCloseBoxEndsTheProgram) {
  Start(7309, /*tray=*/false);
  EXPECT_FALSE(dialog_->HasTray());
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  dialog_->show();
  dialog_->close();
  // Read without running the event loop, so close() itself has to emit the signal, and exactly
  // once.
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.front().front().toInt(), QDialog::Rejected);  // as the tray's Exit
}

// Opens `window`'s context menu as a right click on its background does, chooses `item` there
// and returns the texts the menu showed (a separator shows as an empty text).
QStringList ChooseInContextMenu(QWidget& window, const QString& item) {
  QStringList shown;
  // Queued before the event is sent, because sendEvent returns only when the menu is done: the
  // timer fires in the menu's own event loop. The lambda refers to locals, so it must run before
  // this function returns.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      shown << action->text();
      if (action->text() == item) chosen = action;
    }
    // An open menu would keep sendEvent from returning, so it is closed when the item is missing;
    // the collected texts are still returned.
    if (!chosen) {
      menu->close();
      return;
    }
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  const QPoint corner(2, 2);
  QContextMenuEvent right_click(QContextMenuEvent::Mouse, corner, window.mapToGlobal(corner));
  QApplication::sendEvent(&window, &right_click);
  return shown;
}

// Without a tray the tray's items would be out of reach: the window's menu offers them.
TEST_F(PortmuxDialogTest, WithoutATrayTheWindowMenuSwitchesParseCrcClearsTheLogAndExits) {
  Start(7313, /*tray=*/false);
  dialog_->show();
  // The window must be on screen before a popup is opened over it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  // This call also triggers the item, hence the "0" below. The blank between two bars is the
  // separator.
  EXPECT_EQ(ChooseInContextMenu(*dialog_, "Parse CheckSum").join(" | ").toStdString(),
            "关于 Portmux(&A)... |  | Parse CheckSum | Clear All Logs | Exit");
  EXPECT_EQ(ini_->GetString("ParseInfo", "ParseCrc", ""), "0");
  EXPECT_FALSE(dialog_->parse_crc_action()->isChecked());

  dialog_->AddLogLine("a line");
  // Not compared with 1, since the server's own lines may be on the page too.
  ASSERT_GT(dialog_->log_table()->rowCount(), 0);
  ChooseInContextMenu(*dialog_, "Clear All Logs");
  EXPECT_EQ(dialog_->log_table()->rowCount(), 0);

  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  ChooseInContextMenu(*dialog_, "Exit");
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.front().front().toInt(), QDialog::Rejected);
}

TEST_F(PortmuxDialogTest, ModifySavesThePortAndTheStatePageShowsIt) {
  Start(7308);
  // The COM number stays the same while speed and label change. Cells and ini are read at once, so
  // the call must update them before it returns; only the connection state is awaited.
  dialog_->ApplyPortChoice({7308, 115200, "Other"});
  QTableWidget* table = dialog_->state_table();
  EXPECT_EQ(Cell(table, 0, 0), "Other");
  EXPECT_EQ(Cell(table, 0, 1), "Com7308");
  EXPECT_EQ(Cell(table, 0, 2), "115200");
  EXPECT_EQ(ini_->GetString("DevInfo", "Baut", ""), "115200");
  EXPECT_EQ(ini_->GetString("DevInfo", "ComNo", ""), "7308");
  EXPECT_EQ(ini_->GetString("DevInfo", "PortName", ""), "Other");
  EXPECT_TRUE(WaitFor([&] { return Cell(table, 0, 3) == "connect"; }));
}

// Borrows the application and the simulated modem. Without Start, dialog_ is null and home_ is
// empty, which TearDown tolerates.
class AddNewPortTest : public PortmuxDialogTest {};

TEST_F(AddNewPortTest, TypedPortWithoutSelectionIsTaken) {
  CAddNewPort dialog(PortmuxSettings{}, PortCatalogue());
  EXPECT_EQ(dialog.baud_combo()->currentText(), "921600");
  // With no current row, only the typed text can supply the port.
  dialog.port_list()->setCurrentRow(-1);
  dialog.port_edit()->setText("COM12");
  dialog.label_edit()->setText("bench modem");
  dialog.baud_combo()->setCurrentIndex(2);
  dialog.OnOkClicked();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Choice().ComNo, 12);
  EXPECT_EQ(dialog.Choice().Baut, 115200);
  EXPECT_EQ(dialog.Choice().PortName, "bench modem");
}

// Driven as a user would: the dialog is shown, the port list takes the focus (and with it a
// current row), and OK is pressed without touching anything.
TEST_F(AddNewPortTest, ShowAndOkChangesNothing) {
  ASSERT_TRUE(modem_.Ok());
  PortmuxSettings current;
  current.ComNo = 7;
  current.PortName = "bench";
  current.Baut = 115200;
  // The one mapped port, Com950, differs from the current COM 7, so a row that became current
  // merely through focus would show up as a wrong choice.
  CAddNewPort dialog(current, PortCatalogue({{"Com950", modem_.DevicePath()}}));
  ASSERT_GE(dialog.port_list()->count(), 1);
  dialog.show();
  // Focus reaches a widget only in the active window.
  QApplication::setActiveWindow(&dialog);
  dialog.port_list()->setFocus();
  QCoreApplication::processEvents();
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Choice().ComNo, 7);
  EXPECT_EQ(dialog.Choice().Baut, 115200);
  EXPECT_EQ(dialog.Choice().PortName, "bench");
}

// Selecting a listed port fills the fields; a port typed after that is the one taken.
TEST_F(AddNewPortTest, SelectedPortFillsTheFieldsAndTypedTextWins) {
  ASSERT_TRUE(modem_.Ok());
  CAddNewPort dialog(PortmuxSettings{}, PortCatalogue({{"Com950", modem_.DevicePath()}}));
  // The trailing space ends the number, so an entry such as COM9501 would not match.
  const QList<QListWidgetItem*> items =
      dialog.port_list()->findItems("COM950 ", Qt::MatchStartsWith);
  ASSERT_EQ(items.size(), 1);
  dialog.port_list()->setCurrentItem(items.front());
  EXPECT_EQ(dialog.port_edit()->text(), "COM950");
  EXPECT_EQ(dialog.label_edit()->text().toStdString(), modem_.DevicePath());
  dialog.OnOkClicked();
  EXPECT_EQ(dialog.Choice().ComNo, 950);
  // The row of COM950 is still selected here, yet the edited text decides: 12, not 950. Accepting
  // only hides a dialog, so OK can be pressed on it again.
  dialog.port_edit()->setText("COM12");
  dialog.OnOkClicked();
  EXPECT_EQ(dialog.Choice().ComNo, 12);
}

TEST_F(AddNewPortTest, PortTextWithoutComIsRefused) {
  CAddNewPort dialog(PortmuxSettings{}, PortCatalogue());
  dialog.port_list()->setCurrentRow(-1);
  // A bare number lacks the COM prefix that "COM12" has, so it is refused with an error and the
  // dialog is not accepted.
  dialog.port_edit()->setText("12");
  dialog.OnOkClicked();
  EXPECT_EQ(dialog.Error(), "the port is error");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace qn::portmux
