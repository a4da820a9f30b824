// The AT console's texts and frames, without windows.
//
// An AT text goes to the modem as a class-6 record (see ue_command.h) with TraceId 101 for the
// modem's AT parser or 150 for the BLE module, and this payload, little-endian:
//   0  u16  TextLen  bytes of text, including the CR LF appended for the modem
//   2  u16  AtFlags  1 for the BLE module, else 0
//   4  n    the text (UTF-8, the code page of this platform), then CR LF unless for BLE
// The modem's AT replies come back as class-7 records with the same payload 32 bytes in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_writer.h"
#include "tracelens/capture/link/ue_command.h"

namespace qn {

inline constexpr std::uint32_t kAtTextUe = 101;
inline constexpr std::uint32_t kAtTextBle = 150;
inline constexpr std::size_t kMaxAtInputChars = 512;
inline constexpr char kAtTooLongText[] = "send at length more than 512";
// The console keeps this many log entries; older ones are dropped.
inline constexpr std::size_t kMaxAtLogEntries = 10000;

enum class AtInputCheck { kSend, kEmpty, kTooLong };

struct AtInput {
  AtInputCheck check;
  std::string text;  // trimmed
};

// Trims white space at both ends, then counts characters (not bytes): more than 512 is too long.
AtInput CheckAtInput(std::string_view input);

// The payload described above.
Bytes BuildAtTextPayload(std::string_view text, bool ble);
// The whole class-6 record for `text`, sized from its encoded length.
std::optional<Bytes> BuildAtFrame(std::string_view text, bool ble);

// The text of a received AT record: TextLen bytes from payload offset 4, cut at the record's
// end, with leading CRs, then LFs, then blanks removed. Empty for a record too short to hold
// the payload head.
std::string ReceivedAtText(std::span<const std::uint8_t> record);

// "<---- " or "----> ", the time as " %H:%M:%S ", the text, "\r\n".
std::string AtLogLine(bool sent, const std::tm& local_time, std::string_view text);
std::tm LocalTimeNow();

// Sends `text` through `target` (never waits for an acknowledgement).
UeCommandResult SendAtText(UeCommandTarget* target, std::string_view text, bool ble);

// The console's log, shared by the user-interface thread and the control thread.
class AtConsoleLog {
 public:
  void Append(std::string line);
  void Clear();
  std::string Text() const;

 private:
  mutable std::mutex mutex_;  // guards entries_
  std::deque<std::string> entries_;
};

}  // namespace qn
