/*
 * Checks how the recorder gathers blocks in memory and writes them as one dump file. The tests
 * follow its order of calls: SetTarget names the dump and folder, Append adds blocks, and Save
 * writes them under a name stamped with the time passed in, or Discard drops them. Fixed times
 * make the file names predictable, and the failure cases provoke real file system errors.
 */
#include "tracelens/capture/link/raw_recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

using testing::CalendarTime;
using testing::ReadBytes;
using testing::TempDir;

class RawRecorderTest : public ::testing::Test {
 protected:
  TempDir temp_;
  // Must stay below temp_: members are initialised in the order they are declared.
  const fs::path dir_ = temp_.Path();
  CRawRecorder recorder_;
};

TEST_F(RawRecorderTest, WritesTheBlocksUnderTheStampedName) {
  recorder_.SetTarget("mem", (dir_ / "cap").string());
  const std::vector<std::uint8_t> a = {1, 2}, b = {3}, c = {4, 5, 6};
  EXPECT_TRUE(recorder_.Append(a));
  EXPECT_TRUE(recorder_.Append(b));
  EXPECT_TRUE(recorder_.Append(c));
  const auto result = recorder_.Save(CalendarTime(2021, 3, 5, 7, 8, 9));
  EXPECT_EQ(result.status, DumpSaveResult::Status::kWritten);
  // The stamp's fields are not padded with zeros: 2021, 3, 5, 7, 8, 9 becomes 202135789.
  EXPECT_EQ(fs::path(result.path), dir_ / "cap" / "mem_202135789.bin");
  EXPECT_EQ(ReadBytes(result.path), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(recorder_.BytesHeld(), 0u);
}

TEST_F(RawRecorderTest, DiscardDropsTheOpenDumpsBytes) {
  recorder_.SetTarget("old", dir_.string());
  const std::vector<std::uint8_t> stale = {1, 2}, fresh = {3};
  recorder_.Append(stale);
  recorder_.Discard();
  EXPECT_EQ(recorder_.BytesHeld(), 0u);
  recorder_.SetTarget("new", dir_.string());
  recorder_.Append(fresh);
  const auto result = recorder_.Save(CalendarTime(2021, 3, 5, 7, 8, 9));
  EXPECT_EQ(ReadBytes(result.path), (std::vector<std::uint8_t>{3}));
}

TEST_F(RawRecorderTest, SecondDumpInTheSameSecondGetsItsOwnFile) {
  recorder_.SetTarget("mem", dir_.string());
  const std::vector<std::uint8_t> block = {9};
  recorder_.Append(block);
  const auto first = recorder_.Save(CalendarTime(2021, 3, 5, 7, 8, 9));
  // The target outlives a Save, so no second SetTarget is needed. The equal time gives an equal
  // name, and the suffix _1 keeps the first dump from being overwritten.
  recorder_.Append(block);
  const auto second = recorder_.Save(CalendarTime(2021, 3, 5, 7, 8, 9));
  EXPECT_EQ(fs::path(second.path), dir_ / "mem_202135789_1.bin");
  EXPECT_NE(first.path, second.path);
}

TEST(DumpName, KeepsTheNameInsideTheFolder) {
  struct Case {
    const char* name;
    const char* safe;
  };
  // Separators, spaces and a leading dot each become one underscore, while later dots stay. An
  // empty name, "." and ".." become "dump", as none of them can name a file.
  const Case cases[] = {
      {"mem", "mem"}, {"../../etc/x", "_._.._etc_x"}, {"a b\\c", "a_b_c"},    {"..", "dump"},
      {"", "dump"},   {"core.v1-2_x", "core.v1-2_x"}, {".hidden", "_hidden"}, {".", "dump"}};
  for (const auto& c : cases) EXPECT_EQ(SanitiseDumpName(c.name), c.safe) << c.name;
}

// The name comes from the device unbounded; a file name is at most 255 bytes.
TEST_F(RawRecorderTest, LongDeviceNameIsCutAndTheDumpStillWritten) {
  // 199 to 201 straddle the cut at 200. Uncut, 237 would give 237 + 1 + 14 + 4 = 256 bytes with
  // underscore, stamp and ".bin", one too many; the date has two digits in each field after the
  // year to make the stamp its longest.
  for (const std::size_t length : {199u, 200u, 201u, 237u, 300u, 4000u}) {
    recorder_.SetTarget(std::string(length, 'n'), dir_.string());
    const std::vector<std::uint8_t> block = {7};
    ASSERT_TRUE(recorder_.Append(block));
    const auto result = recorder_.Save(CalendarTime(2021, 12, 25, 23, 59, 59));
    ASSERT_EQ(result.status, DumpSaveResult::Status::kWritten) << length << result.reason;
    EXPECT_EQ(fs::path(result.path).parent_path(), dir_);
    // Only the start of the name is compared: from 200 on, the cut names and the times are equal,
    // so later dumps need a suffix to differ.
    EXPECT_EQ(
        fs::path(result.path).filename().string().substr(0, std::min<std::size_t>(length, 200)),
        std::string(std::min<std::size_t>(length, 200), 'n'));
    EXPECT_EQ(ReadBytes(result.path), block) << length;
  }
  EXPECT_EQ(SanitiseDumpName(std::string(201, 'n')).size(), 200u);
}

TEST_F(RawRecorderTest, BlocksBeyondTheLimitMarkTheDumpTruncated) {
  recorder_.SetTarget("big", dir_.string());
  const std::vector<std::uint8_t> block(kMaxDumpBlock, 0xAB);
  // Append itself ends the loop by refusing the first block that no longer fits.
  while (recorder_.Append(block)) {
  }
  EXPECT_LE(recorder_.BytesHeld(), kMaxDumpBytes);
  const auto result = recorder_.Save(CalendarTime(2022, 12, 31, 23, 59, 58));
  EXPECT_EQ(result.status, DumpSaveResult::Status::kTruncated);
  // The integer division rounds down to whole blocks: a limit of 10 with blocks of 4 would give 8.
  // The refused block leaves no part of itself in the file.
  EXPECT_EQ(fs::file_size(result.path), kMaxDumpBytes / kMaxDumpBlock * kMaxDumpBlock);
  EXPECT_EQ(result.bytes, kMaxDumpBytes / kMaxDumpBlock * kMaxDumpBlock);
}

TEST_F(RawRecorderTest, TakesBlocksUpToTheLargestPayload) {
  recorder_.SetTarget("b", dir_.string());
  // 4111-byte record: 16 + 16 bytes of headers, 4 of dump head, 4075 of body.
  EXPECT_TRUE(recorder_.Append(std::vector<std::uint8_t>(4075, 1)));
  // One byte more than a record can carry is refused, and so is an empty block.
  EXPECT_FALSE(recorder_.Append(std::vector<std::uint8_t>(4076, 1)));
  EXPECT_FALSE(recorder_.Append({}));
}

TEST_F(RawRecorderTest, DumpThatCannotBeWrittenIsReportedAsFailed) {
  std::ofstream(dir_ / "taken");  // a file where the folder should be
  // The path names a regular file, so no folder can be made there and nothing can be written below
  // it.
  recorder_.SetTarget("mem", (dir_ / "taken").string());
  const std::vector<std::uint8_t> block = {1};
  recorder_.Append(block);
  const auto result = recorder_.Save(CalendarTime(2021, 3, 5, 7, 8, 9));
  EXPECT_EQ(result.status, DumpSaveResult::Status::kFailed);
}

// A write cut short (here by the file-size limit, as a full disk would) leaves no partial
// file that could pass for the dump.
TEST_F(RawRecorderTest, DumpCutShortByTheDiskLeavesNoPartialFile) {
  recorder_.SetTarget("mem", dir_.string());
  const std::vector<std::uint8_t> block(kMaxDumpBlock, 0x11);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(recorder_.Append(block));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
  // error that Save can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, because an unprivileged process could not raise a lowered hard
  // limit again. The four blocks exceed 4096 bytes, so the write starts and then fails.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = recorder_.Save(CalendarTime(2021, 3, 5, 7, 8, 9));
  // Limit and handler hold for the whole process, so both are put back before the checks, and
  // later tests can write their files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result.status, DumpSaveResult::Status::kFailed);
  EXPECT_EQ(result.reason, "File too large");  // the system's reason
  // A failed Save still reports the path it tried, which is what lets the test look for leftovers.
  EXPECT_FALSE(fs::exists(result.path));
}

}  // namespace
}  // namespace qn
