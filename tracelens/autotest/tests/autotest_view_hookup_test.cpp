// The AutoTest panel in the viewer: the "AutoTest" command makes one tab, the panel talks
// through the frame's prompt and connection flag, and a log record's double click brings its
// row to the front in the "Log Item View".
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "platform/tests/test_support.h"
#include "tracelens/autotest/autotest_panel.h"
#include "tracelens/autotest/result_panes.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

using Strings = std::vector<std::string>;

// The frame is built from references to the members above it and is declared last, so it is
// destroyed first, while its config, prompt and engine still exist.
class AutoTestHookupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void SetUp() override {
    ::qn::testing::WriteFile(dir_.Path() / "qnDownLoadCfg.ini", "[DownInfo]\nReleaseVer3GPP=1\n");
    frame_ =
        std::make_unique<MainFrame>(ShellContext{app_, config_, prompt_, engine_, dispatcher_});
    frame_->show();
  }
  // Counts by caption over the whole tab row, so a second panel shows up here even if
  // AutoTestPanel() still returns the first.
  int AutoTestTabs() const {
    const Strings captions = frame_->View()->TabCaptions();
    return static_cast<int>(std::count(captions.begin(), captions.end(), "AutoTest View"));
  }

  ::qn::testing::TempDir dir_;
  ::qn::testing::ScopedEnv home_{"QN_HOME", dir_.Dir()};
  ::qn::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", dir_.Dir() + "config"};
  AppValues app_;
  CAppConfig config_;
  testing::ScriptedPrompt prompt_;
  testing::ScriptedEngine engine_;
  RecordDispatcher dispatcher_;
  std::unique_ptr<MainFrame> frame_;
};

TEST_F(AutoTestHookupTest, AutoTestCommandMakesOneTab) {
  ASSERT_TRUE(frame_->ExecuteCommand(cmd::kAutoTest));
  CAutoTestPanel* panel = frame_->View()->AutoTestPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(frame_->View()->Tabs()->currentWidget(), panel);
  frame_->View()->Tabs()->setCurrentIndex(0);
  // Running the command again must bring back the same panel pointer, which also keeps whatever
  // the user had open in it.
  ASSERT_TRUE(frame_->ExecuteCommand(cmd::kAutoTest));
  EXPECT_EQ(AutoTestTabs(), 1);
  EXPECT_EQ(frame_->View()->AutoTestPanel(), panel);
}

TEST_F(AutoTestHookupTest, PanelAsksThroughTheFramePromptAndReadsItsConnection) {
  frame_->ExecuteCommand(cmd::kAutoTest);
  AutoTestMainCtrl* form = frame_->View()->AutoTestPanel()->Form();
  form->Button("run")->click();
  // The flag is set after the panel exists. The second click gets past the UE check and stops at
  // the serial port check, so the flag is read at each click and not kept from creation.
  config_.m_bConnected = 1;
  form->Button("run")->click();
  EXPECT_EQ(prompt_.told, (Strings{"please connect UE", "please connect AT serialport"}));
}

TEST_F(AutoTestHookupTest, LogRecordDoubleClickShowsItsRowInTheLogItemView) {
  frame_->ExecuteCommand(cmd::kAutoTest);
  CAutoTestPanel* panel = frame_->View()->AutoTestPanel();
  CAutoTestLog* log = panel->Form()->LogPane();
  log->Append(autotest::CaseLogRecord{1, 17, "Message: ATTACH_CNF", "t"});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  QTableWidget& table = *log->Table();
  // visualItemRect gives viewport coordinates, so the mouse events below go to the viewport and
  // not to the table.
  const QPoint cell = table.visualItemRect(table.item(0, 1)).center();
  // An item view reports a double click only for the index that was pressed last, so a plain click
  // at the same point comes first.
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(frame_->View()->Tabs()->currentWidget(), frame_->View()->LogItemTab());
}

}  // namespace
}  // namespace qn
