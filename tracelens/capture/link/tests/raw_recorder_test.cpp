#include "tracelens/capture/link/raw_recorder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qn {
namespace {

namespace fs = std::filesystem;

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return when;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RawRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qn_dump_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  CRawRecorder recorder_;
};

TEST_F(RawRecorderTest, WritesTheBlocksUnderTheStampedName) {
  recorder_.SetTarget("mem", (dir_ / "cap").string());
  const std::vector<std::uint8_t> a = {1, 2}, b = {3}, c = {4, 5, 6};
  EXPECT_TRUE(recorder_.Append(a));
  EXPECT_TRUE(recorder_.Append(b));
  EXPECT_TRUE(recorder_.Append(c));
  const auto result = recorder_.Save(At(2021, 3, 5, 7, 8, 9));
  EXPECT_EQ(result.status, DumpSaveResult::Status::kWritten);
  EXPECT_EQ(fs::path(result.path), dir_ / "cap" / "mem_202135789.bin");
  EXPECT_EQ(ReadFile(result.path), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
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
  const auto result = recorder_.Save(At(2021, 3, 5, 7, 8, 9));
  EXPECT_EQ(ReadFile(result.path), (std::vector<std::uint8_t>{3}));
}

TEST_F(RawRecorderTest, SecondDumpInTheSameSecondGetsItsOwnFile) {
  recorder_.SetTarget("mem", dir_.string());
  const std::vector<std::uint8_t> block = {9};
  recorder_.Append(block);
  const auto first = recorder_.Save(At(2021, 3, 5, 7, 8, 9));
  recorder_.Append(block);
  const auto second = recorder_.Save(At(2021, 3, 5, 7, 8, 9));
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
  const auto result = recorder_.Save(At(2022, 12, 31, 23, 59, 58));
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
  const auto result = recorder_.Save(At(2021, 3, 5, 7, 8, 9));
  EXPECT_EQ(result.status, DumpSaveResult::Status::kFailed);
}

}  // namespace
}  // namespace qn
