// BridgeFrame: the byte-stuffed framing on the BLE bridge's serial port.
//
//   0x5A | escaped body | 0xA5
//
// Inside the body 0x5A is sent as E0 5B, 0xA5 as E0 A6 and 0xE0 as E0 E1. An unescaped body
// holds 2 to 509 bytes; its byte 0 is the BridgeChannel. An encoded frame (start, escaped
// body, end) fits a 510-byte record.
//
// The deframer keeps these rules so that only whole frames come out:
//   (1) Bytes outside a frame (before a 0x5A) are ignored.
//   (2) A 0x5A always starts a new frame; a frame in progress is dropped.
//   (3) A frame is dropped when it holds an escape followed by anything but 5B, A6 or E1
//       (the end byte and a second escape included), when its body would reach 510 bytes,
//       or when it ends with fewer than 2 body bytes.
//   (4) Its state survives between Feed calls, so a frame may arrive over any number of reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/byte_writer.h"

namespace qn {

enum class BridgeChannel : std::uint8_t {
  kHci = 0,     // an HCI packet follows, led by its H4 indicator
  kStatus = 1,  // a bridge status exchange, led by its sub-type
};

inline constexpr std::uint8_t kBridgeFrameStart = 0x5A;
inline constexpr std::uint8_t kBridgeFrameEnd = 0xA5;
inline constexpr std::uint8_t kBridgeEscape = 0xE0;
inline constexpr std::size_t kBridgeRecordSize = 510;  // largest encoded frame
inline constexpr std::size_t kBridgeMaxBody = 509;     // largest unescaped body
inline constexpr std::size_t kBridgeMinBody = 2;

enum class BridgeEncodeStatus {
  kOk,
  kBodyTooLong,     // the body is longer than 510 bytes
  kEncodedTooLong,  // start and escaped body reach 510 bytes, so the end byte does not fit
};

struct BridgeFrame {
  // Appends the encoded frame of `body` to `out`; `out` is unchanged on a refusal.
  static BridgeEncodeStatus Encode(std::span<const std::uint8_t> body, Bytes& out);
};

class BridgeDeframer {
 public:
  // Called once per complete body; the bytes are valid during the call only.
  using BodySink = std::function<void(std::span<const std::uint8_t> body)>;

  void Feed(std::span<const std::uint8_t> bytes, const BodySink& sink);

 private:
  void Drop() { in_frame_ = escape_ = false; }
  void Append(std::uint8_t byte);

  std::array<std::uint8_t, kBridgeMaxBody> body_{};
  std::size_t length_ = 0;
  bool in_frame_ = false;
  bool escape_ = false;
};

}  // namespace qn
