/*
 * Turns a raw record into at most one row in the sink and returns whether the record is to be
 * dispatched. Records that do not parse and classes without rows leave early, and a marker leaves
 * before the class table is asked.
 */
#include "tracelens/capture/store/default_record_decoder.h"

#include "tracelens/capture/core/record_classes.h"

namespace qn {

void WriteRecordIndexId(std::span<std::uint8_t> record, std::uint32_t index_id) {
  if (record.size() < sizeof index_id) return;
  // Lowest byte first: 0x01020304 is written as 04 03 02 01.
  for (std::size_t i = 0; i < sizeof index_id; ++i) record[i] = std::uint8_t(index_id >> (8 * i));
}

DecodeVerdict DefaultRecordDecoder::DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) {
  DiagItem item;
  if (reader_.Read(record, item) != RecordStatus::kOk) return {};
  const DeviceMessage& message = item.message;
  if (IsMarkerRecord(message)) return {.dispatch = true};
  const RecordClassInfo& rule = GetRecordClassInfo(message.RecordClass());
  if (!rule.makes_row) return {};

  LogRowInfo row;
  row.RecordClass = message.RecordClass();
  row.TraceId = static_cast<int>(message.TraceId());
  row.SqeNum = message.SqeNum;
  row.TimeInfo = message.TimeInfo;
  row.PCDate = item.header.PCDate;
  row.PCTime = item.header.PCTime;
  const int index_id = sink.InsertRow(row, message.payload);
  // A refused row leaves the record's IndexId as it came, but the class still decides the
  // dispatch.
  if (index_id > 0) {
    WriteRecordIndexId(record, static_cast<std::uint32_t>(index_id));
    if (sink.MiniMode() && !sink.Rebuilding()) sink.InsertMiniRow(index_id);
  }
  return {.dispatch = rule.dispatched};
}

}  // namespace qn
