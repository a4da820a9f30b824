/*
 * Turns raw payload bytes into typed structs and builds such bytes from their parts. A parser
 * reads the fixed header first, then the fields whose lengths the header gives; it reports kShort
 * when the header does not fit and kFieldPastEnd when a counted field runs beyond the payload.
 * Results gather in a local struct that reaches `out` only on success, so a failed parse leaves
 * `out` as it was. The builders write the same layouts in the same order, so a change to one side
 * needs the same change on the other.
 */
#include "tracelens/capture/core/record_payloads.h"

#include "platform/byte_reader.h"

namespace qn {

namespace {

// The `len` bytes at `offset` of the payload, or kFieldPastEnd when they run past its end.
RecordStatus FieldAt(ByteSpan payload, std::size_t offset, std::size_t len, ByteSpan& out) {
  // Comparing `len` with the room left after `offset` avoids adding the two, a sum that could
  // wrap; the first test keeps the subtraction from going below zero.
  if (offset > payload.size() || len > payload.size() - offset) return RecordStatus::kFieldPastEnd;
  out = payload.subspan(offset, len);
  return RecordStatus::kOk;
}

// Room for a whole payload up front: one allocation per built payload.
constexpr std::size_t kBuildReserve = kMaxPayloadSize;

// The view shares the payload's bytes, so it is valid only as long as they are.
std::string_view AsText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

RecordStatus ParseStringLogPayload(ByteSpan payload, StringLogPayload& out) {
  ByteReader in(payload);
  StringLogPayload p;
  if (!in.ReadU8(p.SrcId) || !in.ReadU8(p.LogLev) || !in.ReadU8(p.ArgLen) ||
      !in.ReadU8(p.LogFlags) || !in.ReadU16(p.TotalLen) || !in.Skip(2))
    return RecordStatus::kShort;
  if (p.ArgLen > kMaxStringLogArgLen) return RecordStatus::kFieldOutOfRange;
  ByteSpan counted;
  // TotalLen counts from offset 8, just after the header. `counted` serves only this bounds test;
  // the arguments are read by ArgLen from the same place.
  if (FieldAt(payload, 8, p.TotalLen, counted) != RecordStatus::kOk ||
      !in.ReadSpan(p.ArgLen, p.args))
    return RecordStatus::kFieldPastEnd;
  p.format_text = in.ReadCString();
  out = p;
  return RecordStatus::kOk;
}

RecordStatus ParseFormatLogPayload(ByteSpan payload, FormatLogPayload& out) {
  ByteReader in(payload);
  FormatLogPayload p;
  if (!in.ReadU8(p.SrcId) || !in.ReadU8(p.LogLev) || !in.Skip(2) || !in.ReadU16(p.FormatId) ||
      !in.ReadU16(p.ArgLen))
    return RecordStatus::kShort;
  // Bytes after the counted arguments are ignored, not an error.
  if (!in.ReadSpan(p.ArgLen, p.args)) return RecordStatus::kFieldPastEnd;
  out = p;
  return RecordStatus::kOk;
}

RecordStatus ParsePrimitivePayload(ByteSpan payload, PrimitivePayload& out) {
  ByteReader in(payload);
  PrimitivePayload p;
  if (!in.ReadU16(p.DataLen) || !in.ReadU8(p.SrcId) || !in.ReadU8(p.DstId) ||
      !in.ReadU32(p.ModuleId) || !in.ReadU32(p.PrimId))
    return RecordStatus::kShort;
  if (!in.ReadSpan(p.DataLen, p.body)) return RecordStatus::kFieldPastEnd;
  out = p;
  return RecordStatus::kOk;
}

RecordStatus ParseAirMsgPayload(ByteSpan payload, AirMsgPayload& out) {
  ByteReader in(payload);
  AirMsgPayload p;
  if (!in.ReadU8(p.ucMsgKind) || !in.Skip(1) || !in.ReadU16(p.usLen) || !in.ReadU8(p.ucPdu) ||
      !in.Skip(1) || !in.ReadU16(p.usMsgLen))
    return RecordStatus::kShort;
  ByteSpan counted;
  // usLen counts from offset 4, so it includes the ucPdu, skipped and usMsgLen bytes as well as
  // the message: a 10-byte message has usLen 14 and usMsgLen 10.
  if (FieldAt(payload, 4, p.usLen, counted) != RecordStatus::kOk) return RecordStatus::kFieldPastEnd;
  if (!in.ReadSpan(p.usMsgLen, p.message)) return RecordStatus::kFieldPastEnd;
  out = p;
  return RecordStatus::kOk;
}

RecordStatus ParseReportPayload(ByteSpan payload, ReportPayload& out) {
  ByteReader in(payload);
  ReportPayload p;
  if (!in.ReadU8(p.SrcId) || !in.Skip(1) || !in.ReadU16(p.BodyLen)) return RecordStatus::kShort;
  if (!in.ReadSpan(p.BodyLen, p.body)) return RecordStatus::kFieldPastEnd;
  out = p;
  return RecordStatus::kOk;
}

RecordStatus ParseAtTextPayload(ByteSpan payload, AtTextPayload& out) {
  ByteReader in(payload);
  AtTextPayload p;
  ByteSpan text;
  if (!in.ReadU16(p.TextLen) || !in.ReadU16(p.AtFlags)) return RecordStatus::kShort;
  if (!in.ReadSpan(p.TextLen, text)) return RecordStatus::kFieldPastEnd;
  p.text = AsText(text);
  out = p;
  return RecordStatus::kOk;
}

RecordStatus ParseCellBlock(ByteSpan block, CellMeasPayload& out) {
  ByteReader in(block);
  CellMeasPayload p;
  if (!in.ReadU32(p.CellCount)) return RecordStatus::kShort;
  // This range test comes before the count is used, as it bounds both the product below and the
  // index into p.cells.
  if (p.CellCount < 1 || p.CellCount > kMaxMeasCells) return RecordStatus::kFieldOutOfRange;
  if (in.Remaining() < p.CellCount * kCellMeasCellSize) return RecordStatus::kFieldPastEnd;
  for (std::uint32_t i = 0; i < p.CellCount; ++i) {
    std::uint32_t v[5] = {};
    // kCellMeasCellSize must stay the size of these five words, since the size test above is what
    // lets the reads go unchecked.
    for (auto& value : v) in.ReadU32(value);
    // The words carry signed values: 0xFFFFFFA6 becomes -90.
    p.cells[i] = {std::int32_t(v[0]), std::int32_t(v[1]), std::int32_t(v[2]), std::int32_t(v[3]),
                  std::int32_t(v[4])};
  }
  out = p;
  return RecordStatus::kOk;
}

RecordStatus ParseCellMeasPayload(ByteSpan payload, CellMeasPayload& out) {
  // Eight bytes cover the four skipped here and the cell count that ParseCellBlock reads first.
  if (payload.size() < 8) return RecordStatus::kShort;
  return ParseCellBlock(payload.subspan(4), out);
}

RecordStatus ParseMemoryDumpPayload(ByteSpan payload, MemoryDumpPayload& out) {
  ByteReader in(payload);
  MemoryDumpPayload p;
  if (!in.ReadU16(p.DumpSeq) || !in.ReadU16(p.BodyLen)) return RecordStatus::kShort;
  if (!in.ReadSpan(p.BodyLen, p.body)) return RecordStatus::kFieldPastEnd;
  out = p;
  return RecordStatus::kOk;
}

Bytes BuildStringLogPayload(std::uint8_t src_id, std::uint8_t log_lev, std::uint8_t log_flags,
                            ByteSpan args, std::string_view format_text) {
  Bytes out;
  out.reserve(kBuildReserve);
  PutU8(out, src_id);
  PutU8(out, log_lev);
  // The count is one byte, so the caller must keep `args` to 255 bytes, and to kMaxStringLogArgLen
  // for ParseStringLogPayload to accept them.
  PutU8(out, static_cast<std::uint8_t>(args.size()));
  PutU8(out, log_flags);
  // The 1 is the closing zero byte: 4 argument bytes and the text "rx %d" give 4 + 5 + 1 = 10.
  PutU16(out, static_cast<std::uint16_t>(args.size() + format_text.size() + 1));
  PutU16(out, 0);
  PutBytes(out, args);
  PutText(out, format_text);
  PutU8(out, 0);
  return out;
}

Bytes BuildFormatLogPayload(std::uint8_t src_id, std::uint8_t log_lev, std::uint16_t format_id,
                            ByteSpan args) {
  Bytes out;
  out.reserve(kBuildReserve);
  PutU8(out, src_id);
  PutU8(out, log_lev);
  PutU16(out, 0);
  PutU16(out, format_id);
  PutU16(out, static_cast<std::uint16_t>(args.size()));
  PutBytes(out, args);
  return out;
}

Bytes BuildPrimitivePayload(std::uint8_t src_id, std::uint8_t dst_id, std::uint32_t module_id,
                            std::uint32_t prim_id, ByteSpan body) {
  Bytes out;
  out.reserve(kBuildReserve);
  // The body must be at most 65535 bytes for this 16-bit length to hold; the other builders that
  // write 16-bit lengths need the same.
  PutU16(out, static_cast<std::uint16_t>(body.size()));
  PutU8(out, src_id);
  PutU8(out, dst_id);
  PutU32(out, module_id);
  PutU32(out, prim_id);
  PutBytes(out, body);
  return out;
}

Bytes BuildAirMsgPayload(std::uint8_t msg_kind, std::uint8_t pdu, ByteSpan message) {
  Bytes out;
  out.reserve(kBuildReserve);
  PutU8(out, msg_kind);
  PutU8(out, 0);
  PutU16(out, static_cast<std::uint16_t>(message.size() + 4));
  PutU8(out, pdu);
  PutU8(out, 0);
  PutU16(out, static_cast<std::uint16_t>(message.size()));
  PutBytes(out, message);
  return out;
}

Bytes BuildReportPayload(std::uint8_t src_id, ByteSpan body) {
  Bytes out;
  out.reserve(kBuildReserve);
  PutU8(out, src_id);
  PutU8(out, 0);
  PutU16(out, static_cast<std::uint16_t>(body.size()));
  PutBytes(out, body);
  return out;
}

Bytes BuildAtTextPayload(std::uint16_t at_flags, std::string_view text) {
  Bytes out;
  out.reserve(kBuildReserve);
  PutU16(out, static_cast<std::uint16_t>(text.size()));
  PutU16(out, at_flags);
  PutText(out, text);
  return out;
}

// An empty span builds a payload with count 0, which ParseCellBlock rejects as out of range.
Bytes BuildCellMeasPayload(std::span<const CellMeasCell> cells) {
  Bytes out;
  out.reserve(kBuildReserve);
  PutU32(out, 0);
  PutU32(out, static_cast<std::uint32_t>(cells.size()));
  for (const auto& cell : cells) {
    for (std::int32_t v : {cell.cell_type, cell.earfcn, cell.cell_id, cell.rsrp, cell.rsrq})
      PutU32(out, static_cast<std::uint32_t>(v));
  }
  return out;
}

Bytes BuildMemoryDumpPayload(std::uint16_t dump_seq, ByteSpan body) {
  Bytes out;
  out.reserve(kBuildReserve);
  PutU16(out, dump_seq);
  PutU16(out, static_cast<std::uint16_t>(body.size()));
  PutBytes(out, body);
  return out;
}

}  // namespace qn
