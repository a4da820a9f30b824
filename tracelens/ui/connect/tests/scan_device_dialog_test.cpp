// Advertising reports built by hand from their layout, parsed; the scan dialog fed from
// another thread as the bridge's reader would, driven by clicks.
#include "tracelens/ui/connect/scan_device_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <random>
#include <thread>

#include "platform/byte_writer.h"
#include "tracelens/ui/connect/ble_device.h"

namespace qn {
namespace {

// 02 | 1 report | event type 0 | address type | address | L | ad | rssi
Bytes Report(std::uint8_t address_type, std::uint8_t last_address_byte, Bytes ad,
             std::uint8_t rssi) {
  // Eleven bytes come before the AD data: index 10 is its length, and the RSSI follows as the last
  // byte of the report.
  Bytes report = {0x02,
                  0x01,
                  0x00,
                  address_type,
                  0x11,
                  0x22,
                  0x33,
                  0x44,
                  0x55,
                  last_address_byte,
                  static_cast<std::uint8_t>(ad.size())};
  PutBytes(report, ad);
  report.push_back(rssi);
  return report;
}

const Bytes kNineName = {'Q', 'N', '-', 'M', 'O', 'D', 'E', 'M', '1'};

Bytes FlagsThenName(const Bytes& name) {
  // The flags are one complete element: length 2, type 0x01, value 0x06. An element's length
  // counts its type byte, so a name of nine letters has length 10.
  Bytes ad = {0x02, 0x01, 0x06, static_cast<std::uint8_t>(name.size() + 1), 0x09};
  PutBytes(ad, name);
  return ad;
}

// Each row is AD data and the name expected from it. Broken AD data costs only the name: the
// report is still accepted, and its address and signal strength are still read.
TEST(AdvReport, AdWalkTable) {
  struct Case {
    const char* what;
    Bytes ad;
    const char* name;
  };
  const Case cases[] = {
      {"flags then a complete name", FlagsThenName(kNineName), "QN-MODEM1"},
      {"length byte past the data", {0x02, 0x01, 0x06, 0x0B, 0x09, 'Q', 'N'}, ""},
      {"two bytes left stop the walk", {0x02, 0x01, 0x06, 0x01, 0x09}, ""},
      {"a later name replaces", {0x02, 0x09, 'A', 0x03, 0x09, 'B', 'C'}, "BC"},
      {"shortened name (0x08) is no name", {0x03, 0x08, 'X', 'Y'}, ""},
      {"zero length byte is skipped", {0x00, 0x03, 0x09, 'O', 'K'}, "OK"},
      {"name ends at a NUL", {0x04, 0x09, 'A', 0x00, 'B'}, "A"},
      {"no AD data", {}, ""},
  };
  for (const Case& c : cases) {
    const auto device = ParseAdvReport(Report(1, 0x66, c.ad, 0xC4));
    ASSERT_TRUE(device) << c.what;
    EXPECT_EQ(device->name, c.name) << c.what;
    // The RSSI is a signed byte: 0xC4 is 196, and 196 - 256 = -60.
    EXPECT_EQ(device->rssi, -60) << c.what;
    EXPECT_EQ(device->address_type, 1);
    EXPECT_EQ(device->address, (BleAddress{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
  }
}

TEST(AdvReport, CellsAndRefusedReports) {
  const auto device = ParseAdvReport(Report(0, 0xAB, FlagsThenName(kNineName), 0x05));
  ASSERT_TRUE(device);
  EXPECT_EQ(device->Cells(),
            (std::vector<std::string>{"11 22 33 44 55 AB ", "QN-MODEM1           ", "5", "0"}));
  Bytes report = Report(0, 1, FlagsThenName(kNineName), 0);
  report.pop_back();  // no RSSI
  EXPECT_FALSE(ParseAdvReport(report));
  // Ten bytes end just before the length byte at index 10.
  EXPECT_FALSE(ParseAdvReport(Bytes(10, 0x02)));
  Bytes long_ad = Report(0, 1, Bytes(32, 0x00), 0);  // L = 32 > 31
  EXPECT_FALSE(ParseAdvReport(long_ad));
  // The limit itself is accepted: 31 bytes pass where 32 were refused.
  EXPECT_TRUE(ParseAdvReport(Report(0, 1, Bytes(31, 0x00), 0)));
}

TEST(AdvReport, RandomBytesStayInsideTheReport) {
  // The fixed seed gives the same reports in every run, so a failure can be repeated.
  std::mt19937 random(144);
  for (int i = 0; i < 20000; ++i) {
    Bytes report(random() % 48);
    for (auto& byte : report) byte = static_cast<std::uint8_t>(random());
    // A random length byte is mostly above 31 and refused at once. About half of the reports long
    // enough to have one get a value from 0 to 31, so the walk over the AD data is reached often.
    if (report.size() > 10 && random() % 2) report[10] = static_cast<std::uint8_t>(random() % 32);
    if (const auto device = ParseAdvReport(report)) {
      // The AD data has at most 31 bytes, and at least one of them is the name's length byte.
      EXPECT_LE(device->name.size(), 30u);
    }
  }
}

// Provides the one QApplication that widgets need; each test builds its own dialog.
class ScanDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "scan_device_dialog_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static inline QApplication* app_ = nullptr;
};

TEST_F(ScanDialogTest, OneRowPerAddressNumberedAndConnectNeedsAClickedRow) {
  CScanDeviceDlg dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QSignalSpy chosen(&dialog, &CScanDeviceDlg::DeviceChosen);
  // Sends the reports from a second thread. They are only queued there, so the join below does not
  // depend on the event loop, and they are handled once qWaitFor runs it.
  std::thread reader([&dialog] {
    dialog.OnAdvReport(Report(0, 1, FlagsThenName({'o', 'l', 'd'}), 0xC0));
    dialog.OnAdvReport(Report(0, 2, FlagsThenName(kNineName), 0xC8));
    dialog.OnAdvReport(Report(0, 1, FlagsThenName({'n', 'e', 'w'}), 0xD0));
  });
  reader.join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Devices().Devices().size() == 2; }, 2000));
  // The third report does not change the number of devices, so the wait above cannot show that it
  // has arrived.
  QTest::qWait(50);
  QTableWidget* list = dialog.List();
  ASSERT_EQ(list->rowCount(), 2);
  // Two rows for three reports: the third had the address of the first.
  EXPECT_EQ(list->item(0, 0)->text(), "  0");
  EXPECT_EQ(list->item(1, 0)->text(), "  1");
  EXPECT_EQ(list->item(0, 2)->text().trimmed(), "old");  // shown until the next Refresh
  dialog.Refresh();
  EXPECT_EQ(list->item(0, 2)->text().trimmed(), "new");
  // 0xD0 is 208, and 208 - 256 = -48.
  EXPECT_EQ(list->item(0, 3)->text(), "-48");
  EXPECT_EQ(list->columnCount(), 5);

