/*
 * Drives a queue from a single thread with zero timeouts, so each Pop answers at once, and checks
 * what is lost when it is full or a message does not fit the reader's buffer. Dropped() counts
 * messages, not bytes or log lines.
 */
#include "portmux/relay_queue.h"

#include <gtest/gtest.h>

namespace qn::portmux {
namespace {

class RelayQueueTest : public ::testing::Test {
 protected:
  // Declared before log_, whose callback writes here, so it is built first and destroyed last.
  std::vector<std::string> lines_;
  ServerLog log_{[this](std::string_view line) { lines_.emplace_back(line); }};
};

TEST_F(RelayQueueTest, FullQueueDropsTheOldestHalfAndRefusesTheNewMessage) {
  RelayQueue queue(log_, 4);
  for (std::uint8_t i = 1; i <= 4; ++i) ASSERT_TRUE(queue.Push(Bytes{i}));
  EXPECT_FALSE(queue.Push(Bytes{5}));
  EXPECT_EQ(lines_, std::vector<std::string>{"mq_maxmsgs ful"});
  EXPECT_EQ(queue.Dropped(), 3u);  // messages 1 and 2, and the refused 5
  std::uint8_t out[8];
  EXPECT_EQ(queue.Pop(out, std::chrono::milliseconds(0)), 1u);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(queue.Pop(out, std::chrono::milliseconds(0)), 1u);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(queue.Pop(out, std::chrono::milliseconds(0)), 0u);
}

TEST_F(RelayQueueTest, MessageLongerThanThePopBufferIsDroppedAndCounted) {
  RelayQueue queue(log_, 4);
  ASSERT_TRUE(queue.Push(Bytes(9, 1)));
  ASSERT_TRUE(queue.Push(Bytes(8, 2)));
  std::uint8_t out[8];
  // The 9-byte message is used up by this call: 0 here does not mean empty, and the next Pop gets
  // the 8-byte one, which just fits.
  EXPECT_EQ(queue.Pop(out, std::chrono::milliseconds(0)), 0u);
  EXPECT_EQ(queue.Pop(out, std::chrono::milliseconds(0)), 8u);
  EXPECT_EQ(queue.Dropped(), 1u);
}

TEST_F(RelayQueueTest, EmptyMessageIsRefused) {
  RelayQueue queue(log_, 4);
  EXPECT_FALSE(queue.Push({}));
}

}  // namespace
}  // namespace qn::portmux
