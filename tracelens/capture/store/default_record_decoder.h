// DefaultRecordDecoder: stores each record's own fields (class, TraceId, SqeNum, TimeInfo,
// PCDate, PCTime and the message payload) with an empty Content, until the class decoders
// take its place. Per record class:
//   - a marker record (SqeNum 0xFFFF, TimeInfo 0x0000FFFF) takes no row and is dispatched;
//   - whether a class makes a row and is dispatched is the record-class table's answer
//     (GetRecordClassInfo);
//   - a record whose length fields disagree with its bytes makes no row and is counted.
// The row number goes back into the record's IndexId before it is dispatched.
#pragma once

#include <cstdint>

#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/store/record_decoder.h"

namespace qn {

class DefaultRecordDecoder final : public RecordDecoder {
 public:
  DecodeVerdict DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) override;
  void OnNewCapture() override {}
  void OnStoreCreated(RowSink&) override {}

  std::uint64_t Malformed() const { return reader_.TotalRejected(); }

 private:
  DiagItemReader reader_;
};

// Writes `index_id` into the IndexId field (offset 0, little-endian) of a whole record.
void WriteRecordIndexId(std::span<std::uint8_t> record, std::uint32_t index_id);

}  // namespace qn
