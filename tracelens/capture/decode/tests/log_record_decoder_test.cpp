/*
 * Drives LogRecordDecoder with hand-built records and checks the rows given to the sink, the
 * verdict on dispatch and what is written back into the record's bytes. The fixture wraps payloads
 * in records and decodes them against a small dictionary. A decoder keeps state between calls: the
 * last sequence number of each stream, the open memory dump and the counts of missing and
 * malformed records. Table tests therefore call OnNewCapture or build a new decoder for each case.
 * Dump tests use a recorder that notes its calls, or the real one where the file matters.
 */
#include "tracelens/capture/decode/log_record_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/decode/tests/record_test_support.h"

namespace qn {
namespace {

using namespace testing_support;
using testing::ReadFile;
using testing::TempDir;

Bytes Of(std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); }
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }
// Overwrites two bytes with a little-endian 16-bit value, mostly to make a length field disagree
// with the bytes that follow. Patching 200 at offset 6 stores C8 00 there. The offset is not
// checked, so offset + 1 must lie within the bytes.
Bytes Patched(Bytes bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = std::uint8_t(value);
  bytes[offset + 1] = std::uint8_t(value >> 8);
  return bytes;
}

// Two little-endian 32-bit arguments, 1 and 2, which "a=%d, b=%d end" turns into "a=1, b=2 end".
const Bytes kArgs12 = Of({1, 0, 0, 0, 2, 0, 0, 0});
// Differs from the ids the decoder works out itself, so a test can tell a TraceId that was kept
// from one that was replaced.
constexpr std::uint32_t kReceivedTraceId = 0x777;

// Holds one dictionary, decoder and sink for a whole test, so sequence numbers and row numbers run
// on from one decoded record to the next.
class RecordDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadRecordDictionary(folder_.Path(), dict_, false); }

  // Keeps the record as a member because DecodeFrame writes the row number and the trace word into
  // its bytes, and tests read them afterwards.
  DecodeVerdict Decode(Bytes record) {
    last_record_ = std::move(record);
    return decoder_.DecodeFrame(last_record_, sink_);
  }
  DecodeVerdict DecodeClass(std::uint8_t record_class, std::uint32_t trace_id, const Bytes& payload,
                            std::uint16_t sqe_num = 1) {
    return Decode(MakeRecord(record_class, trace_id, payload, sqe_num));
  }
  // A class-1 log on stream 0, or on stream 1 (flag 1 from a module at WIRESHARK_M3).
  void StringLog(std::uint16_t sqe_num, bool second_stream = false) {
    const Bytes payload =
        BuildStringLogPayload(second_stream ? kWireshark : 3, 2, second_stream ? 1 : 0, {}, "line");
    DecodeClass(kClassStringLog, 1, payload, sqe_num);
  }
  // Picks out the rows the decoder makes by itself, such as notes on gaps and dumps, and leaves
  // out those made from decoded device records.
  std::vector<std::string> OwnRows() const {
    std::vector<std::string> out;
    for (const auto& r : sink_.rows) {
      if (r.row.RecordClass == kClassOwnRow) out.push_back(r.row.Content);
    }
    return out;
  }

  TempDir folder_;
  CEnumXmlParser parser_;
  CDecodeDict dict_{parser_};
  CSigunpackBinding binding_;
  CNasNames nas_;
  CallRecorder recorder_;
  // Refers to the members above it, so they have to be declared first. The last entry is the
  // optional app config, absent here.
  LogRecordDecoder decoder_{{dict_, binding_, nas_, &recorder_, nullptr}};
  MemorySink sink_;
  Bytes last_record_;
};

