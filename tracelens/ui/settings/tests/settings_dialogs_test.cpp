// The store-settings and column-settings dialogs driven offscreen as a user would: shown,
// edited through their controls, closed with OK or Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "tracelens/ui/settings/column_setting.h"
#include "tracelens/ui/settings/file_store_setting.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

// Gives each test its own program folder, a recorder in place of message boxes and a scripted
// folder chooser, so no modal window waits for a user. One QApplication serves the whole suite.
class SettingsDialogsTest : public ::testing::Test {
 protected:
  // QApplication keeps references to argc and argv for its whole life, so they are static. A
  // derived fixture runs this again for its own suite, and the check avoids a second application
  // object.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "settings_dialogs_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    // Reset so that a later suite does not delete the same object again.
    app_ = nullptr;
  }

  // Opens the file anew on each call, so a check after a dialog closes does not rely on an object
  // made before it wrote.
  IniFile SharedIni() const { return IniFile(temp_.Path() / "qnDownLoadCfg.ini"); }
  // The returned function captures the fixture and appends to messages_, so a test can check both
  // the text and the number of prompts.
  DialogPrompt Recorder() {
    return [this](QWidget*, const QString& text) { messages_.push_back(text.toStdString()); };
  }
  // A chooser that answers `answer` and remembers where it was asked to start.
  FolderChooser Chooser(QString answer) {
    return [this, answer](QWidget*, const QString& start) {
      chooser_start_ = start.toStdString();
      return answer;
    };
  }
  // Leaves the outcome to the caller, because OK can be refused and leave the dialog open.
  void ClickOk(CFileStoreSetting& dialog) {
    dialog.show();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  }

  static inline QApplication* app_ = nullptr;
  testing::TempDir temp_;
  testing::ScopedEnv home_{"QN_HOME", temp_.Dir()};
  std::vector<std::string> messages_;
  std::string chooser_start_;
};

TEST_F(SettingsDialogsTest, StoreDialogOpensOnTheSettingsAndOkUntouchedChangesNothing) {
  // Both keys are written before settings is constructed. The dialog then shows them, while
  // LogMinute, StoreFiles and CycDown, which were not written, show their defaults of 1440, 100
  // and on.
  SharedIni().WriteString("LogInfo", "LogSize", "300");
  SharedIni().WriteString("LogInfo", "Compress", "1");
  CAppConfig settings;
  CFileStoreSetting dialog(settings, "/data/captures", nullptr, Chooser({}), Recorder());
  EXPECT_EQ(dialog.windowTitle(), "Log Store Setting");
  const FileStoreSettingData shown = dialog.Data();
  EXPECT_EQ(shown.LogSize, 300);
  EXPECT_EQ(shown.LogMinute, 1440);
  EXPECT_EQ(shown.StoreFiles, 100);
  EXPECT_TRUE(shown.CycDown);
  EXPECT_TRUE(shown.Compress);
  EXPECT_EQ(shown.StoreRoot, "/data/captures");
  EXPECT_FALSE(dialog.SizeEdit()->isEnabled()) << "compression fixes the size";

  ClickOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(messages_.empty());
  const StoreOptions o = settings.GetStoreOptions();
  EXPECT_EQ(o.LogSize, 300);
  EXPECT_EQ(o.LogMinute, 1440);
  EXPECT_EQ(o.StoreFiles, 100);
  EXPECT_EQ(o.CycDown, 1);
  EXPECT_EQ(o.Compress, 1);
  // The fallback "absent" tells a key that was never written from one written as empty.
  EXPECT_EQ(SharedIni().GetString("DevInfo", "TmpForderDir", "absent"), "absent")
      << "an unchanged root leaves the key alone";
}

