/*
 * These tests pin down the plain rules of the case model: names for state numbers, the packing of
 * primitive ids, the two time layouts, the handing out of ids and the reset before a run. Each
 * builds its own small input. The id tests share one rule: the next id depends both on what the
 * CaseBook lists and on the last id it remembers, so every call can change the book that later
 * calls see.
 */
#include "tracelens/autotest/case_model.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

#include "platform/tests/test_support.h"

namespace qn::autotest {
namespace {

// mktime reads the fields as local time, so the expected texts hold in any time zone as long as
// the formatters convert back to local time. With tm_isdst at -1 the C library works out whether
// daylight saving applies; a fixed value could shift the hour. Milliseconds are added afterwards
// because time_t and tm have no field for them.
WallTime LocalWallTime(int year, int month, int day, int hour, int minute, int second, int millis) {
  std::tm when = testing::CalendarTime(year, month, day, hour, minute, second);
  when.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&when)) +
         std::chrono::milliseconds(millis);
}

TEST(CaseState, NamesTheFourStatesAndUnknown) {
  const struct {
    int value;
    // Values on both sides of the range 0 to 3 must fall back to "Unknown", so a number read from
    // outside never indexes past the names.
    const char* name;
  } cases[] = {{0, "Idle"},    {1, "Waiting"},  {2, "Success"},  {3, "Fail"},
               {4, "Unknown"}, {-1, "Unknown"}, {100, "Unknown"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CaseStateName(c.value), c.name);
  }
}

TEST(PrimitiveId, PutsClassModuleAndPrimitiveInTheirBytes) {
  // Only the low byte of each argument counts: 0x1234 gives 0x34, 0x0056 gives 0x56, and with 4
  // above them the id is 0x43456.
  EXPECT_EQ(MakePrimitiveId(0x1234, 0x0056), 0x43456);
  EXPECT_EQ(MakePrimitiveId(0xFF, 0xFF), 0x4FFFF);
  EXPECT_EQ(MakePrimitiveId(0, 0), 0x40000);
}

TEST(RunTimes, FormatNowAndStampKeepTheirLayouts) {
  const WallTime when = LocalWallTime(2026, 3, 4, 5, 6, 7, 8);
  // The milliseconds follow a colon and are padded to three digits, so 8 becomes "008". The stamp
  // drops them, so two times within one second get the same stamp.
  EXPECT_EQ(FormatNow(when), "2026-03-04 05:06:07:008");
  EXPECT_EQ(FormatStamp(when), "2026_03_04_05_06_07");
  EXPECT_EQ(FormatNow(LocalWallTime(2026, 12, 31, 23, 59, 59, 999)), "2026-12-31 23:59:59:999");
}

TEST(CaseIds, NeverHandOutAnIdTwice) {
  CaseBook book;
  EXPECT_EQ(NextTopCaseId(book), 1);
  book.caseInfos.push_back({.caseInfoId = 1});
  EXPECT_EQ(NextTopCaseId(book), 2);
  book.caseInfos.push_back({.caseInfoId = 2});
  book.caseInfos.back().casesInfo.push_back({.CaseId = 7});
  // Top cases and cases are numbered apart: the case with id 7 leads to 8 here, while the top ids
  // stand at 2.
  EXPECT_EQ(NextCaseId(book), 8);
  // The last top case and its case are deleted: their ids stay used.
  book.caseInfos.pop_back();
  // The list now holds only top case 1, so counting from the list alone would give 2 again. The
  // remembered last id, 2, makes it 3, and likewise the case id goes from 8 to 9.
  EXPECT_EQ(NextTopCaseId(book), 3);
  EXPECT_EQ(NextCaseId(book), 9);
}

// The next id is one more than the larger of the remembered id and the largest listed one: ids {1,
// 9, 4} with mark 2 give 10. At the largest int there is no next id, and nullopt comes back
// instead of an overflow.
TEST(CaseIds, TakeTheLargestIdWhateverItsPlaceAndStopAtTheLargestInt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const struct {
    const char* what;
    std::vector<int> top_ids;
    int last_top_id;
    std::optional<int> next;
  } cases[] = {
      {"descending", {3, 2}, 0, 4},
      {"largest in the middle", {1, 9, 4}, 2, 10},
      {"one below the largest int", {kMax - 1}, 0, kMax},
      {"the largest int", {5, kMax, 6}, 0, std::nullopt},
      {"the largest int as the mark", {}, kMax, std::nullopt},
  };
  for (const auto& c : cases) {
    CaseBook book;
    // The same numbers serve as top case ids and as case ids, so one row of the table checks both
    // functions.
    book.lastCaseInfoId = c.last_top_id;
    book.lastCaseId = c.last_top_id;
    for (const int id : c.top_ids) {
      book.caseInfos.push_back({.caseInfoId = id});
      book.caseInfos.back().casesInfo.push_back({.CaseId = id});
    }
    EXPECT_EQ(NextTopCaseId(book), c.next) << c.what;
    EXPECT_EQ(NextCaseId(book), c.next) << c.what;
  }
}

// The remembered ids may lag behind the list, as 2 and 3 do here; the listed 10 and 20 then win.
TEST(CaseIds, FollowTheFileWhenItHoldsLargerIds) {
  CaseBook book;
  book.lastCaseInfoId = 2;
  book.lastCaseId = 3;
  book.caseInfos.push_back({.caseInfoId = 10});
  book.caseInfos.back().casesInfo.push_back({.CaseId = 20});
  EXPECT_EQ(NextTopCaseId(book), 11);
  EXPECT_EQ(NextCaseId(book), 21);
}

TEST(RunState, ResetClearsResultsAndCountsOnlyWhenAsked) {
  std::vector<CaseInfo> cases(1);
  cases[0].state = CaseState::kFail;
  cases[0].run_time_ms = 5;
  cases[0].test_count = 3;
  cases[0].success_count = 2;
  cases[0].casesInfo.push_back(
      {.at_result = CaseState::kSuccess, .msg_result = CaseState::kFail, .run_time_ms = 9});
  // Without the flag the states and times go back to idle and zero at both levels, but the counts
  // of earlier passes stay; only the second call clears them.
  ResetRunState(cases, false);
  EXPECT_EQ(cases[0].state, CaseState::kIdle);
  EXPECT_EQ(cases[0].run_time_ms, 0);
  EXPECT_EQ(cases[0].test_count, 3);
  EXPECT_EQ(cases[0].casesInfo[0].at_result, CaseState::kIdle);
  EXPECT_EQ(cases[0].casesInfo[0].msg_result, CaseState::kIdle);
  EXPECT_EQ(cases[0].casesInfo[0].run_time_ms, 0);
  ResetRunState(cases, true);
  EXPECT_EQ(cases[0].test_count, 0);
  EXPECT_EQ(cases[0].success_count, 0);
}

}  // namespace
}  // namespace qn::autotest