TEST_F(RecordDecoderTest, StringLogsGetTheirText) {
  const std::string long_format(1100, 'y');
  std::string chinese;  // "xy" and 400 x "中" (E4 B8 AD): byte 1000 falls inside the 333rd
  for (int i = 0; i < 400; ++i) chinese += "\xE4\xB8\xAD";
  // Formats 5 and 6 are both longer than 1024 bytes. The first is cut to 1000 characters. The
  // second has 2 bytes of "xy" and 3 per character, so 332 whole characters end at byte 998 and a
  // 333rd would end at 1001, past the cut.
  LoadRecordDictionary(folder_.Path(), dict_, false,
                       "$I:5,S:" + long_format + "\n$I:6,S:xy" + chinese + "\n");
  Bytes no_nul = BuildStringLogPayload(3, 2, 0, {}, "abc");
  // Drops the closing NUL. The case in the table then patches the length field at offset 4 to 3,
  // so that it matches the text that is left.
  no_nul.pop_back();
  const struct {
    const char* name;
    std::uint8_t record_class;
    Bytes payload;
    std::string content;
    int trace_id;
  } cases[] = {
      {"own format with arguments", 1, BuildStringLogPayload(3, 2, 0, kArgs12, "a=%d, b=%d end"),
       "a=1, b=2 end", -1},
      {"plain text keeps quotes and percent", 1,
       BuildStringLogPayload(3, 2, 0, {}, "it's 50% \"done\""), "it's 50% \"done\"", -1},
      {"text without NUL ends with the payload", 1, Patched(no_nul, 4, 3), "abc", -1},
      {"argument block of 128 bytes stores no text", 1,
       BuildStringLogPayload(3, 2, 0, Bytes(128, 0), "x%d"), "", -1},
      {"text of 1024 bytes is a length error", 1,
       BuildStringLogPayload(3, 2, 0, {}, std::string(1023, 'x')), "message len error", -1},
      {"text of 1023 bytes is kept", 1, BuildStringLogPayload(3, 2, 0, {}, std::string(1022, 'x')),
       std::string(1022, 'x'), -1},
      {"format by id", 2, BuildFormatLogPayload(3, 2, 1, kArgs12), "a=1, b=2 end", 1},
      {"text argument by id", 2,
       BuildFormatLogPayload(3, 2, 2, Of({'a', 'b', 0, 0, 0x34, 0x12, 0, 0})), "ab=00001234", 2},
      {"quotes of the format stay", 2, BuildFormatLogPayload(3, 2, 4, Of({5, 0, 0, 0})),
       "say 'hi' 5", 4},
      {"argument length past the payload is clamped", 2,
       Patched(BuildFormatLogPayload(3, 2, 1, Of({1, 0, 0, 0})), 6, 0xFFFF), "error format message",
       1},
      {"unknown format id stores no text", 2, BuildFormatLogPayload(3, 2, 77, kArgs12), "", 77},
      {"format over 1024 characters is cut", 2, BuildFormatLogPayload(3, 2, 5, {}),
       std::string(1000, 'y') + " ...", 5},
      {"long UTF-8 format is cut between characters", 2, BuildFormatLogPayload(3, 2, 6, {}),
       "xy" + chinese.substr(0, 332 * 3) + " ...", 6},
  };
  // Cases close to a limit come in pairs: 1023 characters plus NUL make 1024 bytes and an error,
  // while 1022 plus NUL are kept. The claimed argument length 0xFFFF is clamped to the 4 bytes
  // present, which cannot fill both %d of format 1, hence "error format message".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.rows.clear();
    decoder_.OnNewCapture();  // every case has SqeNum 1: no sequence rows
    EXPECT_FALSE(DecodeClass(c.record_class, 1, c.payload).dispatch);
    ASSERT_EQ(sink_.rows.size(), 1u);
    const LogRowInfo& row = sink_.rows[0].row;
    EXPECT_EQ(row.Content, c.content);
    // String logs have no format id and store -1; format logs store the id, even when the
    // dictionary does not know it, as with 77.
    EXPECT_EQ(row.TraceId, c.trace_id);
    EXPECT_EQ(row.SrcId, 3);
    EXPECT_EQ(row.LogLev, 2);
    EXPECT_EQ(row.DstId, kPcTool);
    EXPECT_TRUE(sink_.rows[0].payload.empty());
  }
  // Clamped lengths, overlong texts and unknown ids change the content of a row, but they do not
  // count as malformed records.
  EXPECT_EQ(decoder_.Malformed(), 0u);
}

// One record and what is expected of it. When row is false the fields describing a row are not
// looked at; dispatch, trace_word and malformed are checked in either case.
struct ClassCase {
  const char* name;
  std::uint8_t record_class;
  std::uint32_t trace_id;
  Bytes payload;
  bool row;
  std::string content;
  int row_trace_id;
  int src, dst, lev;
  std::size_t stored;  // payload bytes kept with the row
  bool dispatch;
  std::uint32_t trace_word;  // of the record after decoding
  bool malformed;
};

// NAS rows (air messages of kind 1) are named by the codec's message index and the direction.
TEST_F(RecordDecoderTest, NamesNasRowsByTheDecodedIndex) {
  struct NasRowCase {
    Bytes message;
    std::uint8_t direction;
    std::string content;
  };
  // Direction 0 is uplink and 1 downlink, and it takes part in the name: the same four bytes 0B 3B
  // 1C 00 are named network to ms or ms to network by that alone. A type that does not exist in
  // the given direction gets the fallback text, spelled as the decoder writes it.
  const NasRowCase cases[] = {
      {Of({0x07, 0x41, 0x71}), 0, "Attach_Req"},
      {Of({0x07, 0x42, 0x01, 0x21}), 1, "Attach_Accept"},
      {Of({0x07, 0x42, 0x01, 0x21}), 0, "unkonwn nas message"},  // no uplink type 0x42
      {Of({0x07, 0x45, 0x01, 0x53}), 1, "Detach_Requester"},
      {Of({0x07, 0x45, 0x09}), 0, "Detach_Requeori"},
      {Of({0x27, 0xAA, 0xBB, 0xCC, 0xDD, 0x05, 0x07, 0x5E}), 1, "Secur_Protected_Nas_msg"},
      {Of({0xC7, 0x12, 0x34, 0x56}), 0, "SERVICE_REQ"},
      {Of({0x52, 0x01, 0xC1}), 1, "Activate_Default_Eps_Bearer_Context_Req"},
      {Of({0x52, 0x00, 0xEB, 0x00, 0x00}), 0, "Esm_Data_Trans"},
      {Of({0x0F, 0x84, 0x02}), 1, "Ltc_Activate_Temode"},
      {Of({0x0B, 0x3B, 0x1C, 0x00}), 1, "register_network_to_ms"},
      {Of({0x0B, 0x3B, 0x1C, 0x00}), 0, "register_ms_to_network"},
      {Of({0x0B, 0x3C, 0x00, 0x00}), 0, "unkonwn nas message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    decoder_.OnNewCapture();  // every record has SqeNum 1: no sequence rows
    MemorySink sink;
    Bytes record = MakeRecord(kClassProtocol, 0, BuildAirMsgPayload(1, c.direction, c.message));
    decoder_.DecodeFrame(record, sink);
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0].row.Content, c.content);
  }
}

