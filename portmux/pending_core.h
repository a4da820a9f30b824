// Stand-in for the PC-time helper until it is merged; same names.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <span>

#include "platform/byte_writer.h"

namespace qn {

// Packs the local time into two integers, the date by year, month and day, so that 5 March 2024
// becomes 0x07E80305.
struct PcStamp {
  std::uint32_t PCDate = 0;
  std::uint32_t PCTime = 0;
};

inline void PackPcTime(PcStamp& out) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                         now.time_since_epoch()).count() % 1000);
  out.PCDate = std::uint32_t((tm.tm_year + 1900) << 16 | (tm.tm_mon + 1) << 8 | tm.tm_mday);
  // Noon stays 12 and midnight is 0. From 13:00 on the hour wraps and 1000 is added to the
  // milliseconds: 13:05:09.250 gives hour 1 and 1250, packed as 0x105094E2.
  const int hour = tm.tm_hour == 12 ? 12 : tm.tm_hour % 12;
  out.PCTime = std::uint32_t(hour) << 28 | std::uint32_t(tm.tm_min) << 20 |
               std::uint32_t(tm.tm_sec) << 12 | std::uint32_t(ms + (tm.tm_hour >= 13 ? 1000 : 0));
}

}  // namespace qn
