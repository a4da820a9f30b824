// The exports of libimgfuse.so and the viewer's FOTA command, driven as a user would: the
// dialog is looked at only through what the library returns and what the screen holds.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest/QTest>

#include "imgfuse/imgfuse_kit.h"
#include "imgfuse/merge_config.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

using ::qn::testing::ReadFile;
using ::qn::testing::WriteFile;

// The Imgfuse dialogs alive, shown or not.
std::vector<QWidget*> ImgfuseDialogs() {
  std::vector<QWidget*> found;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == "Quarn Download Tool") found.push_back(widget);
  }
  return found;
}

class ImgfuseDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void SetUp() override { WriteShowBle("0"); }
  void TearDown() override { ReleaseMerge(); }

  void WriteShowBle(const std::string& value) {
    WriteFile(dir_.Path() / "qnDownLoadCfg.ini",
              value.empty() ? "[DevInfo]\n" : "[DevInfo]\nShowBle=" + value + "\n");
  }
  static QTabWidget* Tabs(QWidget* dialog) { return dialog->findChild<QTabWidget*>(); }

  ::qn::testing::TempDir dir_;
  ::qn::testing::ScopedEnv home_{"QN_HOME", dir_.Dir()};
  ::qn::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", dir_.Dir() + "config"};
};

TEST_F(ImgfuseDialogTest, ShowBleDecidesTheOnePage) {
  struct Case {
    const char* show_ble;  // "" = key missing
    int tabs;
  };
  const Case cases[] = {{"", 0}, {"0", 0}, {"abc", 0}, {"1", 1}, {"2", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ShowBle=") + c.show_ble);
    std::filesystem::remove(dir_.Path() / kMergeConfigFile);
    WriteShowBle(c.show_ble);
    QWidget* dialog = InitMerge(nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_NE(Tabs(dialog), nullptr);
    ASSERT_EQ(Tabs(dialog)->count(), c.tabs);
    if (c.tabs == 1) {
      EXPECT_EQ(Tabs(dialog)->tabText(0).toStdString(), "本地差分下载");
    }
    ReleaseMerge();
    EXPECT_TRUE(ImgfuseDialogs().empty());
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() / kMergeConfigFile));  // saved at release
  }
}

TEST_F(ImgfuseDialogTest, InitTwiceGivesTheSameDialogAndReleaseEndsIt) {
  ReleaseMerge();  // none yet: nothing happens
  QWidget* first = InitMerge(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(InitMerge(nullptr), first);
  EXPECT_EQ(ImgfuseDialogs().size(), 1u);
  ReleaseMerge();
  EXPECT_TRUE(ImgfuseDialogs().empty());
  ReleaseMerge();
  ASSERT_NE(InitMerge(nullptr), nullptr);
  EXPECT_EQ(ImgfuseDialogs().size(), 1u);
}

TEST_F(ImgfuseDialogTest, EnterDoesNothingAndEscHidesTheDialog) {
  WriteShowBle("1");
  QWidget* dialog = InitMerge(nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  QPushButton* open = nullptr;
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == QString::fromUtf8("打开串口")) open = button;
  }
  ASSERT_NE(open, nullptr);
  QSignalSpy clicks(open, &QPushButton::clicked);
  open->setFocus();
  QTest::keyClick(dialog, Qt::Key_Return);
  QTest::keyClick(open, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(clicks.count(), 0);  // no button took the Enter
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(InitMerge(nullptr), dialog);  // the hidden one; the caller shows it
}

TEST_F(ImgfuseDialogTest, RememberedCodeIsWrittenSealedAtRelease) {
  WriteFile(dir_.Path() / kMergeConfigFile,
            "[MergeInfo]\nDecode=9a0364b9e99bb480dd25e1f0284c8555\nDiffFile=/fw/a.qnDelta\n");
  ASSERT_NE(InitMerge(nullptr), nullptr);
  ReleaseMerge();
  const std::string saved = ReadFile(dir_.Path() / kMergeConfigFile);
  EXPECT_EQ(saved.find("9a0364b9e99bb480dd25e1f0284c8555"), std::string::npos) << saved;
  EXPECT_NE(saved.find("DiffFile=/fw/a.qnDelta"), std::string::npos) << saved;
  EXPECT_EQ(LoadMergeConfig(dir_.Dir()).Decode, "9a0364b9e99bb480dd25e1f0284c8555");
}

// The viewer's FOTA command: each command shows a fresh dialog (the last one is released
// first), so one dialog at most is alive; the frame's shutdown releases it.
TEST_F(ImgfuseDialogTest, ViewerFotaCommandOpensTheDialogAndShutdownReleasesIt) {
  WriteShowBle("1");
  AppValues app;
  app.m_nShowBle = 1;  // the ribbon shows "7300E Tools"
  CAppConfig config;
  testing::ScriptedPrompt prompt;
  testing::ScriptedEngine engine;
  RecordDispatcher dispatcher;
  ImgfuseKit kit;
  ShellContext context{app, config, prompt, engine, dispatcher};
  context.imgfuse = &kit;
  MainFrame frame(context);
  frame.show();
  frame.UpdateCommandStates();
  QAction* fota = frame.Action(cmd::kFota);  // the ribbon's "FOTA" button
  ASSERT_NE(fota, nullptr);
  ASSERT_TRUE(fota->isEnabled());

  fota->trigger();
  ASSERT_EQ(ImgfuseDialogs().size(), 1u);
  QWidget* first = ImgfuseDialogs()[0];
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(Tabs(first)->count(), 1);
  EXPECT_TRUE(prompt.told.empty());  // no "not available"

  fota->trigger();
  ASSERT_EQ(ImgfuseDialogs().size(), 1u);
  EXPECT_TRUE(ImgfuseDialogs()[0]->isVisible());

  frame.QuitNow();
  EXPECT_TRUE(ImgfuseDialogs().empty());
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / kMergeConfigFile));
}

}  // namespace
}  // namespace qn