TEST_F(RecordDecoderTest, DecodesEachRecordClass) {
  const Bytes air_body = Of({0x40, 0x12});
  // A primitive's TraceId joins the record class with the low byte of both ids: class 4, 18 (0x12)
  // and 52 (0x34) give 0x41234. Ids 0x112 and 0x1034 give the same number, so the name is looked
  // up with the full ids and shows 274 and 4148. Air messages of kinds 0 to 2 get 0x50000 plus the
  // kind, while reports and malformed records keep the TraceId they came with.
  const ClassCase cases[] = {
      {"named primitive", 4, kReceivedTraceId,
       BuildPrimitivePayload(3, 4, 18, 52, Of({0xAA, 0xBB})), true, "RRC_CONN_REQ", 0x41234, 3, 4,
       0, 14, true, 0x412344, false},
      {"primitive TraceId takes the low bytes, the name the ids as sent", 4, kReceivedTraceId,
       BuildPrimitivePayload(3, 4, 0x112, 0x1034, {}), true, "unknow primitive class 274 Id 4148",
       0x41234, 3, 4, 0, 12, true, 0x412344, false},
      {"unknown primitive", 4, kReceivedTraceId, BuildPrimitivePayload(3, 4, 5, 9, {}), true,
       "unknow primitive class 5 Id 9", 0x40509, 3, 4, 0, 12, true, 0x405094, false},
      {"RRC message without decoder library", 5, kReceivedTraceId,
       BuildAirMsgPayload(0, 3, air_body), true, "", 0x50000, kLayer2, kPcTool, -1, 10, true,
       0x500005, false},
      {"NAS message the codec does not take", 5, kReceivedTraceId,
       BuildAirMsgPayload(1, 0, Of({0x00, 0x01})), true, "unkonwn nas message", 0x50001, kLayer2,
       kPcTool, -1, 10, true, 0x500015, false},
      {"second-family message without decoder library", 5, kReceivedTraceId,
       BuildAirMsgPayload(2, 3, air_body), true, "", 0x50002, kLayer2, kPcTool, -1, 10, true,
       0x500025, false},
      {"air message of another kind", 5, kReceivedTraceId, BuildAirMsgPayload(7, 0, air_body), true,
       "", 0x777, -1, -1, -1, 0, true, 0x7775, false},
      {"control report", 7, 0x60009, BuildReportPayload(2, Of({'V', '1', 0})), true,
       "UE_VERSION_CNF", 0x60009, 2, kPcTool, -1, 7, true, 0x600097, false},
      {"unknown control report", 7, 0x6000A, BuildReportPayload(2, {}), true,
       "unknow command class 7 Id 393226", 0x6000A, 2, kPcTool, -1, 4, true, 0x6000A7, false},
      {"measurement report", 9, 0x80001, BuildReportPayload(1, Bytes(8, 0)), true, "CELL_MEAS",
       0x80001, 1, kPcTool, -1, 12, true, 0x800019, false},
      {"AT text keeps its quotes", 7, 101, BuildAtTextPayload(0, "AT+CSQ 'x'\r\n"), true,
       "AT+CSQ 'x'\r\n", 101, kAtCtrl, kPcTool, -1, 4, true, 0x657, false},
      {"AT text of the BLE module", 7, 150, BuildAtTextPayload(1, "OK"), true, "OK", 150, kAtCtrl,
       kPcTool, -1, 5, true, 0x967, false},
      {"AT text length past the payload is clamped", 7, 101,
       Patched(BuildAtTextPayload(0, "HELLO"), 0, 100), true, "HELLO", 101, kAtCtrl, kPcTool, -1, 4,
       true, 0x657, false},
      {"AT log makes no row", 3, kReceivedTraceId, Bytes(6, 1), false, "", 0, 0, 0, 0, 0, false,
       0x7773, false},
      {"command to the modem makes no row", 6, kReceivedTraceId, Bytes(6, 1), false, "", 0, 0, 0, 0,
       0, false, 0x7776, false},
      {"own-row class from the device makes no row", 11, kReceivedTraceId, Bytes(6, 1), false, "",
       0, 0, 0, 0, 0, false, 0x777B, false},
      {"primitive body past the payload", 4, kReceivedTraceId,
       Patched(BuildPrimitivePayload(3, 4, 18, 52, Of({1, 2})), 0, 50), true, "malformed record",
       0x777, -1, -1, -1, 14, false, 0x7774, true},
      {"air message past the payload", 5, kReceivedTraceId,
       Patched(BuildAirMsgPayload(0, 3, air_body), 6, 200), true, "malformed record", 0x777, -1, -1,
       -1, 10, false, 0x7775, true},
      {"empty air message",
       5,
       kReceivedTraceId,
       {},
       true,
       "malformed record",
       0x777,
       -1,
       -1,
       -1,
       0,
       false,
       0x7775,
       true},
      {"report body past the payload", 7, 0x60009, Patched(BuildReportPayload(2, Of({1})), 2, 9),
       true, "malformed record", 0x60009, -1, -1, -1, 5, false, 0x600097, true},
      {"string log shorter than its header", 1, kReceivedTraceId, Of({1, 2, 3}), true,
       "malformed record", 0x777, -1, -1, -1, 3, false, 0x7771, true},
      {"format log shorter than its header", 2, kReceivedTraceId, Of({1, 2, 3, 4, 5}), true,
       "malformed record", 0x777, -1, -1, -1, 5, false, 0x7772, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallRecorder recorder;
    // A new decoder for each case starts its malformed count and row numbers at zero, so the
    // checks below can expect exactly 1, and the sequence number 1 used throughout never looks
    // like a restart.
    LogRecordDecoder decoder({dict_, binding_, nas_, &recorder, nullptr});
    MemorySink sink;
    Bytes record = MakeRecord(c.record_class, c.trace_id, c.payload);
    const DecodeVerdict verdict = decoder.DecodeFrame(record, sink);
    EXPECT_EQ(verdict.dispatch, c.dispatch);
    // The trace word holds the TraceId shifted up by four bits with the record class in the low
    // four: 0x41234 in class 4 becomes 0x412344, and AT id 101 (0x65) in class 7 becomes 0x657.
    EXPECT_EQ(RecordTraceWord(record), c.trace_word);
    EXPECT_EQ(decoder.Malformed(), c.malformed ? 1u : 0u);
    if (!c.row) {
      EXPECT_TRUE(sink.rows.empty());
      // Without a row there is no row number to write back, so the field in the record stays 0.
      EXPECT_EQ(RecordIndexId(record), 0u);
      continue;
    }
    ASSERT_EQ(sink.rows.size(), 1u);
    const LogRowInfo& row = sink.rows[0].row;
    EXPECT_EQ(row.Content, c.content);
    EXPECT_EQ(row.RecordClass, c.record_class);
    EXPECT_EQ(row.TraceId, c.row_trace_id);
    EXPECT_EQ(row.SrcId, c.src);
    EXPECT_EQ(row.DstId, c.dst);
    EXPECT_EQ(row.LogLev, c.lev);
    EXPECT_EQ(row.SqeNum, 1);
    EXPECT_EQ(row.TimeInfo, 100u);
    EXPECT_EQ(row.PCDate, kTestPcDate);
    EXPECT_EQ(row.PCTime, kTestPcTime);
    // Malformed records keep the payload bytes that did arrive, for example 14 where the body
    // claims 50. AT rows keep only their 4 or 5 leading bytes, since the text itself is in
    // Content.
    EXPECT_EQ(sink.rows[0].payload.size(), c.stored);
    EXPECT_EQ(RecordIndexId(record), 1u);
  }
}

TEST_F(RecordDecoderTest, StoredPayloadIsTheLayoutsHeadAndBody) {
  const Bytes payload = BuildPrimitivePayload(3, 4, 18, 52, Of({0xAA, 0xBB}));
  DecodeClass(kClassPrimitive, 0, payload);
  ASSERT_EQ(sink_.rows.size(), 1u);
  // Head first: body length 2, source 3, destination 4, a filler-free run of two 32-bit ids, 18
  // and 52, all little-endian; then the two body bytes.
  EXPECT_EQ(sink_.rows[0].payload, Of({2, 0, 3, 4, 18, 0, 0, 0, 52, 0, 0, 0, 0xAA, 0xBB}));
}

TEST_F(RecordDecoderTest, AirMessagesAreNamedThroughTheDecoderLibrary) {
  ASSERT_EQ(binding_.Load(FAKE_SIGUNPACK_FULL), 1);
  DecodeClass(kClassProtocol, 0, BuildAirMsgPayload(0, 3, Of({0x40, 0x12})));
  DecodeClass(kClassProtocol, 0, BuildAirMsgPayload(2, 3, Of({0x41})), 2);
  EXPECT_EQ(sink_.Contents(), (std::vector<std::string>{"rrc msg pdu 3 len 2 first 40",
                                                        "lcs msg op 3"}));
}

TEST_F(RecordDecoderTest, MarkerIsDispatchedUnchangedWithoutRowOrSequenceCheck) {
  StringLog(5);
  // Its sequence number and time are the special pair that tells a marker from a record sent by
  // the device.
  Bytes marker = MakeRecord(kClassSystemAppCnf, AT_TEXT_BLE, BuildAtTextPayload(1, "scan"),
                            kMarkerSqeNum, kMarkerTimeInfo);
  const Bytes before = marker;
  EXPECT_TRUE(decoder_.DecodeFrame(marker, sink_).dispatch);
  // Neither a row number nor a new trace word was written into it.
  EXPECT_EQ(marker, before);
  StringLog(6);
  EXPECT_EQ(sink_.rows.size(), 2u);
  // The numbers 5 and 6 still count as consecutive, so the marker did not replace the last number
  // seen on the stream.
  EXPECT_TRUE(OwnRows().empty());
}

TEST_F(RecordDecoderTest, RecordCarriesItsRowNumber) {
  StringLog(1);
  EXPECT_EQ(RecordIndexId(last_record_), 1u);
  StringLog(2);
  EXPECT_EQ(RecordIndexId(last_record_), 2u);
  // A string log's TraceId is -1; shifted by four bits and joined with class 1 it reads
  // 0xFFFFFFF1.
  EXPECT_EQ(RecordTraceWord(last_record_), 0xFFFFFFF1u);
}

// A record whose length fields disagree cannot be decoded, but it leaves a trace: an own
// row that keeps its bytes, besides the count.
TEST_F(RecordDecoderTest, BrokenLengthFieldsMakeANoteWithTheRecordsBytes) {
  Bytes record = MakeRecord(kClassStringLog, 1, BuildStringLogPayload(3, 2, 0, {}, "x"));
  record[4] += 1;  // DiagItem.Length no longer matches the bytes
  // Copied before decoding so that the stored payload is compared with the bytes as they came in.
  const Bytes received = record;
  EXPECT_FALSE(decoder_.DecodeFrame(record, sink_).dispatch);
  ASSERT_EQ(sink_.rows.size(), 1u);
  EXPECT_EQ(sink_.rows[0].row.Content, "malformed record");
  EXPECT_EQ(sink_.rows[0].row.RecordClass, kClassOwnRow);
  EXPECT_EQ(sink_.rows[0].row.LogLev, kWarnLog);
  EXPECT_EQ(sink_.rows[0].payload, received);
  // Malformed records can also be counted by reason; this one falls under the length mismatch.
  EXPECT_EQ(decoder_.Malformed(RecordStatus::kLengthMismatch), 1u);
}

// Each gap is an own row and adds the records it misses to the capture's count.
TEST_F(RecordDecoderTest, SequenceGapsAndRestartsGetOwnRows) {
  const struct {
    const char* name;
    std::vector<std::pair<std::uint16_t, bool>> records;  // SqeNum, second stream
    std::vector<std::string> own_rows;
    std::uint64_t missing;
  } cases[] = {
      {"consecutive numbers", {{5, false}, {6, false}, {7, false}}, {}, 0},
      {"gap",
       {{5, false}, {9, false}},
       {"cordId 0, lost data 3 items, sequence number from 5 to 9"},
       3},
      {"gap across the wrap",
       {{65534, false}, {1, false}},
       {"cordId 0, lost data 2 items, sequence number from 65534 to 1"},
       2},
      {"step back is a restart",
       {{100, false}, {5, false}},
       {"cordId 0, sequence number restart, from 100 to 5"},
       0},
      {"repeated number is a restart",
       {{7, false}, {7, false}},
       {"cordId 0, sequence number restart, from 7 to 7"},
       0},
      {"number 0 is not checked", {{5, false}, {0, false}, {1, false}}, {}, 0},
      {"nothing is checked after 0xFFFF", {{65535, false}, {3, false}}, {}, 0},
      {"streams are checked apart",
       {{1, false}, {10, true}, {2, false}, {12, true}},
       {"cordId 1, lost data 1 items, sequence number from 10 to 12"},
       1},
  };
  // The gap is the 16-bit difference less one: 5 to 9 misses 3, and 65534 to 1 misses 2, namely
  // 65535 and 0. A step back would be a huge gap by that sum, so it is reported as a restart and
  // adds nothing to the count. Number 0 is skipped, and after 65535 the next number is accepted
  // whatever it is.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.rows.clear();
    decoder_.OnNewCapture();
    // OnNewCapture forgets the streams but not this count, so it is cleared separately to keep the
    // cases apart.
    decoder_.ResetRecordsMissing();
    for (const auto& [sqe_num, second] : c.records) StringLog(sqe_num, second);
    EXPECT_EQ(OwnRows(), c.own_rows);
    EXPECT_EQ(decoder_.RecordsMissing(), c.missing);
  }
}

