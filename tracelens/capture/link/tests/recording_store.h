// RecordingStore: a CaptureStore for the link's tests. Its writer thread numbers every record
// it takes from the receive queue (IndexId 1, 2, 3 ...), keeps it, and dispatches records of
// classes 7 and 9 as the log store does. Stop drains the receive queue before it joins.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/byte_writer.h"
#include "tracelens/capture/link/capture_store.h"

namespace qn::test {

class RecordingStore final : public CaptureStore {
 public:
  ~RecordingStore() override { Stop(); }
  void SetDispatchQueue(MsgQueue* queue) override { dispatch_ = queue; }
  bool Start(MsgQueue* recv_queue, const std::string& name) override;
  bool StartRebuild(MsgQueue*) override { return false; }
  void Stop() override;
  std::uint64_t CurrentFileSize() const override { return 0; }
  void SetVersionUnconfirmed(bool on) override { unconfirmed_.store(on); }

  std::vector<Bytes> Rows() const;
  std::size_t RowCount() const;
  bool Unconfirmed() const { return unconfirmed_.load(); }
  std::string Name() const { return name_; }

 private:
  void WriterLoop();

  MsgQueue* dispatch_ = nullptr;
  MsgQueue* recv_ = nullptr;
  std::string name_;
  std::atomic<bool> running_{false};
  std::atomic<bool> unconfirmed_{false};
  std::thread writer_;
  mutable std::mutex mutex_;  // guards rows_
  std::vector<Bytes> rows_;
};

}  // namespace qn::test