TEST_F(SettingsDialogsTest, EditsWriteClampedOptionsAndTheRoot) {
  CAppConfig settings;
  CFileStoreSetting dialog(settings, "", nullptr, Chooser("/mnt/logs"), Recorder());
  FileStoreSettingData data = dialog.Data();
  // The size set here is overridden by the 99999 typed below, so only the minute value tests the
  // lower bound: -5 must end as 1. The size tests the upper bound and ends as 4096.
  data.LogSize = 0;
  data.LogMinute = -5;
  data.StoreFiles = 7;
  data.CycDown = false;
  dialog.SetData(data);
  dialog.SizeEdit()->setValue(99999);
  QTest::mouseClick(dialog.ChooseButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.RootEdit()->text(), "/mnt/logs");
  ClickOk(dialog);

  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const StoreOptions o = settings.GetStoreOptions();
  EXPECT_EQ(o.LogSize, 4096);
  EXPECT_EQ(o.LogMinute, 1);
  EXPECT_EQ(o.StoreFiles, 7);
  EXPECT_EQ(o.CycDown, 0);
  // The root is in the ini file as soon as the dialog is accepted, before Save is called. The log
  // options are checked there only after Save.
  EXPECT_EQ(SharedIni().GetString("DevInfo", "TmpForderDir", ""), "/mnt/logs");
  EXPECT_EQ(SharedIni().GetString("DevInfo", "QnTracelens", "absent"), "absent");
  EXPECT_EQ(CAppConfig::StoreRoot(), "/mnt/logs");

  ASSERT_FALSE(settings.Save());
  EXPECT_EQ(SharedIni().GetString("LogInfo", "LogSize", ""), "4096");
  EXPECT_EQ(SharedIni().GetString("LogInfo", "LogMinute", ""), "1");
  EXPECT_EQ(SharedIni().GetString("LogInfo", "StoreFiles", ""), "7");
  EXPECT_EQ(SharedIni().GetString("LogInfo", "CycDown", ""), "0");
}

TEST_F(SettingsDialogsTest, CancelChangesNothing) {
  CAppConfig settings;
  CFileStoreSetting dialog(settings, "/old", nullptr, Chooser({}), Recorder());
  dialog.show();
  dialog.SizeEdit()->setValue(5);
  dialog.RootEdit()->setText("/new");
  QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // 50 is the default size, so the 5 entered above was dropped together with the root.
  EXPECT_EQ(settings.GetStoreOptions().LogSize, 50);
  EXPECT_EQ(SharedIni().GetString("DevInfo", "TmpForderDir", "absent"), "absent");
}

TEST_F(SettingsDialogsTest, CompressTogglesTheSizeEdit) {
  CAppConfig settings;
  CFileStoreSetting dialog(settings, "", nullptr, Chooser({}), Recorder());
  dialog.show();
  EXPECT_TRUE(dialog.SizeEdit()->isEnabled());
  // Real clicks are used so that the box's own signal has to drive the size editor, in both
  // directions.
  QTest::mouseClick(dialog.CompressBox(), Qt::LeftButton);
  EXPECT_TRUE(dialog.CompressBox()->isChecked());
  EXPECT_FALSE(dialog.SizeEdit()->isEnabled());
  QTest::mouseClick(dialog.CompressBox(), Qt::LeftButton);
  EXPECT_TRUE(dialog.SizeEdit()->isEnabled());
}

// A root of `length` characters, each a two-byte UTF-8 character after the leading '/'.
QString RootOf(int length) { return "/" + QString(length - 1, QChar(0x00E9)); }

// The limit counts characters and not bytes: a root of 150 characters here takes 1 + 149 * 2 = 299
// bytes in UTF-8 and is still accepted.
TEST_F(SettingsDialogsTest, ChosenRootOf150CharactersIsTakenAnd151Refused) {
  CAppConfig settings;
  {
    CFileStoreSetting dialog(settings, "/start", nullptr, Chooser(RootOf(150)), Recorder());
    QTest::mouseClick(dialog.ChooseButton(), Qt::LeftButton);
    // The chooser is told to start at the root the dialog currently shows.
    EXPECT_EQ(chooser_start_, "/start");
    EXPECT_EQ(dialog.RootEdit()->text(), RootOf(150));
    EXPECT_TRUE(messages_.empty());
  }
  CFileStoreSetting dialog(settings, "/start", nullptr, Chooser(RootOf(151)), Recorder());
  QTest::mouseClick(dialog.ChooseButton(), Qt::LeftButton);
  // A refused choice leaves the former root in place and produces one message.
  EXPECT_EQ(dialog.RootEdit()->text(), "/start");
  EXPECT_EQ(messages_, std::vector<std::string>{kStoreRootTooLong});
}