TEST_F(RecordDecoderTest, GapRowFollowsTheRecordAndNumbersAfterTheLastSeen) {
  StringLog(5);
  StringLog(9);
  ASSERT_EQ(sink_.rows.size(), 3u);
  // Rows 1 and 2 are the two logs; the note on the gap comes after the record that revealed it.
  // Its SqeNum is 6, the first number missing after 5.
  const LogRowInfo& own = sink_.rows[2].row;
  EXPECT_EQ(own.IndexId, 3);
  EXPECT_EQ(own.RecordClass, kClassOwnRow);
  EXPECT_EQ(own.SqeNum, 6);
  EXPECT_EQ(own.LogLev, kWarnLog);
  EXPECT_EQ(own.TraceId, -1);
  EXPECT_EQ(own.SrcId, kPcTool);
  EXPECT_EQ(own.DstId, kPcTool);
  EXPECT_EQ(own.TimeInfo, 0u);
  EXPECT_TRUE(sink_.rows[2].payload.empty());
  StringLog(10);
  EXPECT_EQ(OwnRows().size(), 1u);  // the stream's last number became 9
}

// A capture that tries again for its folder, or renews its file, starts its streams afresh but
// keeps the records it already counted missing.
TEST_F(RecordDecoderTest, NewCaptureStartsTheStreamsAfreshAndKeepsTheMissingCount) {
  StringLog(5);
  StringLog(9);
  ASSERT_EQ(decoder_.RecordsMissing(), 3u);
  decoder_.OnNewCapture();
  // Had the stream still remembered 9, this record would have added a second gap of 10.
  StringLog(20);
  EXPECT_EQ(OwnRows().size(), 1u);  // only the gap from 5 to 9
  EXPECT_EQ(decoder_.RecordsMissing(), 3u);
}

