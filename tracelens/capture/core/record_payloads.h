// Payload layouts of the record classes (offsets from the start of the payload, that is
// from device-message offset 16; all fields little-endian), with one bounds-checked parser
// per layout and a builder per layout for code and tests that make records.
//
// Every parser returns kShort when the payload is shorter than the layout's fixed part,
// kFieldPastEnd when a length field points past the payload's end, and kFieldOutOfRange
// when a field holds a value the layout forbids. Views point into the parsed bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/byte_writer.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {

using ByteSpan = std::span<const std::uint8_t>;

// Class 1:  0 SrcId u8 | 1 LogLev u8 | 2 ArgLen u8 (< 128) | 3 LogFlags u8 | 4 TotalLen u16
//           | 6 (2, not read) | 8 arguments (ArgLen) | 8+ArgLen format text, NUL-terminated.
// TotalLen = ArgLen + length of the format text.
struct StringLogPayload {
  std::uint8_t SrcId = 0;
  std::uint8_t LogLev = 0;
  std::uint8_t ArgLen = 0;
  std::uint8_t LogFlags = 0;
  std::uint16_t TotalLen = 0;
  ByteSpan args;
  std::string_view format_text;  // up to the first NUL or the payload's end
};
inline constexpr std::uint8_t kMaxStringLogArgLen = 127;

// Class 2:  0 SrcId u8 | 1 LogLev u8 | 2 (2) | 4 FormatId u16 | 6 ArgLen u16 | 8 arguments.
struct FormatLogPayload {
  std::uint8_t SrcId = 0;
  std::uint8_t LogLev = 0;
  std::uint16_t FormatId = 0;
  std::uint16_t ArgLen = 0;
  ByteSpan args;
};

// Class 4:  0 DataLen u16 | 2 SrcId u8 | 3 DstId u8 | 4 ModuleId u32 | 8 PrimId u32
//           | 12 body (DataLen).
struct PrimitivePayload {
  std::uint16_t DataLen = 0;
  std::uint8_t SrcId = 0;
  std::uint8_t DstId = 0;
  std::uint32_t ModuleId = 0;
  std::uint32_t PrimId = 0;
  ByteSpan body;
};

// Class 5:  0 ucMsgKind u8 | 1 (1) | 2 usLen u16 (bytes after offset 4) | 4 ucPdu u8 | 5 (1)
//           | 6 usMsgLen u16 | 8 encoded message (usMsgLen).
struct AirMsgPayload {
  std::uint8_t ucMsgKind = 0;  // 0 RRC/LPP PDU, 1 NAS message, 2 second decoder family
  std::uint16_t usLen = 0;
  std::uint8_t ucPdu = 0;      // PDU number (kinds 0, 2) or NAS direction 0 up, 1 down (kind 1)
  std::uint16_t usMsgLen = 0;
  ByteSpan message;
};

// Classes 7 and 9:  0 SrcId u8 | 1 (1) | 2 BodyLen u16 | 4 body (BodyLen).
struct ReportPayload {
  std::uint8_t SrcId = 0;
  std::uint16_t BodyLen = 0;
  ByteSpan body;
};

// TraceIds 101 and 150:  0 TextLen u16 | 2 AtFlags u16 | 4 text (TextLen).
struct AtTextPayload {
  std::uint16_t TextLen = 0;
  std::uint16_t AtFlags = 0;  // 1: text for the BLE module itself
  std::string_view text;
};

// Class 9, TraceId UE_RPT_CELL_MEAS:  0 (4) | 4 CellCount u32 (1..4)
//           | 8 cells, 20 bytes each: five i32 cell type, EARFCN, cell id, RSRP, RSRQ.
// The first cell is the serving cell.
struct CellMeasCell {
  std::int32_t cell_type = 0;
  std::int32_t earfcn = 0;
  std::int32_t cell_id = 0;
  std::int32_t rsrp = 0;
  std::int32_t rsrq = 0;
};
inline constexpr std::uint32_t kMaxMeasCells = 4;
inline constexpr std::size_t kCellMeasCellSize = 20;
struct CellMeasPayload {
  std::uint32_t CellCount = 0;
  std::array<CellMeasCell, kMaxMeasCells> cells{};
};

// Class 10:  0 DumpSeq u16 (bits 0-14 block number, bit 15 last block) | 2 BodyLen u16
//            | 4 body (BodyLen): the first block starts with the dump name, NUL-terminated.
struct MemoryDumpPayload {
  std::uint16_t DumpSeq = 0;
  std::uint16_t BodyLen = 0;
  ByteSpan body;

  std::uint16_t BlockNumber() const { return DumpSeq & 0x7FFF; }
  bool IsLastBlock() const { return (DumpSeq & 0x8000) != 0; }
};

RecordStatus ParseStringLogPayload(ByteSpan payload, StringLogPayload& out);
RecordStatus ParseFormatLogPayload(ByteSpan payload, FormatLogPayload& out);
RecordStatus ParsePrimitivePayload(ByteSpan payload, PrimitivePayload& out);
RecordStatus ParseAirMsgPayload(ByteSpan payload, AirMsgPayload& out);
RecordStatus ParseReportPayload(ByteSpan payload, ReportPayload& out);
RecordStatus ParseAtTextPayload(ByteSpan payload, AtTextPayload& out);
RecordStatus ParseCellMeasPayload(ByteSpan payload, CellMeasPayload& out);
// The cell block alone: CellCount and the cells behind it (payload offset 4 on).
RecordStatus ParseCellBlock(ByteSpan block, CellMeasPayload& out);
RecordStatus ParseMemoryDumpPayload(ByteSpan payload, MemoryDumpPayload& out);

// Builders: length fields are derived from what is passed. The string-log builder counts
// the format text's terminator in TotalLen and writes it.
Bytes BuildStringLogPayload(std::uint8_t src_id, std::uint8_t log_lev, std::uint8_t log_flags,
                            ByteSpan args, std::string_view format_text);
Bytes BuildFormatLogPayload(std::uint8_t src_id, std::uint8_t log_lev, std::uint16_t format_id,
                            ByteSpan args);
Bytes BuildPrimitivePayload(std::uint8_t src_id, std::uint8_t dst_id, std::uint32_t module_id,
                            std::uint32_t prim_id, ByteSpan body);
Bytes BuildAirMsgPayload(std::uint8_t msg_kind, std::uint8_t pdu, ByteSpan message);
Bytes BuildReportPayload(std::uint8_t src_id, ByteSpan body);
Bytes BuildAtTextPayload(std::uint16_t at_flags, std::string_view text);
Bytes BuildCellMeasPayload(std::span<const CellMeasCell> cells);
Bytes BuildMemoryDumpPayload(std::uint16_t dump_seq, ByteSpan body);

}  // namespace qn
