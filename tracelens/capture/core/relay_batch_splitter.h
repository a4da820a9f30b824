// RelayBatchSplitter: cuts the trace server's batch stream into single trace records. The
// viewer's link and the trace server's own test client both read the stream through it.
//
// Server -> client stream (all integers little-endian), repeated:
//   offset size  field
//   0      4     u32 0
//   4      4     u32 ByteCount: bytes of trace records that follow
//   8      BC    whole records back to back, each a 16-byte header (IndexId, Length, PCDate,
//                PCTime) and a device message of Length bytes
// The device message starts with its sync word (4 bytes) and its own u16 Length, which
// counts the bytes after that field: the record's Length minus 6.
//
// Invariants:
//   (1) A record is handed out only when every length field agrees with the bytes it
//       occupies: 16 <= Length <= kMaxRecordMessage, the record lies inside its batch, and
//       the device message's u16 Length + 6 == Length. Anything else is skipped and counted
//       by reason, never handed out in part or merged with its neighbour.
//   (2) Batch boundaries are trusted only as far as their header is sane (first word 0,
//       ByteCount <= kMaxBatchBytes). A header that is not sane leaves no way to find the next
//       record in the stream: the splitter stops for good (Failed()).
//   (3) Bytes may arrive in pieces of any size; a record split across reads is reassembled.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tracelens/capture/core/trace_record.h"

namespace qn {

inline constexpr std::size_t kRelayBatchHeaderSize = 8;
inline constexpr std::size_t kRelayRecordHeaderSize = kDiagItemHeaderSize;
// The trace server reads device messages of up to 4095 bytes and relays them whole.
inline constexpr std::size_t kMaxRecordMessage = kMaxDeviceMessageSize;
inline constexpr std::size_t kMaxRelayRecord = kMaxDiagItemSize;
// The server builds each batch in a buffer of this size, its header included.
inline constexpr std::size_t kRelayBatchBufferSize = 40960;
inline constexpr std::size_t kMaxBatchBytes = kRelayBatchBufferSize - kRelayBatchHeaderSize;

enum class RelayReject : int {
  kBatchEndsInHeader = 0,  // fewer than 16 bytes of the batch left for a record header
  kTooShort,               // Length below the device message head
  kTooLong,                // Length above kMaxRecordMessage
  kPastBatch,              // the record runs past the end of its batch
  kMessageLength,          // the device message's own Length disagrees with the record's
};
inline constexpr std::size_t kRelayRejectCount = 5;

std::string_view RelayRejectName(RelayReject reason);

class RelayBatchSplitter {
 public:
  enum class Result { kRecord, kNeedMore, kFailed };

  RelayBatchSplitter();

  // Room for at least `min_bytes` received bytes; write into it and call Commit.
  std::span<std::uint8_t> WritableTail(std::size_t min_bytes);
  void Commit(std::size_t bytes);
  // Appends received bytes (WritableTail + Commit in one step).
  void Feed(std::span<const std::uint8_t> bytes);

  // Copies the next whole record into `out` (which must hold kMaxRelayRecord bytes) and sets
  // `length`. kNeedMore when no whole record is buffered yet; kFailed once the stream broke
  // invariant (2), or when `out` is smaller than the record (a caller error).
  Result Next(std::span<std::uint8_t> out, std::size_t& length);

  // Forgets buffered bytes and the stream position (a new connection).
  void Reset();

  bool Failed() const { return failed_; }
  std::uint64_t Rejected(RelayReject reason) const;
  std::uint64_t TotalRejected() const;

 private:
  std::size_t Buffered() const { return end_ - begin_; }
  void Skip(std::size_t bytes);
  void Reject(RelayReject reason, std::size_t skip);

  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;       // first unread byte
  std::size_t end_ = 0;         // one past the last received byte
  std::size_t batch_left_ = 0;  // bytes of the current batch not yet consumed
  std::size_t skip_left_ = 0;   // bytes of a rejected record still to be thrown away
  bool failed_ = false;
  // Read by other threads for the status page; written by the receiving thread only.
  std::array<std::atomic<std::uint64_t>, kRelayRejectCount> rejected_{};
};

}  // namespace qn
