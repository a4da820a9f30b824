/*
 * Drives the text and raw-data export dialogs with simulated clicks, and checks the range rules,
 * the closing messages and the progress window. Message boxes, file choosers and the raw export
 * itself are replaced by callbacks that record their calls, so nothing waits for a user and no
 * file is written. Most checks follow one pattern: a refused Start adds one text to `told` and
 * leaves the dialog open, while an accepted one closes it with QDialog::Accepted. The progress
 * test instead runs real work on a second thread and cancels it from a timer.
 */
#include "tracelens/ui/export/export_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tracelens/ui/details/tests/view_test_app.h"
#include "tracelens/ui/export/export_progress.h"
#include "tracelens/ui/export/list_exports.h"

namespace qn {
namespace {

class ExportDialogTest : public ::testing::Test {
 protected:
  // Qt widgets need an application object before the first one is built, so it is ensured ahead of
  // each test body.
  void SetUp() override { test::EnsureApplication(); }
  // The prompt keeps `this`, so the texts of several dialogs in one test gather in `told` in the
  // order they appear.
  DialogPrompt Recorder() {
    return [this](QWidget*, const QString& text) { told.push_back(text.toStdString()); };
  }
  // Logs caption and suggested name joined by "|" and answers with a fixed path. An empty path
  // plays a cancelled chooser.
  SaveFileChooser Chooser(QString path) {
    return [this, path](QWidget*, const QString& caption, const QString& name, const QString&) {
      asked.push_back((caption + "|" + name).toStdString());
      return path;
    };
  }
  std::vector<std::string> told, asked;
};

TEST_F(ExportDialogTest, RangeChecksAcceptASingleRow) {
  struct Case {
    std::int64_t start, stop;
    const char* error;
  };
  // The row count passed below is 10 and both ends are inclusive, so 1~10 passes and 11 is the
  // first row out of range. Index 0 is refused as no index at all, since rows count from 1.
  const Case cases[] = {{1, 10, ""},
                        {5, 5, ""},
                        {6, 5, kStartAfterStopText},
                        {1, 11, kOutOfRangeText},
                        {11, 11, kOutOfRangeText},
                        {0, 5, kNotAnIndexText}};
  for (const Case& c : cases) {
    EXPECT_EQ(RangeError(c.start, c.stop, 10), c.error) << c.start << "~" << c.stop;
  }
}

TEST_F(ExportDialogTest, TextSettingsUntouchedAskForAFileThenGiveEveryField) {
  ExportSettingDialog dialog(42, Recorder(), Chooser("/tmp/chosen.txt"));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Export To Txt");
  EXPECT_EQ(dialog.RangeEdit()->text(), "1 ~ 42");
  ASSERT_EQ(dialog.Fields()->count(), 9);
  EXPECT_EQ(dialog.Fields()->item(7)->text(), "Level");
  // The range is already filled in with the whole list, so the missing path is the only thing left
  // to refuse.
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  EXPECT_EQ(told, (std::vector<std::string>{kTextFileEmptyText}));
  EXPECT_TRUE(dialog.isVisible());

  QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(asked, (std::vector<std::string>{"Export To Txt|Export.txt"}));
  EXPECT_EQ(dialog.PathEdit()->text(), "/tmp/chosen.txt");
  // Item 8 is the last of the nine fields, so only the last flag of the result turns false.
  dialog.Fields()->item(8)->setCheckState(Qt::Unchecked);  // Content
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TextExportSetting setting = dialog.Result();
  EXPECT_EQ(setting.start, 1);
  EXPECT_EQ(setting.stop, 42);
  EXPECT_EQ(setting.path, "/tmp/chosen.txt");
  EXPECT_EQ(setting.fields, (TextFields{true, true, true, true, true, true, true, true, false}));
}

TEST_F(ExportDialogTest, TextSettingsRefuseABackwardRangeAndKeepTheDialogOpen) {
  ExportSettingDialog dialog(42, Recorder(), Chooser(""));
  dialog.show();
  dialog.PathEdit()->setText("/tmp/x.txt");
  // Three refusals in turn, each from one change: 9~8 runs backward, 9~43 passes the 42 rows, and
  // an empty start is no number. The path is set beforehand so that the path check cannot answer
  // first.
  dialog.StartEdit()->setText("9");
  dialog.StopEdit()->setText("8");
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  dialog.StopEdit()->setText("43");
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  dialog.StartEdit()->clear();
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  EXPECT_EQ(told,
            (std::vector<std::string>{kStartAfterStopText, kOutOfRangeText, kNotAnIndexText}));
  EXPECT_TRUE(dialog.isVisible());
  QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);  // cancelled: the path stays
  EXPECT_EQ(dialog.PathEdit()->text(), "/tmp/x.txt");
}

TEST_F(ExportDialogTest, RawDataChecksStoreTargetAndRangeThenRuns) {
  std::vector<RawExportRequest> runs;
  bool succeed = false;
  // `succeed` is captured by reference, so flipping it later changes the outcome of the next run
  // without a new dialog.
  auto run = [&](const RawExportRequest& request) {
    runs.push_back(request);
    return succeed;
  };
  {
    // The target is filled in here, so the refusal can only come from the missing store.
    ExportRawDataDialog no_store(5, false, Recorder(), run);
    no_store.show();
    no_store.TargetEdit()->setText("/tmp/raw.txt");
    QTest::mouseClick(no_store.StartButton(), Qt::LeftButton);
  }
  ExportRawDataDialog dialog(5, true, Recorder(), run, Chooser("/tmp/raw.txt"));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Export raw data");
  EXPECT_EQ(dialog.RangeEdit()->text(), "1~5");
  EXPECT_EQ(dialog.EndEdit()->text(), "5");
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);  // untouched: no target
  QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(asked, (std::vector<std::string>{"Export raw data|rawData.txt"}));
  // With 5 rows, 6~5 is both backward and out of range; the backward text is the one expected,
  // which fixes the order of the checks.
  dialog.StartEdit()->setText("6");
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  EXPECT_EQ(told,
            (std::vector<std::string>{kNoDatabaseText, kRawFileEmptyText, kStartAfterStopText}));
  dialog.StartEdit()->setText("2");
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);  // the export fails: stays open
  EXPECT_TRUE(dialog.isVisible());
  succeed = true;
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Only the failed and the successful attempt reached the callback; the refused clicks never did.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].start, 2);
  EXPECT_EQ(runs[1].end, 5);
  EXPECT_EQ(runs[1].path, "/tmp/raw.txt");
}

