#include "tracelens/capture/store/store_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

namespace qn {
namespace {

// 2024-03-05 07:08:09 local time, whatever the zone of the machine.
std::time_t LocalMoment() {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 7;
  tm.tm_min = 8;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(StoreNames, StoreFileIsPrefixAndFourteenDigits) {
  EXPECT_EQ(NewStoreName("qnl", LocalMoment()), "qnl20240305070809.qnl");
}

TEST(StoreNames, CaptureFolderIsNameAndTenDigits) {
  EXPECT_EQ(CaptureFolderName("COM7", LocalMoment()), "COM7_0305070809");
  EXPECT_EQ(CaptureFolderName("", LocalMoment()), "_0305070809");
}

TEST(StoreNames, StoreFolderAddsQnTracelensOnce) {
  struct Case {
    const char* root;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/u/Documents", "/home/u/Documents/QnTracelens/"},
      {"/home/u/Documents/", "/home/u/Documents/QnTracelens/"},
      {"/data/QnTracelens", "/data/QnTracelens/"},
      {"/data/QnTracelens/", "/data/QnTracelens/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(StoreFolderPath(c.root), c.expected);
  }
}

}  // namespace
}  // namespace qn
