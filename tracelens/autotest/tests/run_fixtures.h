// Shared pieces of the run tests: case builders, a synthetic primitive record, a recording
// observer and a wall time at a given local calendar time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/autotest/autotest_runner.h"

namespace qn::autotest::testing {

inline WallTime LocalWallTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm when = qn::testing::CalendarTime(year, month, day, hour, minute, second);
  when.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&when));
}

inline constexpr std::int32_t kPrimA = 0x43456;  // module 0x34, primitive 0x56

inline ItemCaseInfo Case(int id, std::string command, std::vector<RevItem> replies,
                         std::vector<RevMsgItem> primitives = {}) {
  ItemCaseInfo item;
  item.CaseId = id;
  item.CaseName = "case " + std::to_string(id);
  item.SendCmd = std::move(command);
  item.RevCmdItems = std::move(replies);
  item.RevMsgItems = std::move(primitives);
  return item;
}

inline CaseInfo Top(int id, std::string name, std::vector<ItemCaseInfo> cases, int wait_ms = 0) {
  CaseInfo top;
  top.caseInfoId = id;
  top.caseInfoName = std::move(name);
  top.caseInfoWait = wait_ms;
  top.casesInfo = std::move(cases);
  return top;
}

// A class-4 trace record, laid out by hand (little-endian):
//   record header  IndexId, Length (bytes of the device message), PCDate, PCTime
//   device message sync 5A A5 FE EF, Length (payload + 10), SqeNum, TraceWord, TimeInfo
//   payload        word 0, module number (+4), primitive number (+8)
inline std::vector<std::uint8_t> PrimitiveRecordBytes(std::uint32_t index_id, std::uint32_t module,
                                                      std::uint32_t primitive,
                                                      std::uint32_t trace_word = 0x00000654) {
  std::vector<std::uint8_t> out;
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  u32(index_id);
  u32(16 + 12);  // device message: 16-byte header + 12-byte payload
  u32(0);
  u32(0);
  out.insert(out.end(), {0x5A, 0xA5, 0xFE, 0xEF});
  u16(12 + 10);
  u16(1);
  u32(trace_word);  // class 4 in the low bits
  u32(0x1234);
  u32(0);
  u32(module);
  u32(primitive);
  return out;
}

class RecordingObserver : public RunObserver {
 public:
  void OnPassStarted(int remaining, const std::vector<CaseInfo>&) override {
    std::lock_guard lock(mutex_);
    passes_started.push_back(remaining);
  }
  void OnPassEnded() override {
    std::lock_guard lock(mutex_);
    ++passes_ended;
  }
  void OnTopCaseStarted(int) override {}
  void OnTopCaseChanged(int, const CaseInfo&) override {}
  void OnCaseStarted(int, int) override {}
  void OnCaseChanged(int position, int case_position, const ItemCaseInfo& item) override {
    if (on_case_changed) on_case_changed(position, case_position, item);
  }
  void OnLogCleared() override {}
  void OnLogAppended(const CaseLogRecord& record) override {
    {
      std::lock_guard lock(mutex_);
      shown.push_back(record.text);
    }
    if (on_log_appended) on_log_appended(record);
  }
  void OnRunFinished(const RunSummary& summary) override {
    std::lock_guard lock(mutex_);
    summaries.push_back(summary);
    changed_.notify_all();
  }
  void OnAtPortLost(std::string_view reason) override {
    std::lock_guard lock(mutex_);
    lost.emplace_back(reason);
  }
  // The summary of the run, once it finished (bounded wait).
  std::optional<RunSummary> WaitFinished(int timeout_ms = 20000) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [this] { return !summaries.empty(); }))
      return std::nullopt;
    return summaries.back();
  }

  // Called on the runner thread: between the cases of a run nothing else runs.
  std::function<void(int, int, const ItemCaseInfo&)> on_case_changed;
  // Called on a waiter thread.
  std::function<void(const CaseLogRecord&)> on_log_appended;
  std::mutex mutex_;  // guards the fields below
  std::vector<int> passes_started;
  int passes_ended = 0;
  std::vector<std::string> shown;
  std::vector<RunSummary> summaries;
  std::vector<std::string> lost;

 private:
  std::condition_variable changed_;
};

}  // namespace qn::autotest::testing