// The top bit of DumpSeq marks the last block and the remaining bits number it, so 0x8003 is block
// 3 and ends the dump. Block 0 starts with the dump's name up to a NUL, followed by data. After
// block 1, a block 3 means that 2 was lost; the note on it follows the stop row, and the dump is
// saved all the same.
TEST_F(RecordDecoderTest, MemoryDumpsGoToTheRecorderWithNotes) {
  const struct {
    const char* name;
    std::vector<std::pair<std::uint16_t, Bytes>> blocks;  // DumpSeq, body
    std::vector<std::pair<std::string, int>> rows;        // own rows: text, level
    std::vector<std::string> calls;
  } cases[] = {
      {"three blocks with one lost",
       {{0, Of({'m', 'e', 'm', 0, 0xAA, 0xBB})}, {1, Of({0xCC})}, {0x8003, Of({0xDD})}},
       {{"mem Memory Dump Data Start", kDebugLog},
        {"Memory Dump Data Stop", kDebugLog},
        {"Memory Dump Lost Data 1 Items, Sequence Number From 2 To 2", kWarnLog}},
       {"target mem /captures/c1", "append AA BB", "append CC", "append DD", "save"}},
      {"gap right after the first block",
       {{0, Of({'m', 0, 0x01})}, {0x8002, Of({0x02})}},
       {{"m Memory Dump Data Start", kDebugLog},
        {"Memory Dump Data Stop", kDebugLog},
        {"Memory Dump Lost Data 1 Items, Sequence Number From 1 To 1", kWarnLog}},
       {"target m /captures/c1", "append 01", "append 02", "save"}},
      {"block without a first block",
       {{1, Of({0xCC})}},
       {{"No Rev First Dump Data Start", kDebugLog}},
       {}},
      {"block after the last one",
       {{0x8000, Of({'m', 0, 0x01})}, {1, Of({0x02})}},
       {{"m Memory Dump Data Start", kDebugLog},
        {"Memory Dump Data Stop", kDebugLog},
        {"No Rev First Dump Data Start", kDebugLog}},
       {"target m /captures/c1", "append 01", "save"}},
      {"first block while a dump is open",
       {{0, Of({'a', 0, 0x01})}, {0, Of({'b', 0, 0x02})}, {0x8001, Of({0x03})}},
       {{"a Memory Dump Data Start", kDebugLog},
        {"previous dump incomplete", kWarnLog},
        {"b Memory Dump Data Start", kDebugLog},
        {"Memory Dump Data Stop", kDebugLog}},
       {"target a /captures/c1", "append 01", "discard", "target b /captures/c1", "append 02",
        "append 03", "save"}},
      {"name goes to the recorder as sent",
       {{0x8000, Of({'.', '.', '/', '.', '.', '/', 'x', 0, 0x01})}},
       {{"../../x Memory Dump Data Start", kDebugLog}, {"Memory Dump Data Stop", kDebugLog}},
       {"target ../../x /captures/c1", "append 01", "save"}},
      {"name without its NUL",
       {{0x8000, Text("abc")}},
       {{"abc Memory Dump Data Start", kDebugLog}, {"Memory Dump Data Stop", kDebugLog}},
       {"target abc /captures/c1", "save"}},
  };
  // DumpSeq 0x8000 is first and last at once, so a single block opens and saves a dump. A new
  // first block while another dump is open makes the recorder discard the old bytes before the new
  // target is set. Blocks that arrive with no dump open never reach the recorder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallRecorder recorder;
    LogRecordDecoder decoder({dict_, binding_, nas_, &recorder, nullptr});
    MemorySink sink;
    for (const auto& [dump_seq, body] : c.blocks) {
      Bytes record = MakeRecord(kClassMemoryDump, 0, BuildMemoryDumpPayload(dump_seq, body));
      EXPECT_FALSE(decoder.DecodeFrame(record, sink).dispatch);
    }
    std::vector<std::pair<std::string, int>> rows;
    for (const auto& r : sink.rows) {
      EXPECT_EQ(r.row.RecordClass, kClassOwnRow);
      rows.emplace_back(r.row.Content, r.row.LogLev);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(recorder.calls, c.calls);
  }
}

