// Random and mutated records through DecodeFrame: run under AddressSanitizer and UBSan, no
// record may crash the decoder or make it read outside the record, and every row it makes
// holds valid UTF-8 text and no more payload than the record carried.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "platform/display_text.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/decode/log_record_decoder.h"
#include "tracelens/capture/decode/tests/record_test_support.h"

namespace qn {
namespace {

using namespace testing_support;
using testing::TempDir;

// 1,000,000 records in five shards of their own seed, which ctest runs side by side (each
// takes about ten seconds under the sanitizers).
constexpr int kShards = 5;
constexpr int kCases = 200000;  // per shard
constexpr std::uint32_t kSeed = 20240305;

// Formats a hostile device or format file could hold.
constexpr char kHostileFormats[] =
    "$I:3,S:%s %c %d %lld %f %x %5.2f %lu %n %-5d %*d %hd %999999999d %% %s\n"
    "$I:6,S:%s%s%s%s%s%s%s%s\n"
    "$I:7,S:%.999999999f %llx %p %S %C %e %G %ll\n";

// Checks each row as it comes and keeps none of them.
class CheckingSink : public RowSink {
 public:
  int InsertRow(LogRowInfo& row, std::span<const std::uint8_t> payload) override {
    EXPECT_EQ(DisplayText(row.Content), row.Content);  // valid UTF-8 comes back unchanged
    EXPECT_LE(payload.size(), max_payload);
    return ++rows;
  }
  bool InsertMiniRow(int) override { return true; }
  bool MiniMode() const override { return mini; }
  bool Rebuilding() const override { return false; }
  std::string CaptureDir() const override { return "/captures/fuzz"; }

  std::size_t max_payload = 0;
  bool mini = false;
  int rows = 0;
};

class SizeCheckingRecorder : public DumpRecorder {
 public:
  void SetTarget(std::string_view, const std::string&) override {}
  void Append(std::span<const std::uint8_t> data) override { EXPECT_LE(data.size(), max_block); }
  DumpSaveResult Save() override { return {}; }
  void Discard() override {}
  std::size_t max_block = 0;
};

class RecordFuzzer {
 public:
  explicit RecordFuzzer(std::uint32_t seed) : rng_(seed) {}

  Bytes Next() {
    switch (Below(4)) {
      case 0:
        return RandomBytes(Below(64));  // not even a record
      case 1:
        return Wrap(RandomClass(), RandomBytes(Below(600)));
      case 2:
        return Wrap(RandomClass(), Mutate(ValidPayload()));
      default: {
        Bytes record = Wrap(RandomClass(), Mutate(ValidPayload()));
        record[4 + Below(2)] ^= std::uint8_t(1 + Below(255));  // a length field lies
        return record;
      }
    }
  }

 private:
  std::uint32_t Below(std::uint32_t n) { return n ? rng_() % n : 0; }
  std::uint8_t Byte() { return std::uint8_t(rng_()); }
  Bytes RandomBytes(std::size_t n) {
    Bytes out(n);
    for (auto& b : out) b = Byte();
    return out;
  }
  std::uint8_t RandomClass() {
    static constexpr std::uint8_t kLikely[] = {1, 2, 4, 5, 7, 9, 10};
    return Below(5) ? kLikely[Below(std::size(kLikely))] : std::uint8_t(Below(16));
  }
  Bytes Wrap(std::uint8_t record_class, const Bytes& payload) {
    static constexpr std::uint32_t kTraceIds[] = {0, 101, 150, 0x60009, 0x80001, 0x777};
    const bool marker = Below(50) == 0;
    const std::uint16_t sqe_num = marker ? kMarkerSqeNum : std::uint16_t(rng_());
    const std::uint32_t time_info = marker ? kMarkerTimeInfo : rng_();
    return MakeRecord(record_class, kTraceIds[Below(std::size(kTraceIds))], payload, sqe_num,
                      time_info);
  }
  Bytes ValidPayload() {
    const Bytes body = RandomBytes(Below(80));
    const std::string text(reinterpret_cast<const char*>(body.data()), body.size());
    switch (Below(7)) {
      case 0:
        return BuildStringLogPayload(Byte(), Byte(), Byte(), RandomBytes(4 * Below(8)),
                                     Below(2) ? "%s %d %lld %f %c" : text);
      case 1:
        return BuildFormatLogPayload(Byte(), Byte(), std::uint16_t(Below(8)), body);
      case 2:
        return BuildPrimitivePayload(Byte(), Byte(), rng_(), rng_(), body);
      case 3:
        return BuildAirMsgPayload(std::uint8_t(Below(4)), Byte(), body);
      case 4:
        return BuildReportPayload(Byte(), body);
      case 5:
        return BuildAtTextPayload(std::uint16_t(Below(2)), text);
      default:
        return BuildMemoryDumpPayload(std::uint16_t(Below(2) ? 0 : rng_()), body);
    }
  }
  Bytes Mutate(Bytes payload) {
    const std::uint32_t edits = Below(4);
    for (std::uint32_t i = 0; i < edits && !payload.empty(); ++i) {
      payload[Below(std::uint32_t(payload.size()))] = Byte();
    }
    if (Below(4) == 0) payload.resize(Below(std::uint32_t(payload.size()) + 1));
    return payload;
  }

  std::mt19937 rng_;
};

class RecordDecodeFuzz : public ::testing::TestWithParam<int> {};

TEST_P(RecordDecodeFuzz, RandomAndMutatedRecordsStayInBounds) {
  TempDir folder;
  CEnumXmlParser parser;
  CDecodeDict dict(parser);
  LoadRecordDictionary(folder.Path(), dict, true, kHostileFormats);
  CSigunpackBinding binding;
  CNasNames nas;
  SizeCheckingRecorder recorder;
  LogRecordDecoder decoder({dict, binding, nas, &recorder, nullptr});
  CheckingSink sink;
  RecordFuzzer fuzzer(kSeed + static_cast<std::uint32_t>(GetParam()));
  for (int i = 0; i < kCases; ++i) {
    const Bytes made = fuzzer.Next();
    // Each record sits alone in a buffer of its exact size, so ASan sees any read past it.
    const auto buffer = std::make_unique<std::uint8_t[]>(made.size());
    std::copy(made.begin(), made.end(), buffer.get());
    const std::span<std::uint8_t> record(buffer.get(), made.size());
    // A malformed record's note keeps its bytes; no row keeps more than the record carried.
    sink.max_payload = made.size();
    recorder.max_block = made.size() > 32 ? made.size() - 32 : 0;
    sink.mini = (i & 1) != 0;
    decoder.DecodeFrame(record, sink);
    if (::testing::Test::HasFailure()) FAIL() << "case " << i;
  }
  EXPECT_GT(sink.rows, kCases / 4);  // most records were decoded, not rejected up front
}

INSTANTIATE_TEST_SUITE_P(Shards, RecordDecodeFuzz, ::testing::Range(0, kShards));

}  // namespace
}  // namespace qn
