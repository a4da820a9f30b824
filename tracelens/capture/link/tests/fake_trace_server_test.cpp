/*
 * Pins the bytes MakeTraceRecord builds: for a 2-byte payload the header's length is 16 + 2 = 18
 * and the message's own is 10 + 2 = 12.
 */
#include "tracelens/capture/link/tests/fake_trace_server.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

using test::MakeTraceRecord;

TEST(RelayRecordFixture, MatchesTheRecordLayout) {
  const Bytes payload = {0xAA, 0xBB};
  const Bytes expected = {0, 0, 0, 0,  18, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,   // header
                          0, 0, 0, 0,  12, 0,  7, 0,  0x82, 0, 0, 0,  0, 0, 0, 0,  // message
                          0xAA, 0xBB};
  EXPECT_EQ(MakeTraceRecord(0x82, payload, 7), expected);
}

}  // namespace
}  // namespace qn
