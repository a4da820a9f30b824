// CaptureStore: what the trace link asks of the log store that writes the received records.
// The program's implementation forwards to CLogStore; tests use a store of their own.
#pragma once

#include <cstdint>
#include <string>

#include "tracelens/capture/core/msg_queue.h"

namespace qn {

class CaptureStore {
 public:
  virtual ~CaptureStore() = default;
  // Where the store puts decoded records that the control thread must see.
  virtual void SetDispatchQueue(MsgQueue* queue) = 0;
  // Starts the writer on `recv_queue` in a new capture named `name`; false when it cannot.
  virtual bool Start(MsgQueue* recv_queue, const std::string& name) = 0;
  // Starts the writer on `source` for a store rebuild (nothing is dispatched).
  virtual bool StartRebuild(MsgQueue* source) = 0;
  // Drains what the writer can take within its bound, stops and joins the writer.
  virtual void Stop() = 0;
  // Bytes of the current store file, as last measured.
  virtual std::uint64_t CurrentFileSize() const = 0;
  // The modem's version does not yet match the loaded string-log formats.
  virtual void SetVersionUnconfirmed(bool on) = 0;
};

}  // namespace qn