TEST_F(ExportDialogTest, EndTexts) {
  // The last two arguments are the text for a finished export and the text for a failed open.
  // Without an open text, the message is built from the path, as in "/a open fail". Empty and
  // cancelled exports give an empty string.
  EXPECT_EQ(ExportEndText({ExportStatus::kDone}, "/a", kExportOverText, nullptr), "exporting over");
  EXPECT_EQ(ExportEndText({ExportStatus::kOpenFailed}, "/a", kExportOverText, nullptr),
            "/a open fail");
  EXPECT_EQ(ExportEndText({ExportStatus::kOpenFailed}, "/a", nullptr, kCreateFileErrorText),
            "create file error");
  EXPECT_EQ(ExportEndText({ExportStatus::kWriteFailed}, "/a", kExportOverText, nullptr),
            "/a write fail");
  EXPECT_EQ(ExportEndText({ExportStatus::kEmpty}, "/a", kExportOverText, nullptr), "");
  EXPECT_EQ(ExportEndText({ExportStatus::kCancelled}, "/a", kExportOverText, nullptr), "");
}

// The work runs off the UI thread, shows its progress and stops at Cancel.
TEST_F(ExportDialogTest, ProgressWindowCancelsAndReturnsTheEnd) {
  // Written on the worker and read on the UI thread, hence atomic.
  std::atomic<bool> on_worker{false};
  const std::thread::id ui = std::this_thread::get_id();
  // Armed before RunExport because that call returns only when the work ends. The click at 200 ms
  // falls well inside the work, whose 1000 steps of 5 ms last at least 5 seconds.
  QTimer::singleShot(200, [] {
    // RunExport creates the window itself and does not hand it out, so it is looked up among the
    // top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<ExportProgressDialog*>(widget);
          dialog && dialog->isVisible()) {
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
      }
    }
  });
  const ExportResult result =
      RunExport(nullptr, "Export", [&](const ExportCancel& cancel, const ExportProgress& progress) {
        on_worker = std::this_thread::get_id() != ui;
        // The flag is polled before each step, so a cancel takes effect within about one 5 ms
        // sleep.
        for (int i = 0; i < 1000 && !cancel; ++i) {
          progress(i, 1000);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ExportResult{cancel ? ExportStatus::kCancelled : ExportStatus::kDone, 0, {}};
      });
  EXPECT_TRUE(on_worker);
  EXPECT_EQ(result.status, ExportStatus::kCancelled);
}

}  // namespace
}  // namespace qn
