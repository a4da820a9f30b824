// The Flashcore layer: binding the library or reporting it missing, the code texts and name
// rules the front-ends share, and the fake's own-thread playback the front-end tests rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/flashcore/fake/fake_flashcore.h"
#include "platform/flashcore/flashcore_library.h"
#include "platform/flashcore/flashcore_texts.h"
#include "platform/tests/test_support.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(FlashcoreLibrary, MissingLibraryAnswersNotAvailableThroughInitDownError) {
  TempDir dir;
  FlashcoreLibrary library(dir.Dir());
  EXPECT_FALSE(library.Available());
  EXPECT_NE(library.Problem().find("libflashcore.so"), std::string::npos) << library.Problem();
  int error = 0;
  EXPECT_EQ(library.Api().InitDown("cfg.ini", 2, &error, 1), 0);
  EXPECT_EQ(error, kFlashcoreMissing);
  EXPECT_EQ(library.Api().StartDown("a.mimgx", 4, 0, 1), kFlashcoreMissing);
  EXPECT_EQ(library.Api().MergeFile("f", "o.mimg", nullptr, 2), kFlashcoreMissing);
  EXPECT_EQ(library.Api().SplitFile("i.mimg", "f", nullptr, 2), kFlashcoreMissing);
  EXPECT_EQ(library.Api().DiffFile("a", "b", "d", 2), kFlashcoreMissing);
}

TEST(FlashcoreLibrary, FileWithoutTheExportsIsNotBound) {
  TempDir dir;
  // The name is right but the content is no shared object, so the load itself fails, not the
  // search for the exports.
  testing::WriteFile(dir.Path() / kFlashcoreFileName, "not a shared object");
  FlashcoreLibrary library(dir.Dir());
  EXPECT_FALSE(library.Available());
  int error = 0;
  EXPECT_EQ(library.Api().InitDown("cfg.ini", 2, &error, 1), 0);
  EXPECT_EQ(error, kFlashcoreMissing);
}

TEST(FlashcoreLibrary, SharedObjectLackingAnExportIsNotBound) {
  TempDir dir;
  // This file does load, so the test reaches the second way to fail, where an export is not found
  // and the library is closed again.
  fs::copy_file(QN_FLASHCORE_PARTIAL, dir.Path() / kFlashcoreFileName);
  FlashcoreLibrary library(dir.Dir());
  EXPECT_FALSE(library.Available());
  EXPECT_NE(library.Problem().find("not every Flashcore export"), std::string::npos)
      << library.Problem();
  int error = 0;
  EXPECT_EQ(library.Api().InitDown("cfg.ini", 2, &error, 1), 0);  // the stand-in, not the partial
  EXPECT_EQ(error, kFlashcoreMissing);
}

