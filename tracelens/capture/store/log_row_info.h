// LogRowInfo: one log row on its way into the store, and the main list's cached row.
// A new row holds -1 in every number except TimeInfo (0), and an empty Content.
// The packed stamps and the modem's time are unsigned 32-bit values: a PCTime with an hour
// field of 8 or more has bit 31 set and is stored as the positive number it is.
#pragma once

#include <cstdint>
#include <string>

namespace qn {

inline constexpr std::uint32_t kNoStamp = 0xFFFFFFFF;

struct LogRowInfo {
  std::int64_t IndexId = -1;
  int RecordClass = -1;  // stored in the column TRaceId
  int TraceId = -1;      // stored in the column ClassId
  int SqeNum = -1;
  std::uint32_t TimeInfo = 0;
  std::uint32_t PCDate = kNoStamp;
  std::uint32_t PCTime = kNoStamp;
  int SrcId = -1;
  int DstId = -1;
  int LogLev = -1;
  std::string Content;  // UTF-8
};

}  // namespace qn
