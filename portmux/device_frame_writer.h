// Framing of the clients' messages for the device. The caller's message is never written to:
// each frame is built in `out` (replaced).
#pragma once

#include <cstdint>
#include <span>

#include "platform/byte_writer.h"

namespace qn::portmux {

inline constexpr std::uint32_t kClassPcCommand = 6;
inline constexpr std::uint32_t kTraceIdAtTextBle = 150;  // AT_TEXT_BLE

enum class FrameWriteStatus {
  kFramed,
  kTooLong,   // above 4095 bytes: nothing is sent
  kTooShort,  // cannot hold the sync word and L (or, for the bridge's text message, its text
              // header)
  kLengthMismatch,  // L does not count the bytes after the head: nothing is sent, so no
                    // bytes beyond the frame reach the modem
};

// True when the message's length field L (u16 at offset 4) counts exactly the bytes that
// follow the 6-byte head.
bool LengthFieldMatches(std::span<const std::uint8_t> message);

// Serial link: the message with the sync word 5A A5 FE EF stamped over its first 4 bytes,
// nothing after the payload.
FrameWriteStatus BuildSerialFrame(std::span<const std::uint8_t> message, Bytes& out);

// BLE bridge: the message with the sync word 5A A5 FE EE and the XOR check byte behind it, no
// tail. A class-6 message with TraceId 150 (text for the BLE module itself) is not framed: its
// text alone goes out, TextLen (u16 at offset 16) bytes from offset 20, cut to the bytes the
// message holds.
FrameWriteStatus BuildBridgeFrame(std::span<const std::uint8_t> message, Bytes& out);

}  // namespace qn::portmux
