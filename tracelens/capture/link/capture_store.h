// CaptureStore: what the trace link and the work object ask of the log store that writes the
// received records and keeps the capture's files. The program's implementation is
// LogCaptureStore (CLogStore with record decoding and store maintenance).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tracelens/capture/core/gap_ledger.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/store/store_maintenance.h"

namespace qn {

class CaptureStore {
 public:
  virtual ~CaptureStore() = default;
  // Where the store puts decoded records that the control thread must see.
  virtual void SetDispatchQueue(MsgQueue* queue) = 0;
  // Where the store's sequence gaps go; emptied at each Start.
  virtual void SetGapLedger(GapLedger* gaps) = 0;
  // Starts the writer on `recv_queue` in a new capture named `name`; false when it cannot.
  virtual bool Start(MsgQueue* recv_queue, const std::string& name) = 0;
  // Starts the writer on `source` for a store rebuild (nothing is dispatched).
  virtual bool StartRebuild(MsgQueue* source) = 0;
  // Drains what the writer can take within its bound, stops and joins the writer.
  virtual void Stop() = 0;
  // Bytes of the current store file, as last measured.
  virtual std::uint64_t CurrentFileSize() const = 0;
  // Losses of the current capture: records the receive queue dropped when it was full, and
  // rows that could not be stored.
  virtual std::uint64_t RecordsLostQueueFull() const = 0;
  virtual std::uint64_t RowsNotStored() const = 0;

  // The modem's version does not yet match the loaded string-log formats.
  virtual void SetVersionUnconfirmed(bool on) = 0;
  // The version text of the modem's last report; each new store file notes it first.
  virtual void SetUeVersion(const std::string& version) = 0;

  // Discards the current capture and starts a new one. False when nothing was switched.
  virtual bool RenewFile() = 0;
  // Moves the capture's files into `target`; with `renew` capturing goes on in a new one.
  virtual SaveResult SaveAsData(const std::filesystem::path& target, bool renew) = 0;
  // Closes the current store file for good and discards the capture.
  virtual void CloseStore() = 0;
  // A capture whose store file is still open: saved or closed, it is finished with.
  virtual bool HasOpenCapture() const = 0;
  // Writes the last record taken as hex text into base_path + "_srcData.qn" (see CLogStore).
  virtual std::string DumpPendingRawData(const std::string& base_path) const = 0;
};

}  // namespace qn
