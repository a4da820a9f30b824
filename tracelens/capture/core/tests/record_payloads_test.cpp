/*
 * Checks the parsers and builders for the payload of each record type against bytes written out by
 * hand. A parser fills a struct whose variable parts are views into the input, and a builder must
 * reproduce the same bytes from the same values. The later tests feed in payloads whose length
 * fields disagree with their size and check the exact verdict, then show how a reader counts such
 * a verdict next to its own.
 */
#include "tracelens/capture/core/record_payloads.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qn {
namespace {

// Copies the view into an owning vector, so that it can be compared and printed by the test
// macros.
Bytes ToBytes(ByteSpan span) { return Bytes(span.begin(), span.end()); }

TEST(StringLogPayload, ReadsArgumentsAndFormatText) {
  // Numbers are little-endian. TotalLen 7 covers the 4 argument bytes and the 3 bytes of "hi" with
  // its terminator, which the parsed format_text leaves out.
  const Bytes payload = {0x03, 0x02, 0x04, 0x01, 0x07, 0x00, 0x00, 0x00,  // TotalLen 4 + 3
                         0x2A, 0x00, 0x00, 0x00, 'h',  'i',  0x00};
  StringLogPayload p;
  ASSERT_EQ(ParseStringLogPayload(payload, p), RecordStatus::kOk);
  EXPECT_EQ(p.SrcId, 3);
  EXPECT_EQ(p.LogLev, 2);
  EXPECT_EQ(p.LogFlags, 1);
  EXPECT_EQ(ToBytes(p.args), (Bytes{0x2A, 0, 0, 0}));
  EXPECT_EQ(p.format_text, "hi");
  EXPECT_EQ(BuildStringLogPayload(3, 2, 1, Bytes{0x2A, 0, 0, 0}, "hi"), payload);
}

TEST(PrimitivePayload, ReadsHeaderAndBody) {
  // The first field is DataLen, here 2, and counts just the body after the 12-byte header.
  // ModuleId and PrimId take four bytes each, so 34 12 00 00 reads as 0x1234.
  const Bytes payload = {0x02, 0x00, 0x11, 0x22, 0x34, 0x12, 0x00, 0x00,
                         0x78, 0x56, 0x00, 0x00, 0xEE, 0xFF};
  PrimitivePayload p;
  ASSERT_EQ(ParsePrimitivePayload(payload, p), RecordStatus::kOk);
  EXPECT_EQ(p.SrcId, 0x11);
  EXPECT_EQ(p.DstId, 0x22);
  EXPECT_EQ(p.ModuleId, 0x1234u);
  EXPECT_EQ(p.PrimId, 0x5678u);
  EXPECT_EQ(ToBytes(p.body), (Bytes{0xEE, 0xFF}));
  EXPECT_EQ(BuildPrimitivePayload(0x11, 0x22, 0x1234, 0x5678, Bytes{0xEE, 0xFF}), payload);
}

TEST(AirMsgPayload, ReadsKindDirectionAndMessage) {
  // usLen counts what follows it: 4 more header bytes and the 2 message bytes make 6. The message
  // has its own length, 2, just before it.
  const Bytes payload = {0x01, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x07, 0x41};
  AirMsgPayload p;
  ASSERT_EQ(ParseAirMsgPayload(payload, p), RecordStatus::kOk);
  EXPECT_EQ(p.ucMsgKind, 1);
  EXPECT_EQ(p.ucPdu, 1);
  EXPECT_EQ(p.usLen, 6);
  EXPECT_EQ(ToBytes(p.message), (Bytes{0x07, 0x41}));
  EXPECT_EQ(BuildAirMsgPayload(1, 1, Bytes{0x07, 0x41}), payload);
}

TEST(CellMeasPayload, ReadsSignedCellValuesInOrder) {
  // An 8-byte header is followed by 20 bytes per cell, five 32-bit values each. They are signed:
  // B0 FF FF FF is 0xFFFFFFB0, which is -80.
  const Bytes payload = {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // CellCount 1
                         0x01, 0x00, 0x00, 0x00, 0xAC, 0x0D, 0x00, 0x00,  // type 1, EARFCN 3500
                         0x65, 0x00, 0x00, 0x00, 0xB0, 0xFF, 0xFF, 0xFF,  // cell 101, RSRP -80
                         0xF6, 0xFF, 0xFF, 0xFF};                         // RSRQ -10
  CellMeasPayload p;
  ASSERT_EQ(ParseCellMeasPayload(payload, p), RecordStatus::kOk);
  ASSERT_EQ(p.CellCount, 1u);
  EXPECT_EQ(p.cells[0].cell_type, 1);
  EXPECT_EQ(p.cells[0].earfcn, 3500);
  EXPECT_EQ(p.cells[0].cell_id, 101);
  EXPECT_EQ(p.cells[0].rsrp, -80);
  EXPECT_EQ(p.cells[0].rsrq, -10);
  // The initializer follows the order of the values in the payload: type, EARFCN, cell id, RSRP,
  // RSRQ.
  const CellMeasCell cell{1, 3500, 101, -80, -10};
  EXPECT_EQ(BuildCellMeasPayload({&cell, 1}), payload);
}

TEST(OtherPayloads, RoundTripThroughTheirBuilders) {
  // Parsed views point into the bytes, so each built payload is kept while it is read.
  const Bytes format_bytes = BuildFormatLogPayload(5, 6, 0x1234, Bytes{1, 2, 3, 4});
  FormatLogPayload format;
  ASSERT_EQ(ParseFormatLogPayload(format_bytes, format), RecordStatus::kOk);
  EXPECT_EQ(format.FormatId, 0x1234);
  EXPECT_EQ(format.ArgLen, 4);

  // The terminator is part of the body here and comes back with it, unlike the format text of a
  // string log.
  const Bytes version = {'V', '1', 0};
  const Bytes report_bytes = BuildReportPayload(9, version);
  ReportPayload report;
  ASSERT_EQ(ParseReportPayload(report_bytes, report), RecordStatus::kOk);
  EXPECT_EQ(report.SrcId, 9);
  EXPECT_EQ(ToBytes(report.body), version);

  const Bytes at_bytes = BuildAtTextPayload(1, "AT+CSQ\r\n");
  AtTextPayload at;
  ASSERT_EQ(ParseAtTextPayload(at_bytes, at), RecordStatus::kOk);
  EXPECT_EQ(at.AtFlags, 1);
  EXPECT_EQ(at.text, "AT+CSQ\r\n");

  // 0x8003 holds two things: the top bit marks the last block and the low bits give block number
  // 3.
  const Bytes dump_bytes = BuildMemoryDumpPayload(0x8003, Bytes{9, 9});
  MemoryDumpPayload dump;
  ASSERT_EQ(ParseMemoryDumpPayload(dump_bytes, dump), RecordStatus::kOk);
  EXPECT_EQ(dump.BlockNumber(), 3);
  EXPECT_TRUE(dump.IsLastBlock());
  EXPECT_EQ(dump.BodyLen, 2);
}

// Each case: a payload whose fields disagree with its bytes, and the verdict.
TEST(PayloadReader, MarksShortAndOverrunningPayloadsMalformed) {
  using Parse = std::function<RecordStatus(ByteSpan)>;
  // Each lambda throws away the parsed struct and keeps the status, so parsers with different
  // output types fit in one table.
  const Parse string_log = [](ByteSpan b) { StringLogPayload p; return ParseStringLogPayload(b, p); };
  const Parse format_log = [](ByteSpan b) { FormatLogPayload p; return ParseFormatLogPayload(b, p); };
  const Parse primitive = [](ByteSpan b) { PrimitivePayload p; return ParsePrimitivePayload(b, p); };
  const Parse air = [](ByteSpan b) { AirMsgPayload p; return ParseAirMsgPayload(b, p); };
  const Parse report = [](ByteSpan b) { ReportPayload p; return ParseReportPayload(b, p); };
  const Parse at_text = [](ByteSpan b) { AtTextPayload p; return ParseAtTextPayload(b, p); };
  const Parse cell = [](ByteSpan b) { CellMeasPayload p; return ParseCellMeasPayload(b, p); };
  const Parse dump = [](ByteSpan b) { MemoryDumpPayload p; return ParseMemoryDumpPayload(b, p); };
  struct Case {
    const char* name;
    Parse parse;
    Bytes bytes;
    RecordStatus status;
  };
  const Bytes one_cell(20, 0);
  // The count written in the header and the number of cells actually appended are set separately,
  // so a case can make them disagree.
  auto cells = [&](std::uint8_t count, int present) {
    Bytes b = {0, 0, 0, 0, count, 0, 0, 0};
    for (int i = 0; i < present; ++i) b.insert(b.end(), one_cell.begin(), one_cell.end());
    return b;
  };
  // Some cases fix the order of the checks. ArgLen 128 comes with no argument bytes at all, yet
  // the verdict is out of range and not past the end, so the range is tested first. CellCount 5
  // comes with all five cells present, so the count itself is what is refused.
  const std::vector<Case> cases = {
      {"string log: 7 bytes", string_log, Bytes(7, 0), RecordStatus::kShort},
      {"string log: ArgLen 128", string_log, {0, 0, 128, 0, 128, 0, 0, 0}, RecordStatus::kFieldOutOfRange},
      {"string log: ArgLen past end", string_log, {0, 0, 8, 0, 8, 0, 0, 0, 1, 2, 3, 4}, RecordStatus::kFieldPastEnd},
      {"string log: TotalLen past end", string_log, {0, 0, 0, 0, 9, 0, 0, 0, 'a', 0}, RecordStatus::kFieldPastEnd},
      {"format log: ArgLen past end", format_log, {0, 0, 0, 0, 1, 0, 5, 0, 1, 2, 3, 4}, RecordStatus::kFieldPastEnd},
      {"primitive: 11 bytes", primitive, Bytes(11, 0), RecordStatus::kShort},
      {"primitive: DataLen past end", primitive, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}, RecordStatus::kFieldPastEnd},
      {"air: 7 bytes", air, Bytes(7, 0), RecordStatus::kShort},
      {"air: usMsgLen past end", air, {0, 0, 6, 0, 0, 0, 3, 0, 1, 2}, RecordStatus::kFieldPastEnd},
      {"air: usLen past end", air, {0, 0, 9, 0, 0, 0, 2, 0, 1, 2}, RecordStatus::kFieldPastEnd},
      {"report: BodyLen past end", report, {0, 0, 5, 0, 'V', '1'}, RecordStatus::kFieldPastEnd},
      {"at text: TextLen past end", at_text, {4, 0, 0, 0, 'A', 'T'}, RecordStatus::kFieldPastEnd},
      {"cell meas: 7 bytes", cell, Bytes(7, 0), RecordStatus::kShort},
      {"cell meas: CellCount 0", cell, cells(0, 0), RecordStatus::kFieldOutOfRange},
      {"cell meas: CellCount 5", cell, cells(5, 5), RecordStatus::kFieldOutOfRange},
      {"cell meas: two cells counted, one present", cell, cells(2, 1), RecordStatus::kFieldPastEnd},
      {"dump: BodyLen past end", dump, {0, 0, 3, 0, 1, 2}, RecordStatus::kFieldPastEnd},
      {"dump: 3 bytes", dump, Bytes(3, 0), RecordStatus::kShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.parse(c.bytes), c.status);
  }
}

TEST(PayloadReader, MalformedPayloadsCountWithMalformedRecords) {
  // The 12-byte payload fills a primitive header exactly, but its DataLen claims 9 body bytes. The
  // framing around it is valid, so Read succeeds and the mismatch appears only when the payload is
  // parsed.
  const Bytes message = BuildDeviceMessage({0, 1, 0x4, 0}, Bytes{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const Bytes record = BuildDiagItem(message);
  DiagItemReader reader;
  DiagItem item;
  ASSERT_EQ(reader.Read(record, item), RecordStatus::kOk);
  PrimitivePayload primitive;
  // Note hands back the status it is given and counts a failure in the reader, so payload errors
  // add to the same totals as framing errors.
  EXPECT_EQ(reader.Note(ParsePrimitivePayload(item.message.payload, primitive)),
            RecordStatus::kFieldPastEnd);  // DataLen 9, no body
  EXPECT_EQ(reader.Rejected(RecordStatus::kFieldPastEnd), 1u);
  EXPECT_EQ(reader.TotalRejected(), 1u);
}

}  // namespace
}  // namespace qn
