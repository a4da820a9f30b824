// Flashpad offscreen against the fake Flashcore: the download page's start, progress, status
// and log as the library's own thread drives them, its settings, and the image pages' checks
// and result texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "flashtools/flashpad/flashpad_dialog.h"
#include "flashtools/flashpad/port_list.h"
#include "flashtools/flashpad/queued_log.h"
#include "platform/about/tests/about_probe.h"
#include "platform/flashcore/fake/fake_flashcore.h"
#include "platform/flashcore/flashcore_texts.h"
#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Runs the event loop while waiting, because queued signals and page timers are delivered only
// there. The condition is tested before the clock, so one that becomes true during the last pause
// still counts as met.
bool WaitUntil(const std::function<bool()>& done, int bound_ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > bound_ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

// The numbers differ from the list positions, so a test can tell whether the index or the COM
// number reached the library: index 1 must arrive as 7.
std::vector<PortItem> TwoPorts() { return {{"Com4 USB serial", 4}, {"Com7 modem", 7}}; }

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const FakeCall& call : FakeFlashcoreInstance().Calls()) names.push_back(call.name);
  return names;
}

// Each test gets an empty settings folder, a reset fake and a list of prompt texts, while the
// QApplication is shared by the suite. Dialogs made within one test share that folder, so a later
// one loads the paths an earlier one saved.
class FlashpadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "flashpad_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  void SetUp() override { FakeFlashcoreInstance().Reset(); }

  std::unique_ptr<CFlashpadDlg> MakeDialog(PortSource ports = TwoPorts,
                                           FlashcoreApi api = FakeFlashcoreApi()) {
    // The prompt records its text instead of opening a modal box, which would stop the test until
    // somebody closed it. It captures the fixture, so a dialog must not outlive its test.
    auto dialog = std::make_unique<CFlashpadDlg>(
        api, dir_.Dir(), std::move(ports),
        [this](QWidget*, const QString& text) { messages_.push_back(text.toStdString()); });
    dialog->show();
    return dialog;
  }
  std::string LogText(QueuedLog* log) {
    // Drained by hand so that the text is complete now, without waiting for the 10 ms timer.
    log->Drain();
    return log->View()->toPlainText().toStdString();
  }

  static inline QApplication* app_ = nullptr;
  TempDir dir_;
  std::vector<std::string> messages_;
};

TEST_F(FlashpadTest, TabsInOrderAndUntouchedStartAsksForFileThenPort) {
  // PortIdx defaults to 1: with two ports the second is selected; the path is still empty.
  auto dialog = MakeDialog();
  ASSERT_EQ(dialog->Tabs()->count(), 4);
  EXPECT_EQ(dialog->Tabs()->tabText(0).toStdString(), "文件下载");
  EXPECT_EQ(dialog->Tabs()->tabText(3).toStdString(), "文件差分");
  EXPECT_EQ(dialog->Tabs()->currentWidget(), dialog->DownloadPage());
  EXPECT_EQ(dialog->DownloadPage()->Data().port_index, 1);
  // A port is selected but the path is empty, so the file is what start asks for.
  QTest::mouseClick(dialog->DownloadPage()->StartButton(), Qt::LeftButton);
  EXPECT_EQ(messages_, std::vector<std::string>{kSelectFile});

  // A PortIdx beyond the list selects nothing, and start asks for a port.
  auto no_ports = MakeDialog([] { return std::vector<PortItem>{}; });
  // The default PortIdx of 1 lies outside an empty list, which gives -1. The path is empty here
  // too, so the next message also shows that the port is checked before the file.
  EXPECT_EQ(no_ports->DownloadPage()->Data().port_index, -1);
  QTest::mouseClick(no_ports->DownloadPage()->StartButton(), Qt::LeftButton);
  EXPECT_EQ(messages_.back(), kSelectPort);
  // One registration comes from the merge page of each dialog. Nothing else is recorded, so
  // neither refused start reached the library.
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"SetMergeCallBack", "SetMergeCallBack"}));
}

// The window's About item opens the About box of the program.
TEST_F(FlashpadTest, AboutItemShowsTheAboutBox) {
  // The temporary dialog lives until the end of this statement, long enough for the whole check.
  testing::ExpectAboutItemShowsTheAboutBox(*MakeDialog(), "Flashpad");
}

