// The BLE update page, driven as a user would: a bridge emulator on a pseudo-terminal stands
// in for the dongle and the device, the port comes from the program folder's PortMap, and
// every step is a click or a report the engine sends.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <atomic>
#include <memory>

#include "imgfuse/start_down_dff.h"
#include "imgfuse/tests/fota_device.h"
#include "imgfuse/tests/fota_test_clocks.h"
#include "imgfuse/tt_combo_box.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/devices/tests/bridge_emulator.h"
#include "tracelens/capture/devices/tests/pty_pair.h"
#include "tracelens/ui/connect/scan_device_dialog.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

using ::qn::testing::BridgeEmulator;
using ::qn::testing::FlowingClock;
using ::qn::testing::FotaDevice;
using ::qn::testing::PtyPair;
using ::qn::testing::WriteFile;

constexpr int kPtyCom = 250;
constexpr std::uint8_t kDevice[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

// True when the device got the AT command `text` (with its CR LF), as command `from` or later.
bool Got(const FotaDevice& device, const std::string& text, std::size_t from = 0) {
  const std::vector<std::string> commands = device.Commands();
  return from <= commands.size() && std::find(commands.begin() + static_cast<std::ptrdiff_t>(from),
                                              commands.end(), text) != commands.end();
}

// A device that takes every SET,FOTA and answers each GET,FOTA with `status`.
FotaDevice::Script AnswersOkAndStatus(std::string status) {
  return [status](const std::string& command) -> std::vector<std::string> {
    if (command == "AT+QNBLE=GET,FOTA\r\n") return {status};
    if (command.starts_with("AT+QNBLE=SET,FOTA")) return {"OK"};
    return {};
  };
}

// Runs the event loop until `condition` holds, at most `ms`; a fatal failure when it never does.
// (Qt's QTRY macros only return from the function on a timeout: a gtest run would not see it.)
#define WAIT_UNTIL(condition, ms) \
  ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, ms)) << #condition

class FotaPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    WriteFile(dir_.Path() / "qnDownLoadCfg.ini",
              "[PortMap]\nCom" + std::to_string(kPtyCom) + "=" + pty_.slave_path() + "\n");
    page_ = std::make_unique<StartDownDff>(prompt_, nullptr, clock_);
    page_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
  }
  void TearDown() override { page_.reset(); }

  void SelectPtyPort() {
    const int index =
        page_->PortCombo()->findText(QString("COM%1").arg(kPtyCom), Qt::MatchStartsWith);
    ASSERT_GE(index, 0);
    page_->PortCombo()->setCurrentIndex(index);
  }
  void OpenPort() {
    SelectPtyPort();
    QTest::mouseClick(page_->OpenButton(), Qt::LeftButton);
    ASSERT_EQ(page_->OpenButton()->text().toStdString(), kClosePortText);
  }
  // Open, scan, pick the advertised device and connect; the emulator answers with
  // Connection Complete and the link-ready event.
  void Connect() {
    if (!page_->Engine().IsPortOpen()) {
      ASSERT_NO_FATAL_FAILURE(OpenPort());
    }
    QTest::mouseClick(page_->ScanButton(), Qt::LeftButton);
    CScanDeviceDlg* scan = page_->ScanDialog();
    ASSERT_TRUE(scan->isVisible());
    bridge_.SendAdvReport(0, kDevice, "QN7300-FOTA", -60);
    WAIT_UNTIL(scan->List()->rowCount() == 1, 3000);
    QTest::mouseClick(scan->List()->viewport(), Qt::LeftButton, {},
                      scan->List()->visualItemRect(scan->List()->item(0, 2)).center());
    scan->accept();  // "连接"
    EXPECT_FALSE(scan->isVisible());
    WAIT_UNTIL(page_->Engine().IsBleConnected(), 3000);
    WAIT_UNTIL(page_->StartButton()->isEnabled(), 3000);
  }
  std::string Log() const { return page_->LogEdit()->toPlainText().toStdString(); }

  ::qn::testing::TempDir dir_;
  ::qn::testing::ScopedEnv home_{"QN_HOME", dir_.Dir()};
  PtyPair pty_;
  BridgeEmulator bridge_{pty_, 8};
  FlowingClock clock_;  // the dialogue's pauses pass at once
  FotaDevice device_{bridge_, clock_};
  testing::ScriptedPrompt prompt_;
  std::unique_ptr<StartDownDff> page_;
};