// Typing bypasses the check made on a chosen folder, so the length is tested again at OK. The
// refusal writes nothing and keeps the same dialog usable: shortening the text by one character
// lets the next click through.
TEST_F(SettingsDialogsTest, TypedRootOver150CharactersKeepsTheDialogOpen) {
  CAppConfig settings;
  CFileStoreSetting dialog(settings, "/start", nullptr, Chooser({}), Recorder());
  dialog.show();
  dialog.RootEdit()->setText(RootOf(151));
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(messages_, std::vector<std::string>{kStoreRootTooLong});
  EXPECT_EQ(SharedIni().GetString("DevInfo", "TmpForderDir", "absent"), "absent");

  dialog.RootEdit()->setText(RootOf(150));
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(QString::fromStdString(SharedIni().GetString("DevInfo", "TmpForderDir", "")),
            RootOf(150));
}

// A directory at the ini file's path makes the write fail. The size must then stay at 50 and not
// become 5: when the root cannot be saved, the other options are held back too and the dialog
// stays open for another try.
TEST_F(SettingsDialogsTest, UnwritableIniIsReportedAndNothingApplied) {
  fs::create_directory(temp_.Path() / "qnDownLoadCfg.ini");  // a folder where the file should be
  CAppConfig settings;
  CFileStoreSetting dialog(settings, "/old", nullptr, Chooser({}), Recorder());
  dialog.show();
  dialog.SizeEdit()->setValue(5);
  dialog.RootEdit()->setText("/new");
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("store root could not be saved"), std::string::npos);
  EXPECT_EQ(settings.GetStoreOptions().LogSize, 50);
}

// Inherits the application set-up, which a list widget needs as much as the store dialog does.
class ColumnSettingTest : public SettingsDialogsTest {
 protected:
  std::vector<std::string> names_ = {"Index", "Type", "SeqNum", "Time"};
};

TEST_F(ColumnSettingTest, ChecksFollowWidthsAndOkAppliesTheRules) {
  // A width of 0 means a hidden column, so the second starts unchecked.
  std::vector<int> widths = {100, 0, 250, 80};
  CColumnSetting dialog(&names_, &widths);
  EXPECT_EQ(dialog.windowTitle(), "Column Setting");
  ASSERT_EQ(dialog.List()->count(), 4);
  EXPECT_EQ(dialog.List()->item(1)->text(), "Type");
  const Qt::CheckState expected[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Checked};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.List()->item(i)->checkState(), expected[i]) << i;

  dialog.show();
  dialog.List()->item(1)->setCheckState(Qt::Checked);    // hidden column shown: 100
  dialog.List()->item(2)->setCheckState(Qt::Unchecked);  // width 250 hidden: 0
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  // Only columns whose check changed get a new width. Type goes from 0 to 100 and SeqNum from 250
  // to 0, while 100 and 80 stay as they were.
  EXPECT_EQ(widths, (std::vector<int>{100, 100, 0, 80}));

  CColumnSetting again(&names_, &widths);
  // Hiding stored a 0 over the 250, so showing the column again can only give it the standard 100.
  again.List()->item(2)->setCheckState(Qt::Checked);  // checked again later: 100, not 250
  again.show();
  QTest::mouseClick(again.OkButton(), Qt::LeftButton);
  EXPECT_EQ(widths, (std::vector<int>{100, 100, 100, 80}));
}

// There are four names but two widths. The missing ones count as hidden, and the vector is
// extended only when OK is clicked; Cancel leaves even its length unchanged.
TEST_F(ColumnSettingTest, CancelKeepsWidthsAndShortWidthsGrowAtOk) {
  std::vector<int> widths = {0, 60};
  {
    CColumnSetting dialog(&names_, &widths);
    dialog.List()->item(0)->setCheckState(Qt::Checked);
    dialog.show();
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(widths, (std::vector<int>{0, 60}));
  }
  CColumnSetting dialog(&names_, &widths);
  EXPECT_EQ(dialog.List()->item(3)->checkState(), Qt::Unchecked) << "no width: hidden";
  dialog.List()->item(3)->setCheckState(Qt::Checked);
  dialog.show();
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  // The check made in the cancelled dialog is lost, so the first column is still 0. The last was
  // checked and gets 100, and the third is filled in with 0.
  EXPECT_EQ(widths, (std::vector<int>{0, 60, 0, 100}));
}

}  // namespace
}  // namespace qn
