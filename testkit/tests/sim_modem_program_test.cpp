// qn-simmodem as a program: it ends on SIGTERM, also once the reader of its line has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn::testkit {
namespace {

using namespace std::chrono_literals;

// The device path the program printed, once it did (within 10 s).
std::string DevicePrinted(const std::filesystem::path& output) {
  for (int i = 0; i < 1000; ++i) {
    const std::string text = qn::testing::ReadFile(output);
    if (const auto at = text.find("device "); at != std::string::npos) {
      const auto end = text.find('\n', at);
      if (end != std::string::npos) return text.substr(at + 7, end - at - 7);
    }
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

TEST(SimModemProgram, EndsOnSigtermAfterItsReaderHasGone) {
  qn::testing::TempDir dir;
  const auto output = dir.Path() / "simmodem.out";
  ChildProgram modem(QN_SIMMODEM_EXE, {}, output);
  ASSERT_TRUE(modem.Started());
  const std::string device = DevicePrinted(output);
  ASSERT_FALSE(device.empty()) << qn::testing::ReadFile(output);
  const int reader = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(reader, 0);
  char bytes[256];
  ASSERT_GT(read(reader, bytes, sizeof bytes), 0);  // the trace flows
  close(reader);                                    // and its reader goes away
  std::this_thread::sleep_for(200ms);               // the modem meets the hung-up line
  EXPECT_EQ(modem.Stop(10s), 0) << qn::testing::ReadFile(output);  // SIGTERM, not SIGKILL
}

}  // namespace
}  // namespace qn::testkit
