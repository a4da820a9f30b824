// Progress texts, the rate window and log lines, against texts written by hand.
#include "imgfuse/fota_progress.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

using std::chrono::milliseconds;
// Feeds hand-picked byte counts and instants to a progress meter and compares the returned text
// exactly, padding included, along with the percentage. A meter remembers its rate window from one
// sample to the next, so the samples of a test must stay in order, and a case that needs a clean
// window gets a meter of its own. The offsets all count from one base instant.
const FotaProgressMeter::TimePoint kT0{std::chrono::hours(1)};

TEST(FotaProgressMeter, PercentAndRateOverOneSecondWindows) {
  FotaProgressMeter meter;
  struct Case {
    std::int64_t sent;
    int at_ms;
    const char* text;
  };
  const Case cases[] = {
      {100, 0, " 10%    100/1000"},
      {300, 500, " 30%    300/1000"},                  // inside the first second
      {600, 1001, " 60%    600/1000    500 Bytes/s"},  // the window moves on
      {900, 3500, " 90%    900/1000"},                 // over 2 s since the window: restart
  };
  for (const Case& c : cases) {
    const FotaProgress progress = meter.Sample(c.sent, 1000, kT0 + milliseconds(c.at_ms));
    EXPECT_EQ(progress.text, c.text) << c.at_ms;
    EXPECT_EQ(progress.percent, c.sent / 10);
  }
}

TEST(FotaProgressMeter, SizeZeroShowsBytesAndOverfullShowsAHundred) {
  FotaProgressMeter meter;
  EXPECT_EQ(meter.Sample(10, 0, kT0).text, "    10 Bytes");
  // The 40 new bytes took 1500 ms, yet the rate reads 40 Bytes/s and not 26: the extra half second
  // does not lower it.
  EXPECT_EQ(meter.Sample(50, 0, kT0 + milliseconds(1500)).text, "    50 Bytes    40 Bytes/s");
  FotaProgressMeter full;
  const FotaProgress over = full.Sample(200, 100, kT0);
  EXPECT_EQ(over.percent, 100);
  EXPECT_EQ(over.text, "100%    200/100");
}

TEST(FotaLogLine, StampsTheTimeAndDropsLeadingWhiteSpaceOnly) {
  std::tm time{};
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 7;
  EXPECT_EQ(FotaLogLine(time, "\r\n  timeout\r\n"), "09:05:07  timeout\r\n");
  EXPECT_EQ(FotaLogLine(time, "OK"), "09:05:07  OK");
  EXPECT_EQ(FotaLogLine(time, ""), "09:05:07  ");
}

}  // namespace
}  // namespace qn
