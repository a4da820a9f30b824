// The device message and how it is framed on the modem's trace link.
//
// Device message (little-endian):
//   offset size field
//   0      4    sync word 5A A5 FE EF (5A A5 FE EE towards the device over the BLE bridge)
//   4      2    u16 L: the bytes that follow this field (payload length + 10)
//   6      2    u16 SqeNum
//   8      4    u32 TraceWord: class in bits 0-3, TraceId in bits 4-31
//   12     4    u32 TimeInfo
//   16     L-10 payload
// A device message is L + 6 bytes, at most 4095 (so L <= 4089).
//
// Frames:
//   device to PC, serial:     message, XOR check byte (when ParseCrc is set), tail 0xFA
//   device to PC, BLE bridge: message, XOR check byte, tail 0xFA
//   PC to device, serial:     message with the sync word stamped, nothing after it
//   PC to device, BLE bridge: message with sync 5A A5 FE EE, XOR check byte, no tail
// The check byte is the XOR of every message byte from the first sync byte on, as sent or
// received (the fourth sync byte included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qn::portmux {

inline constexpr std::uint8_t kDeviceSync[4] = {0x5A, 0xA5, 0xFE, 0xEF};
inline constexpr std::uint8_t kBridgeSyncLast = 0xEE;  // fourth sync byte towards the bridge
inline constexpr std::uint8_t kFrameTail = 0xFA;
inline constexpr std::size_t kSyncSize = 4;
inline constexpr std::size_t kMessageHeadSize = 6;  // sync word and L
inline constexpr std::size_t kMaxDeviceMessage = 4095;
// L covers SqeNum, TraceWord and TimeInfo at least: a shorter message has none of the fields
// every reader downstream takes for granted.
inline constexpr std::uint16_t kMinLengthField = 10;
inline constexpr std::uint16_t kMaxLengthField = kMaxDeviceMessage - kMessageHeadSize;

// The check byte over `bytes`.
inline std::uint8_t XorCheck(std::span<const std::uint8_t> bytes) {
  std::uint8_t check = 0;
  for (std::uint8_t b : bytes) check ^= b;
  return check;
}

}  // namespace qn::portmux
