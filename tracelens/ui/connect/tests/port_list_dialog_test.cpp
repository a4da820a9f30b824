// The port dialog driven offscreen as a user would, over a fake port list: shown, touched or
// not, ended with OK, Cancel or the window's close; the shared configuration file read back.
#include "tracelens/ui/connect/port_list_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/devices/tests/bridge_emulator.h"
#include "tracelens/capture/devices/tests/pty_pair.h"
#include "tracelens/ui/connect/scan_device_dialog.h"

namespace qn {
namespace {

// Gives each test its own temporary configuration file, a prompt that records its messages and a
// port list that counts how often it is asked for. The tests call the dialog's methods or click
// its widgets, then read the file back.
class PortDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "port_list_dialog_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

  // A new object on the same path for every call, so a test reads what reached the file and not a
  // value held by the dialog's own copy.
  IniFile Config() const { return IniFile(temp_.Path() / "qnDownLoadCfg.ini"); }
  std::string Read(const char* section, const char* key) const {
    // The default tells a key that was never written from one with a real value.
    return Config().GetString(section, key, "<none>");
  }
  // Stands in for the message box, which would wait for a click that no test makes.
  DialogPrompt Recorder() {
    return [this](QWidget*, const QString& text) { messages_.push_back(text.toStdString()); };
  }
  PortListSetup Setup(std::vector<PortEntry> ports, int show_ble = 0) {
    PortListSetup setup;
    setup.show_ble = show_ble;
    // The list is captured by value, so the source stays usable after Setup has returned. The
    // count shows how often the dialog asked.
    setup.ports = [this, ports] {
      ++port_asks_;
      return ports;
    };
    return setup;
  }

  static inline QApplication* app_ = nullptr;
  testing::TempDir temp_;
  std::vector<std::string> messages_;
  int port_asks_ = 0;
};

// The numbers are deliberately not ascending: index 0 is COM100 and index 1 is COM7, so a dialog
// that sorted its list would fail the tests below.
const std::vector<PortEntry> kThreePorts = {
    {100, "COM100 FT232R (/dev/ttyUSB0)"}, {7, "COM7"}, {200, "COM200 modem (/dev/ttyACM0)"}};

TEST_F(PortDialogTest, OkUntouchedWritesTheFirstPortWithItsServerPort) {
  CPortListDlg dialog(Setup(kThreePorts), Config(), nullptr, Recorder());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Port Select");
  EXPECT_EQ(dialog.PortCombo()->count(), 3);
  EXPECT_EQ(dialog.PortCombo()->currentText(), "COM100 FT232R (/dev/ttyUSB0)");

  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetComNo(), 100);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Read("DevInfo", "ComNo"), "100");
  // 23323 + 100.
  EXPECT_EQ(Read("serverInfor", "serverPort"), "23423");
  EXPECT_EQ(Read("DevInfo", "PortName"), "Com100");
  // The speed is written although its combo was never shown.
  EXPECT_EQ(Read("DevInfo", "Baut"), "921600");
  EXPECT_EQ(Read("DevInfo", "BLE"), "0");
}

TEST_F(PortDialogTest, CancelAfterChoosingComSevenWritesItsKeys) {
  CPortListDlg dialog(Setup(kThreePorts), Config(), nullptr, Recorder());
  dialog.show();
  dialog.PortCombo()->setCurrentIndex(1);
  // Cancel passes through done() like OK does, so the keys are written while the result stays
  // Rejected.
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(Read("DevInfo", "ComNo"), "7");
  // 23323 + 7.
  EXPECT_EQ(Read("serverInfor", "serverPort"), "23330");
  EXPECT_EQ(Read("DevInfo", "PortName"), "Com7");
}

TEST_F(PortDialogTest, WithoutPortsOkAsksForOneAndNothingIsWritten) {
  CPortListDlg dialog(Setup({}), Config(), nullptr, Recorder());
  dialog.show();
  dialog.accept();
  // The refused OK left the dialog open, with one prompt recorded.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(messages_, std::vector<std::string>{"please select port"});
  // Closing a visible dialog rejects it, which runs done(). The choice still has number -1, so the
  // file gets no key.
  dialog.close();
  EXPECT_EQ(Read("DevInfo", "ComNo"), "<none>");
  EXPECT_EQ(Read("serverInfor", "serverPort"), "<none>");
}

