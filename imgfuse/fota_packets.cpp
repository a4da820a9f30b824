/*
 * Builds the packets that go to the device and takes apart what comes back; it keeps no state and
 * does no I/O. The update packets are laid out with byte 1 at zero and then sealed with their
 * check byte. AT text goes out as a device message with an XOR byte behind it, while a reply is
 * opened from the outside in: envelope, check, message, text. Refused input shows as an empty
 * optional or as the reply's verdict.
 */
#include "imgfuse/fota_packets.h"

#include <algorithm>

#include "platform/byte_reader.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

constexpr std::size_t kCheckOffset = 1;
// Kind, a spare byte and the index; a result notification adds its result byte.
constexpr std::size_t kStatusIndexSize = 4;
constexpr std::size_t kStatusResultSize = 5;
// Sync, Length and check byte around the Length bytes of a reply, and its tail.
constexpr std::size_t kReplyOverhead = 8;

std::uint32_t SyncValue(const std::uint8_t (&sync)[4]) {
  return std::uint32_t{sync[0]} | std::uint32_t{sync[1]} << 8 | std::uint32_t{sync[2]} << 16 |
         std::uint32_t{sync[3]} << 24;
}

Bytes Sealed(Bytes packet) {
  packet[kCheckOffset] = FotaChecksum(packet);
  return packet;
}

}  // namespace

// Leaving out byte 1 gives the same result whether the check is still zero or already filled in.
// For the end query 05 00 00 00 the sum is 5 and the check byte FA.
std::uint8_t FotaChecksum(std::span<const std::uint8_t> packet) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < packet.size(); ++i)
    if (i != kCheckOffset) sum = static_cast<std::uint8_t>(sum + packet[i]);
  return static_cast<std::uint8_t>(~sum);
}

Bytes BuildFotaStartPacket(std::uint32_t file_size, std::uint32_t byte_sum) {
  Bytes packet = {kFotaStartKind, 0, 0xFF, 0xFF};
  PutU32(packet, file_size);
  PutU32(packet, byte_sum);
  return Sealed(std::move(packet));
}

Bytes BuildFotaDataPacket(std::span<const std::uint8_t> file, std::uint16_t index) {
  const std::size_t at = std::size_t{index} * kFotaPacketData;
  // The inner min keeps the subtraction from wrapping below zero when the index lies past the end.
  // With 130 file bytes, index 2 starts at 128 and takes 2 bytes, which reach the end and so get
  // kind 2; a file of exactly 128 bytes ends with a full packet at index 1.
  const std::size_t n = std::min(kFotaPacketData, file.size() - std::min(at, file.size()));
  const bool last = at + n >= file.size();
  Bytes packet = {last ? kFotaLastDataKind : kFotaDataKind, 0};
  PutU16(packet, index);
  PutBytes(packet, file.subspan(std::min(at, file.size()), n));
  return Sealed(std::move(packet));
}

Bytes BuildFotaEndQuery() { return Sealed({kFotaEndQueryKind, 0, 0, 0}); }

std::optional<FotaStatusNotification> ParseFotaStatus(std::span<const std::uint8_t> value) {
  if (value.size() < kStatusIndexSize) return std::nullopt;
  ByteReader in(value);
  FotaStatusNotification status;
  in.ReadU8(status.kind);
  in.Skip(1);
  in.ReadU16(status.index);
  if (status.kind == kFotaResult && !in.ReadU8(status.result)) return std::nullopt;
  return status;
}

std::optional<Bytes> BuildAtCommandFrame(std::string_view text) {
  if (text.size() > kMaxAtCommandText) return std::nullopt;
  DeviceMessageFields fields;
  fields.SyncWord = SyncValue(kSyncToDeviceBle);
  fields.TraceWord = kAtCommandTraceWord;
  Bytes frame = BuildDeviceMessage(fields, BuildAtTextPayload(0, text));
  frame.push_back(XorCheck(frame));
  return frame;
}

AtReply ParseAtReply(std::span<const std::uint8_t> frame) {
  AtReply reply;
  const std::size_t n = frame.size();
  std::uint16_t length = 0;
  // The size test must come first: it keeps the sync compare and the reads at n - 1 and n - 2
  // inside the frame.
  if (n < kReplyOverhead || !std::equal(std::begin(kSyncToPc), std::end(kSyncToPc), frame.begin()))
    return reply;
  ByteReader(frame.subspan(4)).ReadU16(length);
  if (frame[n - 1] != kFrameTail || n != std::size_t{length} + kReplyOverhead) return reply;
  const auto message_bytes = frame.first(n - 2);
  if (XorCheck(message_bytes) != frame[n - 2]) return reply;
  DeviceMessage message;
  if (ParseDeviceMessage(message_bytes, message) != RecordStatus::kOk) return reply;
  // Every return above leaves the default kMalformed; from here on the frame is sound and only its
  // content decides.
  reply.verdict = AtReplyVerdict::kOtherClass;
  if (message.TraceWord != kAtReplyTraceWord) return reply;
  AtTextPayload payload;
  if (ParseAtTextPayload(message.payload, payload) != RecordStatus::kOk) {
    reply.verdict = AtReplyVerdict::kMalformed;
    return reply;
  }
  reply.verdict = AtReplyVerdict::kText;
  reply.text = std::string(payload.text);
  return reply;
}

}  // namespace qn
