/*
 * Writes and reads the record header, four u32 values in a fixed order, so that a 26-byte message
 * becomes a 42-byte record.
 */
#include "portmux/diag_item.h"

namespace qn::portmux {

bool AppendDiagItem(Bytes& out, std::span<const std::uint8_t> message, std::uint32_t pc_date,
                    std::uint32_t pc_time) {
  if (message.size() > kMaxDeviceMessageSize) return false;
  PutU32(out, 0);
  PutU32(out, std::uint32_t(message.size()));
  PutU32(out, pc_date);
  PutU32(out, pc_time);
  PutBytes(out, message);
  return true;
}

bool ReadDiagItemHeader(ByteReader& in, DiagItemHeader& out) {
  ByteReader header;
  if (!in.Take(kDiagItemHeaderSize, header)) return false;
  // These reads cannot run short: Take has already set aside the whole header.
  header.ReadU32(out.IndexId);
  header.ReadU32(out.Length);
  header.ReadU32(out.PCDate);
  header.ReadU32(out.PCTime);
  return true;
}

}  // namespace qn::portmux
