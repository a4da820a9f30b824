/*
 * Parses bytes into DiagItem and DeviceMessage and builds the same layout from fields.
 * ParseDiagItem checks the outer header and hands the rest to ParseDeviceMessage; both fill a
 * local and assign `out` last, so a rejected record leaves `out` unchanged. The parsed spans own
 * nothing, so the input must outlive them. DiagItemReader wraps the parser and counts refusals by
 * status.
 */
#include "tracelens/capture/core/trace_record.h"

#include "platform/byte_reader.h"

namespace qn {

std::string_view RecordStatusName(RecordStatus status) {
  // Indexed by the enum's value, so the order must follow RecordStatus.
  constexpr std::string_view kNames[kRecordStatusCount] = {
      "ok", "short record", "record too long", "length field disagrees with the bytes present",
      "payload field points past the record's end", "payload field out of range"};
  return kNames[static_cast<std::size_t>(status)];
}

RecordStatus ParseDeviceMessage(std::span<const std::uint8_t> bytes, DeviceMessage& out) {
  // This check lets the fixed-size reads below go without testing their results.
  if (bytes.size() < kDeviceMessageHeaderSize) return RecordStatus::kShort;
  if (bytes.size() > kMaxDeviceMessageSize) return RecordStatus::kTooLong;
  ByteReader in(bytes);
  DeviceMessage message;
  in.ReadU32(message.SyncWord);
  in.ReadU16(message.Length);
  // 6 is SyncWord plus the Length field itself: Length 14 needs exactly 20 bytes.
  if (message.Length < kLengthOverhead || std::size_t(message.Length) + 6 != bytes.size())
    return RecordStatus::kLengthMismatch;
  in.ReadU16(message.SqeNum);
  in.ReadU32(message.TraceWord);
  in.ReadU32(message.TimeInfo);
  message.payload = in.Rest();
  out = message;
  return RecordStatus::kOk;
}

RecordStatus ParseDiagItem(std::span<const std::uint8_t> bytes, DiagItem& out) {
  if (bytes.size() < kDiagItemHeaderSize + kDeviceMessageHeaderSize) return RecordStatus::kShort;
  if (bytes.size() > kMaxDiagItemSize) return RecordStatus::kTooLong;
  ByteReader in(bytes);
  DiagItem item;
  in.ReadU32(item.header.IndexId);
  in.ReadU32(item.header.Length);
  in.ReadU32(item.header.PCDate);
  in.ReadU32(item.header.PCTime);
  // Must follow the four reads, when Remaining is what lies behind the header: 20 for a 36-byte
  // record.
  if (item.header.Length != in.Remaining()) return RecordStatus::kLengthMismatch;
  item.message_bytes = in.Rest();
  const RecordStatus status = ParseDeviceMessage(item.message_bytes, item.message);
  if (status != RecordStatus::kOk) return status;
  out = item;
  return RecordStatus::kOk;
}

bool IsMarkerRecord(const DeviceMessage& message) {
  return message.SqeNum == kMarkerSqeNum && message.TimeInfo == kMarkerTimeInfo;
}

std::uint8_t XorCheck(std::span<const std::uint8_t> bytes) {
  std::uint8_t check = 0;
  for (std::uint8_t byte : bytes) check ^= byte;
  return check;
}

std::uint32_t MakeTraceWord(std::uint8_t record_class, std::uint32_t trace_id) {
  // Class 7 and id 150 give 0x960 | 7 = 0x967. The shift drops the top four bits of trace_id, so
  // ids must fit in 28 bits.
  return trace_id << 4 | (record_class & 0xF);
}

Bytes BuildDeviceMessage(const DeviceMessageFields& fields,
                         std::span<const std::uint8_t> payload) {
  // Also keeps the 16-bit Length from overflowing: at most 4079 + 10 = 4089.
  if (payload.size() > kMaxPayloadSize) return {};
  Bytes out;
  out.reserve(kDeviceMessageHeaderSize + payload.size());
  PutU32(out, fields.SyncWord);
  PutU16(out, static_cast<std::uint16_t>(payload.size() + kLengthOverhead));
  PutU16(out, fields.SqeNum);
  PutU32(out, fields.TraceWord);
  PutU32(out, fields.TimeInfo);
  PutBytes(out, payload);
  return out;
}

Bytes BuildDiagItem(std::span<const std::uint8_t> message, std::uint32_t pc_date,
                    std::uint32_t pc_time, std::uint32_t index_id) {
  // Only the size is checked. An empty message gives a bare header with Length 0, which
  // ParseDiagItem refuses as kShort.
  if (message.size() > kMaxDeviceMessageSize) return {};
  Bytes out;
  out.reserve(kDiagItemHeaderSize + message.size());
  PutU32(out, index_id);
  PutU32(out, static_cast<std::uint32_t>(message.size()));
  PutU32(out, pc_date);
  PutU32(out, pc_time);
  PutBytes(out, message);
  return out;
}

RecordStatus DiagItemReader::Read(std::span<const std::uint8_t> bytes, DiagItem& out) {
  return Note(ParseDiagItem(bytes, out));
}

RecordStatus DiagItemReader::Note(RecordStatus status) {
  // The kOk slot stays 0, which lets TotalRejected sum the whole array.
  if (status != RecordStatus::kOk) ++rejected_[static_cast<std::size_t>(status)];
  return status;
}

std::uint64_t DiagItemReader::Rejected(RecordStatus reason) const {
  return rejected_[static_cast<std::size_t>(reason)].load();
}

std::uint64_t DiagItemReader::TotalRejected() const {
  std::uint64_t total = 0;
  // Counters are loaded one after another, so the total may mix moments while other threads are
  // counting.
  for (const auto& count : rejected_) total += count.load();
  return total;
}

}  // namespace qn
