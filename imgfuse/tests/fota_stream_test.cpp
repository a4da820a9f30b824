// The packet stream stepped by hand on a clock that stands still between steps.
#include "imgfuse/fota_stream.h"

#include <gtest/gtest.h>

#include "imgfuse/tests/fota_device.h"

namespace qn {
namespace {

using std::chrono::milliseconds;
using testing::DescribePacket;
using TimePoint = FotaStream::TimePoint;

// Drives a packet stream by hand: a test starts a file, calls Next with made-up instants and queue
// lengths, and checks what each step gives back. Time enters only through those arguments, so no
// test really waits. The stream keeps its position and its last step time between calls, so the
// instants within a test run forward.
const TimePoint kT0 = TimePoint(std::chrono::hours(1));

std::shared_ptr<const Bytes> Ones(std::size_t n) {
  return std::make_shared<const Bytes>(n, std::uint8_t{0x01});
}

// Steps once per `gap` from `from` on with an empty frame queue; what each step queued.
std::vector<std::string> StepAll(FotaStream& stream, TimePoint from, int steps,
                                 milliseconds gap = milliseconds(1)) {
  std::vector<std::string> out;
  for (int i = 0; i < steps; ++i) {
    // A step without a value becomes "none", which keeps it apart from a step that did return a
    // packet. The queue length is given as 0 so that the limit on queued frames never holds a step
    // back here.
    const auto step = stream.Next(from + gap * i, 0);
    out.push_back(step ? DescribePacket(step->packet) : "none");
  }
  return out;
}

TEST(FotaStream, FilesOf130And128BytesEndWithAKindTwoPacket) {
  FotaStream stream;
  stream.Start(Ones(130));
  // The texts read kind, index and payload size. 130 = 64 + 64 + 2, so the two bytes left over
  // travel as packet 2, and kind 2 marks it as the last.
  EXPECT_EQ(StepAll(stream, kT0, 5),
            (std::vector<std::string>{"start", "1:0:64", "1:1:64", "2:2:2", "-"}));
  stream.Finish(0);
  stream.Start(Ones(128));
  // 128 is an exact multiple of 64, so the second full packet is itself the last and takes kind 2.
  // Its index is 1 because the new Start counts from 0 again.
  EXPECT_EQ(StepAll(stream, kT0 + milliseconds(10), 4),
            (std::vector<std::string>{"start", "1:0:64", "2:1:64", "-"}));
}

TEST(FotaStream, AnEmptyFileSendsItsStartThenEndQueriesEvery500Ms) {
  FotaStream stream;
  stream.Start(Ones(0));
  const auto start = stream.Next(kT0, 0);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->packet, (Bytes{0x00, 0x01, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
  const auto first_query = stream.Next(kT0 + milliseconds(1), 0);
  ASSERT_TRUE(first_query);
  EXPECT_EQ(first_query->packet, (Bytes{0x05, 0xFA, 0x00, 0x00}));
  // Exactly 500 ms after the query at 1 ms the step still has a value, but its packet is empty;
  // the query is repeated one millisecond later, at 502 ms.
  EXPECT_EQ(stream.Next(kT0 + milliseconds(501), 0)->packet, Bytes{});
  EXPECT_EQ(stream.Next(kT0 + milliseconds(502), 0)->packet, (Bytes{0x05, 0xFA, 0x00, 0x00}));
}

TEST(FotaStream, StepsAtMostOncePerMillisecondAndNeverPastThreeQueuedFrames) {
  FotaStream stream;
  stream.Start(Ones(640));
  ASSERT_TRUE(stream.Next(kT0, 0));
  EXPECT_FALSE(stream.Next(kT0 + std::chrono::microseconds(900), 0));
  // A full millisecond has passed, so only the three queued frames refuse this step. Refused steps
  // use up no data: the next one allowed still brings packet 0.
  EXPECT_FALSE(stream.Next(kT0 + milliseconds(1), 3));
  const auto step = stream.Next(kT0 + milliseconds(2), 2);
  ASSERT_TRUE(step);
  EXPECT_EQ(DescribePacket(step->packet), "1:0:64");
  EXPECT_EQ(step->bytes_sent, 64);
  EXPECT_EQ(step->file_size, 640);
}

TEST(FotaStream, ARequestedIndexRewindsTheStreamAfterA50MsPause) {
  FotaStream stream;
  stream.Start(Ones(1280));
  const auto sent = StepAll(stream, kT0, 11);  // start and packets 0 to 9
  ASSERT_EQ(sent.back(), "1:9:64");
  const TimePoint request = kT0 + milliseconds(20);
  stream.RequestIndex(5, request);
  // These steps fall 1 to 50 ms after the request and all stay silent, the 50th included. At 51 ms
  // packet 5 goes out again, although packet 9 had already been sent.
  EXPECT_EQ(StepAll(stream, request + milliseconds(1), 50), std::vector<std::string>(50, "none"));
  EXPECT_EQ(StepAll(stream, request + milliseconds(51), 2),
            (std::vector<std::string>{"1:5:64", "1:6:64"}));
}

TEST(FotaStream, AResultEndsTheTransferAndTheNextStartsFromTheStartPacket) {
  FotaStream stream;
  stream.Start(Ones(200));
  StepAll(stream, kT0, 3);
  // 200 bytes need four packets and only 0 and 1 are out, so this result arrives in the middle of
  // the transfer. The rest must not be sent afterwards.
  stream.Finish(2);
  EXPECT_FALSE(stream.Active());
  EXPECT_EQ(StepAll(stream, kT0 + milliseconds(10), 3), std::vector<std::string>(3, "none"));
  stream.Start(Ones(200));
  EXPECT_EQ(StepAll(stream, kT0 + milliseconds(20), 2),
            (std::vector<std::string>{"start", "1:0:64"}));
}

}  // namespace
}  // namespace qn
