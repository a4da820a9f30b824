/*
 * Hands out ids, resets run state and formats times for the case model. Both id functions compare
 * the stored mark with the ids in the book, then raise the mark through one helper, so the id
 * stays taken only as long as the caller keeps the changed book. The two time formats share one
 * local-time conversion.
 */
#include "tracelens/autotest/case_model.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace qn::autotest {

namespace {

constexpr std::string_view kStateNames[] = {"Idle", "Waiting", "Success", "Fail"};

std::tm LocalTm(WallTime when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// One above `largest` into `mark`; none when `largest` is the largest int.
std::optional<int> TakeIdAbove(int largest, int& mark) {
  // Tested before the addition, since going past the largest int would overflow; the mark then
  // stays as it was.
  if (largest == std::numeric_limits<int>::max()) return std::nullopt;
  mark = largest + 1;
  return mark;
}

}  // namespace

std::string_view CaseStateName(int state) {
  if (state < 0 || state >= static_cast<int>(std::size(kStateNames))) return "Unknown";
  return kStateNames[state];
}

std::optional<int> NextTopCaseId(CaseBook& book) {
  // A negative mark counts as 0, so an empty book gives 1; with mark 7 and top cases 3 and 9 the
  // new id is 10.
  int largest = std::max(book.lastCaseInfoId, 0);
  for (const CaseInfo& top : book.caseInfos) largest = std::max(largest, top.caseInfoId);
  return TakeIdAbove(largest, book.lastCaseInfoId);
}

std::optional<int> NextCaseId(CaseBook& book) {
  int largest = std::max(book.lastCaseId, 0);
  for (const CaseInfo& top : book.caseInfos)
    for (const ItemCaseInfo& item : top.casesInfo) largest = std::max(largest, item.CaseId);
  return TakeIdAbove(largest, book.lastCaseId);
}

void ResetRunState(std::vector<CaseInfo>& cases, bool counts) {
  for (CaseInfo& top : cases) {
    top.state = CaseState::kIdle;
    top.run_time_ms = 0;
    if (counts) top.test_count = top.success_count = 0;
    for (ItemCaseInfo& item : top.casesInfo) {
      item.at_result = item.msg_result = CaseState::kIdle;
      item.run_time_ms = 0;
    }
  }
}

std::string FormatNow(WallTime when) {
  const std::tm t = LocalTm(when);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
  char text[64];
  // The remainder is negative for a time before 1970: -250 becomes 750 here, while 250 stays 250.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                static_cast<int>((millis.count() + 1000) % 1000));
  return text;
}

std::string FormatStamp(WallTime when) {
  const std::tm t = LocalTm(when);
  char text[64];
  std::strftime(text, sizeof text, "%Y_%m_%d_%H_%M_%S", &t);
  return text;
}

}  // namespace qn::autotest
