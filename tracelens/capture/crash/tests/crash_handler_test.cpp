/*
 * Lets child processes crash on purpose and checks from the surviving parent how they died and
 * what they left. An EXPECT_EXIT body runs in a child that installs the handler, sets names or
 * records and crashes; its globals are lost with it, so the parent judges by the signal, the
 * stderr text and the files below root_. The tests of refused installs and work names call the
 * functions directly in the test process.
 */
#include "tracelens/capture/crash/crash_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::KilledBySignal;
using testing::ReadFile;
using ::testing::StartsWith;

constexpr char kStem[] = "tracelens2024-03-05_9_7_2_45";
constexpr char kWritten[] = "tracelens app crash,please copy dump folder to quarn manager.";
constexpr char kNotWritten[] = "tracelens app crash,but no dump file";
// Lies in the lowest page, which is not mapped, so a write there raises SIGSEGV with this very
// address in the report.
constexpr std::uintptr_t kBadAddress = 0x10;

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // directory_iterator gives no fixed order; sorting makes the names comparable with literal
  // lists.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteToBadAddress() {
  // Reading the address from a volatile hides the constant from the compiler, and the volatile
  // store cannot be dropped.
  volatile std::uintptr_t address = kBadAddress;
  *reinterpret_cast<volatile int*>(address) = 1;
}

volatile bool g_keep_recursing = true;  // never cleared; hides the endless recursion
int Recurse(int depth) {
  // Each call takes at least 1 KB of stack. frame[0] is read after the inner call, so that call
  // cannot become a jump that reuses the frame.
  volatile char frame[1024];
  frame[0] = char(depth);
  return g_keep_recursing ? Recurse(depth + 1) + frame[0] : 0;
}
void OverflowStack() { Recurse(0); }
// Needs an alternate stack on the worker itself; the main thread's one does not help here.
void OverflowStackOnAWorker() {
  std::thread worker(OverflowStack);
  worker.join();
}
void Abort() { std::abort(); }
void RaiseBus() { raise(SIGBUS); }
void RaiseIll() { raise(SIGILL); }
void RaiseFpe() { raise(SIGFPE); }

