// The seam between the store's writer thread and record decoding.
//
// For every record taken from the receive queue the writer calls RecordDecoder::DecodeFrame
// once. The decoder turns the record into zero or more rows through the RowSink (its own row
// and any notes of its own, in the order they should be numbered), may write the row number
// and a rewritten TraceWord back into the record, and says whether the record then goes to
// the dispatch queue. The writer does the dispatch.
//
// Invariants:
//   (1) DecodeFrame runs on the writer thread only, one record at a time, in the order the
//       records were taken.
//   (2) Row numbers are given by RowSink::InsertRow under the store's lock: a decoder never
//       counts rows itself.
//   (3) The record span is valid during the call only; a payload handed to InsertRow is copied
//       into the store before InsertRow returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tracelens/capture/store/log_row_info.h"

namespace qn {

// What the decoder may do with the current store file.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // Gives the row the next IndexId (written into row.IndexId) and inserts it with `payload`
  // (NULL when empty). Returns the IndexId, or -1 when no store file takes rows: the row then
  // takes no number.
  virtual int InsertRow(LogRowInfo& row, std::span<const std::uint8_t> payload) = 0;
  // Inserts `index_id` into miniLog (mini mode only). False when no store file takes it.
  virtual bool InsertMiniRow(int index_id) = 0;
  // Reduced decode-library mode: the store keeps the miniLog index.
  virtual bool MiniMode() const = 0;
  // A store rebuild runs: nothing is dispatched and no mini index is written for records.
  virtual bool Rebuilding() const = 0;
  // The folder of the current capture (memory-dump files go there).
  virtual std::string CaptureDir() const = 0;
};

// A row of the store's own (class 11) with `text`, stamped with the PC's date and time now.
LogRowInfo OwnRowNow(const std::string& text);

struct DecodeVerdict {
  bool dispatch = false;  // push the (rewritten) record to the dispatch queue
};

class RecordDecoder {
 public:
  virtual ~RecordDecoder() = default;
  // `record` is one whole DiagItem as taken from the queue, writable.
  virtual DecodeVerdict DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) = 0;
  // A new capture starts: per-capture decoding state (sequence counters) starts afresh.
  virtual void OnNewCapture() = 0;
  // A new store file was created and takes rows: the decoder may write its first own rows.
  virtual void OnStoreCreated(RowSink& sink) = 0;
  // A warning of the store's own (records it lost) as a class-11 row stamped now. This one
  // leaves the module ids and level unset; a decoder with names gives them.
  virtual void InsertWarningRow(RowSink& sink, const std::string& text);
  // The receive queue dropped records just before the next one taken (their row is written):
  // a decoder that knows where they were may move its sequence check past them.
  virtual void OnRecordsDropped(RowSink& /*sink*/) {}
};

}  // namespace qn
