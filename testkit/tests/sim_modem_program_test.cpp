// qn-simmodem as a program: it ends on SIGTERM, also once the reader of its line has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"
#include "testkit/modem_frames.h"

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

// --numbered plays numbered messages once, with the tail of the --spoil-th frame broken.
TEST(SimModemProgram, PlaysNumberedFramesWithTheOneAskedForSpoilt) {
  qn::testing::TempDir dir;
  const auto output = dir.Path() / "simmodem.out";
  ChildProgram modem(QN_SIMMODEM_EXE, {"--numbered", "3", "--spoil", "3", "--delay", "1000"},
                     output);
  ASSERT_TRUE(modem.Started());
  const std::string device = DevicePrinted(output);
  ASSERT_FALSE(device.empty()) << qn::testing::ReadFile(output);
  const int reader = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(reader, 0);
  const int spoilt[] = {3};
  const Bytes expected = NumberedFrames(3, spoilt);
  Bytes got(expected.size());
  std::size_t have = 0;
  while (have < got.size()) {
    const ssize_t n = read(reader, got.data() + have, got.size() - have);
    ASSERT_GT(n, 0);
    have += std::size_t(n);
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.back(), 0x00);  // the last frame's tail
  close(reader);
  EXPECT_EQ(modem.Stop(10s), 0) << qn::testing::ReadFile(output);
  EXPECT_NE(qn::testing::ReadFile(output).find("3 numbered played\n"), std::string::npos);
}

// --spoil, --spoil-every, --cut-last and --delay shape the numbered run: without one that holds
// them they are refused.
TEST(SimModemProgram, RefusesOptionsOfANumberedRunItDoesNotMake) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--numbered", "3", "--spoil", "4"}, "qn-simmodem: --spoil names a frame past --numbered\n"},
      {{"--delay", "5"}, "qn-simmodem: --delay, --spoil-every and --cut-last go with --numbered\n"},
      {{"--spoil-every", "50"},
       "qn-simmodem: --delay, --spoil-every and --cut-last go with --numbered\n"},
      {{"--numbered", "3", "--cut-last", "2"}, "qn-simmodem: --cut-last 2: not a whole number"},
  };
  for (const auto& [args, told] : cases) {
    SCOPED_TRACE(told);
    qn::testing::TempDir dir;
    ChildProgram modem(QN_SIMMODEM_EXE, args, dir.Path() / "out");
    ASSERT_TRUE(modem.Started());
    EXPECT_EQ(modem.WaitExit(10s), 2);
    EXPECT_NE(qn::testing::ReadFile(dir.Path() / "out").find(told), std::string::npos);
  }
}

}  // namespace
}  // namespace qn::testkit
