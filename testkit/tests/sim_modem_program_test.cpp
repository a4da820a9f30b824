// qn-simmodem as a program: it ends on SIGTERM, also once the reader of its line has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// What qn-simmodem run with `args` wrote into its line: the first `count` bytes, read as a
// server would; then the program is stopped with SIGTERM.
struct Played {
  Bytes line;
  int status = -1;  // the program's exit status
  std::string output;
};
Played PlayAndRead(const std::vector<std::string>& args, std::size_t count) {
  qn::testing::TempDir dir;
  const auto output = dir.Path() / "simmodem.out";
  ChildProgram modem(QN_SIMMODEM_EXE, args, output);
  Played played;
  const std::string device = modem.Started() ? DevicePrinted(output) : std::string();
  const int reader = device.empty() ? -1 : open(device.c_str(), O_RDWR | O_NOCTTY);
  played.line.resize(reader < 0 ? 0 : count);
  std::size_t have = 0;
  while (have < played.line.size()) {
    const ssize_t n = read(reader, played.line.data() + have, played.line.size() - have);
    if (n <= 0) break;
    have += std::size_t(n);
  }
  played.line.resize(have);
  if (reader >= 0) close(reader);
  played.status = modem.Stop(10s);
  played.output = qn::testing::ReadFile(output);
  return played;
}

// --numbered plays numbered messages once, with the tail of the --spoil-th frame broken.
TEST(SimModemProgram, PlaysNumberedFramesWithTheOneAskedForSpoilt) {
  const int spoilt[] = {3};
  const Bytes expected = NumberedFrames(3, spoilt);
  const Played played =
      PlayAndRead({"--numbered", "3", "--spoil", "3", "--delay", "1000"}, expected.size());
  EXPECT_EQ(played.line, expected) << played.output;
  EXPECT_EQ(played.line.back(), 0x00);  // the last frame's tail
  EXPECT_EQ(played.status, 0) << played.output;
  EXPECT_NE(played.output.find("3 numbered played\n"), std::string::npos);
}

// --zeros makes the numbered messages the largest records: primitives whose body is zeros.
TEST(SimModemProgram, PlaysLargestRecordsOfZeros) {
  constexpr std::size_t kFrame = 4095 + 2;  // the message, its check byte, the tail 0xFA
  const Played played =
      PlayAndRead({"--numbered", "2", "--zeros", "4095", "--delay", "1000"}, 2 * kFrame);
  ASSERT_EQ(played.line.size(), 2 * kFrame) << played.output;
  for (std::size_t frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const auto at = played.line.begin() + std::ptrdiff_t(frame * kFrame);
    EXPECT_EQ(Bytes(at, at + 8),
              (Bytes{0x5A, 0xA5, 0xFE, 0xEF, 0xF9, 0x0F, std::uint8_t(frame + 1), 0}));
    EXPECT_EQ(Bytes(at + 16, at + 18), (Bytes{0xE3, 0x0F}));  // DataLen 4095 - 16 - 12
    EXPECT_TRUE(std::all_of(at + 18, at + 4095, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(at[kFrame - 1], 0xFA);
  }
  EXPECT_EQ(played.status, 0) << played.output;
}

// --spoil, --spoil-every, --cut-last, --delay and --zeros shape the numbered run: without one
// that holds them, or out of their range, they are refused.
TEST(SimModemProgram, RefusesOptionsOfANumberedRunItDoesNotMake) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--numbered", "3", "--spoil", "4"}, "qn-simmodem: --spoil names a frame past --numbered\n"},
      {{"--delay", "5"}, "qn-simmodem: --delay, --spoil-every and --cut-last go with --numbered\n"},
      {{"--spoil-every", "50"},
       "qn-simmodem: --delay, --spoil-every and --cut-last go with --numbered\n"},
      {{"--numbered", "3", "--cut-last", "2"}, "qn-simmodem: --cut-last 2: not a whole number"},
      {{"--zeros", "4095"}, "qn-simmodem: --zeros goes with --numbered\n"},
      {{"--numbered", "3", "--zeros", "15"},
       "qn-simmodem: --zeros takes a message length of 16 to 4095 bytes\n"},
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
