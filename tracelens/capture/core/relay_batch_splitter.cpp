/*
 * Reassembles a byte stream that arrives in arbitrary pieces and hands out one checked record per
 * call. Received bytes are appended at end_ by WritableTail and Commit, or by Feed, and Next
 * consumes them from begin_. batch_left_ tells Next what it is looking at: zero means a batch
 * header comes next, anything else a record of the current batch. skip_left_ carries the
 * unreceived rest of a rejected record over to later calls.
 */
#include "tracelens/capture/core/relay_batch_splitter.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

// Room for a few batches of the largest size, so one recv of 64 KiB always fits.
constexpr std::size_t kInitialBuffer = 256 * 1024;

constexpr std::string_view kRejectNames[kRelayRejectCount] = {
    "batch ends inside a record header", "record shorter than a device message head",
    "record longer than 4111 bytes", "record runs past its batch",
    "device message length disagrees with the record length"};

}  // namespace

std::string_view RelayRejectName(RelayReject reason) {
  return kRejectNames[static_cast<std::size_t>(reason)];
}

RelayBatchSplitter::RelayBatchSplitter() : buffer_(kInitialBuffer) {}

// The span may be longer than asked for, and the next call may move or reallocate the bytes under
// it, so write and Commit first. With begin_ 200000, end_ 262000 and 65536 wanted, 144 bytes are
// free; moving the 62000 unread ones frees 200144 and nothing grows.
std::span<std::uint8_t> RelayBatchSplitter::WritableTail(std::size_t min_bytes) {
  if (buffer_.size() - end_ < min_bytes) {
    // Move the unread bytes to the front before growing: records are short, so this keeps
    // the buffer near its initial size.
    std::memmove(buffer_.data(), buffer_.data() + begin_, Buffered());
    end_ -= begin_;
    begin_ = 0;
    if (buffer_.size() - end_ < min_bytes) buffer_.resize(end_ + min_bytes);
  }
  return {buffer_.data() + end_, buffer_.size() - end_};
}

void RelayBatchSplitter::Commit(std::size_t bytes) {
  end_ += std::min(bytes, buffer_.size() - end_);
}

void RelayBatchSplitter::Feed(std::span<const std::uint8_t> bytes) {
  auto tail = WritableTail(bytes.size());
  // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!bytes.empty()) std::memcpy(tail.data(), bytes.data(), bytes.size());
  Commit(bytes.size());
}

// The reject counts are kept, so they run on across connections.
void RelayBatchSplitter::Reset() {
  begin_ = end_ = 0;
  batch_left_ = skip_left_ = 0;
  failed_ = false;
}

void RelayBatchSplitter::Skip(std::size_t bytes) {
  const std::size_t now = std::min(bytes, Buffered());
  begin_ += now;
  skip_left_ = bytes - now;
}

// The whole skip is charged to batch_left_ at once, received or not, so it must not exceed
// batch_left_ or the unsigned count wraps.
void RelayBatchSplitter::Reject(RelayReject reason, std::size_t skip) {
  rejected_[static_cast<std::size_t>(reason)].fetch_add(1, std::memory_order_relaxed);
  batch_left_ -= skip;
  Skip(skip);
}

RelayBatchSplitter::Result RelayBatchSplitter::Next(std::span<std::uint8_t> out,
                                                    std::size_t& length) {
  length = 0;
  for (;;) {
    if (failed_) return Result::kFailed;
    // Must come first: batch_left_ no longer counts these bytes, so they would be read as a
    // header.
    if (skip_left_ > 0) {
      Skip(skip_left_);
      if (skip_left_ > 0) return Result::kNeedMore;
    }
    if (begin_ == end_) begin_ = end_ = 0;  // cheap rewind while nothing is buffered

    ByteReader in(buffer_.data() + begin_, Buffered());
    if (batch_left_ == 0) {
      std::uint32_t zero = 0, byte_count = 0;
      if (!in.ReadU32(zero) || !in.ReadU32(byte_count)) return Result::kNeedMore;
      if (zero != 0 || byte_count > kMaxBatchBytes) {
        failed_ = true;
        return Result::kFailed;
      }
      begin_ += kRelayBatchHeaderSize;
      batch_left_ = byte_count;
      continue;
    }
    if (batch_left_ < kRelayRecordHeaderSize) {
      Reject(RelayReject::kBatchEndsInHeader, batch_left_);
      continue;
    }
    std::uint32_t index_id = 0, record_length = 0;
    if (!in.ReadU32(index_id) || !in.ReadU32(record_length)) return Result::kNeedMore;
    // The subtraction cannot wrap after the check above. With 50 bytes left, a Length of 40
    // exceeds 34, and all 50 are dropped to reach the next batch header.
    if (record_length > batch_left_ - kRelayRecordHeaderSize) {
      Reject(RelayReject::kPastBatch, batch_left_);
      continue;
    }
    const std::size_t record_size = kRelayRecordHeaderSize + record_length;
    if (record_length > kMaxRecordMessage) {
      Reject(RelayReject::kTooLong, record_size);
      continue;
    }
    if (Buffered() < record_size) return Result::kNeedMore;

    DiagItem item;
    const RecordStatus status =
        ParseDiagItem({buffer_.data() + begin_, record_size}, item);
    if (status != RecordStatus::kOk) {
      Reject(status == RecordStatus::kShort ? RelayReject::kTooShort
                                            : RelayReject::kMessageLength,
             record_size);
      continue;
    }
    // The record stays buffered and failed_ stays false, so a call with a larger buffer still gets
    // it.
    if (out.size() < record_size) return Result::kFailed;  // caller's buffer too small
    std::memcpy(out.data(), buffer_.data() + begin_, record_size);
    begin_ += record_size;
    batch_left_ -= record_size;
    length = record_size;
    return Result::kRecord;
  }
}

std::uint64_t RelayBatchSplitter::Rejected(RelayReject reason) const {
  return rejected_[static_cast<std::size_t>(reason)].load(std::memory_order_relaxed);
}

std::uint64_t RelayBatchSplitter::TotalRejected() const {
  std::uint64_t total = 0;
  for (const auto& count : rejected_) total += count.load(std::memory_order_relaxed);
  return total;
}

}  // namespace qn
