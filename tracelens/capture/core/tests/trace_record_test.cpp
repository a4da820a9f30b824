/*
 * Checks parsing and building against one literal 36-byte record, kRecord: the parser must read
 * its fields and the builders must reproduce its bytes. Most rejection cases are copies of it with
 * a length byte or the size changed, read through one DiagItemReader so that its counts add up.
 * The last tests cover marker recognition and the check byte.
 */
#include "tracelens/capture/core/trace_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace qn {
namespace {

// A class-7 AT text record as the trace server relays it: 4 payload bytes.
const Bytes kRecord = {
    0x00, 0x00, 0x00, 0x00,  // IndexId 0
    0x14, 0x00, 0x00, 0x00,  // Length 20 = 16 + 4
    0x1F, 0x03, 0xE5, 0x07,  // PCDate 2021-03-31
    0xFA, 0xE0, 0xF1, 0xC0,  // PCTime 12:15:30.250
    0x5A, 0xA5, 0xFE, 0xEF,  // SyncWord
    0x0E, 0x00,              // Length 14 = 4 + 10
    0x02, 0x01,              // SqeNum 0x0102
    0x67, 0x09, 0x00, 0x00,  // TraceWord 0x967: class 7, TraceId 150
    0x78, 0x56, 0x34, 0x12,  // TimeInfo
    0xAA, 0xBB, 0xCC, 0xDD,  // payload
};

TEST(DiagItem, ParsesEveryHeaderField) {
  DiagItem item;
  ASSERT_EQ(ParseDiagItem(kRecord, item), RecordStatus::kOk);
  EXPECT_EQ(item.header.IndexId, 0u);
  EXPECT_EQ(item.header.Length, 20u);
  EXPECT_EQ(item.header.PCDate, 0x07E5031Fu);
  EXPECT_EQ(item.header.PCTime, 0xC0F1E0FAu);
  // Little-endian reading turns the bytes 5A A5 FE EF into 0xEFFEA55A.
  EXPECT_EQ(item.message.SyncWord, 0xEFFEA55Au);
  EXPECT_EQ(item.message.Length, 14);
  EXPECT_EQ(item.message.SqeNum, 0x0102);
  EXPECT_EQ(item.message.RecordClass(), 7);
  // 0x967 splits into the low four bits, 7, and 0x967 >> 4 = 0x96 = 150.
  EXPECT_EQ(item.message.TraceId(), 150u);
  EXPECT_EQ(item.message.TimeInfo, 0x12345678u);
  EXPECT_EQ(Bytes(item.message.payload.begin(), item.message.payload.end()),
            (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
  // Covers the device message header as well as the payload: 16 + 4.
  EXPECT_EQ(item.message_bytes.size(), 20u);
}

TEST(DiagItem, BuildersLayOutTheSameBytes) {
  const Bytes payload = {0xAA, 0xBB, 0xCC, 0xDD};
  // No length is passed in; the builders must derive 14 and 20 from the four payload bytes.
  const Bytes message = BuildDeviceMessage({0xEFFEA55A, 0x0102, 0x967, 0x12345678}, payload);
  EXPECT_EQ(BuildDiagItem(message, 0x07E5031F, 0xC0F1E0FA), kRecord);
}

TEST(DiagItem, LargestRecordIs4111Bytes) {
  const Bytes largest = BuildDiagItem(BuildDeviceMessage({}, Bytes(kMaxPayloadSize, 0x55)));
  ASSERT_EQ(largest.size(), 4111u);
  DiagItem item;
  EXPECT_EQ(ParseDiagItem(largest, item), RecordStatus::kOk);
  EXPECT_EQ(item.message.payload.size(), 4079u);
  // One byte over the limit gives an empty vector, not a shortened record.
  EXPECT_TRUE(BuildDeviceMessage({}, Bytes(kMaxPayloadSize + 1, 0x55)).empty());
}

// Works on a copy, so kRecord stays intact for the next case; at() throws on a wrong offset
// instead of writing outside the record.
Bytes Patched(Bytes bytes, std::size_t offset, std::uint8_t value) {
  bytes.at(offset) = value;
  return bytes;
}

Bytes Resized(Bytes bytes, std::size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

TEST(DiagItemReader, RejectsShortAndMalformedRecordsWithACountPerReason) {
  struct Case {
    const char* name;
    Bytes bytes;
    RecordStatus status;
  };
  // Bytes 00 10 at offset 4 make Length 0x1000 = 4096, which agrees with the bytes behind the
  // header, so the outer length is not what is wrong.
  const Bytes too_long = Resized(Patched(Patched(kRecord, 4, 0x00), 5, 0x10), 16 + 4096);
  // Offset 4 is the low byte of the outer Length and offset 20 that of the inner one. The two
  // headers need 32 bytes, so 31 is still kShort, while 37 bytes leave 21 behind the header
  // against a Length of 20.
  const std::vector<Case> cases = {
      {"no bytes", {}, RecordStatus::kShort},
      {"record header only", Resized(kRecord, 16), RecordStatus::kShort},
      {"message header cut", Resized(kRecord, 31), RecordStatus::kShort},
      {"outer Length beyond the bytes", Patched(kRecord, 4, 0x15), RecordStatus::kLengthMismatch},
      {"trailing byte after the message", Resized(kRecord, 37), RecordStatus::kLengthMismatch},
      {"inner Length beyond the message", Patched(kRecord, 20, 0x0F),
       RecordStatus::kLengthMismatch},
      {"inner Length short of the message", Patched(kRecord, 20, 0x0D),
       RecordStatus::kLengthMismatch},
      {"inner Length below its own fields", Patched(kRecord, 20, 0x09),
       RecordStatus::kLengthMismatch},
      {"4112 bytes", too_long, RecordStatus::kTooLong},
  };
  // Shared by all cases, so the counts below are sums over the table: 3 + 5 + 1 = 9.
  DiagItemReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiagItem item;
    EXPECT_EQ(reader.Read(c.bytes, item), c.status);
  }
  EXPECT_EQ(reader.Rejected(RecordStatus::kShort), 3u);
  EXPECT_EQ(reader.Rejected(RecordStatus::kLengthMismatch), 5u);
  EXPECT_EQ(reader.Rejected(RecordStatus::kTooLong), 1u);
  EXPECT_EQ(reader.TotalRejected(), 9u);

  DiagItem item;
  // An accepted record must leave the earlier counts as they are.
  EXPECT_EQ(reader.Read(kRecord, item), RecordStatus::kOk);
  EXPECT_EQ(reader.TotalRejected(), 9u);
}

TEST(MarkerRecord, IsRecognisedBySqeNumAndTimeInfoWhateverItsClass) {
  struct Case {
    const char* name;
    std::uint16_t sqe_num;
    std::uint32_t trace_word;
    std::uint32_t time_info;
    bool marker;
  };
  // TimeInfo 0xFFFFFFFF has the marker's low half, so it fails only if all 32 bits are compared.
  // Trace word 0x12 is class 2, which shows that the class plays no part.
  constexpr Case kCases[] = {
      {"BLE text marker", 0xFFFF, 0x967, 0x0000FFFF, true},
      {"string log class", 0xFFFF, 0x12, 0x0000FFFF, true},
      {"TimeInfo 0x00010000", 0xFFFF, 0x967, 0x00010000, false},
      {"TimeInfo 0xFFFFFFFF", 0xFFFF, 0x967, 0xFFFFFFFF, false},
      {"SqeNum 0xFFFE", 0xFFFE, 0x967, 0x0000FFFF, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = BuildDeviceMessage({0, c.sqe_num, c.trace_word, c.time_info}, Bytes{1});
    DeviceMessage message;
    ASSERT_EQ(ParseDeviceMessage(bytes, message), RecordStatus::kOk);
    EXPECT_EQ(IsMarkerRecord(message), c.marker);
  }
}

TEST(DeviceFrame, CheckByteIsTheXorOfAllBytes) {
  EXPECT_EQ(XorCheck(kSyncToPc), 0xEE);  // 5A ^ A5 = FF, ^ FE = 01, ^ EF = EE
  // Continues from the sync bytes' EE: EE ^ 0A = E4, and ^ 00 leaves E4.
  EXPECT_EQ(XorCheck(Bytes{0x5A, 0xA5, 0xFE, 0xEF, 0x0A, 0x00}), 0xE4);
}

}  // namespace
}  // namespace qn
