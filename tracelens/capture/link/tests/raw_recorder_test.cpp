#include "tracelens/capture/link/raw_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
  const Case cases[] = {{"mem", "mem"},           {"../../etc/x", ".._.._etc_x"},
                        {"a b\\c", "a_b_c"},      {"..", "dump"},
                        {"", "dump"},             {"core.v1-2_x", "core.v1-2_x"}};
  for (const auto& c : cases) EXPECT_EQ(SanitiseDumpName(c.name), c.safe) << c.name;
}

TEST_F(RawRecorderTest, BlocksBeyondTheLimitMarkTheDumpTruncated) {
  recorder_.SetTarget("big", dir_.string());
  const std::vector<std::uint8_t> block(kMaxDumpBlock, 0xAB);
  while (recorder_.Append(block)) {
  }
  EXPECT_LE(recorder_.BytesHeld(), kMaxDumpBytes);
  const auto result = recorder_.Save(CalendarTime(2022, 12, 31, 23, 59, 58));
  EXPECT_EQ(result.status, DumpSaveResult::Status::kTruncated);
  EXPECT_EQ(fs::file_size(result.path), kMaxDumpBytes / kMaxDumpBlock * kMaxDumpBlock);
}

TEST_F(RawRecorderTest, TakesBlocksUpToTheLargestPayload) {
  recorder_.SetTarget("b", dir_.string());
  EXPECT_TRUE(recorder_.Append(std::vector<std::uint8_t>(4060, 1)));
  EXPECT_FALSE(recorder_.Append(std::vector<std::uint8_t>(4061, 1)));
  EXPECT_FALSE(recorder_.Append({}));
}

TEST_F(RawRecorderTest, DumpThatCannotBeWrittenIsReportedAsFailed) {
  std::ofstream(dir_ / "taken");  // a file where the folder should be
  recorder_.SetTarget("mem", (dir_ / "taken").string());
  const std::vector<std::uint8_t> block = {1};
  recorder_.Append(block);
  const auto result = recorder_.Save(CalendarTime(2021, 3, 5, 7, 8, 9));
  EXPECT_EQ(result.status, DumpSaveResult::Status::kFailed);
}

}  // namespace
}  // namespace qn
