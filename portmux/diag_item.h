// The trace record (DiagItem) the server sends its clients, and the header clients put in front
// of their own messages.
//   offset size field
//   0      4    u32 IndexId  0 on the link
//   4      4    u32 Length   bytes of the device message behind the header
//   8      4    u32 PCDate   packed local date when the server took the message; 0 from clients
//   12     4    u32 PCTime   packed local time, likewise
//   16     Length           the device message
// All little-endian. A record is at most 16 + 4095 = 4111 bytes on both ends of the relay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "portmux/device_frame.h"

namespace qn::portmux {

struct DiagItemHeader {
  std::uint32_t IndexId = 0;
  std::uint32_t Length = 0;
  std::uint32_t PCDate = 0;
  std::uint32_t PCTime = 0;
};

inline constexpr std::size_t kDiagItemHeaderSize = 16;
inline constexpr std::size_t kMaxDiagItem = kDiagItemHeaderSize + kMaxDeviceMessage;

// Appends one record (IndexId 0) for `message` to `out`; false, and nothing appended, when the
// message is longer than kMaxDeviceMessage.
bool AppendDiagItem(Bytes& out, std::span<const std::uint8_t> message, std::uint32_t pc_date,
                    std::uint32_t pc_time);

// Reads a 16-byte header; false, and `in` unmoved, when fewer than 16 bytes are left. The
// caller checks Length against kMaxDeviceMessage and the bytes present before taking them.
bool ReadDiagItemHeader(ByteReader& in, DiagItemHeader& out);

}  // namespace qn::portmux
