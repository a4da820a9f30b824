// How a device message (layout in tracelens/capture/core/trace_record.h) is framed on the
// modem's trace link.
//
// A device message is L + 6 bytes, at most 4095 (so L <= 4089).
//
// Frames:
//   device to PC, serial:     message, XOR check byte (when ParseCrc is set), tail 0xFA
//   device to PC, BLE bridge: message, XOR check byte, tail 0xFA
//   PC to device, serial:     message with the sync word stamped, nothing after it
//   PC to device, BLE bridge: message with sync 5A A5 FE EE, XOR check byte, no tail
// The check byte (XorCheck) is the XOR of every message byte from the first sync byte on, as
// sent or received (the fourth sync byte included).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tracelens/capture/core/trace_record.h"

namespace qn::portmux {

inline constexpr std::uint8_t kBridgeSyncLast = kSyncToDeviceBle[3];  // towards the bridge
inline constexpr std::size_t kSyncSize = 4;
inline constexpr std::size_t kMessageHeadSize = 6;  // sync word and L
// L covers SqeNum, TraceWord and TimeInfo at least: a shorter message has none of the fields
// every reader downstream takes for granted.
inline constexpr std::uint16_t kMinLengthField = kLengthOverhead;
inline constexpr std::uint16_t kMaxLengthField = kMaxDeviceMessageSize - kMessageHeadSize;

}  // namespace qn::portmux
