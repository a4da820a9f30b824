/*
 * Packs local wall-clock dates and times into two 32-bit words and formats such words as text. The
 * overload taking a PcStamp reads the clock and passes the broken-down time to the other packers;
 * the formatters undo the packing.
 */
#include "tracelens/capture/core/pc_time.h"

#include <time.h>

#include <cstdio>

namespace qn {

std::uint32_t PackPcDate(int year, int month, int day) {
  return (std::uint32_t(year) & 0xFFFF) << 16 | (std::uint32_t(month) & 0xFF) << 8 |
         (std::uint32_t(day) & 0xFF);
}

std::uint32_t PackPcTime(int hour, int minute, int second, int millis) {
  // Noon must stay 12, since the afternoon mark below starts at 13; as 0 it would pack like
  // midnight.
  const int hour_field = hour == 12 ? 12 : hour % 12;
  // 15:04:05.250 packs hour field 3 and millisecond field 1250; the largest, 1999, still fits 12
  // bits.
  const int millis_field = hour >= 13 ? millis + 1000 : millis;
  return (std::uint32_t(hour_field) & 0xF) << 28 | (std::uint32_t(minute) & 0xFF) << 20 |
         (std::uint32_t(second) & 0xFF) << 12 | (std::uint32_t(millis_field) & 0xFFF);
}

void PackPcTime(PcStamp& out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0.
  out.PCDate = PackPcDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  out.PCTime = PackPcTime(local.tm_hour, local.tm_min, local.tm_sec,
                          static_cast<int>(now.tv_nsec / 1'000'000));
}

std::string FormatPcDate(std::uint32_t pc_date, std::uint32_t /*pc_time*/) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u ", pc_date >> 16, (pc_date >> 8) & 0xFF,
                pc_date & 0xFF);
  return text;
}

std::string FormatPcTime(std::uint32_t /*pc_date*/, std::uint32_t pc_time) {
  unsigned hour = pc_time >> 28;
  unsigned millis = pc_time & 0xFFF;
  if (millis >= 1000) {
    hour += 12;
    millis -= 1000;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", hour, (pc_time >> 20) & 0xFF,
                (pc_time >> 12) & 0xFF, millis);
  return text;
}

}  // namespace qn