TEST_F(FlashpadTest, DownloadDrivenFromTheLibraryThread) {
  FakeScript script;
  // Holds the events back until ReleaseEvents, so the disabled start button can be observed before
  // the final status enables it again.
  script.hold = true;
  // Kinds 0 and 1 set the ranges of the total and current bars, 2 and 3 the positions of the
  // current and total bars. That gives 50000 of 200000, or 25.00%, and 50 of 100, or 50.00%.
  script.events = {FakeProgress(0, 200000), FakeProgress(1, 100),   FakeProgress(2, 50),
                   FakeProgress(3, 50000),  FakeLog("erase flash"), FakeLog("write image"),
                   FakeStatus(4),           FakeStatus(0)};
  FakeFlashcoreInstance().Reset(script);
  auto dialog = MakeDialog();
  CDownloadFileDialog* page = dialog->DownloadPage();
  DownloadPageData data = page->Data();
  data.port_index = 1;
  data.erase_mode = 2;
  data.verify_content = true;
  data.path = "/img/fw.MIMGX";
  page->SetData(data);
  QTest::mouseClick(page->StartButton(), Qt::LeftButton);
  EXPECT_FALSE(page->StartButton()->isEnabled());

  FakeFlashcoreInstance().ReleaseEvents();
  // Two waits are needed: the first ends when the fake's thread has played its script, the second
  // when the UI thread has worked through what that thread handed over.
  ASSERT_TRUE(FakeFlashcoreInstance().WaitPlayed(std::chrono::seconds(5)));
  ASSERT_TRUE(WaitUntil([&] { return page->StartButton()->isEnabled(); }));
  // Ranges above 65535 keep their scale; status 4 reset both bars after the positions.
  EXPECT_EQ(page->TotalBar()->maximum(), 200000);
  // The percentages keep their last values although the bars below are back at 0.
  EXPECT_EQ(page->TotalText()->text().toStdString(), "25.00%");
  EXPECT_EQ(page->CurrentText()->text().toStdString(), "50.00%");
  EXPECT_EQ(page->TotalBar()->value(), 0);
  EXPECT_EQ(page->CurrentBar()->value(), 0);
  // Status 4 leaves no line in the log; only the final status 0 adds one after the library's two.
  EXPECT_EQ(LogText(page->Log()), "erase flash\nwrite image\nOK (status 0)");

  const auto calls = FakeFlashcoreInstance().Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[1].name, "InitDown");
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{dir_.Dir() + "qnDownLoadCfg.ini", "2", "1"}));
  EXPECT_EQ(calls[3].name, "StartDown");
  // The 7 is the COM number of the selected item, not its index 1.
  EXPECT_EQ(calls[3].args, (std::vector<std::string>{"/img/fw.MIMGX", "7", "0", "1"}));

  const IniFile config(dir_.Dir() + "qnDownLoadCfg.ini");
  // Read back from the file to show that the start itself saved the choices, with the dialog still
  // open. UseSel and CheckContent carry the values set above; the others are defaults.
  EXPECT_EQ(config.GetString("DownInfo", "UseSel", ""), "2");
  EXPECT_EQ(config.GetString("DownInfo", "CheckContent", ""), "1");
  EXPECT_EQ(config.GetString("DownInfo", "AotuRun", ""), "0");
  EXPECT_EQ(config.GetString("DownInfo", "EraseNv", ""), "1");  // default checked
  EXPECT_EQ(config.GetString("DownInfo", "EraseRf", ""), "0");
  EXPECT_EQ(config.GetString("DownInfo", "PortIdx", ""), "1");
  const IniFile paths(dir_.Dir() + "DefaultPath.ini");
  EXPECT_EQ(paths.GetString("MergeInfo", "DownFile", ""), "/img/fw.MIMGX");
}

