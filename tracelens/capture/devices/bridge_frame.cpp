/*
 * Turns a body into one escaped frame for a serial line and, the other way, picks bodies out of a
 * stream that may be cut anywhere. Encoding holds no state; decoding keeps the body so far, its
 * length and two flags between calls, and hands the body to the sink when the end byte arrives.
 */
#include "tracelens/capture/devices/bridge_frame.h"

#include "platform/byte_reader.h"

namespace qn {
namespace {

constexpr bool NeedsEscape(std::uint8_t byte) {
  return byte == kBridgeFrameStart || byte == kBridgeFrameEnd || byte == kBridgeEscape;
}
// The byte sent after the escape: 5A -> 5B, A5 -> A6, E0 -> E1.
constexpr std::uint8_t EscapedForm(std::uint8_t byte) { return std::uint8_t(byte + 1); }

}  // namespace

BridgeEncodeStatus BridgeFrame::Encode(std::span<const std::uint8_t> body, Bytes& out) {
  if (body.size() > kBridgeRecordSize) return BridgeEncodeStatus::kBodyTooLong;
  Bytes frame;
  frame.reserve(kBridgeRecordSize);
  frame.push_back(kBridgeFrameStart);
  for (const std::uint8_t byte : body) {
    if (NeedsEscape(byte)) {
      frame.push_back(kBridgeEscape);
      frame.push_back(EscapedForm(byte));
    } else {
      frame.push_back(byte);
    }
    // The start byte is counted, so 508 plain bytes make 509 here and the end byte brings the
    // frame to 510, while a 509th plain byte is refused.
    if (frame.size() >= kBridgeRecordSize) return BridgeEncodeStatus::kEncodedTooLong;
  }
  frame.push_back(kBridgeFrameEnd);
  out.insert(out.end(), frame.begin(), frame.end());
  return BridgeEncodeStatus::kOk;
}

void BridgeDeframer::Append(std::uint8_t byte) {
  if (length_ == body_.size()) return Drop();  // the body would reach 510 bytes
  body_[length_++] = byte;
}

void BridgeDeframer::Feed(std::span<const std::uint8_t> bytes, const BodySink& sink) {
  ByteReader in(bytes);
  std::uint8_t byte = 0;
  while (in.ReadU8(byte)) {
    // Tested before the escape state, so a 5A straight after E0 begins a new frame instead of
    // being judged as the second half of an escape.
    if (byte == kBridgeFrameStart) {
      in_frame_ = true;
      escape_ = false;
      length_ = 0;
    } else if (!in_frame_) {
      continue;
    } else if (escape_) {
      escape_ = false;
      switch (byte) {
        case 0x5B: Append(0x5A); break;
        case 0xA6: Append(0xA5); break;
        case 0xE1: Append(0xE0); break;
        default: Drop();
      }
    } else if (byte == kBridgeEscape) {
      escape_ = true;
    } else if (byte == kBridgeFrameEnd) {
      in_frame_ = false;
      if (length_ >= kBridgeMinBody) sink({body_.data(), length_});
    } else {
      Append(byte);
    }
  }
}

}  // namespace qn
