/*
 * Checks the reader that turns a raw primitive record into a message id and a time, first on built
 * records with known words, then on records it must refuse, and last on random bytes.
 */
#include "tracelens/autotest/primitive_record.h"

#include <gtest/gtest.h>

#include <random>

#include "tracelens/autotest/tests/run_fixtures.h"

namespace qn::autotest {
namespace {

using testing::PrimitiveRecordBytes;

TEST(PrimitiveRecord, TakesTheIdFromTheLowBytesOfBothPayloadWords) {
  const std::vector<std::uint8_t> record = PrimitiveRecordBytes(0x01020304, 0x1234, 0x0056);
  ASSERT_EQ(record.size(), 44u);
  EXPECT_EQ(ReadPrimitiveRecord(record), (PrimitiveArrival{0x43456, 0x01020304}));
  // Higher bits of both words are ignored: 0xFFFFFFFF and 0x1FF each leave 0xFF, giving 0x4FFFF.
  EXPECT_EQ(ReadPrimitiveRecord(PrimitiveRecordBytes(9, 0xFFFFFFFF, 0x1FF)),
            (PrimitiveArrival{0x4FFFF, 9}));
}

TEST(PrimitiveRecord, RefusesShortRecordsAndOtherClasses) {
  std::vector<std::uint8_t> record = PrimitiveRecordBytes(1, 0x34, 0x56);
  record.resize(43);  // the primitive word is one byte short
  EXPECT_FALSE(ReadPrimitiveRecord(record));
  EXPECT_FALSE(ReadPrimitiveRecord({}));
  EXPECT_FALSE(ReadPrimitiveRecord(PrimitiveRecordBytes(1, 0x34, 0x56, 0x00000655)));
  // Bytes after the two words change nothing.
  record = PrimitiveRecordBytes(1, 0x34, 0x56);
  record.resize(200, 0xEE);
  EXPECT_EQ(ReadPrimitiveRecord(record), (PrimitiveArrival{0x43456, 1}));
}

TEST(PrimitiveRecord, ReaderSurvivesRandomInput) {
  // The fixed seed makes every run see the same inputs, so a failure can be repeated.
  std::mt19937 random(44);
  for (int round = 0; round < 100000; ++round) {
    std::vector<std::uint8_t> bytes(random() % 96);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    // By chance only one buffer in 16 has 4 in the low half of byte 24; odd rounds set it when
    // that byte exists and leave the upper half random.
    if (bytes.size() > 24 && round % 2) bytes[24] = (bytes[24] & 0xF0) | 4;
    const std::optional<PrimitiveArrival> arrival = ReadPrimitiveRecord(bytes);
    if (!arrival) continue;
    ASSERT_GE(bytes.size(), kMinPrimitiveRecordSize);
    ASSERT_EQ(arrival->msg_id & ~0xFFFF, 0x40000);
  }
}

}  // namespace
}  // namespace qn::autotest
