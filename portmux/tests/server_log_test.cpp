// The trace server's log: lines a client can make it write again and again are written at most
// once a second per kind, with their count, and the counts add up to the lines caused.
#include "portmux/server_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qn::portmux {
namespace {

using std::chrono::milliseconds;
using Clock = RepeatedLines::Clock;

class RepeatedLinesTest : public ::testing::Test {
 protected:
  // `line` of `kind` at `ms` after the start.
  void At(int ms, std::string_view kind, std::string_view line) {
    lines_.Line(kind, line, start_ + milliseconds(ms));
  }
  void FlushAt(int ms) { lines_.Flush(start_ + milliseconds(ms)); }

  std::vector<std::string> written_;
  ServerLog log_{[this](std::string_view line) { written_.emplace_back(line); }};
  RepeatedLines lines_{log_};
  const Clock::time_point start_ = Clock::now();
};

TEST_F(RepeatedLinesTest, ABurstIsWrittenOnceASecondWithItsCount) {
  // 2500 bad commands, one every millisecond.
  for (int i = 0; i < 2500; ++i) At(i, "length field", "command " + std::to_string(i) + " refused");
  FlushAt(2600);  // not yet a second since the last line written (at 2000 ms)
  EXPECT_EQ(written_, (std::vector<std::string>{
                          "command 0 refused",
                          CountedLine("command 1000 refused", 1000),
                          CountedLine("command 2000 refused", 1000),
                      }));
  FlushAt(3000);
  EXPECT_EQ(written_.back(), CountedLine("command 2499 refused", 499));
  EXPECT_EQ(written_.size(), 4u);
  lines_.FlushAll();
  EXPECT_EQ(written_.size(), 4u) << "nothing left to tell";
}

TEST_F(RepeatedLinesTest, KindsAreCountedApartAndALoneLineHasNoCount) {
  At(0, "short", "ReadClientData");
  At(10, "length field", "refused A");
  At(20, "short", "ReadClientData");
  At(30, "length field", "refused B");
  At(40, "length field", "refused C");
  lines_.FlushAll();  // the client leaves within its second
  EXPECT_EQ(written_, (std::vector<std::string>{
                          "ReadClientData",
                          "refused A",
                          CountedLine("refused C", 2),
                          "ReadClientData",
                      }));
}

TEST_F(RepeatedLinesTest, ALineAfterAQuietSecondIsWrittenAtOnce) {
  At(0, "short", "one");
  At(1500, "short", "two");
  At(1600, "short", "three");
  EXPECT_EQ(written_, (std::vector<std::string>{"one", "two"}));
  FlushAt(2500);
  EXPECT_EQ(written_, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(RepeatedLinesTest, KindsQuietForASecondAreForgotten) {
  for (int i = 0; i < 1000; ++i) At(0, "arrived 10.0.0." + std::to_string(i), "client arrived");
  At(900, "arrived 10.0.0.1", "client arrived");
  FlushAt(999);
  EXPECT_EQ(lines_.KindsKept(), 1000u);
  FlushAt(1000);  // the held line of 10.0.0.1 is written; the others are forgotten
  EXPECT_EQ(lines_.KindsKept(), 1u);
  EXPECT_EQ(written_.size(), 1001u);
  FlushAt(2000);
  EXPECT_EQ(lines_.KindsKept(), 0u);
  At(2001, "arrived 10.0.0.7", "client arrived");
  EXPECT_EQ(written_.size(), 1002u) << "a forgotten kind's next line is written at once";
}

TEST(CountedLine, NamesTheCountAndReadsBack) {
  EXPECT_EQ(CountedLine("SendData", 42), "SendData (42 times since the last such line)");
  EXPECT_EQ(LinesCounted(CountedLine("client (x) refused", 7)), 7u);
  EXPECT_EQ(LinesCounted("client (x) refused"), 1u);
  EXPECT_EQ(LinesCounted("SendData (x times since the last such line)"), 1u);
}

}  // namespace
}  // namespace qn::portmux