TEST(FlashcoreLibrary, BindsLibflashcoreFromTheProgramFolder) {
  TempDir dir;
  fs::copy_file(QN_FLASHCORE_FAKE, dir.Path() / kFlashcoreFileName);
  FlashcoreLibrary library(dir.Dir());
  ASSERT_TRUE(library.Available()) << library.Problem();
  // Neither 0 nor kFlashcoreMissing, so the 0 expected below must have been written by InitDown.
  int error = -5;
  // The fake's default script has no error, and its handles start at 1.
  EXPECT_EQ(library.Api().InitDown("cfg.ini", 2, &error, 1), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(library.Api().MergeFile("f", "o.mimg", nullptr, 2), 0);
}

// Takes codes from both ends of the merge and split tables and the first one past them: 10 for
// merge, 9 for split.
TEST(FlashcoreTexts, CodesGiveTheirTexts) {
  EXPECT_EQ(DownloadStatusText(0), "OK");
  EXPECT_EQ(DownloadStatusText(6), "Download Error");
  EXPECT_EQ(DownloadStatusText(8), "NO qnDownLoadCfg.ini");
  EXPECT_EQ(DownloadStatusText(12), "Check No Board");
  // No text, yet a success, as the check of IsDownloadSuccess(5) shows; an empty text alone does
  // not mean failure.
  EXPECT_EQ(DownloadStatusText(5), "");
  EXPECT_EQ(MergeResultText(0), "");
  EXPECT_EQ(MergeResultText(1), "Destination File Create Fail");
  EXPECT_EQ(MergeResultText(9), "Image File Is Empty");
  EXPECT_EQ(MergeResultText(10), "");
  EXPECT_EQ(SplitResultText(0), "Split File Success");
  EXPECT_EQ(SplitResultText(8), "No Reading Permission");
  EXPECT_EQ(SplitResultText(9), "");
  EXPECT_TRUE(IsDownloadSuccess(5));
  EXPECT_FALSE(IsDownloadSuccess(3));
  EXPECT_FALSE(IsDownloadEnd(4));
  EXPECT_FALSE(IsDownloadEnd(7));
  EXPECT_TRUE(IsDownloadEnd(12));
}

TEST(FlashcoreTexts, ImageKindAndExtensionRules) {
  // `kind` is what ImageKindOf gives and `merge_kind` what MergeOutputKind gives. They differ for
  // "/img/fw.bin": the first falls back to 2, the second reports 0.
  struct Case {
    const char* path;
    int kind;
    int merge_kind;
  };
  const Case cases[] = {
      {"/img/fw.mimgx", 1, 1}, {"/img/FW.MIMGX", 1, 1},    {"/img/fw.mimg", 2, 2},
      {"/img/fw.bin", 2, 0},   {"/img/a.mimgx.bak", 1, 1}, {"/img/fw.Mimg", 2, 2},
  };
  for (const Case& c : cases) {
    // Names the path in a failure message, as the checks in the loop are the same for each case.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ImageKindOf(c.path), c.kind);
    EXPECT_EQ(MergeOutputKind(c.path), c.merge_kind);
  }
  EXPECT_EQ(WithImageExtension("build", 2), "build.mimg");
  EXPECT_EQ(WithImageExtension("build", 1), "build.mimgx");
  EXPECT_EQ(WithImageExtension("build.mimgx", 2), "build.mimgx");  // holds "mimg"
  // "build.mimg" lacks the final x, so filter 1 appends the whole extension instead of completing
  // the old one.
  EXPECT_EQ(WithImageExtension("build.mimg", 1), "build.mimg.mimgx");
  EXPECT_EQ(WithImageExtension("build.MIMGX", 1), "build.MIMGX");
}

TEST(FlashcoreTexts, ImageCodesAreShortAscii) {
  EXPECT_TRUE(IsImageCodeText(""));
  EXPECT_TRUE(IsImageCodeText(std::string(32, 'a')));
  EXPECT_FALSE(IsImageCodeText(std::string(33, 'a')));
  // Exactly 32 characters, with both ends of the allowed range in it: the space is 0x20 and '~' is
  // 0x7E.
  EXPECT_TRUE(IsImageCodeText("0123456789abcdef 0123456789ABCD~"));
  EXPECT_FALSE(IsImageCodeText("\xe5\x8a\xa0\xe5\xaf\x86"));  // two CJK characters, 6 bytes
  // A tab is 0x09, below the space, so it is refused although it is ASCII.
  EXPECT_FALSE(IsImageCodeText("tab\there"));
}

// The callbacks are plain C function pointers without a context argument, so what they see goes
// into globals. These need no lock of their own: the player takes the fake's mutex after each
// callback, and the test reads them after WaitPlayed has held the same mutex.
int g_progress_calls = 0;
std::thread::id g_status_thread;
int ProgressSeen(int, int, int) {
  ++g_progress_calls;
  return 0;
}
int LogSeen(const char*, int) { return 0; }
int StatusSeen(int, int) {
  g_status_thread = std::this_thread::get_id();
  return 0;
}

TEST(FakeFlashcore, PlaysTheScriptOnItsOwnThreadAndRecordsCalls) {
  FakeFlashcore& fake = FakeFlashcoreInstance();
  FakeScript script;
  // Two progress and two status events, hence the count of 2 expected from ProgressSeen below.
  script.events = {FakeProgress(0, 100), FakeStatus(4), FakeProgress(3, 50), FakeStatus(0)};
  script.hold = true;
  // Also sets the handle count back to 1 and empties the call list; the checks on both further
  // down depend on it, as the fake is shared between tests.
  fake.Reset(script);
  const FlashcoreApi api = FakeFlashcoreApi();
  int error = 1;
  const int handle = api.InitDown("cfg", 2, &error, 2);
  ASSERT_EQ(error, 0);
  api.SetCallBack(ProgressSeen, LogSeen, StatusSeen, handle);
  // Must be cleared before StartDown, from where on the player may call back.
  g_progress_calls = 0;
  ASSERT_EQ(api.StartDown("x.mimg", 4, 0, handle), 0);
  EXPECT_FALSE(fake.WaitPlayed(std::chrono::milliseconds(50)));  // held
  EXPECT_EQ(g_progress_calls, 0);
  fake.ReleaseEvents();
  ASSERT_TRUE(fake.WaitPlayed(std::chrono::seconds(5)));
  EXPECT_EQ(g_progress_calls, 2);
  EXPECT_NE(g_status_thread, std::this_thread::get_id());
  EXPECT_EQ(g_status_thread, fake.EmitterThread());
  api.ReleaseDown(handle);
  const auto calls = fake.Calls();
  // InitDown, SetCallBack, StartDown and ReleaseDown, in this order; WaitPlayed and ReleaseEvents
  // are not recorded.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].name, "StartDown");
  EXPECT_EQ(calls[2].args, (std::vector<std::string>{"x.mimg", "4", "0", "1"}));
  EXPECT_EQ(calls[3].name, "ReleaseDown");
}

// No SetCallBack here: Reset cleared the callbacks, and Play skips those that are null.
TEST(FakeFlashcore, StopEndsAHeldDownload) {
  FakeFlashcore& fake = FakeFlashcoreInstance();
  FakeScript script;
  script.events = {FakeStatus(4), FakeStatus(0)};
  script.hold = true;
  fake.Reset(script);
  const FlashcoreApi api = FakeFlashcoreApi();
  int error = 0;
  const int handle = api.InitDown("cfg", 2, &error, 1);
  ASSERT_EQ(api.StartDown("x.mimgx", 4, 0, handle), 0);
  api.StopDown(handle);  // joins the player; a hang here would time the test out
  // A bound of 0 is enough, as StopDown returns only after the player has ended, and the player
  // sets played_ on a stop too.
  EXPECT_TRUE(fake.WaitPlayed(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace qn