  // A refused accept() must neither hide the dialog nor emit the signal, or the owner would look
  // for a device that was not chosen.
  dialog.accept();  // no row clicked
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(chosen.count(), 0);

  const QRect cell = list->visualItemRect(list->item(1, 2));
  // A real click on the viewport, so the connection from cellClicked to ClickRow is tested too.
  // The item's rectangle is already in viewport coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  dialog.accept();
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_FALSE(dialog.isVisible());
  // The choice can still be read after the dialog has hidden itself.
  ASSERT_TRUE(dialog.ChosenDevice());
  EXPECT_EQ(dialog.ChosenDevice()->name, "QN-MODEM1");
}

// Each column takes its share of the width the list has once laid out, at the first showing
// and after the user resizes the dialog, so that the device name is shown whole.
TEST_F(ScanDialogTest, ColumnsShareTheListsShownWidthAndShowTheNameWhole) {
  CScanDeviceDlg dialog;
  const std::string name = "QN7300 BLE MODULE 01";  // the longest the cell's "%-20s" keeps
  dialog.AddReport(Report(0, 1, FlagsThenName(Bytes(name.begin(), name.end())), 0xC0));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTableWidget* list = dialog.List();
  // 0 keeps the default size for the first pass; 900 then widens the dialog as a user would.
  for (const int dialog_width : {0, 900}) {
    if (dialog_width > 0) dialog.resize(dialog_width, dialog.height());
    // Lets the resize event reach the filter that sizes the columns.
    QApplication::processEvents();
    const int width = list->viewport()->width();
    SCOPED_TRACE(width);
    int sum = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
      // The shares add up to 100, so the total can stand here as a plain number.
      EXPECT_EQ(list->columnWidth(column), width * kDeviceColumns[column].share / 100);
      sum += list->columnWidth(column);
    }
    // Each of the five columns loses less than one pixel to rounding, so the sum stays above the
    // width less 5.
    EXPECT_GT(sum, width - list->columnCount());  // only the integer division's rest is left
    const QString shown = list->item(0, 2)->text().trimmed();
    ASSERT_EQ(shown.toStdString(), name);
    // The name must fit with more than 8 pixels to spare.
    EXPECT_GT(list->columnWidth(2), list->fontMetrics().horizontalAdvance(shown) + 8);
  }
}

TEST_F(ScanDialogTest, RefreshButtonEmptiesTheListAndForgetsTheClick) {
  CScanDeviceDlg dialog;
  dialog.AddReport(Report(0, 1, FlagsThenName(kNineName), 0));
  dialog.ClickRow(0);
  ASSERT_TRUE(dialog.ChosenDevice());
  // The slot that the refresh button is connected to, called directly.
  dialog.Clear();
  EXPECT_EQ(dialog.List()->rowCount(), 0);
  // Row 0 was chosen before; the choice must go with the rows, or the next device found would
  // count as clicked.
  EXPECT_FALSE(dialog.ChosenDevice());
}

}  // namespace
}  // namespace qn
