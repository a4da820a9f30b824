// The device message and the trace record (DiagItem) that carries it between the trace
// server and the viewer. All multi-byte fields are little-endian.
//
// DeviceMessage (L + 6 bytes):
//   offset size field
//   0      4    SyncWord   5A A5 FE EF from the device; 0 in messages from clients and markers
//   4      2    Length (L) bytes after this field = payload length + 10
//   6      2    SqeNum     0xFFFF on marker records
//   8      4    TraceWord  record class in bits 0-3, TraceId in bits 4-31
//   12     4    TimeInfo   the modem's own time stamp
//   16     L-10 payload    layout by class (record_payloads.h)
//
// DiagItem (Length + 16 bytes):
//   0      4    IndexId    0 on the link; the store's row number once stored
//   4      4    Length     bytes of the device message behind the header
//   8      4    PCDate     packed local date (pc_time.h); 0 from the PC
//   12     4    PCTime     packed local time; 0 from the PC
//   16     ...  DeviceMessage
//
// Invariants of the parsers:
//   (1) A record is accepted only when every length field agrees with the bytes present:
//       DiagItem.Length == bytes - 16 and DeviceMessage.Length + 6 == DiagItem.Length.
//   (2) Nothing is read past the bytes handed in; parsed views point into those bytes.
//   (3) The largest record is kMaxDiagItemSize on both ends of the relay, so nothing the
//       trace server read is dropped for its size.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/byte_writer.h"

namespace qn {

inline constexpr std::size_t kDeviceMessageHeaderSize = 16;
inline constexpr std::size_t kDiagItemHeaderSize = 16;
// The trace server reads device messages of up to 4095 bytes from the device.
inline constexpr std::size_t kMaxDeviceMessageSize = 4095;
inline constexpr std::size_t kMaxDiagItemSize = kDiagItemHeaderSize + kMaxDeviceMessageSize;
inline constexpr std::size_t kMaxPayloadSize = kMaxDeviceMessageSize - kDeviceMessageHeaderSize;
static_assert(kMaxDiagItemSize == 4111);

// Length counts the bytes after the Length field: SqeNum, TraceWord, TimeInfo and payload.
inline constexpr std::uint16_t kLengthOverhead = 10;

inline constexpr std::uint8_t kSyncToPc[4] = {0x5A, 0xA5, 0xFE, 0xEF};
inline constexpr std::uint8_t kSyncToDeviceBle[4] = {0x5A, 0xA5, 0xFE, 0xEE};
inline constexpr std::uint8_t kFrameTail = 0xFA;

// Markers are recognised by these two values whatever their class.
inline constexpr std::uint16_t kMarkerSqeNum = 0xFFFF;
inline constexpr std::uint32_t kMarkerTimeInfo = 0x0000FFFF;

enum class RecordStatus {
  kOk,
  kShort,            // fewer bytes than a header
  kTooLong,          // more than kMaxDiagItemSize (or kMaxDeviceMessageSize) bytes
  kLengthMismatch,   // a length field disagrees with the bytes present
  kFieldPastEnd,     // a payload length field points past the record's end
  kFieldOutOfRange,  // a payload field holds a value its layout forbids
};
inline constexpr std::size_t kRecordStatusCount = 6;

std::string_view RecordStatusName(RecordStatus status);

// A parsed device message; `payload` points into the parsed bytes.
struct DeviceMessage {
  std::uint32_t SyncWord = 0;  // the four sync bytes read little-endian
  std::uint16_t Length = 0;
  std::uint16_t SqeNum = 0;
  std::uint32_t TraceWord = 0;
  std::uint32_t TimeInfo = 0;
  std::span<const std::uint8_t> payload;

  std::uint8_t RecordClass() const { return TraceWord & 0xF; }
  std::uint32_t TraceId() const { return TraceWord >> 4; }
};

struct DiagItemHeader {
  std::uint32_t IndexId = 0;
  std::uint32_t Length = 0;
  std::uint32_t PCDate = 0;
  std::uint32_t PCTime = 0;
};

struct DiagItem {
  DiagItemHeader header;
  DeviceMessage message;
  std::span<const std::uint8_t> message_bytes;  // the whole device message
};

RecordStatus ParseDeviceMessage(std::span<const std::uint8_t> bytes, DeviceMessage& out);
RecordStatus ParseDiagItem(std::span<const std::uint8_t> bytes, DiagItem& out);

bool IsMarkerRecord(const DeviceMessage& message);

// XOR of `bytes`: the check byte of a device frame, taken from the first sync byte on.
std::uint8_t XorCheck(std::span<const std::uint8_t> bytes);

std::uint32_t MakeTraceWord(std::uint8_t record_class, std::uint32_t trace_id);

// The fields a builder takes; lengths are derived from the payload.
struct DeviceMessageFields {
  std::uint32_t SyncWord = 0;  // little-endian value of the sync bytes, 0 from clients
  std::uint16_t SqeNum = 0;
  std::uint32_t TraceWord = 0;
  std::uint32_t TimeInfo = 0;
};

// Payloads longer than kMaxPayloadSize are the caller's error: the builders cut nothing
// and return an empty vector instead.
Bytes BuildDeviceMessage(const DeviceMessageFields& fields, std::span<const std::uint8_t> payload);
// Header stamped with `index_id`, `pc_date`, `pc_time`, Length from `message`.
Bytes BuildDiagItem(std::span<const std::uint8_t> message, std::uint32_t pc_date = 0,
                    std::uint32_t pc_time = 0, std::uint32_t index_id = 0);

// Parses records and counts every rejection by reason, for the status page and the
// application log. Safe to share between threads.
class DiagItemReader {
 public:
  RecordStatus Read(std::span<const std::uint8_t> bytes, DiagItem& out);
  // Counts a payload verdict of a record that Read accepted (kOk is not counted); returns it.
  RecordStatus Note(RecordStatus status);
  std::uint64_t Rejected(RecordStatus reason) const;
  std::uint64_t TotalRejected() const;

 private:
  std::atomic<std::uint64_t> rejected_[kRecordStatusCount] = {};
};

}  // namespace qn
