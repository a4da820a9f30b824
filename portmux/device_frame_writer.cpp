/*
 * Turns a client's message into the bytes for the serial link or the BLE bridge. Both builders run
 * the same size check first, so a refused message leaves `out` as it was. The bridge builder then
 * looks for text meant for the BLE module, which goes out bare, before it stamps the sync word.
 */
#include "portmux/device_frame_writer.h"

#include <algorithm>

#include "platform/byte_reader.h"
#include "portmux/device_frame.h"

namespace qn::portmux {
namespace {

constexpr std::size_t kTraceWordOffset = 8;
constexpr std::size_t kAtTextLengthOffset = 16;
constexpr std::size_t kAtTextOffset = 20;  // behind u16 text length and u16 flags

// The head must be present before L is compared, so that 5 bytes count as too short and not as a
// mismatch.
FrameWriteStatus CheckSize(std::span<const std::uint8_t> message) {
  if (message.size() > kMaxDeviceMessageSize) return FrameWriteStatus::kTooLong;
  if (message.size() < kMessageHeadSize) return FrameWriteStatus::kTooShort;
  if (!LengthFieldMatches(message)) return FrameWriteStatus::kLengthMismatch;
  return FrameWriteStatus::kFramed;
}

// Needs a message of at least 4 bytes, which CheckSize ensures, and one that does not view `out`,
// as `out` is overwritten.
void StampSync(std::span<const std::uint8_t> message, std::uint8_t last_sync, Bytes& out) {
  out.assign(message.begin(), message.end());
  std::copy_n(kSyncToPc, kSyncSize - 1, out.begin());
  out[kSyncSize - 1] = last_sync;
}

bool IsBleText(std::span<const std::uint8_t> message) {
  ByteReader in(message);
  std::uint32_t trace_word = 0;
  if (!in.Seek(kTraceWordOffset) || !in.ReadU32(trace_word)) return false;
  // The class sits in the low 4 bits, the id above them: 150 << 4 | 6 is 0x966.
  return (trace_word & 0xF) == kClassPcCommand && (trace_word >> 4) == kTraceIdAtTextBle;
}

FrameWriteStatus BuildBleText(std::span<const std::uint8_t> message, Bytes& out) {
  ByteReader in(message);
  std::uint16_t text_length = 0;
  if (!in.Seek(kAtTextLengthOffset) || !in.ReadU16(text_length) || !in.Seek(kAtTextOffset))
    return FrameWriteStatus::kTooShort;
  std::span<const std::uint8_t> text;
  // A 30-byte message that claims 50 bytes of text yields the 10 from offset 20 on.
  in.ReadSpan(std::min<std::size_t>(text_length, in.Remaining()), text);
  out.assign(text.begin(), text.end());
  return FrameWriteStatus::kFramed;
}

}  // namespace

bool LengthFieldMatches(std::span<const std::uint8_t> message) {
  ByteReader in(message);
  std::uint16_t length = 0;
  return in.Seek(kSyncSize) && in.ReadU16(length) &&
         std::size_t{length} + kMessageHeadSize == message.size();
}

FrameWriteStatus BuildSerialFrame(std::span<const std::uint8_t> message, Bytes& out) {
  if (const auto status = CheckSize(message); status != FrameWriteStatus::kFramed) return status;
  StampSync(message, kSyncToPc[kSyncSize - 1], out);
  return FrameWriteStatus::kFramed;
}

FrameWriteStatus BuildBridgeFrame(std::span<const std::uint8_t> message, Bytes& out) {
  if (const auto status = CheckSize(message); status != FrameWriteStatus::kFramed) return status;
  if (IsBleText(message)) return BuildBleText(message, out);
  StampSync(message, kBridgeSyncLast, out);
  // Computed after the stamp, because it covers the sync bytes as sent.
  out.push_back(XorCheck(out));
  return FrameWriteStatus::kFramed;
}

}  // namespace qn::portmux
