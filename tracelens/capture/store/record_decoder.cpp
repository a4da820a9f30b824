/*
 * Builds the store's own rows, stamped with PC time, and hands them to a sink without payload.
 */
#include "tracelens/capture/store/record_decoder.h"

#include "tracelens/capture/core/pc_time.h"
#include "tracelens/capture/core/record_classes.h"

namespace qn {

LogRowInfo OwnRowNow(const std::string& text) {
  PcStamp now;
  PackPcTime(now);
  LogRowInfo row;
  row.RecordClass = kClassOwnRow;
  row.PCDate = now.PCDate;
  row.PCTime = now.PCTime;
  row.TimeInfo = 0;
  row.Content = text;
  return row;
}

// The row is a named local because InsertRow writes the IndexId into it.
void RecordDecoder::InsertWarningRow(RowSink& sink, const std::string& text) {
  LogRowInfo row = OwnRowNow(text);
  sink.InsertRow(row, {});
}

}  // namespace qn