TEST_F(PortDialogTest, ShowBleDecidesTheBleControls) {
  for (int show_ble : {0, 1}) {
    SCOPED_TRACE(show_ble);
    CPortListDlg dialog(Setup(kThreePorts, show_ble), Config(), nullptr, Recorder());
    // isVisible() is true only for a child whose window is shown, so the dialog must be shown
    // before the controls are checked.
    dialog.show();
    EXPECT_EQ(dialog.BleCheck()->isVisible(), show_ble == 1);
    EXPECT_EQ(dialog.BaudCombo()->isVisible(), show_ble == 1);
    EXPECT_EQ(dialog.ScanButton()->isVisible(), show_ble == 1);
    // Holds in both passes: the button waits for the BLE box to be ticked, not just for the
    // controls to be shown.
    EXPECT_FALSE(dialog.ScanButton()->isEnabled());
    if (show_ble == 1) {
      QTest::mouseClick(dialog.BleCheck(), Qt::LeftButton);
      EXPECT_TRUE(dialog.ScanButton()->isEnabled());
      dialog.BaudCombo()->setCurrentText("115200");
    }
    dialog.accept();
    // Both passes write to the same file, and the second replaces the values of the first.
    EXPECT_EQ(Read("DevInfo", "BLE"), show_ble == 1 ? "1" : "0");
    EXPECT_EQ(Read("DevInfo", "Baut"), show_ble == 1 ? "115200" : "921600");
  }
}

TEST_F(PortDialogTest, FreshAsksAgainAndKeepsThreeBaudRates) {
  CPortListDlg dialog(Setup(kThreePorts, 1), Config(), nullptr, Recorder());
  dialog.show();
  // Moves away from the default speed, so the last check can tell that Fresh put it back.
  dialog.BaudCombo()->setCurrentIndex(0);
  QTest::mouseClick(dialog.FreshButton(), Qt::LeftButton);
  QTest::mouseClick(dialog.FreshButton(), Qt::LeftButton);
  // Once at opening and once for each click.
  EXPECT_EQ(port_asks_, 3);
  // Three and not nine: the old entries are cleared before the new ones go in.
  EXPECT_EQ(dialog.PortCombo()->count(), 3);
  ASSERT_EQ(dialog.BaudCombo()->count(), 3);
  EXPECT_EQ(dialog.BaudCombo()->itemText(0), "9600");
  EXPECT_EQ(dialog.BaudCombo()->itemText(1), "115200");
  EXPECT_EQ(dialog.BaudCombo()->currentText(), "921600");
}

TEST_F(PortDialogTest, StoreNoteOnlyInTheViewersMode) {
  struct Case {
    int mode;
    StoreOptions store;
    const char* note;  // nullptr: hidden
  } const cases[] = {
      {1, {50, 1440, 100, 1, 0}, "下载方式：循环下载, 单个文件大小:50MB,文件数:100。"},
      {1, {50, 1440, 8, 1, 1}, "下载方式：循环下载, 保存方式: 压缩, 文件数:8。"},
      {1, {50, 1440, 8, 0, 1}, ""},
      {0, {50, 1440, 100, 1, 0}, nullptr},
  };
  for (const Case& c : cases) {
    PortListSetup setup = Setup(kThreePorts);
    setup.mode = c.mode;
    setup.store = c.store;
    CPortListDlg dialog(setup, Config(), nullptr, Recorder());
    dialog.show();
    EXPECT_EQ(dialog.StoreNote()->isVisible(), c.note != nullptr);
    if (c.note) {
      EXPECT_EQ(dialog.StoreNote()->text().toStdString(), c.note);
    }
  }
}

