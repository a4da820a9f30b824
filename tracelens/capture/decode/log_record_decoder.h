// LogRecordDecoder: the log store's record decoding. Each trace record becomes at most one
// log row (text, level, modules, TraceId and the payload bytes kept), plus the store's own
// rows about sequence gaps and memory dumps; the record itself is rewritten for dispatch.
//
// Per record, in this order:
//   1. A record whose length fields disagree with its bytes is counted and makes only an own
//      row (class 11, WARN_LOG) kMalformedContent that keeps the record's bytes.
//   2. A marker record (SqeNum 0xFFFF, TimeInfo 0x0000FFFF) is dispatched as it is: no row,
//      no sequence check, no rewrite.
//   3. The class decoder fills the row:
//        1  string log, own format text     4  primitive           7, 9  reports, AT text
//        2  string log by format id         5  air message         10    memory-dump block
//      Other classes make no row. Classes 4, 5, 7 and 9 are dispatched.
//   4. The TraceWord is rewritten as class | (row TraceId & 0x0FFFFFFF) << 4, so consumers
//      see the decoder's TraceId (0x50000 + kind for air messages).
//   5. The row takes its IndexId from the sink, which is written into the record; in mini
//      mode, outside a rebuild, rows the reduced views may show go into miniLog.
//   6. The sequence number is checked on its stream (not for memory-dump blocks).
//
// Invariants:
//   (1) Nothing is read outside the record: every length field is checked against the bytes
//       present first. A record whose fields point past its payload is stored with Content
//       kMalformedContent and its payload as received, is not dispatched, and is counted by
//       reason.
//   (2) Device and format-file text never reaches printf as a format (FormatStringLog).
//   (3) Text is stored as the modem sent it (quotes included), made valid UTF-8.
//   (4) The decoder numbers no rows itself: the sink does (RowSink).
// Steps 1 to 3 (reading the record and naming it) fill a frame (PrepareFrame); memory-dump
// state, the rewrite, the rows and the sequence check follow from it (FinishFrame).
// Threads: DecodeFrame, OnNewCapture and OnStoreCreated run on the store's writer thread;
// SetUeVersion may be called from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "tracelens/capture/core/gap_ledger.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/decode/dump_recorder.h"
#include "tracelens/capture/decode/nas_names.h"
#include "tracelens/capture/decode/sigunpack_binding.h"
#include "tracelens/capture/store/record_decoder.h"

namespace qn {

class CAppConfig;

inline constexpr std::string_view kMalformedContent = "malformed record";
inline constexpr std::string_view kMessageLenError = "message len error";
inline constexpr std::string_view kUnknownNasMessage = "unkonwn nas message";
inline constexpr std::string_view kDumpWithoutStart = "No Rev First Dump Data Start";
inline constexpr std::string_view kDumpStartSuffix = " Memory Dump Data Start";
inline constexpr std::string_view kDumpStop = "Memory Dump Data Stop";
inline constexpr std::string_view kDumpIncomplete = "previous dump incomplete";
// Stands in for the stop row when the dump's file could not be written; the reason follows.
inline constexpr std::string_view kDumpNotWritten = "Memory Dump Data Stop, file not written: ";
// Follows the stop row's text when the dump was cut at the recorder's limit; then the bytes kept.
inline constexpr std::string_view kDumpCutAt = ", cut at ";

// The shared services a decoder names records with.
struct RecordDecodeServices {
  CDecodeDict& dict;
  CSigunpackBinding& binding;
  const CNasNames& nas;
  DumpRecorder* recorder = nullptr;  // null: dump blocks are only noted in rows
  CAppConfig* config = nullptr;      // gets m_bStoreDirty set; may be null
};

class LogRecordDecoder final : public RecordDecoder {
 public:
  explicit LogRecordDecoder(const RecordDecodeServices& services);
  ~LogRecordDecoder() override;

  DecodeVerdict DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) override;
  // The sequence streams and the count of records missing start afresh.
  void OnNewCapture() override;
  // Writes the modem's version text, when known, as the new file's first own row.
  void OnStoreCreated(RowSink& sink) override;
  // An own row at WARN_LOG from PCTOOL.
  void InsertWarningRow(RowSink& sink, const std::string& text) override;
  // Walks the sequence check through the runs of numbers the receive queue dropped (noted in
  // the gap ledger's ReceiveQueuePlaces) as if they had come: a drop of any size is then no
  // gap, while numbers missing between its runs, or between it and the record before, are.
  void OnRecordsDropped(RowSink& sink) override;

  // The version text of the modem's last version report.
  void SetUeVersion(std::string version);

  // Gap check of one sequence stream (0: main, 1: second stream of class-1 logs). The
  // difference is taken modulo 65536; a step back (or a repeat) cannot be measured. Each gap
  // goes to the capture's gap ledger, which sets it against the drops at its place; the row
  // tells what no drop known by then explains.
  void CheckSequence(RowSink& sink, int stream, int sqeNum);
  // The capture's gap ledger (null: gaps are counted whole). Set before the writer starts.
  void SetGapLedger(GapLedger* gaps) { gaps_ = gaps; }
  // A row of the store's own (class 11) at `level`, with `payload` stored.
  void InsertOwnRow(RowSink& sink, const std::string& text, int level,
                    std::span<const std::uint8_t> payload = {});

  // Records of this capture missing by their sequence numbers: the sum of the gaps noted.
  // Records the sequence gaps missed since the count was last reset. The count runs across the
  // new files and the retries of one capture, as the store's own loss counts do.
  std::uint64_t RecordsMissing() const { return records_missing_.load(); }
  void ResetRecordsMissing() { records_missing_ = 0; }
  // Records counted as malformed: whole records (length fields) and payload faults.
  std::uint64_t Malformed() const { return reader_.TotalRejected(); }
  std::uint64_t Malformed(RecordStatus reason) const { return reader_.Rejected(reason); }

 private:
  struct Frame;

  // Reads and names the record into `frame`.
  void PrepareFrame(std::span<const std::uint8_t> record, Frame& frame);
  // Inserts the frame's rows and rewrites the record.
  DecodeVerdict FinishFrame(std::span<std::uint8_t> record, Frame& frame, RowSink& sink);

  RecordStatus DecodeStringLog(std::span<const std::uint8_t> payload, Frame& frame);
  RecordStatus DecodeFormatLog(std::span<const std::uint8_t> payload, Frame& frame);
  RecordStatus DecodePrimitive(std::span<const std::uint8_t> payload, Frame& frame);
  RecordStatus DecodeAirMsg(std::span<const std::uint8_t> payload, Frame& frame);
  RecordStatus DecodeReport(const DeviceMessage& message, Frame& frame);
  void DecodeMemoryDump(const MemoryDumpPayload& dump, RowSink& sink);
  void StartDump(std::span<const std::uint8_t> body, RowSink& sink);
  void NoteGap(RowSink& sink, int stream, int last, int sqeNum, int step);

  RecordDecodeServices services_;
  DiagItemReader reader_;
  std::array<int, 2> m_lastSeq{-1, -1};
  GapLedger* gaps_ = nullptr;
  std::atomic<std::uint64_t> records_missing_{0};  // written by the writer thread only
  bool m_bDumping = false;
  int last_dump_block_ = 0;
  bool last_dump_block_valid_ = false;  // a block of the open dump arrived

  // The record being decoded; keeps its row text's capacity from record to record.
  std::unique_ptr<Frame> frame_;

  std::mutex ue_version_mutex_;  // guards ue_version_
  std::string ue_version_;
};

}  // namespace qn