TEST_F(FotaPageTest, ListsThePortsAndTheThreeBaudsWith921600Chosen) {
  QComboBox* bauds = page_->BaudCombo();
  ASSERT_EQ(bauds->count(), 3);
  EXPECT_EQ(bauds->itemText(0), "9600");
  EXPECT_EQ(bauds->itemText(1), "115200");
  EXPECT_EQ(bauds->itemText(2), "921600");
  EXPECT_EQ(bauds->currentText(), "921600");

  CTTComboBox* ports = page_->PortCombo();
  const int index = ports->findText(QString("COM%1").arg(kPtyCom), Qt::MatchStartsWith);
  ASSERT_GE(index, 0);
  EXPECT_EQ(ports->itemData(index, Qt::ToolTipRole).toString(), ports->itemText(index));
  EXPECT_GE(ports->currentIndex(), 0);  // the first port is chosen
}

TEST_F(FotaPageTest, UntouchedPageHasOnlyThePortToOpen) {
  EXPECT_EQ(page_->OpenButton()->text().toStdString(), kOpenPortText);
  EXPECT_TRUE(page_->OpenButton()->isEnabled());
  EXPECT_FALSE(page_->ScanButton()->isEnabled());
  EXPECT_FALSE(page_->DisconnectButton()->isEnabled());
  EXPECT_FALSE(page_->StartButton()->isEnabled());
  EXPECT_EQ(page_->TerminatorEdit()->text(), "++++");
  EXPECT_TRUE(page_->LogTimer()->isActive());
  EXPECT_EQ(page_->LogTimer()->interval(), 1000);
}

TEST_F(FotaPageTest, ButtonsFollowThePortAndTheConnection) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  EXPECT_TRUE(page_->ScanButton()->isEnabled());
  EXPECT_TRUE(page_->DisconnectButton()->isEnabled());
  EXPECT_TRUE(bridge_.Connected());

  QTest::mouseClick(page_->DisconnectButton(), Qt::LeftButton);
  WAIT_UNTIL(!page_->StartButton()->isEnabled(), 3000);
  EXPECT_TRUE(page_->ScanButton()->isEnabled());  // the port stays open
  EXPECT_EQ(page_->OpenButton()->text().toStdString(), kClosePortText);

  QTest::mouseClick(page_->OpenButton(), Qt::LeftButton);  // close
  EXPECT_EQ(page_->OpenButton()->text().toStdString(), kOpenPortText);
  EXPECT_FALSE(page_->ScanButton()->isEnabled());
  EXPECT_FALSE(page_->DisconnectButton()->isEnabled());
  EXPECT_FALSE(page_->StartButton()->isEnabled());
}

// The bridge unplugged: the page is back in its port-closed state.
TEST_F(FotaPageTest, LostPortShowsThePortClosed) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  pty_.CloseMaster();
  const QString closed = QString::fromUtf8(kOpenPortText);
  (void)QTest::qWaitFor([&] { return page_->OpenButton()->text() == closed; }, 3000);
  EXPECT_EQ(page_->OpenButton()->text().toStdString(), kOpenPortText);
  EXPECT_FALSE(page_->Engine().IsPortOpen());
  EXPECT_FALSE(page_->ScanButton()->isEnabled());
  EXPECT_FALSE(page_->DisconnectButton()->isEnabled());
  EXPECT_FALSE(page_->StartButton()->isEnabled());
}

