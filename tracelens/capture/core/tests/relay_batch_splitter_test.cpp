/*
 * Feeds hand-built relay streams to a RelayBatchSplitter and checks which records come out, which
 * rejections are counted and when the stream is given up. Records come from the trace_record
 * builders, Batch puts an 8-byte header before them, and Drain pulls results until Next returns
 * something other than kRecord. Damaged inputs are mostly sound records with their lengths patched
 * at offset 4 (record Length) or 20 (device Length). The tests expect a bad record to cost just
 * itself, while a bad batch header ends the stream.
 */
#include "tracelens/capture/core/relay_batch_splitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

// One record as the trace server relays it: header (IndexId, PCDate, PCTime 0) and a device
// message of class and id `trace_word` carrying `payload`.
Bytes MakeTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> payload) {
  return BuildDiagItem(BuildDeviceMessage({.TraceWord = trace_word}, payload));
}

Bytes Payload(std::size_t n, std::uint8_t fill) { return Bytes(n, fill); }

// A batch header and `items` behind it, ByteCount = bytes of `items`.
Bytes Batch(const std::vector<Bytes>& items) {
  Bytes out;
  // ByteCount stands before the items, so the sum is needed first. It leaves out the 8 header
  // bytes: one 36-byte record gives 36.
  std::size_t total = 0;
  for (const auto& item : items) total += item.size();
  PutU32(out, 0);
  PutU32(out, static_cast<std::uint32_t>(total));
  for (const auto& item : items) PutBytes(out, item);
  return out;
}

// Stops at any result but kRecord, so a stream that ran dry and one that failed look the same
// here; tests that care ask Failed or call Next themselves.
std::vector<Bytes> Drain(RelayBatchSplitter& splitter) {
  std::vector<Bytes> records;
  std::vector<std::uint8_t> out(kMaxRelayRecord);
  std::size_t length = 0;
  while (splitter.Next(out, length) == RelayBatchSplitter::Result::kRecord) {
    records.emplace_back(out.begin(), out.begin() + length);
  }
  return records;
}

// Pins the fixture to literal bytes: 2 payload bytes give device Length 12 (2 + 10) and record
// Length 18 (12 + 6).
TEST(RelayRecordFixture, MatchesTheRecordLayout) {
  const Bytes payload = {0xAA, 0xBB};
  const Bytes expected = {0, 0, 0, 0,  18, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,   // header
                          0, 0, 0, 0,  12, 0,  0, 0,  0x82, 0, 0, 0,  0, 0, 0, 0,  // message
                          0xAA, 0xBB};
  EXPECT_EQ(MakeTraceRecord(0x82, payload), expected);
}

TEST(RelayBatchSplitter, ReassemblesRecordsSplitAtEveryByte) {
  const std::vector<Bytes> records = {MakeTraceRecord(0x12, Payload(3, 1)),
                                      MakeTraceRecord(0x22, Payload(40, 2)),
                                      MakeTraceRecord(0x32, Payload(0, 3))};
  Bytes stream = Batch({records[0], records[1]});
  PutBytes(stream, Batch({}));  // an empty batch between two full ones carries nothing
  PutBytes(stream, Batch({records[2]}));

  // Both ends are included, so one of the two feeds is empty at the first and last cut. The stream
  // is 163 bytes: 8 + 35 + 72, then 8, then 8 + 32.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    RelayBatchSplitter splitter;
    splitter.Feed(std::span(stream).first(cut));
    // Draining between the feeds makes the splitter carry a half-read header or record over to the
    // next Feed.
    auto got = Drain(splitter);
    splitter.Feed(std::span(stream).subspan(cut));
    for (auto& record : Drain(splitter)) got.push_back(std::move(record));
    EXPECT_EQ(got, records);
  }
  RelayBatchSplitter one_by_one;
  std::vector<Bytes> got;
  for (std::uint8_t byte : stream) {
    // The span covers a loop variable, so this relies on the splitter keeping its own copy of
    // unfinished bytes.
    one_by_one.Feed(std::span(&byte, 1));
    for (auto& record : Drain(one_by_one)) got.push_back(std::move(record));
  }
  EXPECT_EQ(got, records);
  EXPECT_EQ(one_by_one.TotalRejected(), 0u);
}

TEST(RelayBatchSplitter, AcceptsTheLargestRecord) {
  // 4079 payload bytes behind two 16-byte headers make 4111.
  const Bytes largest = MakeTraceRecord(0x12, Payload(4095 - 16, 9));
  ASSERT_EQ(largest.size(), 4111u);
  RelayBatchSplitter splitter;
  splitter.Feed(Batch({largest}));
  EXPECT_EQ(Drain(splitter), std::vector<Bytes>{largest});
}