// Runs the whole scan path over a pseudo terminal: the emulator plays the bridge on one end, and
// the dialog opens the other end as its serial port.
TEST_F(PortDialogTest, ScanConnectsTheChosenDeviceAndLinkReadyEndsWithThatPort) {
  testing::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  testing::BridgeEmulator bridge(pty, 4);
  PortListSetup setup = Setup(kThreePorts, 1);
  setup.port_path = [&pty](int number) {
    // Only COM7 leads to the terminal, so the scan can open the bridge only if it used the
    // selected port and not the first one.
    return number == 7 ? std::optional<std::string>(pty.slave_path()) : std::nullopt;
  };
  CPortListDlg dialog(setup, Config(), nullptr, Recorder());
  dialog.show();
  QTest::mouseClick(dialog.BleCheck(), Qt::LeftButton);
  dialog.PortCombo()->setCurrentIndex(1);  // COM7
  QTest::mouseClick(dialog.ScanButton(), Qt::LeftButton);
  ASSERT_TRUE(dialog.BridgeOpen());
  ASSERT_TRUE(dialog.ScanDialog()->isVisible());
  // Clear White List (0x2010) and Disconnect (0x0406) reach the bridge first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.Commands().size() >= 2; }, 3000));
  EXPECT_EQ(bridge.Commands()[0][2], 0x10);  // after 00 01, the opcode little-endian
  EXPECT_EQ(bridge.Commands()[0][3], 0x20);

  const std::uint8_t address[6] = {1, 2, 3, 4, 5, 6};
  bridge.SendAdvReport(0, address, "QN-MODEM", -40);
  // Same address with another signal strength: an update of the known device, not a second row.
  bridge.SendAdvReport(0, address, "QN-MODEM", -42);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ScanDialog()->List()->rowCount() == 1; }, 3000));
  // Leaves time for the second report, so that the count of 1 is not merely read too early.
  QTest::qWait(50);
  EXPECT_EQ(dialog.ScanDialog()->List()->rowCount(), 1);
  dialog.ScanDialog()->ClickRow(0);
  // Sends the connection request through DeviceChosen. The emulator's link-ready report then ends
  // the port dialog, which is why the test waits for it to hide without calling its accept().
  dialog.ScanDialog()->accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 3000));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetComNo(), 7);
  EXPECT_TRUE(dialog.BleLink());
  EXPECT_TRUE(bridge.Connected());
  // The serial port is closed when the dialog ends, while the emulator still counts the device as
  // connected.
  EXPECT_FALSE(dialog.BridgeOpen());
  EXPECT_EQ(Read("DevInfo", "ComNo"), "7");
  EXPECT_EQ(Read("DevInfo", "BLE"), "1");
}

TEST_F(PortDialogTest, ScanWithoutADeviceForThePortOpensNothing) {
  PortListSetup setup = Setup(kThreePorts, 1);
  // The lookup succeeds here and the open fails, so this covers the return after Open and not the
  // one for a missing path.
  setup.port_path = [](int) { return std::optional<std::string>("/dev/qn-no-such-tty"); };
  CPortListDlg dialog(setup, Config(), nullptr, Recorder());
  dialog.show();
  QTest::mouseClick(dialog.BleCheck(), Qt::LeftButton);
  QTest::mouseClick(dialog.ScanButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.BridgeOpen());
  EXPECT_FALSE(dialog.ScanDialog()->isVisible());
  EXPECT_FALSE(dialog.BleLink());  // the option alone does not make a BLE link
  // A port that does not open is passed over without a prompt.
  EXPECT_TRUE(messages_.empty());
}

TEST(PortEntries, EnumeratedPortsFirstAndEachNumberOnce) {
  const std::vector<PortEntry> entries =
      MakePortEntries({100, 200, 100}, {{100, "FT232R (/dev/ttyUSB0)"}}, {101, 100, 200});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].text, "COM100 FT232R (/dev/ttyUSB0)");
  EXPECT_EQ(entries[1].text, "COM200");
  EXPECT_EQ(entries[2].number, 101);
  EXPECT_EQ(entries[2].text, "COM101");
}

}  // namespace
}  // namespace qn
