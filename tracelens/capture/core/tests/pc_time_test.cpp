/*
 * Checks how a wall-clock moment is squeezed into a packed time and a packed date and turned back
 * into text. One table drives both directions of the time format, so the packing and formatting
 * tests must agree on the same 32-bit values. The last test packs the current moment and compares
 * it with the system's local date.
 */
#include "tracelens/capture/core/pc_time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace qn {
namespace {

struct PcTimeCase {
  const char* name;
  int hour, minute, second, millis;
  std::uint32_t packed;
  const char* text;
};
// Packed values worked out from the bit layout: hour field << 28 | minute << 20 |
// second << 12 | millisecond field.
constexpr PcTimeCase kPcTimeCases[] = {
    {"midnight hour keeps field 0", 0, 15, 30, 250, 0x00F1E0FA, "00:15:30.250"},
    {"first second of the day", 0, 0, 0, 0, 0x00000000, "00:00:00.000"},
    {"morning hour as it stands", 1, 2, 3, 4, 0x10203004, "01:02:03.004"},
    {"last millisecond before noon", 11, 59, 59, 999, 0xB3B3B3E7, "11:59:59.999"},
    {"noon keeps hour 12", 12, 15, 30, 250, 0xC0F1E0FA, "12:15:30.250"},
    {"noon half past", 12, 30, 15, 250, 0xC1E0F0FA, "12:30:15.250"},
    {"13 o'clock adds 1000 ms", 13, 0, 0, 0, 0x100003E8, "13:00:00.000"},
    {"afternoon keeps its milliseconds", 13, 0, 0, 5, 0x100003ED, "13:00:00.005"},
    {"last millisecond of the day", 23, 59, 59, 999, 0xB3B3B7CF, "23:59:59.999"},
};

// The hour field stays within 0 to 12, so hours from 13 on drop 12 and add 1000 to the millisecond
// field: 23:59:59.999 packs hour 11 and 1999 ms, ending in 0x7CF.
TEST(PcTime, PacksLocalTimeByTheWritersRule) {
  for (const auto& c : kPcTimeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PackPcTime(c.hour, c.minute, c.second, c.millis), c.packed);
  }
}

TEST(PcTime, FormatsByTheReadersRule) {
  for (const auto& c : kPcTimeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatPcTime(0, c.packed), c.text);
  }
}

TEST(PcDate, PacksAndFormatsWithTrailingBlank) {
  EXPECT_EQ(PackPcDate(2021, 3, 31), 0x07E5031Fu);
  EXPECT_EQ(FormatPcDate(0x07E5031F, 0), "2021-03-31 ");
  EXPECT_EQ(FormatPcDate(0x07E80101, 0), "2024-01-01 ");
}

TEST(PcTime, StampOfNowCarriesTodaysLocalDate) {
  PcStamp stamp;
  PackPcTime(stamp);
  // Read after the stamp, so if midnight falls between them, local shows 00:00 and the date check
  // is skipped.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d ", &local);
  // A run across midnight may see tomorrow's date; the time fields stay in range anyway.
  if (local.tm_hour != 0 || local.tm_min != 0) {
    EXPECT_EQ(FormatPcDate(stamp.PCDate, 0), today);
  }
  EXPECT_LE(stamp.PCTime >> 28, 12u);
  EXPECT_LT(stamp.PCTime & 0xFFF, 2000u);
}

}  // namespace
}  // namespace qn