TEST_F(FlashpadTest, SecondStartReleasesTheFirstHandleAndFailuresShowTheirCodes) {
  FakeScript script;
  // Status 2 ends the download as a failure, and the button is enabled again just as after a
  // success.
  script.events = {FakeStatus(4), FakeStatus(2)};
  FakeFlashcoreInstance().Reset(script);
  auto dialog = MakeDialog();
  CDownloadFileDialog* page = dialog->DownloadPage();
  DownloadPageData data = page->Data();
  data.path = "/img/fw.mimg";
  page->SetData(data);
  QTest::mouseClick(page->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return page->StartButton()->isEnabled(); }));
  EXPECT_EQ(LogText(page->Log()), "Download Error: Open Port Error (code 2)");
  QTest::mouseClick(page->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return page->StartButton()->isEnabled(); }));
  // ReleaseDown stands between the two runs: the first handle is kept after its download ends and
  // given back only when the next start needs a new one.
  EXPECT_EQ(CallNames(),
            (std::vector<std::string>{"SetMergeCallBack", "InitDown", "SetCallBack", "StartDown",
                                      "ReleaseDown", "InitDown", "SetCallBack", "StartDown"}));
  // Call 4 is that ReleaseDown, and its argument is the first handle, 1. The second InitDown then
  // yields handle 2.
  EXPECT_EQ(FakeFlashcoreInstance().Calls()[4].args, std::vector<std::string>{"1"});
  EXPECT_EQ(page->Handle(), 2);

  // Here StartDown itself fails, so no status event follows. The page must enable the button and
  // prompt at once, which is why there is no wait before the checks.
  script.start_result = 12;
  FakeFlashcoreInstance().Reset(script);
  QTest::mouseClick(page->StartButton(), Qt::LeftButton);
  EXPECT_TRUE(page->StartButton()->isEnabled());
  EXPECT_EQ(messages_.back(), "Download Error: Check No Board (code 12)");

  // A failing InitDown leaves the page without a handle, shown as 0, even though an earlier start
  // had one.
  script.init_error = 8;
  FakeFlashcoreInstance().Reset(script);
  QTest::mouseClick(page->StartButton(), Qt::LeftButton);
  EXPECT_EQ(messages_.back(), "InitDown Error (code 8)");
  EXPECT_EQ(page->Handle(), 0);
}

TEST_F(FlashpadTest, MissingLibrarySaysNotAvailableOnEveryPage) {
  // The port list still works without the library, so start gets past its own checks and the
  // message comes from the missing operation.
  auto dialog = MakeDialog(TwoPorts, MissingFlashcoreApi());
  CDownloadFileDialog* page = dialog->DownloadPage();
  DownloadPageData data = page->Data();
  data.path = "/img/fw.mimg";
  page->SetData(data);
  QTest::mouseClick(page->StartButton(), Qt::LeftButton);
  EXPECT_EQ(messages_.back(), kFlashcoreMissingText);
  EXPECT_TRUE(page->StartButton()->isEnabled());

  dialog->MergePage()->SetData({"/img/parts", "/img/out.mimg", ""});
  QTest::mouseClick(dialog->MergePage()->StartButton(), Qt::LeftButton);
  // The merge page reports into its log, while the download and diff pages use the prompt; hence
  // the two ways of checking.
  EXPECT_EQ(LogText(dialog->MergePage()->Log()), kFlashcoreMissingText);
  dialog->DiffPage()->SetData({"a.mimg", "b.mimg", "d.qnDelta"});
  QTest::mouseClick(dialog->DiffPage()->StartButton(), Qt::LeftButton);
  EXPECT_EQ(messages_.back(), kFlashcoreMissingText);
}

// Without the library the program says so as it starts: on standard error, and in its window
// above the pages, before anyone fills one in.
TEST_F(FlashpadTest, MissingLibraryIsToldAtStart) {
  // Set before the child starts, so that the child inherits it.
  const testing::ScopedEnv home("QN_HOME", dir_.Dir());
  testkit::ChildProgram program(QN_FLASHPAD_EXE, {}, dir_.Path() / "flashpad.out",
                                dir_.Path() / "flashpad.err");
  const std::string told = std::string("flashpad: ") + kFlashcoreMissingText + "\n";
  // The text is polled because the child stays in its dialog and does not exit by itself. Starting
  // a process with a window can be slow, so the bound is 20 s instead of the usual 5.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return testing::ReadFile(dir_.Path() / "flashpad.err").find(told) != std::string::npos;
      },
      20000))
      << testing::ReadFile(dir_.Path() / "flashpad.err");
  program.Stop();
  // The notice belongs on standard error alone.
  EXPECT_EQ(testing::ReadFile(dir_.Path() / "flashpad.out"), "");

  auto dialog = MakeDialog(TwoPorts, MissingFlashcoreApi());
  // Handing over the missing API does not show the label by itself; the caller has to ask for it,
  // as main does.
  EXPECT_FALSE(dialog->LibraryMissingLabel()->isVisible());
  // An empty reason leaves just the fixed text, with no separator after it.
  dialog->ShowLibraryMissing("");
  EXPECT_TRUE(dialog->LibraryMissingLabel()->isVisible());
  EXPECT_EQ(dialog->LibraryMissingLabel()->text().toStdString(), kFlashcoreMissingText);
  EXPECT_EQ(dialog->windowTitle().toStdString(),
            std::string("Download File - ") + kFlashcoreMissingText);
}

