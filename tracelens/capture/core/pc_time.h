// Packed PC date and time: the local wall-clock stamp that the trace server puts into every
// record header and the viewer into its own rows.
//
//   PCDate (u32): bits 16-31 year, bits 8-15 month, bits 0-7 day.
//   PCTime (u32): bits 28-31 hour field, bits 20-27 minute, bits 12-19 second,
//                 bits 0-11 millisecond field.
// Writer's rule: hour field = hour % 12, except that 12 stays 12 (0 -> 0, 13..23 -> 1..11);
// the millisecond field gets 1000 added when the hour is 13 or more.
// Reader's rule: a millisecond field of 1000 or more means hour field + 12 and
// milliseconds - 1000; otherwise both are taken as they stand.
// Every stored and relayed PCTime follows this pair of rules.
#pragma once

#include <cstdint>
#include <string>

namespace qn {

struct PcStamp {
  std::uint32_t PCDate = 0;
  std::uint32_t PCTime = 0;
};

std::uint32_t PackPcDate(int year, int month, int day);
std::uint32_t PackPcTime(int hour, int minute, int second, int millis);

// Fills both fields from the local time now.
void PackPcTime(PcStamp& out);

// "%04d-%02d-%02d " of the date, trailing blank included. `pc_time` is not used; the pair
// of arguments matches FormatPcTime so callers can pass a stamp to either.
std::string FormatPcDate(std::uint32_t pc_date, std::uint32_t pc_time);

// "%02d:%02d:%02d.%03d" of the time by the reader's rule. `pc_date` is not used.
std::string FormatPcTime(std::uint32_t pc_date, std::uint32_t pc_time);

}  // namespace qn