TEST_F(RecordDecoderTest, DumpBlocksTakeNoRowAndNoSequenceCheck) {
  StringLog(1);
  // Sequence number 50 between 1 and 2 would produce a gap and then a restart if dump blocks took
  // part in the check.
  DecodeClass(kClassMemoryDump, 0, BuildMemoryDumpPayload(5, Of({1})), 50);  // no dump open
  StringLog(2);
  EXPECT_EQ(sink_.Contents(),
            (std::vector<std::string>{"line", "No Rev First Dump Data Start", "line"}));
}

TEST_F(RecordDecoderTest, MiniModeIndexesTheRowsReducedViewsShow) {
  // The last argument loads the dictionary in mini mode; the sink has to be told separately that
  // it keeps a mini index.
  LoadRecordDictionary(folder_.Path(), dict_, true);
  sink_.mini = true;
  DecodeClass(kClassPrimitive, 0, BuildPrimitivePayload(3, 4, 18, 52, {}), 1);  // in mini
  DecodeClass(kClassPrimitive, 0, BuildPrimitivePayload(3, 4, 18, 1, {}), 2);   // full only
  DecodeClass(kClassFormatLog, 0, BuildFormatLogPayload(3, 2, 77, {}), 3);      // no format
  DecodeClass(kClassFormatLog, 0, BuildFormatLogPayload(3, 2, 1, kArgs12), 4);
  StringLog(5);
  StringLog(9);  // row 6 and the gap row 7
  // Row 2 is left out as a primitive known only to the full dictionary, and row 3 because format
  // 77 is unknown. String logs and the gap row are indexed.
  EXPECT_EQ(sink_.mini_rows, (std::vector<int>{1, 4, 5, 6, 7}));
}