TEST_F(FlashpadTest, MergePageCodesAndResults) {
  const std::string code32(32, 'e');
  struct Case {
    const char* name;
    MergePageData data;
    int result;
    std::string message;  // "" when none
    std::string log;
    // Doubles as the flag for whether a call is expected. "(null)" is how the fake records a null
    // pointer, so it is distinct from an empty string.
    std::string call_code;  // "" when MergeFile is not called
  };
  // The codes surround the limit of 32 from both sides. The one beyond ASCII is 30 letters plus a
  // two-byte character, exactly 32 bytes, so its length is right and only its characters can
  // refuse it. Result 42 has no text of its own and takes the general form with the number.
  const Case cases[] = {
      {"nothing chosen", {"", "", ""}, 0, "合并内容为空", "", ""},
      {"31-character code", {"/p", "/o.mimgx", code32.substr(1)}, 0, kCodeRefused, "", ""},
      {"33-character code", {"/p", "/o.mimgx", code32 + "e"}, 0, kCodeRefused, "", ""},
      {"32 characters beyond ASCII",
       {"/p", "/o.mimgx", std::string(30, 'e') + "\xc3\xa9"},
       0,
       kCodeRefused,
       "",
       ""},
      {"empty code passes null", {"/p", "/o.mimg", ""}, 4, "", "Password Error", "(null)"},
      {"32-character code passes", {"/p", "/o.MIMGX", code32}, 0, "", "merged 3 images", code32},
      {"code without a text", {"/p", "/o.mimg", ""}, 42, "", "Merge Error 42", "(null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeScript script;
    script.merge_result = c.result;
    script.merge_log = {"merged 3 images"};
    FakeFlashcoreInstance().Reset(script);
    messages_.clear();
    auto dialog = MakeDialog();
    CMergeFileDialog* page = dialog->MergePage();
    // Replaces all three fields, so the paths loaded from the previous case's save have no
    // influence.
    page->SetData(c.data);
    QTest::mouseClick(page->StartButton(), Qt::LeftButton);
    EXPECT_EQ(messages_.empty() ? "" : messages_.back(), c.message);
    const bool called = !c.call_code.empty();
    if (called) {
      const auto calls = FakeFlashcoreInstance().Calls();
      ASSERT_EQ(calls.back().name, "MergeFile");
      // Case 4 writes its extension in small letters and the 32-character case in capitals; the
      // kind is expected to ignore that.
      const std::string kind = ImageKindOf(c.data.output) == 1 ? "1" : "2";
      EXPECT_EQ(calls.back().args,
                (std::vector<std::string>{c.data.folder, c.data.output, c.call_code, kind}));
      // The fake logs its line for each merge, so a failure shows that line first and its own text
      // after it, while a success shows the line alone.
      const std::string expected_log = c.result == 0 ? c.log : "merged 3 images\n" + c.log;
      EXPECT_EQ(LogText(page->Log()), expected_log);
      // Holds for results 4 and 42 too: the paths are saved after a failed merge as well.
      EXPECT_EQ(IniFile(dir_.Dir() + "DefaultPath.ini").GetString("MergeInfo", "MergeFile", ""),
                c.data.output);
    } else {
      // The last call is still the registration made by the constructor, so the refused input
      // never reached MergeFile.
      EXPECT_EQ(CallNames().back(), "SetMergeCallBack");
    }
  }
}

TEST_F(FlashpadTest, SplitAndDiffPagesResults) {
  FakeScript script;
  FakeFlashcoreInstance().Reset(script);
  auto dialog = MakeDialog();
  CSplitFileDialog* split = dialog->SplitPage();
  // The folder has no DefaultPath.ini yet, so the page opens with empty paths.
  QTest::mouseClick(split->StartButton(), Qt::LeftButton);
  EXPECT_EQ(messages_.back(), "拆分内容为空");
  split->SetData({"/img/fw.mimgx", "/img/parts", std::string(32, 'd')});
  QTest::mouseClick(split->StartButton(), Qt::LeftButton);
  EXPECT_EQ(LogText(split->Log()), "Split File Success");
  // The final "1" is the kind of the .mimgx file being split.
  EXPECT_EQ(FakeFlashcoreInstance().Calls().back().args,
            (std::vector<std::string>{"/img/fw.mimgx", "/img/parts", std::string(32, 'd'), "1"}));
  script.split_result = 7;
  FakeFlashcoreInstance().Reset(script);
  QTest::mouseClick(split->StartButton(), Qt::LeftButton);
  // Only the new text is there, because each start clears the log of the one before.
  EXPECT_EQ(LogText(split->Log()), "No Writing Permission");

  CDffFileDialog* diff = dialog->DiffPage();
  struct Case {
    DiffPageData data;
    int result;
    std::string message;
    bool called;
  };
  // The first three are refused by the page, in the order in which it checks. In the last pair the
  // extensions differ only in letter case and count as the same kind.
  const Case cases[] = {
      {{"", "b.mimg", "d"}, 0, "差分内容为空", false},
      {{"a.mimg", "b.mimg", ""}, 0, "目标文件为空", false},
      {{"a.mimgx", "b.mimg", "d"}, 0, "文件格式不一致", false},
      {{"a.mimg", "b.mimg", "d"}, 3, "错误码3", true},
      {{"a.MIMGX", "b.mimgx", "d"}, 0, "差分成功", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeScript diff_script;
    diff_script.diff_result = c.result;
    // Also discards the calls recorded so far, the constructor's registration included, so an
    // empty list below means that this click called nothing.
    FakeFlashcoreInstance().Reset(diff_script);
    diff->SetData(c.data);
    QTest::mouseClick(diff->StartButton(), Qt::LeftButton);
    EXPECT_EQ(messages_.back(), c.message);
    EXPECT_EQ(!FakeFlashcoreInstance().Calls().empty(), c.called);
  }
  EXPECT_EQ(FakeFlashcoreInstance().Calls().back().args,
            (std::vector<std::string>{"a.MIMGX", "b.mimgx", "d", "1"}));
}

TEST(FlashpadPortList, EnumeratedFirstConfiguredOnlyWhenNoItemBeginsWithIt) {
  // "COM4" matches the enumerated item and "COM1" is a prefix of "Com10", so both are left out.
  // "COM3" is added with number 3, "com3" then matches that new item, and "COM" is a prefix of
  // every item.
  const std::vector<PortItem> items =
      BuildPortList({4, 10}, {{4, "USB serial (/dev/ttyUSB0)"}, {10, "modem"}},
                    {"COM4", "COM1", "COM3", "com3", "COM"});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "Com4 USB serial (/dev/ttyUSB0)");
  EXPECT_EQ(items[1].text, "Com10 modem");
  EXPECT_EQ(items[2].text, "COM3");
  EXPECT_EQ(items[2].number, 3);
}

TEST(FlashpadSettings, DefaultPathsRoundTripAndCapAt511) {
  TempDir dir;
  DefaultPaths paths;
  paths.DownFile = "/img/fw.mimgx";
  // Longer than the cap, so that the shortening on load shows.
  paths.DiffFile = std::string(600, 'x');
  SaveDefaultPaths(dir.Dir(), paths);
  const DefaultPaths loaded = LoadDefaultPaths(dir.Dir());
  EXPECT_EQ(loaded.DownFile, "/img/fw.mimgx");
  EXPECT_EQ(loaded.DiffFile, std::string(511, 'x'));
  EXPECT_EQ(loaded.MergeFolder, "");
  // No qnDownLoadCfg.ini was written here, so every value is its default.
  const DownInfoSettings defaults = LoadDownInfo(dir.Dir());
  EXPECT_EQ(defaults.EraseNv, 1);
  EXPECT_EQ(defaults.PortIdx, 1);
  EXPECT_EQ(defaults.DownType, 1);
}

TEST(FlashpadSettings, DownInfoNumberThatIsNoWholeNumberIsNamed) {
  TempDir dir;
  // One good number, one with a trailing letter and one empty value. The last two must fall back
  // to their defaults and be named.
  WriteFile(dir.Path() / "qnDownLoadCfg.ini", "[DownInfo]\nUseSel=2\nPortIdx=3x\nDownType=\n");
  std::vector<std::string> refusals;
  const DownInfoSettings settings = LoadDownInfo(dir.Dir(), &refusals);
  EXPECT_EQ(settings.UseSel, 2);
  EXPECT_EQ(settings.PortIdx, 1);
  const std::string file = (dir.Path() / "qnDownLoadCfg.ini").string();
  // The list is compared whole, so it also shows that the keys absent from the file are not
  // reported.
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "PortIdx=3x in [DownInfo] of " + file + " is not a whole number",
                          "DownType= in [DownInfo] of " + file + " is empty, not a whole number"}));
}

}  // namespace
}  // namespace qn
