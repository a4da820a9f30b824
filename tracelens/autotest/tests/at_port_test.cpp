/*
 * Checks how received bytes are cut into AT lines, first on AtLineCutter alone with random input,
 * then through an AtPort opened on a pseudo-terminal. In the port tests the test plays the modem
 * on the master side. The port's callbacks collect lines and loss reasons under a mutex, and the
 * tests wait for them with a time limit.
 */
#include "tracelens/autotest/at_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>

#include "tracelens/capture/devices/tests/pty_pair.h"

namespace qn::autotest {
namespace {

TEST(AtLineCutter, RandomBytesGiveBoundedLinesThatLoseOnlyLineEnds) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(1023);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> bytes(random() % 4000);
    for (std::uint8_t& b : bytes) {
      const unsigned pick = random() % 16;
      b = pick == 0 ? '\n' : pick == 1 ? '\r' : static_cast<std::uint8_t>(random());
    }
    AtLineCutter cutter;
    std::string joined;
    std::size_t from = 0;
    while (from < bytes.size()) {  // in random pieces, as reads deliver them
      const std::size_t n = std::min<std::size_t>(1 + random() % 300, bytes.size() - from);
      // An ASSERT in this lambda returns from the lambda only; the loop goes on and the test still
      // counts as failed.
      cutter.Take({bytes.data() + from, n}, [&](std::string_view line) {
        ASSERT_LE(line.size(), kMaxAtLineLength);
        ASSERT_EQ(line.find_first_of("\r\n"), std::string_view::npos);
        joined += line;
      });
      from += n;
    }
    std::string expected;
    for (const std::uint8_t b : bytes)
      if (b != '\r' && b != '\n') expected += static_cast<char>(b);
    // Bytes after the last cut are not delivered: "ab\ncd" gives joined "ab", expected "abcd" and
    // a tail of 2. Were joined the longer one, the unsigned difference would wrap to a huge value
    // and fail the next check.
    const std::size_t tail = expected.size() - joined.size();  // the unfinished line
    ASSERT_LE(tail, kMaxAtLineLength);
    ASSERT_EQ(expected.substr(0, joined.size()), joined);
  }
}

class AtPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    ASSERT_EQ(port_.Open(pty_.slave_path()), SerialStatus::kOk);
  }
  // The lines received so far, once `count` came (bounded wait).
  std::vector<std::string> Lines(std::size_t count) {
    std::unique_lock lock(mutex_);
    // On a timeout the lines that did come are returned, so the caller's comparison shows what is
    // missing.
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return lines_.size() >= count; });
    return lines_;
  }
  void Send(const std::string& bytes) {
    ASSERT_TRUE(pty_.WriteMaster({bytes.begin(), bytes.end()}));
  }

  qn::testing::PtyPair pty_;
  std::mutex mutex_;  // guards lines_ and lost_
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::vector<std::string> lost_;
  // Declared last, so it is destroyed first, while the mutex and lists its callbacks use still
  // exist.
  AtPort port_{[this](std::string_view line) {
                 std::lock_guard lock(mutex_);
                 lines_.emplace_back(line);
                 changed_.notify_all();
               },
               [this](std::string_view reason) {
                 std::lock_guard lock(mutex_);
                 lost_.emplace_back(reason);
                 changed_.notify_all();
               }};
};

TEST_F(AtPortTest, CutsLinesAtLineFeedsAndDropsCarriageReturns) {
  Send("\r\nOK\r\n+CSQ: 9,99\n");
  Send("ERR");
  Send("OR\r\n");
  EXPECT_EQ(Lines(4), (std::vector<std::string>{"", "OK", "+CSQ: 9,99", "ERROR"}));
}

TEST_F(AtPortTest, AnOverlongLineComesInPiecesOfTheLongestLength) {
  const std::string longest(kMaxAtLineLength, 'a');
  // A line of exactly the limit gives no extra empty line, and its carriage return does not count
  // towards the length.
  Send(longest + "\r\n" + longest + "bc\n");
  EXPECT_EQ(Lines(3), (std::vector<std::string>{longest, longest, "bc"}));
}

TEST_F(AtPortTest, WritesCommandsWithCrLfAndRefusesOverlongOnes) {
  EXPECT_EQ(port_.WriteCommand("AT+CFUN=1"), AtWriteStatus::kOk);
  // 11 bytes: the 9 of the command and CR LF.
  const std::vector<std::uint8_t> sent = pty_.ReadMaster(11, 2000);
  EXPECT_EQ(std::string(sent.begin(), sent.end()), "AT+CFUN=1\r\n");
  EXPECT_EQ(port_.WriteCommand(std::string(kMaxAtCommandLength + 1, 'A')), AtWriteStatus::kTooLong);
  // A refused command must send nothing, not even a shortened form.
  EXPECT_TRUE(pty_.ReadMaster(1, 100).empty());
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(port_.WriteCommand("AT"), AtWriteStatus::kNotOpen);
}

TEST_F(AtPortTest, AHangUpEndsTheReaderAndSaysSo) {
  pty_.CloseMaster();
  std::unique_lock lock(mutex_);
  ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(10), [&] { return !lost_.empty(); }));
  // Checked as soon as a reason arrives, so the port has to count as closed before it reports the
  // loss.
  EXPECT_FALSE(port_.IsOpen());
}

}  // namespace
}  // namespace qn::autotest
