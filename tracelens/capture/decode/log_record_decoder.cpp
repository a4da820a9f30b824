#include "tracelens/capture/decode/log_record_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/display_text.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/decode/string_log_format.h"

namespace qn {
namespace {

// Offsets inside a whole record (DiagItem header, then the device message).
constexpr std::size_t kIndexIdOffset = 0;
constexpr std::size_t kTraceWordOffset = 16 + 8;

constexpr std::uint32_t kTraceIdMask = 0x0FFFFFFF;
constexpr int kInvalidArgLen = 128;  // class-1 ArgLen from which the text is left empty
constexpr int kSeqMask = 0xFFFF;     // sequence numbers are 16 bits
constexpr int kSeqUnchecked = 0xFFFF;
constexpr int kSeqHalfRange = 0x8000;  // a larger step forward is a step back

void PatchU32(std::span<std::uint8_t> record, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) record[offset + i] = std::uint8_t(value >> (8 * i));
}

std::string_view AsText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes up to the first NUL, or all of them.
std::string_view UpToNul(ByteSpan bytes) {
  const std::string_view text = AsText(bytes);
  return text.substr(0, strnlen(text.data(), text.size()));
}

// Device text kept as it is when it is UTF-8, else decoded (DisplayText) in its place.
void MakeDisplayText(std::string& text) {
  if (!IsValidUtf8(text)) text = DisplayText(text);
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

// One record as PrepareFrame leaves it for FinishFrame.
struct LogRecordDecoder::Frame {
  RecordStatus read = RecordStatus::kOk;  // the record's length fields
  DiagItem item;
  bool marker = false;
  LogRowInfo row;
  ByteSpan payload;  // bytes stored with the row
  bool makes_row = false;
  bool dispatch = false;
  bool keep_in_mini = true;
  bool check_sequence = true;
  int stream = 0;
  bool dump_block = false;  // a readable memory-dump block, in `dump`
  MemoryDumpPayload dump;

  // As a new frame, but the row text keeps its capacity.
  void Reset() {
    std::string text = std::move(row.Content);
    text.clear();
    *this = Frame{};
    row.Content = std::move(text);
  }
};

LogRecordDecoder::LogRecordDecoder(const RecordDecodeServices& services)
    : services_(services), frame_(std::make_unique<Frame>()) {}

LogRecordDecoder::~LogRecordDecoder() = default;

DecodeVerdict LogRecordDecoder::DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) {
  PrepareFrame(record, *frame_);
  return FinishFrame(record, *frame_, sink);
}

void LogRecordDecoder::PrepareFrame(std::span<const std::uint8_t> record, Frame& frame) {
  frame.Reset();
  frame.read = reader_.Read(record, frame.item);
  if (frame.read != RecordStatus::kOk) return;
  const DeviceMessage& message = frame.item.message;
  frame.marker = IsMarkerRecord(message);
  if (frame.marker) return;

  const std::uint8_t record_class = message.RecordClass();
  frame.row.RecordClass = record_class;
  frame.row.TraceId = static_cast<int>(message.TraceId());
  frame.row.SqeNum = message.SqeNum;
  frame.row.TimeInfo = message.TimeInfo;
  frame.row.PCDate = frame.item.header.PCDate;
  frame.row.PCTime = frame.item.header.PCTime;

  const LogRowInfo received = frame.row;
  RecordStatus status = RecordStatus::kOk;
  switch (record_class) {
    case kClassStringLog:
      status = DecodeStringLog(message.payload, frame);
      break;
    case kClassFormatLog:
      status = DecodeFormatLog(message.payload, frame);
      break;
    case kClassPrimitive:
      status = DecodePrimitive(message.payload, frame);
      break;
    case kClassProtocol:
      status = DecodeAirMsg(message.payload, frame);
      break;
    case kClassSystemAppCnf:
    case kClassSubSystemCnf:
      status = DecodeReport(message, frame);
      break;
    case kClassMemoryDump:
      frame.check_sequence = false;
      status = ParseMemoryDumpPayload(message.payload, frame.dump);
      frame.dump_block = status == RecordStatus::kOk;
      break;
    default:
      break;
  }
  if (status != RecordStatus::kOk) {
    reader_.Note(status);
    frame.row = received;  // a malformed row keeps what the record's header says
    frame.row.Content = kMalformedContent;
    frame.payload = message.payload;  // and the payload as it came, for the hex view
    frame.dispatch = false;
  }
}

DecodeVerdict LogRecordDecoder::FinishFrame(std::span<std::uint8_t> record, Frame& frame,
                                            RowSink& sink) {
  if (frame.read != RecordStatus::kOk) {
    // Its fields cannot be trusted, but its bytes are kept for whoever looks into it.
    InsertOwnRow(sink, std::string(kMalformedContent), services_.dict.LevId("WARN_LOG"),
                 record.first(std::min(record.size(), kMaxDiagItemSize)));
    return {};
  }
  if (frame.marker) return {.dispatch = true};
  if (frame.dump_block) DecodeMemoryDump(frame.dump, sink);
  if (services_.config) services_.config->m_bStoreDirty = 1;

  PatchU32(record, kTraceWordOffset,
           (static_cast<std::uint32_t>(frame.row.TraceId) & kTraceIdMask) << 4 |
               frame.item.message.RecordClass());
  if (frame.makes_row) {
    const int index_id = sink.InsertRow(frame.row, frame.payload);
    if (index_id > 0) {
      PatchU32(record, kIndexIdOffset, static_cast<std::uint32_t>(index_id));
      if (frame.keep_in_mini && sink.MiniMode() && !sink.Rebuilding()) {
        sink.InsertMiniRow(index_id);
      }
    }
  }
  if (frame.check_sequence) CheckSequence(sink, frame.stream, frame.item.message.SqeNum);
  return {.dispatch = frame.dispatch};
}

// Class 1: 0 SrcId | 1 LogLev | 2 ArgLen | 3 LogFlags | 4 TotalLen u16 | 8 args | format.
RecordStatus LogRecordDecoder::DecodeStringLog(ByteSpan payload, Frame& frame) {
  frame.makes_row = true;
  ByteReader in(payload);
  std::uint8_t src_id = 0, log_lev = 0, arg_len = 0, log_flags = 0;
  std::uint16_t total_len = 0;
  if (!in.ReadU8(src_id) || !in.ReadU8(log_lev) || !in.ReadU8(arg_len) || !in.ReadU8(log_flags) ||
      !in.ReadU16(total_len)) {
    return RecordStatus::kShort;
  }
  const CDecodeDict::RowIds ids = services_.dict.GetRowIds();
  frame.row.SrcId = src_id;
  frame.row.LogLev = log_lev;
  frame.row.DstId = ids.pctool;
  frame.row.TraceId = -1;
  if (arg_len >= kInvalidArgLen) return RecordStatus::kOk;  // stored without text
  if (log_flags == 1 && src_id >= ids.wireshark_m3) frame.stream = 1;
  if (int{total_len} - arg_len >= int(kMaxFormatText)) {
    frame.row.Content = kMessageLenError;
    return RecordStatus::kOk;
  }
  StringLogPayload log;
  if (const RecordStatus status = ParseStringLogPayload(payload, log);
      status != RecordStatus::kOk) {
    return status;
  }
  if (log.ArgLen == 0) {
    frame.row.Content.assign(log.format_text);
  } else {
    FormatStringLogInto(log.format_text, log.args, frame.row.Content);
  }
  MakeDisplayText(frame.row.Content);
  return RecordStatus::kOk;
}

// Class 2: 0 SrcId | 1 LogLev | 4 FormatId u16 | 6 ArgLen u16 | 8 args. ArgLen is clamped to
// the bytes present: a conversion whose slot lies beyond them makes the format error text.
RecordStatus LogRecordDecoder::DecodeFormatLog(ByteSpan payload, Frame& frame) {
  frame.makes_row = true;
  ByteReader in(payload);
  std::uint8_t src_id = 0, log_lev = 0;
  std::uint16_t format_id = 0, arg_len = 0;
  if (!in.ReadU8(src_id) || !in.ReadU8(log_lev) || !in.Skip(2) || !in.ReadU16(format_id) ||
      !in.ReadU16(arg_len)) {
    return RecordStatus::kShort;
  }
  const CDecodeDict& dict = services_.dict;
  frame.row.SrcId = src_id;
  frame.row.LogLev = log_lev;
  frame.row.DstId = dict.GetRowIds().pctool;
  frame.row.TraceId = format_id;
  const ByteSpan args = in.Rest().first(std::min<std::size_t>(arg_len, in.Remaining()));
  dict.FormatLog(format_id, args, frame.row.Content);
  MakeDisplayText(frame.row.Content);
  frame.keep_in_mini = !frame.row.Content.empty();
  return RecordStatus::kOk;
}

RecordStatus LogRecordDecoder::DecodePrimitive(ByteSpan payload, Frame& frame) {
  frame.makes_row = true;
  PrimitivePayload primitive;
  if (const RecordStatus status = ParsePrimitivePayload(payload, primitive);
      status != RecordStatus::kOk) {
    return status;
  }
  // Names are looked up, and unknown pairs shown, by the ids as sent; only the TraceId takes
  // their low bytes.
  const int module = static_cast<int>(primitive.ModuleId);
  const int prim = static_cast<int>(primitive.PrimId);
  frame.row.SrcId = primitive.SrcId;
  frame.row.DstId = primitive.DstId;
  frame.row.LogLev = 0;
  frame.row.TraceId = static_cast<int>(PrimitiveTraceId(primitive.ModuleId, primitive.PrimId));
  services_.dict.PrimitiveName(module, prim, frame.row.Content);
  frame.payload = payload.first(12 + std::size_t{primitive.DataLen});
  // Only the mini index asks: a primitive without a name stays out of it.
  frame.keep_in_mini = services_.dict.HasPrimitive(module, prim);
  frame.dispatch = true;
  return RecordStatus::kOk;
}

// Kinds 0 and 2 are named by the signalling decoder (its second family for kind 2), kind 1
// by the NAS codec's message index. Other kinds keep the received TraceId and no payload.
RecordStatus LogRecordDecoder::DecodeAirMsg(ByteSpan payload, Frame& frame) {
  frame.makes_row = true;
  frame.dispatch = true;
  if (payload.empty()) return RecordStatus::kShort;
  const std::uint8_t kind = payload[0];
  if (kind > 2) return RecordStatus::kOk;

  AirMsgPayload air;
  if (const RecordStatus status = ParseAirMsgPayload(payload, air); status != RecordStatus::kOk) {
    return status;
  }
  const CDecodeDict::RowIds ids = services_.dict.GetRowIds();
  frame.row.SrcId = ids.layer2;
  frame.row.DstId = ids.pctool;
  frame.row.LogLev = -1;
  frame.row.TraceId = static_cast<int>(AirMsgTraceId(kind, 0));
  const int length = static_cast<int>(air.message.size());
  switch (kind) {
    case 0:
      frame.row.Content = services_.binding.GetRRCMsgType(air.ucPdu, air.message.data(), length);
      break;
    case 1: {
      int msg_index = -1;
      const unsigned char result =
          services_.nas.Decode(air.message.data(), nullptr, length, &msg_index, air.ucPdu, 1);
      if (result == kNasDecoded) {
        frame.row.Content.assign(services_.nas.NasMsgName(msg_index, air.ucPdu));
      } else {
        frame.row.Content.assign(kUnknownNasMessage);
      }
      break;
    }
    default:
      frame.row.Content = services_.binding.GetRRCMsgTypePer(air.ucPdu, air.message.data(), length);
      break;
  }
  frame.payload = payload.first(4 + std::size_t{air.usLen});
  return RecordStatus::kOk;
}

// Classes 7 and 9: the report's name, or for AT text (TraceIds 101, 150) the text itself.
// The row keeps BodyLen + 4 payload bytes, AT text included (where offset 2 holds AtFlags).
RecordStatus LogRecordDecoder::DecodeReport(const DeviceMessage& message, Frame& frame) {
  frame.makes_row = true;
  frame.dispatch = true;
  const ByteSpan payload = message.payload;
  const CDecodeDict& dict = services_.dict;
  const CDecodeDict::RowIds ids = dict.GetRowIds();
  const std::uint32_t trace_id = message.TraceId();
  frame.row.DstId = ids.pctool;
  if (trace_id == AT_TEXT_UE || trace_id == AT_TEXT_BLE) {
    ByteReader in(payload);
    std::uint16_t text_len = 0, body_len = 0;
    if (!in.ReadU16(text_len) || !in.ReadU16(body_len)) return RecordStatus::kShort;
    const ByteSpan text = in.Rest().first(std::min<std::size_t>(text_len, in.Remaining()));
    frame.row.Content = DisplayText(UpToNul(text));
    frame.row.SrcId = ids.atctrl_m3;
    frame.payload = payload.first(std::min(payload.size(), 4 + std::size_t{body_len}));
    return RecordStatus::kOk;
  }
  ReportPayload report;
  if (const RecordStatus status = ParseReportPayload(payload, report);
      status != RecordStatus::kOk) {
    return status;
  }
  frame.row.SrcId = report.SrcId;
  frame.row.Content = dict.GetCommandName(message.RecordClass(), static_cast<int>(trace_id));
  frame.payload = payload.first(4 + std::size_t{report.BodyLen});
  return RecordStatus::kOk;
}

// Class 10. Blocks of one dump arrive numbered 0, 1, 2 ...; the last has bit 15 set.
void LogRecordDecoder::DecodeMemoryDump(const MemoryDumpPayload& dump, RowSink& sink) {
  const CDecodeDict& dict = services_.dict;
  const int block = dump.BlockNumber();
  if (block != 0 && !m_bDumping) {
    InsertOwnRow(sink, std::string(kDumpWithoutStart), dict.LevId("DEBUG_LOG"));
    return;
  }
  if (block == 0) {
    StartDump(dump.body, sink);
  } else if (services_.recorder) {
    services_.recorder->Append(dump.body);
  }
  if (dump.IsLastBlock()) {
    const DumpSaveResult saved = services_.recorder ? services_.recorder->Save() : DumpSaveResult{};
    if (saved.status == DumpSaveResult::Status::kFailed) {
      InsertOwnRow(sink, std::string(kDumpNotWritten) + DisplayText(saved.reason),
                   dict.LevId("WARN_LOG"));
    } else if (saved.status == DumpSaveResult::Status::kTruncated) {
      InsertOwnRow(sink,
                   std::string(kDumpStop) + std::string(kDumpCutAt) +
                       std::to_string(saved.bytes) + " bytes",
                   dict.LevId("WARN_LOG"));
    } else {
      InsertOwnRow(sink, std::string(kDumpStop), dict.LevId("DEBUG_LOG"));
    }
    m_bDumping = false;
  }
  if (block != 0 && last_dump_block_valid_ && block != last_dump_block_ + 1) {
    InsertOwnRow(sink,
                 Printf("Memory Dump Lost Data %d Items, Sequence Number From %d To %d",
                        block - last_dump_block_ - 1, last_dump_block_ + 1, block - 1),
                 dict.LevId("WARN_LOG"));
  }
  last_dump_block_ = block;
  last_dump_block_valid_ = m_bDumping;
}

// First block: the dump's name up to its NUL, then data. A dump still open lost its last
// block: its bytes are dropped rather than written into the new dump's file.
void LogRecordDecoder::StartDump(ByteSpan body, RowSink& sink) {
  const CDecodeDict& dict = services_.dict;
  if (m_bDumping) {
    if (services_.recorder) services_.recorder->Discard();
    InsertOwnRow(sink, std::string(kDumpIncomplete), dict.LevId("WARN_LOG"));
  }
  const std::string_view name = UpToNul(body);
  if (services_.recorder) {
    services_.recorder->SetTarget(name, sink.CaptureDir());
    if (name.size() < body.size()) services_.recorder->Append(body.subspan(name.size() + 1));
  }
  InsertOwnRow(sink, DisplayText(name) + std::string(kDumpStartSuffix), dict.LevId("DEBUG_LOG"));
  m_bDumping = true;
}

void LogRecordDecoder::CheckSequence(RowSink& sink, int stream, int sqeNum) {
  int& last = m_lastSeq[stream];
  if (sqeNum != 0 && last != -1 && last != kSeqUnchecked) {
    const int step = (sqeNum - last) & kSeqMask;
    if (step != 1) NoteGap(sink, stream, last, sqeNum, step);
  }
  last = sqeNum;
}

// The receive queue's drops at the gap's place are known by now and its row tells them; the
// rest is the line's, or a step too large to measure (a restart unless a drop explains it).
void LogRecordDecoder::NoteGap(RowSink& sink, int stream, int last, int sqeNum, int step) {
  const bool measured = step != 0 && step <= kSeqHalfRange;
  GapLedger::Verdict verdict{.on_line = measured ? std::uint64_t(step - 1) : 0,
                             .unmeasured = !measured};
  if (gaps_ && !sink.Rebuilding()) {
    verdict = gaps_->NoteGap(static_cast<std::uint16_t>(last + 1),
                             static_cast<std::uint16_t>(sqeNum), measured);
  }
  if (verdict.unmeasured) {
    InsertOwnRow(
        sink, Printf("cordId %d, sequence number restart, from %d to %d", stream, last, sqeNum),
        services_.dict.LevId("WARN_LOG"));
  } else if (verdict.on_line != 0) {
    records_missing_.fetch_add(verdict.on_line, std::memory_order_relaxed);
    InsertOwnRow(sink,
                 Printf("cordId %d, lost data %d items, sequence number from %d to %d", stream,
                        int(verdict.on_line), last, sqeNum),
                 services_.dict.LevId("WARN_LOG"));
  }
}

void LogRecordDecoder::OnRecordsDropped(RowSink& sink) {
  if (!gaps_) return;
  for (const SeqRun& run : gaps_->ReceiveQueuePlaces().Take()) {
    // The second stream's runs continue its last number; any other run is the main stream's.
    const bool second = m_lastSeq[1] >= 0 && ((m_lastSeq[1] + 1) & kSeqMask) == run.first;
    const int stream = second ? 1 : 0;
    CheckSequence(sink, stream, run.first);
    m_lastSeq[stream] = static_cast<int>((run.first + run.Span() - 1) & kSeqMask);
  }
}

void LogRecordDecoder::InsertOwnRow(RowSink& sink, const std::string& text, int level,
                                    ByteSpan payload) {
  LogRowInfo row = OwnRowNow(text);
  row.SrcId = services_.dict.SrcId("PCTOOL");
  row.DstId = row.SrcId;
  row.LogLev = level;
  row.SqeNum = m_lastSeq[0] + 1;
  row.TraceId = -1;
  const int index_id = sink.InsertRow(row, payload);
  if (index_id > 0 && sink.MiniMode()) sink.InsertMiniRow(index_id);
}

void LogRecordDecoder::InsertWarningRow(RowSink& sink, const std::string& text) {
  InsertOwnRow(sink, text, services_.dict.LevId("WARN_LOG"));
}

void LogRecordDecoder::OnNewCapture() { m_lastSeq = {-1, -1}; }

void LogRecordDecoder::OnStoreCreated(RowSink& sink) {
  std::string version;
  {
    std::lock_guard lock(ue_version_mutex_);
    version = ue_version_;
  }
  if (!version.empty()) InsertOwnRow(sink, DisplayText(version), services_.dict.LevId("INFO_LOG"));
}

void LogRecordDecoder::SetUeVersion(std::string version) {
  std::lock_guard lock(ue_version_mutex_);
  ue_version_ = std::move(version);
}

}  // namespace qn
