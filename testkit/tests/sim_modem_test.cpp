// The simulated modem's line: a reader that leaves must end a play, not leave it spinning.
#include "testkit/sim_modem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

namespace qn::testkit {
namespace {

// Runs Play with far more bytes than the line buffers; true when it returned within 3 s (it
// is stopped otherwise, so the test ends either way).
bool PlayEndsWithin3s(SimModem& modem, bool& play_result) {
  auto played = std::async(std::launch::async, [&] { return modem.Play(Bytes(1 << 20, 0x55)); });
  const bool ended = played.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  if (!ended) modem.StopPlay();
  play_result = played.get();
  return ended;
}

TEST(SimModem, ReaderThatLeftEndsAPlay) {
  SimModem modem;
  ASSERT_TRUE(modem.Ok());
  const int reader = open(modem.DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(reader, 0);
  close(reader);  // the server opened the port and went away: the line is hung up
  bool played = true;
  EXPECT_TRUE(PlayEndsWithin3s(modem, played));
  EXPECT_FALSE(played);
}

TEST(SimModem, StopPlayEndsAPlayThatWaitsForTheLine) {
  SimModem modem;
  ASSERT_TRUE(modem.Ok());
  const int reader = open(modem.DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(reader, 0);  // stays open and reads nothing: the line fills and the play waits
  auto played = std::async(std::launch::async, [&] { return modem.Play(Bytes(1 << 20, 0x55)); });
  EXPECT_EQ(played.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  modem.StopPlay();
  ASSERT_EQ(played.wait_for(std::chrono::seconds(3)), std::future_status::ready)
      << "a play waiting for the line must see StopPlay (the program's signal handler calls it)";
  EXPECT_FALSE(played.get());
  close(reader);
}

}  // namespace
}  // namespace qn::testkit
