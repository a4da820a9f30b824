// The AutoTest case model and the records a run produces.
//
// A case is one AT command with the AT replies and the primitives expected after it; a top case
// is a named, ordered group of cases with a delay of its own. Lists keep their order
// everywhere: the top-case list is the order of the panes and of a run, a case list the order
// in which a top case runs its cases, an expected list the order in which replies are awaited.
//
// Field names in the design's spelling (`CaseId`, `caseInfoWait`...) are also the attribute
// names of the case file "AutoTest.xml"; fields in snake_case are run state, never stored there.
// Texts are UTF-8.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn::autotest {

// Stored as integers in the result tables (atRet, msgRet, retInfo): the values are a format.
enum class CaseState : int { kIdle = 0, kWaiting = 1, kSuccess = 2, kFail = 3 };

// "Idle", "Waiting", "Success", "Fail"; any other stored value gives "Unknown".
std::string_view CaseStateName(int state);
inline std::string_view CaseStateName(CaseState state) {
  return CaseStateName(static_cast<int>(state));
}
// A stored integer as a state; values outside 0..3 stay as they are (shown "Unknown").
inline CaseState CaseStateFromInt(int value) { return static_cast<CaseState>(value); }

// An expected AT reply: a received line must contain `CmdText` within `SleepTime` ms.
struct RevItem {
  std::string CmdText;
  int SleepTime = 0;
  bool operator==(const RevItem&) const = default;
};

// The message id of a primitive: class 4 in bits 16-19, module number and primitive number
// (low bytes) above each other, e.g. module 0x34, primitive 0x56 -> 0x43456.
constexpr std::int32_t MakePrimitiveId(std::uint32_t module, std::uint32_t primitive) {
  return static_cast<std::int32_t>((4u << 16) | (module & 0xFFu) << 8 | (primitive & 0xFFu));
}

// An expected primitive: a class-4 record with message id `MsgId` within `SleepTime` ms.
struct RevMsgItem {
  std::int32_t MsgId = 0;
  std::string MsgName;
  int SleepTime = 0;
  bool operator==(const RevMsgItem&) const = default;
};

struct ItemCaseInfo {
  int CaseId = 0;  // unique over the cases of all top cases
  std::string CaseName;
  std::string SendCmd;  // the AT command, without a line end
  std::vector<RevItem> RevCmdItems;
  std::vector<RevMsgItem> RevMsgItems;
  CaseState at_result = CaseState::kIdle;
  CaseState msg_result = CaseState::kIdle;
  int run_time_ms = 0;
  int CaseWaitTime = 0;  // ms, delay after the case
  bool operator==(const ItemCaseInfo&) const = default;
};

struct CaseInfo {
  int caseInfoId = 0;
  std::string caseInfoName;
  CaseState state = CaseState::kIdle;
  int run_time_ms = 0;
  int caseInfoWait = 0;   // ms, delay after the top case
  int test_count = 0;     // passes of the current run in which the top case completed
  int success_count = 0;  // passes of the current run in which it ended Success
  std::vector<ItemCaseInfo> casesInfo;
  bool operator==(const CaseInfo&) const = default;
};

// The whole case file: the top cases, and the high-water marks of the ids handed out so far,
// so that an id is never given twice, also after the last top case or case was deleted (results
// stored under an id must never come to belong to another case).
struct CaseBook {
  std::vector<CaseInfo> caseInfos;
  int lastCaseInfoId = 0;  // the largest top-case id ever handed out
  int lastCaseId = 0;      // the largest case id ever handed out
  bool operator==(const CaseBook&) const = default;
};

// What the editors say when an id would pass the largest int.
inline constexpr char kNoIdLeft[] = "no id is left for a new case";

// A new top-case id: one above every top-case id of the book and every id handed out before;
// none when that would pass the largest int.
std::optional<int> NextTopCaseId(CaseBook& book);
// A new case id: one above the largest case id of all top cases and every id handed out before;
// none when that would pass the largest int.
std::optional<int> NextCaseId(CaseBook& book);

// Run state back to its start: states Idle, results Idle, run times 0; with `counts` also
// the test and success counts.
void ResetRunState(std::vector<CaseInfo>& cases, bool counts);

// One line of a case's log. `IndexId` is the log row that satisfied an expected primitive,
// -1 when the record belongs to no log row.
struct CaseLogRecord {
  int CaseId = 0;
  int IndexId = -1;
  std::string text;
  std::string time;  // FormatNow
  bool operator==(const CaseLogRecord&) const = default;
};

struct CaseResult {
  int CaseId = 0;
  CaseState at_result = CaseState::kIdle;
  CaseState msg_result = CaseState::kIdle;
  int run_time_ms = 0;
  bool operator==(const CaseResult&) const = default;
};

// A stored top-case row: `caseId` is the top case's caseInfoId.
struct TopCaseRow {
  int caseId = 0;
  CaseState retInfo = CaseState::kIdle;
  int run_time_ms = 0;
  bool operator==(const TopCaseRow&) const = default;
};

struct TopCaseResult {
  std::string name;
  CaseState result = CaseState::kIdle;
  int run_time_ms = 0;
  std::vector<CaseLogRecord> records;  // written while the top case ran, in order
  bool operator==(const TopCaseResult&) const = default;
};

struct ExportLogEntry {
  std::string stamp;
  std::string text;
  bool operator==(const ExportLogEntry&) const = default;
};

using WallTime = std::chrono::system_clock::time_point;

// Local time as "%04d-%02d-%02d %02d:%02d:%02d:%03d" (year ... millisecond).
std::string FormatNow(WallTime when);
// Local time as "%Y_%m_%d_%H_%M_%S": the run stamp of a pass.
std::string FormatStamp(WallTime when);

}  // namespace qn::autotest
