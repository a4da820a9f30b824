/*
 * Walks a record once from front to back, reading four words and skipping the gaps between them.
 */
#include "tracelens/autotest/primitive_record.h"

#include "platform/byte_reader.h"
#include "tracelens/autotest/case_model.h"

namespace qn::autotest {

namespace {
constexpr std::size_t kTraceWordOffset = 16 + 8;
constexpr std::uint8_t kPrimitiveClass = 4;
}  // namespace

std::optional<PrimitiveArrival> ReadPrimitiveRecord(std::span<const std::uint8_t> record) {
  if (record.size() < kMinPrimitiveRecordSize) return std::nullopt;
  ByteReader in(record);
  std::uint32_t index_id = 0, trace_word = 0, module = 0, primitive = 0;
  // The first skip of 20 bytes leads from 4 to the TraceWord at 24; the second, of 8, from 28 to
  // the module number at 36, with the primitive number following at 40.
  if (!in.ReadU32(index_id) || !in.Skip(kTraceWordOffset - 4) || !in.ReadU32(trace_word) ||
      !in.Skip(kPrimitivePayloadOffset + 4 - (kTraceWordOffset + 4)) || !in.ReadU32(module) ||
      !in.ReadU32(primitive))
    return std::nullopt;
  if ((trace_word & 0xF) != kPrimitiveClass) return std::nullopt;
  return PrimitiveArrival{MakePrimitiveId(module, primitive), static_cast<int>(index_id)};
}

}  // namespace qn::autotest