TEST_F(RecordDecoderTest, FullModeKeepsNoMiniIndex) {
  DecodeClass(kClassPrimitive, 0, BuildPrimitivePayload(3, 4, 18, 52, {}), 1);
  StringLog(5);
  // The jump from 1 to 5 adds a gap row, and that one is not indexed in full mode either.
  EXPECT_EQ(sink_.rows.size(), 3u);
  EXPECT_TRUE(sink_.mini_rows.empty());
}

TEST_F(RecordDecoderTest, RebuildIndexesOnlyOwnRows) {
  sink_.mini = true;
  sink_.rebuilding = true;
  StringLog(1);
  StringLog(5);
  // Rows 1 and 2 are the logs and 3 is the gap between them. During a rebuild only the decoder's
  // own note enters the index.
  EXPECT_EQ(sink_.mini_rows, (std::vector<int>{3}));
}

TEST_F(RecordDecoderTest, NewStoreFileStartsWithTheModemVersion) {
  // With no modem version known yet there is nothing to write, so the new store starts without a
  // row.
  decoder_.OnStoreCreated(sink_);
  EXPECT_TRUE(sink_.rows.empty());
  decoder_.SetUeVersion("QN7300_V9");
  decoder_.OnStoreCreated(sink_);
  ASSERT_EQ(sink_.rows.size(), 1u);
  EXPECT_EQ(sink_.rows[0].row.Content, "QN7300_V9");
  EXPECT_EQ(sink_.rows[0].row.LogLev, kInfoLog);
  EXPECT_EQ(sink_.rows[0].row.RecordClass, kClassOwnRow);
}

TEST_F(RecordDecoderTest, DecodedRecordsMarkTheStoreDirtyMarkersDoNot) {
  CAppConfig config;
  LogRecordDecoder decoder({dict_, binding_, nas_, &recorder_, &config});
  config.m_bStoreDirty = 0;
  Bytes marker = MakeRecord(kClassSystemAppCnf, AT_TEXT_BLE, BuildAtTextPayload(1, "x"),
                            kMarkerSqeNum, kMarkerTimeInfo);
  decoder.DecodeFrame(marker, sink_);
  EXPECT_EQ(config.m_bStoreDirty, 0);
  Bytes at_log = MakeRecord(kClassAtLog, 0, Bytes(4, 0));
  // An AT log makes no row, yet it still sets the flag, so the flag follows decoded records and
  // not stored rows.
  decoder.DecodeFrame(at_log, sink_);
  EXPECT_EQ(config.m_bStoreDirty, 1);
}