// Patches a record of a 4-byte payload (Length 20, device Length 14).
Bytes WithFields(std::uint32_t length, std::uint16_t message_length) {
  Bytes record = MakeTraceRecord(0x12, Payload(4, 0x44));
  PatchLe<std::uint32_t>(record, 4, length);
  // Offset 20 is the 16-byte record header plus the 4-byte SyncWord. Passing 20 and 14 writes back
  // the values already there, which leaves the record intact.
  PatchLe<std::uint16_t>(record, 20, message_length);
  return record;
}

struct RejectCase {
  const char* name;
  Bytes bad_batch;
  RelayReject reason;
};

TEST(RelayBatchSplitter, RejectsRecordsWhoseLengthsDisagreeAndGoesOn) {
  // Length 4096 with a device Length (4090) that agrees: only the size is wrong.
  Bytes long_record = MakeTraceRecord(0x12, Payload(4095 - 16, 1));
  // The builder returns nothing for an oversized payload, so the largest legal record is built
  // first and one byte added. Then 4096 = 4090 + 6 holds.
  long_record.push_back(1);
  PatchLe<std::uint32_t>(long_record, 4, 4096);
  PatchLe<std::uint16_t>(long_record, 20, 4090);
  const RejectCase cases[] = {
      {"device length one short", Batch({WithFields(20, 13)}), RelayReject::kMessageLength},
      {"device length one long", Batch({WithFields(20, 15)}), RelayReject::kMessageLength},
      {"Length without a device head",
       [] {
         // Length 15 matches the bytes present but is one short of the 16-byte device message
         // header.
         Bytes record(16 + 15, 0);
         PatchLe<std::uint32_t>(record, 4, 15);
         return Batch({record});
       }(),
       RelayReject::kTooShort},
      {"Length 4096", Batch({long_record}), RelayReject::kTooLong},
      {"record longer than its batch",
       [] {
         Bytes batch = Batch({WithFields(20, 14)});
         PatchLe<std::uint32_t>(batch, 4, 30);  // 30 of the record's 36 bytes
         // The record still claims 16 + 20 = 36 bytes. The buffer is cut to the lowered ByteCount
         // so that the next batch starts where this header says it does.
         batch.resize(8 + 30);
         return batch;
       }(),
       RelayReject::kPastBatch},
      {"batch ends inside a header", Batch({Bytes(10, 0)}), RelayReject::kBatchEndsInHeader},
  };
  const Bytes good = MakeTraceRecord(0x32, Payload(5, 7));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBatchSplitter splitter;
    splitter.Feed(c.bad_batch);
    // The good batch shows that reading resumes at the right byte after the rejection.
    splitter.Feed(Batch({good}));
    EXPECT_EQ(Drain(splitter), std::vector<Bytes>{good});
    EXPECT_EQ(splitter.Rejected(c.reason), 1u);
    // A total of 1 rules out a second count under another reason.
    EXPECT_EQ(splitter.TotalRejected(), 1u);
    EXPECT_FALSE(splitter.Failed());
  }
}

TEST(RelayBatchSplitter, RejectedRecordDoesNotHideItsBatchNeighbour) {
  const Bytes good = MakeTraceRecord(0x32, Payload(2, 7));
  RelayBatchSplitter splitter;
  // Device Length 99 is wrong, but record Length 20 still places the neighbour 36 bytes further
  // on.
  splitter.Feed(Batch({WithFields(20, 99), good}));
  EXPECT_EQ(Drain(splitter), std::vector<Bytes>{good});
  EXPECT_EQ(splitter.Rejected(RelayReject::kMessageLength), 1u);
}

TEST(RelayBatchSplitter, StopsForGoodOnABrokenBatchHeader) {
  struct Case {
    const char* name;
    std::uint32_t first_word, byte_count;
  };
  // 40953 is one above the limit. The sound batch fed afterwards must not revive the splitter.
  const Case cases[] = {{"first word not 0", 1, 20}, {"ByteCount above 40952", 0, 40953}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream;
    PutU32(stream, c.first_word);
    PutU32(stream, c.byte_count);
    RelayBatchSplitter splitter;
    splitter.Feed(stream);
    splitter.Feed(Batch({MakeTraceRecord(0x12, Payload(1, 1))}));
    std::vector<std::uint8_t> out(kMaxRelayRecord);
    // Starts nonzero so that the 0 expected below shows Next resetting it on failure.
    std::size_t length = 7;
    EXPECT_EQ(splitter.Next(out, length), RelayBatchSplitter::Result::kFailed);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(splitter.Next(out, length), RelayBatchSplitter::Result::kFailed);
  }
}

// Here the empty batch comes first, before the splitter has seen any record.
TEST(RelayBatchSplitter, EmptyBatchIsSkipped) {
  const Bytes good = MakeTraceRecord(0x32, Payload(2, 7));
  RelayBatchSplitter splitter;
  splitter.Feed(Batch({}));
  splitter.Feed(Batch({good}));
  EXPECT_EQ(Drain(splitter), std::vector<Bytes>{good});
}

}  // namespace
}  // namespace qn
