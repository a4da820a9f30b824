// The primitive that a class-4 trace record reports, as AutoTest matches it.
//
// Record layout (little-endian): a 16-byte record header whose first word is the row's IndexId,
// a 16-byte device-message header whose word at offset 8 is the TraceWord (class in bits 0-3),
// then the payload. The payload's word at +4 holds the module number and its word at +8 the
// primitive number; the message id is (4 << 16) | (module & 0xFF) << 8 | (primitive & 0xFF).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qn::autotest {

inline constexpr std::size_t kPrimitivePayloadOffset = 32;
// Both payload words must be there: the record needs at least 32 + 12 bytes.
inline constexpr std::size_t kMinPrimitiveRecordSize = kPrimitivePayloadOffset + 12;

struct PrimitiveArrival {
  std::int32_t msg_id = 0;
  int index_id = -1;
  bool operator==(const PrimitiveArrival&) const = default;
};

// None when the record is shorter than kMinPrimitiveRecordSize or not of class 4.
std::optional<PrimitiveArrival> ReadPrimitiveRecord(std::span<const std::uint8_t> record);

}  // namespace qn::autotest