// Through the link's recorder: a dump name that climbs out of the folder still lands inside
// it, and the bytes of a dump that lost its last block never reach the next dump's file.
TEST_F(RecordDecoderTest, DumpFilesStayInTheCaptureFolder) {
  CRawRecorder raw;
  RawDumpRecorder recorder(raw);
  LogRecordDecoder decoder({dict_, binding_, nas_, &recorder, nullptr});
  sink_.capture_dir = (folder_.Path() / "capture").string();
  // The first dump is never finished: the next first block replaces it, and its byte EE must not
  // turn up in the file.
  const std::pair<std::uint16_t, Bytes> blocks[] = {
      {0, Of({'o', 'l', 'd', 0, 0xEE})},
      {0, Of({'.', '.', '/', '.', '.', '/', 'x', 0, 0x01})},
      {0x8001, Of({0x02})}};
  for (const auto& [dump_seq, body] : blocks) {
    Bytes record = MakeRecord(kClassMemoryDump, 0, BuildMemoryDumpPayload(dump_seq, body));
    decoder.DecodeFrame(record, sink_);
  }
  std::vector<std::filesystem::path> files;
  // The search starts one level above the capture folder, so a .bin file written beside that
  // folder would be counted too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path())) {
    if (entry.path().extension() == ".bin") files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].parent_path(), folder_.Path() / "capture");
  // The leading dot and the slashes of "../../x" have become underscores. Only the start of the
  // name is compared, because the recorder adds more after it.
  EXPECT_EQ(files[0].filename().string().rfind("_._.._x_", 0), 0u);
  EXPECT_EQ(ReadFile(files[0]), std::string("\x01\x02", 2));
}

// The largest record (4111 bytes) carries a dump block of 4075 bytes; every byte of it lands
// in the file.
TEST_F(RecordDecoderTest, LargestDumpBlocksReachTheFile) {
  CRawRecorder raw;
  RawDumpRecorder recorder(raw);
  LogRecordDecoder decoder({dict_, binding_, nas_, &recorder, nullptr});
  sink_.capture_dir = folder_.Path().string();
  Bytes first = Of({'m', 0});
  // The name "m" and its NUL take 2 of the 4075 bytes, which leaves 4073 data bytes of '1' in this
  // block.
  first.resize(4075, 0x31);
  const std::pair<std::uint16_t, Bytes> blocks[] = {{0, first}, {0x8001, Bytes(4075, 0x32)}};
  for (const auto& [dump_seq, body] : blocks) {
    Bytes record = MakeRecord(kClassMemoryDump, 0, BuildMemoryDumpPayload(dump_seq, body));
    // The record adds 36 bytes around the block: 4111 - 4075.
    ASSERT_EQ(record.size(), 4111u);
    decoder.DecodeFrame(record, sink_);
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    if (entry.path().extension() == ".bin") files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFile(files[0]), std::string(4073, '1') + std::string(4075, '2'));
}

// A dump whose file could not be written says so in its stop row, with the reason.
TEST_F(RecordDecoderTest, DumpThatFailedToWriteIsNotStoredAsStopped) {
  // Sets the answer the call recorder gives on save, so no real write has to fail.
  recorder_.save_result = {DumpSaveResult::Status::kFailed, "/captures/c1/m.bin", "no folder"};
  // A single block numbered 0x8000 opens and ends the dump, giving a start row and the stop row
  // checked below.
  DecodeClass(kClassMemoryDump, 0, BuildMemoryDumpPayload(0x8000, Of({'m', 0, 1})));
  ASSERT_EQ(sink_.rows.size(), 2u);
  EXPECT_EQ(sink_.rows[1].row.Content, "Memory Dump Data Stop, file not written: no folder");
  EXPECT_EQ(sink_.rows[1].row.LogLev, kWarnLog);
}

// A dump cut at the recorder's limit says so in its stop row, with the bytes kept.
TEST_F(RecordDecoderTest, DumpCutAtTheLimitSaysWhereInItsStopRow) {
  recorder_.save_result = {DumpSaveResult::Status::kTruncated, "/captures/c1/m.bin", "", 10483200};
  DecodeClass(kClassMemoryDump, 0, BuildMemoryDumpPayload(0x8000, Of({'m', 0, 1})));
  ASSERT_EQ(sink_.rows.size(), 2u);
  EXPECT_EQ(sink_.rows[1].row.Content, "Memory Dump Data Stop, cut at 10483200 bytes");
  // A shortened dump raises the stop row from debug to warning level, as a failed write does.
  EXPECT_EQ(sink_.rows[1].row.LogLev, kWarnLog);
}

}  // namespace
}  // namespace qn