// The engine's reports, one by one, as its threads would send them.
TEST_F(FotaPageTest, StartButtonFollowsEachReport) {
  ASSERT_NO_FATAL_FAILURE(OpenPort());
  struct Step {
    const char* name;
    std::function<void(StartDownDff&)> report;
    bool start_enabled;
  };
  const Step steps[] = {
      {"connection complete", [](StartDownDff& p) { p.OnBleEvent(BleEvent::kConnectionComplete); },
       false},
      {"link ready", [](StartDownDff& p) { p.OnBleEvent(BleEvent::kLinkReady); }, true},
      {"connection update", [](StartDownDff& p) { p.OnBleEvent(BleEvent::kConnectionUpdate); },
       true},
      {"update runs", [](StartDownDff& p) { p.OnFotaRunning(true); }, false},
      {"update ends", [](StartDownDff& p) { p.OnFotaRunning(false); }, true},
      {"disconnected", [](StartDownDff& p) { p.OnBleEvent(BleEvent::kDisconnected); }, false},
      {"link ready again", [](StartDownDff& p) { p.OnBleEvent(BleEvent::kLinkReady); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.report(*page_);
    QCoreApplication::processEvents();
    EXPECT_EQ(page_->StartButton()->isEnabled(), step.start_enabled);
  }
  QTest::mouseClick(page_->OpenButton(), Qt::LeftButton);  // close
  page_->OnFotaRunning(false);  // an update that ends after the port closed
  QCoreApplication::processEvents();
  EXPECT_FALSE(page_->StartButton()->isEnabled());
}

TEST_F(FotaPageTest, PageGoesWhileTheScanListIsShown) {
  ASSERT_NO_FATAL_FAILURE(OpenPort());
  QTest::mouseClick(page_->ScanButton(), Qt::LeftButton);
  ASSERT_TRUE(page_->ScanDialog()->isVisible());
  bridge_.SendAdvReport(0, kDevice, "QN7300-FOTA", -60);
  page_.reset();
  QCoreApplication::processEvents();  // the queued report finds no page and no list
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_NE(window->windowTitle(), QString::fromUtf8("枚举蓝牙设备"));  // it went with the page
  }
}

TEST_F(FotaPageTest, PortThatCannotOpenKeepsTheButton) {
  pty_.CloseMaster();
  WriteFile(dir_.Path() / "qnDownLoadCfg.ini", "[PortMap]\nCom251=/dev/null\n");
  page_->FillPortAndBaudLists();
  const int index = page_->PortCombo()->findText("COM251", Qt::MatchStartsWith);
  ASSERT_GE(index, 0);
  page_->PortCombo()->setCurrentIndex(index);
  QTest::mouseClick(page_->OpenButton(), Qt::LeftButton);
  EXPECT_EQ(page_->OpenButton()->text().toStdString(), kOpenPortText);
  EXPECT_FALSE(page_->ScanButton()->isEnabled());
  WAIT_UNTIL(Log().find("open /dev/null failed") != std::string::npos, 3000);
}

TEST_F(FotaPageTest, LogLinesReachTheBoxByTheTimerAlsoAfterTheSecondOpen) {
  ASSERT_NO_FATAL_FAILURE(OpenPort());
  QTest::mouseClick(page_->OpenButton(), Qt::LeftButton);  // close
  ASSERT_NO_FATAL_FAILURE(OpenPort());
  EXPECT_TRUE(page_->LogTimer()->isActive());
  page_->OnLogLine("10:00:00  Send pkt index:     1\r\n");
  page_->OnLogLine("10:00:00  Send pkt index:     2\r\n");
  QCoreApplication::processEvents();
  WAIT_UNTIL(Log().find("Send pkt index:     2") != std::string::npos, 3000);
  EXPECT_NE(Log().find("10:00:00  Send pkt index:     1\n10:00:00  Send pkt index:     2"),
            std::string::npos)
      << Log();
}

TEST_F(FotaPageTest, StartTellsWhatIsMissing) {
  QTest::mouseClick(page_->StartButton(), Qt::LeftButton);  // disabled: nothing happens
  ASSERT_NO_FATAL_FAILURE(OpenPort());
  page_->OnBleEvent(BleEvent::kLinkReady);  // enabled without a device: the engine refuses
  QCoreApplication::processEvents();
  QTest::mouseClick(page_->StartButton(), Qt::LeftButton);
  WAIT_UNTIL(prompt_.told.size() == 1u, 3000);
  EXPECT_EQ(prompt_.told[0], "NO BLE");

  ASSERT_NO_FATAL_FAILURE(Connect());
  QTest::mouseClick(page_->StartButton(), Qt::LeftButton);
  WAIT_UNTIL(prompt_.told.size() == 2u, 3000);
  EXPECT_EQ(prompt_.told[1], "fota file empty");
}

TEST_F(FotaPageTest, BrowsingShowsThePathAndTheFileSize) {
  WriteFile(dir_.Path() / "a.qnDelta", std::string(130, 'x'));
  prompt_.files.push_back((dir_.Path() / "a.qnDelta").string());
  QTest::mouseClick(page_->BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(page_->PathEdit()->text().toStdString(), (dir_.Path() / "a.qnDelta").string());
  EXPECT_EQ(page_->LengthEdit()->text(), "130");
  QTest::mouseClick(page_->BrowseButton(), Qt::LeftButton);  // cancelled: nothing changes
  EXPECT_EQ(page_->LengthEdit()->text(), "130");
}

// The transfer length starts as the file's size and can be changed: SET,FOTA announces the
// value typed; one that is not a positive number is refused with a message and nothing goes out.
TEST_F(FotaPageTest, TypedTransferLengthIsAnnouncedAndABadOneRefused) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  device_.SetResultOnEndQuery(0);
  device_.SetScript(AnswersOkAndStatus("+QNBLE:FOTA:1"));
  WriteFile(dir_.Path() / "a.qnDelta", std::string(130, '\x01'));
  prompt_.files.push_back((dir_.Path() / "a.qnDelta").string());
  QTest::mouseClick(page_->BrowseButton(), Qt::LeftButton);
  ASSERT_EQ(page_->LengthEdit()->text(), "130");
  const std::size_t sent = device_.Commands().size();
  for (const char* typed : {"0", "-130", "13O", "length"}) {
    SCOPED_TRACE(typed);
    page_->LengthEdit()->clear();
    QTest::keyClicks(page_->LengthEdit(), typed);
    prompt_.told.clear();
    QTest::mouseClick(page_->StartButton(), Qt::LeftButton);
    EXPECT_EQ(prompt_.told,
              std::vector<std::string>{"the transfer length must be a positive number"});
    EXPECT_TRUE(page_->StartButton()->isEnabled());
  }
  EXPECT_EQ(device_.Commands().size(), sent);

  page_->LengthEdit()->clear();
  QTest::keyClicks(page_->LengthEdit(), "200");
  QTest::mouseClick(page_->StartButton(), Qt::LeftButton);
  WAIT_UNTIL(Got(device_, "AT+QNBLE=SET,FOTA,200\r\n", sent), 5000);
  WAIT_UNTIL(page_->StartButton()->isEnabled(), 10000);  // the update ended
  EXPECT_FALSE(Got(device_, "AT+QNBLE=SET,FOTA,130\r\n", sent));
}

// The whole update of a 130-byte file against a scripted device whose first status is a
// failure: the page asks "fota fail, fota again" on its own thread and hands the answer back.
// No gives up; Yes starts again, and the second status (1) brings UPDATE.
TEST_F(FotaPageTest, FailedStatusQuestionIsAnsweredFromThePage) {
  struct Case {
    const char* name;
    PromptAnswer answer;
    const char* must_send;
    const char* must_not_send;
  };
  const Case cases[] = {
      {"no gives up", PromptAnswer::kNo, "AT+QNBLE=SET,FOTA,GIVEUP\r\n",
       "AT+QNBLE=SET,FOTA,UPDATE\r\n"},
      {"yes starts again", PromptAnswer::kYes, "AT+QNBLE=SET,FOTA,UPDATE\r\n",
       "AT+QNBLE=SET,FOTA,GIVEUP\r\n"},
  };
  ASSERT_NO_FATAL_FAILURE(Connect());
  WriteFile(dir_.Path() / "a.qnDelta", std::string(130, '\x01'));
  device_.SetResultOnEndQuery(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto polls = std::make_shared<std::atomic<int>>(0);
    device_.SetScript([polls](const std::string& command) -> std::vector<std::string> {
      if (command == "AT+QNBLE=GET,FOTA\r\n") {
        return {++*polls == 1 ? "+QNBLE:FOTA:3" : "+QNBLE:FOTA:1"};
      }
      if (command.starts_with("AT+QNBLE=SET,FOTA")) return {"OK"};
      return {};
    });
    const std::size_t asked = prompt_.questions.size();
    const std::size_t sent = device_.Commands().size();
    prompt_.answers.push_back(c.answer);
    prompt_.files.push_back((dir_.Path() / "a.qnDelta").string());
    QTest::mouseClick(page_->BrowseButton(), Qt::LeftButton);
    QTest::mouseClick(page_->StartButton(), Qt::LeftButton);
    EXPECT_FALSE(page_->StartButton()->isEnabled());

    WAIT_UNTIL(Got(device_, c.must_send, sent), 10000);
    WAIT_UNTIL(page_->StartButton()->isEnabled(), 10000);  // the update ended
    ASSERT_EQ(prompt_.questions.size(), asked + 1);
    EXPECT_EQ(prompt_.questions.back(), "fota fail, fota again");
    EXPECT_FALSE(Got(device_, c.must_not_send, sent));
    EXPECT_EQ(page_->ProgressBar()->value(), 100);
    EXPECT_TRUE(page_->ProgressText()->text().startsWith("100%    130/130"))
        << page_->ProgressText()->text().toStdString();
    WAIT_UNTIL(page_->LogEdit()->toPlainText().contains("Translate Successful"), 3000);
  }
}

// A prompt whose Yes/No question ends the page while the box is open, as the viewer's end
// would release the dialog from inside the box's event loop.
class ReleasingPrompt final : public UserPrompt {
 public:
  std::unique_ptr<StartDownDff>* page = nullptr;
  int asked = 0;
  PromptAnswer Ask(const std::string&, PromptButtons) override {
    ++asked;
    page->reset();
    return PromptAnswer::kYes;
  }
  void Tell(const std::string&) override {}
  void TellError(const std::string&) override {}
  std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&,
                                            const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&,
                                            const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

TEST_F(FotaPageTest, PageReleasedWhileItsQuestionIsOpen) {
  page_.reset();
  ReleasingPrompt prompt;
  prompt.page = &page_;
  page_ = std::make_unique<StartDownDff>(prompt, nullptr, clock_);
  ASSERT_NO_FATAL_FAILURE(Connect());
  device_.SetResultOnEndQuery(0);
  device_.SetScript(AnswersOkAndStatus("+QNBLE:FOTA:3"));
  const std::filesystem::path file = dir_.Path() / "a.qnDelta";
  WriteFile(file, std::string(130, '\x01'));
  page_->PathEdit()->setText(QString::fromStdString(file.string()));
  QTest::mouseClick(page_->StartButton(), Qt::LeftButton);
  WAIT_UNTIL(page_ == nullptr, 10000);
  EXPECT_EQ(prompt.asked, 1);
  // The worker stopped with the dialogue open: the device leaves its update mode.
  WAIT_UNTIL(Got(device_, "AT+QNBLE=SET,FOTA,GIVEUP\r\n"), 3000);
  EXPECT_FALSE(Got(device_, "AT+QNBLE=SET,FOTA,AGAIN\r\n"));
}

// A running update, then the page goes (the dialog is released): the worker stops, the
// device is told to give up, the link is cleared and the port closes, all within bounds.
TEST_F(FotaPageTest, ClosingDuringATransferStopsItCleanly) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  device_.SetScript([](const std::string& command) -> std::vector<std::string> {
    if (command.starts_with("AT+QNBLE=SET,FOTA")) return {"OK"};
    return {};
  });
  WriteFile(dir_.Path() / "big.qnDelta", std::string(64 * 400, '\x5A'));
  prompt_.files.push_back((dir_.Path() / "big.qnDelta").string());
  QTest::mouseClick(page_->BrowseButton(), Qt::LeftButton);
  QTest::mouseClick(page_->StartButton(), Qt::LeftButton);
  EXPECT_FALSE(page_->StartButton()->isEnabled());
  WAIT_UNTIL(Got(device_, "AT+QNBLE=SET,FOTA,25600\r\n"), 3000);
  // Data packets (kind 01 to handle 0x0028) are flowing.
  WAIT_UNTIL(page_->ProgressBar()->value() > 0, 5000);
  EXPECT_TRUE(page_->Engine().IsFotaRunning());

  const auto before = std::chrono::steady_clock::now();
  page_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  WAIT_UNTIL(Got(device_, "AT+QNBLE=SET,FOTA,GIVEUP\r\n"), 3000);
}

}  // namespace
}  // namespace qn
