/*
 * Checks the relative path LogFileTail builds from a port and a day: a year-and-month folder, then
 * a file named by port and date.
 */
#include "platform/log_file_name.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(LogFileName, ComPortsNameTheirComNumberOtherPortsThemselves) {
  struct Case {
    int server_port;
    const char* expected;
  };
  // From 23323 up the number is the port minus 23323 (23327 gives Com4); 23322, one below, keeps
  // its port number.
  const Case cases[] = {
      {23327, "202403/Com4_2024-03-05.log"},
      {23323, "202403/Com0_2024-03-05.log"},
      {65535, "202403/Com42212_2024-03-05.log"},
      {23322, "202403/Port23322_2024-03-05.log"},
      {8081, "202403/Port8081_2024-03-05.log"},
      {1, "202403/Port1_2024-03-05.log"},
  };
  std::tm day{};
  day.tm_year = 2024 - 1900;
  day.tm_mon = 2;
  day.tm_mday = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server_port);
    EXPECT_EQ(LogFileTail(c.server_port, day), c.expected);
  }
}

}  // namespace
}  // namespace qn
