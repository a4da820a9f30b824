// Writing and reading the trace record (DiagItem, layout in tracelens/capture/core/
// trace_record.h) that the server sends its clients, and the header clients put in front of
// their own messages. On the link IndexId is 0; PCDate and PCTime are the packed local time
// the server took the message, 0 from clients.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "portmux/device_frame.h"

namespace qn::portmux {

// Appends one record (IndexId 0) for `message` to `out`; false, and nothing appended, when the
// message is longer than kMaxDeviceMessageSize.
bool AppendDiagItem(Bytes& out, std::span<const std::uint8_t> message, std::uint32_t pc_date,
                    std::uint32_t pc_time);

// Reads a 16-byte header; false, and `in` unmoved, when fewer than 16 bytes are left. The
// caller checks Length against kMaxDeviceMessageSize and the bytes present before taking them.
bool ReadDiagItemHeader(ByteReader& in, DiagItemHeader& out);

}  // namespace qn::portmux