class CrashHandler : public ::testing::Test {
 protected:
  // Process id and test name keep parallel runs apart. The prog folder does not exist yet either,
  // so the install has to make several levels.
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("crash_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    dump_ = root_ / "prog" / "dump";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs in the child: installs the handler as a program does at start-up.
  void Install() const {
    const CrashHandlerConfig config{dump_.string() + "/", kStem, kWritten, kNotWritten};
    // Exit code 3 is no death by signal, so a failed install fails the KilledBySignal check.
    if (InstallCrashHandler(config) != CrashInstallStatus::kInstalled) _exit(3);
  }

  fs::path root_;
  fs::path dump_;
};

struct CrashCase {
  const char* name;
  void (*crash)();
  int signal_number;
  const char* first_line;
};
const CrashCase kCrashCases[] = {
    {"write to a bad address", WriteToBadAddress, SIGSEGV, "signal 11 SIGSEGV\n"},
    {"stack overflow, reported from the alternate stack", OverflowStack, SIGSEGV,
     "signal 11 SIGSEGV\n"},
    {"stack overflow on a worker thread", OverflowStackOnAWorker, SIGSEGV, "signal 11 SIGSEGV\n"},
    {"abort", Abort, SIGABRT, "signal 6 SIGABRT\n"},
    {"bus error", RaiseBus, SIGBUS, "signal 7 SIGBUS\n"},
    {"illegal instruction", RaiseIll, SIGILL, "signal 4 SIGILL\n"},
    {"arithmetic error", RaiseFpe, SIGFPE, "signal 8 SIGFPE\n"},
};

TEST_F(CrashHandler, WritesTheDumpAndDiesOfTheSameSignal) {
  for (const auto& c : kCrashCases) {
    SCOPED_TRACE(c.name);
    // The cases share one file name; a dump left by the case before would send the next one to the
    // name with the pid.
    fs::remove_all(root_);
    // The last argument is a regular expression searched for in the child's stderr, so other
    // output around it does no harm.
    EXPECT_EXIT(
        {
          Install();
          c.crash();
        },
        KilledBySignal(c.signal_number), kWritten);
    ASSERT_EQ(FileNames(dump_), std::vector<std::string>{std::string(kStem) + ".dmp"});
    const std::string dump = ReadFile(dump_ / (std::string(kStem) + ".dmp"));
    EXPECT_THAT(dump, StartsWith(c.first_line));
    EXPECT_THAT(dump, HasSubstr("\npid "));
    const auto trace = dump.find("\nbacktrace:\n");
    ASSERT_NE(trace, std::string::npos);
    // backtrace_symbols_fd puts a frame's address in brackets, so one match proves that a frame
    // was written.
    EXPECT_THAT(dump.substr(trace), HasSubstr("[0x")) << "no frame after the backtrace line";
  }
}

// A thread does not inherit its creator's alternate stack: each new thread gets its own, large
// enough for the handler (a smaller one, as a sanitizer makes, does not count).
TEST(CrashAltStacks, EveryNewThreadHasOneLargeEnough) {
  stack_t seen{};
  int result = -1;
  // With a null first argument sigaltstack only reports the calling thread's setting. No handler
  // is installed here: the stack comes with the creation of the thread.
  std::thread worker([&] { result = sigaltstack(nullptr, &seen); });
  worker.join();
  ASSERT_EQ(result, 0);
  EXPECT_FALSE(seen.ss_flags & SS_DISABLE);
  EXPECT_GE(seen.ss_size, 256u * 1024);
}

TEST_F(CrashHandler, ReportsTheFaultAddress) {
  EXPECT_EXIT(
      {
        Install();
        WriteToBadAddress();
      },
      KilledBySignal(SIGSEGV), kWritten);
  EXPECT_THAT(ReadFile(dump_ / (std::string(kStem) + ".dmp")),
              HasSubstr("\ncode 1\naddress 0x10\n"));  // SEGV_MAPERR at 0x10
}

TEST_F(CrashHandler, NamesTheDumpAfterTheWorkAndWritesThePendingRecord) {
  static const char kPending[] = "\\x5A\\xA5\\xFE\\xEF\\x0A\\x00";
  static const std::uint8_t kRecord[8] = {0x5A, 0xA5, 0xFE, 0xEF, 0x0A, 0x00, 0x77, 0x77};
  // Six of the eight bytes count, so the two 0x77 must not reach the file, while the 0x00 must:
  // the length ends the record, not a NUL.
  static std::atomic<std::size_t> record_length{6};  // the bytes after it are not taken yet
  // The child sets _3 and then _7, moving from slot 0 to slot 1; the dump must carry the later
  // name.
  const std::string base = (dump_ / kStem).string() + "_7";
  EXPECT_EXIT(
      {
        Install();
        SetCrashWorkName("_3");
        SetCrashWorkName("_7");
        SetCrashPendingRecord(kRecord, &record_length, sizeof kRecord, base + "_srcData.qn");
        WriteToBadAddress();
      },
      KilledBySignal(SIGSEGV), kWritten);
  EXPECT_EQ(FileNames(dump_),
            (std::vector<std::string>{std::string(kStem) + "_7.dmp",
                                      std::string(kStem) + "_7_srcData.qn"}));
  EXPECT_EQ(ReadFile(base + "_srcData.qn"), kPending);
}

TEST_F(CrashHandler, WritesNoPendingFileWhenCleared) {
  static const std::uint8_t kRecord[1] = {0x01};
  static std::atomic<std::size_t> record_length{1};
  EXPECT_EXIT(
      {
        Install();
        SetCrashPendingRecord(kRecord, &record_length, sizeof kRecord,
                              (dump_ / "p_srcData.qn").string());
        ClearCrashPendingRecord();
        Abort();
      },
      KilledBySignal(SIGABRT), kWritten);
  EXPECT_EQ(FileNames(dump_), std::vector<std::string>{std::string(kStem) + ".dmp"});
}

TEST_F(CrashHandler, NeverOverwritesAnEarlierDump) {
  fs::create_directories(dump_);
  std::ofstream(dump_ / (std::string(kStem) + ".dmp")) << "earlier crash";
  EXPECT_EXIT(
      {
        Install();
        Abort();
      },
      KilledBySignal(SIGABRT), kWritten);
  EXPECT_EQ(ReadFile(dump_ / (std::string(kStem) + ".dmp")), "earlier crash");
  const auto names = FileNames(dump_);
  ASSERT_EQ(names.size(), 2u);
  // "<stem>_<pid>.dmp", and the pid in the name is the one in the report.
  const std::string second = names[0] == std::string(kStem) + ".dmp" ? names[1] : names[0];
  ASSERT_THAT(second, StartsWith(std::string(kStem) + "_"));
  // sizeof kStem counts the closing NUL, which makes up for the underscore: 28 + 1 = 29. With pid
  // 1234 the name has 37 characters, and 37 - 29 - 4 leaves the 4 digits.
  const std::string pid =
      second.substr(sizeof kStem, second.size() - sizeof kStem - std::string(".dmp").size());
  EXPECT_THAT(ReadFile(dump_ / second), HasSubstr("\npid " + pid + "\n"));
}

// With the folder gone, open fails with ENOENT, not EEXIST, so no second name is tried, and the
// handler does not make the folder again.
TEST_F(CrashHandler, SaysSoWhenNoDumpCouldBeWritten) {
  EXPECT_EXIT(
      {
        Install();
        fs::remove_all(dump_);
        WriteToBadAddress();
      },
      KilledBySignal(SIGSEGV), kNotWritten);
  EXPECT_FALSE(fs::exists(dump_));
}

// These calls run in the test process; each returns before sigaction, so its signal handling stays
// as it was.
TEST_F(CrashHandler, InstallRefusesAMissingOrImpossibleFolder) {
  EXPECT_EQ(InstallCrashHandler({"", kStem, kWritten, kNotWritten}),
            CrashInstallStatus::kNoFolder);
  fs::create_directories(root_);
  std::ofstream(root_ / "file") << "x";
  EXPECT_EQ(InstallCrashHandler({(root_ / "file" / "dump/").string(), kStem, kWritten,
                                 kNotWritten}),
            CrashInstallStatus::kFolderNotCreated);
  EXPECT_EQ(InstallCrashHandler({dump_.string() + "/", std::string(kCrashPathMax, 'x'),
                                 kWritten, kNotWritten}),
            CrashInstallStatus::kTooLong);
}

TEST_F(CrashHandler, RefusesAWorkNameTooLongForTheHandler) {
  // One byte of the 200 is for the NUL, so 199 characters is the longest name taken.
  EXPECT_FALSE(SetCrashWorkName(std::string(kCrashWorkNameMax, 'w')));
  EXPECT_TRUE(SetCrashWorkName(std::string(kCrashWorkNameMax - 1, 'w')));
  EXPECT_TRUE(SetCrashWorkName(""));
}

// The work name becomes part of the dump's file name: it never leads out of the dump folder.
TEST_F(CrashHandler, RefusesAWorkNameThatIsNoFileName) {
  // Length 11 covers the ten characters, with the NUL in the middle, and the literal's own closing
  // NUL; without it the string would end after "nul" and be accepted.
  for (const std::string& name : {std::string("a/b"), std::string("../up"), std::string("/abs"),
                                  std::string("nul\0inside", 11)}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SetCrashWorkName(name));
  }
  EXPECT_TRUE(SetCrashWorkName("_7"));
  EXPECT_TRUE(SetCrashWorkName(".._7"));  // dots alone are part of a file name
  EXPECT_EQ(InstallCrashHandler(
                {dump_.string() + "/", std::string(kCrashStemMax + 1, 's'), kWritten, kNotWritten}),
            CrashInstallStatus::kTooLong);
}

// The longest work name with the longest stem still makes a file name the system takes.
TEST_F(CrashHandler, LongestWorkNameStillGivesADump) {
  // 40 + 199 + 4 for .dmp gives 243 bytes, and 254 with the longest pid suffix, within the 255
  // allowed.
  const std::string stem(kCrashStemMax, 's');
  const std::string work(kCrashWorkNameMax - 1, 'w');
  const CrashHandlerConfig config{dump_.string() + "/", stem, kWritten, kNotWritten};
  EXPECT_EXIT(
      {
        if (InstallCrashHandler(config) != CrashInstallStatus::kInstalled) _exit(3);
        if (!SetCrashWorkName(work)) _exit(4);
        WriteToBadAddress();
      },
      KilledBySignal(SIGSEGV), kWritten);
  EXPECT_EQ(FileNames(dump_), std::vector<std::string>{stem + work + ".dmp"});
}

}  // namespace
}  // namespace qn
