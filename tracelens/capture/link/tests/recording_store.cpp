/*
 * One thread pops records, numbers and appends them under the mutex that Rows and RowCount also
 * take; rows survive Stop, so numbering continues after a restart.
 */
#include "tracelens/capture/link/tests/recording_store.h"

namespace qn::test {

bool RecordingStore::Start(MsgQueue* recv_queue, const std::string& name) {
  // Joins any earlier writer, since assigning to a joinable std::thread terminates the program.
  Stop();
  recv_ = recv_queue;
  name_ = name;
  running_.store(true);
  writer_ = std::thread([this] { WriterLoop(); });
  return true;
}

void RecordingStore::Stop() {
  running_.store(false);
  if (writer_.joinable()) writer_.join();
}

void RecordingStore::WriterLoop() {
  Bytes buffer(kMaxDiagItemSize);
  for (;;) {
    // Read before Pop: were it read after an empty Pop, a record pushed between that timeout and
    // Stop would stay unread.
    const bool last_round = !running_.load();
    const std::size_t length = recv_->Pop(buffer, std::chrono::milliseconds(10));
    if (length == 0) {
      if (last_round) return;  // drained after Stop
      continue;
    }
    Bytes record(buffer.begin(), buffer.begin() + length);
    std::uint32_t index_id = 0;
    {
      std::lock_guard lock(mutex_);
      index_id = static_cast<std::uint32_t>(rows_.size() + 1);
      PatchLe<std::uint32_t>(record, 0, index_id);
      rows_.push_back(record);
    }
    // The low four bits of byte 24, so 0x17 gives 7; shorter records count as class 0 and are only
    // stored.
    const std::uint8_t record_class = length > 24 ? record[24] & 0xF : 0;
    if (dispatch_ && (record_class == 7 || record_class == 9)) dispatch_->Push(record);
  }
}

std::vector<Bytes> RecordingStore::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

std::size_t RecordingStore::RowCount() const {
  std::lock_guard lock(mutex_);
  return rows_.size();
}

}  // namespace qn::test
