// CTraceLink: connects the viewer to the trace server and moves records between the link and
// the engine's queues.
//
//   receive thread:  TraceClient -> receive queue (the store's writer takes from it)
//   send thread:     send queue -> TraceClient
//   dispatch queue:  filled by the store and the replay, emptied by the work object's
//                    control thread (CTraceWork)
//
// Invariants:
//   (1) Threads are stopped through their run flag and joined, never killed: the receive
//       thread waits at most kRecvPoll in RecvTcpData and StopConnect wakes it at once; the
//       send thread waits at most kSendPoll on its queue. A join that passes kLinkJoinBound
//       writes one application-log line and goes on waiting.
//   (2) The loss of the connection (the server closed it, a socket error, a failed send) is
//       written to the application log and told to the host once per connection; it ends the
//       connection and both link threads: from then on IsLinkUp() is false, nothing more is
//       received and no send is claimed as done.
//   (3) The counters are atomics, each written by one thread.
//   (4) The replay and the link threads are stopped and joined, and the queues shut down,
//       before the queues are freed: the queues are declared first, so they die last.
//   (5) A record is accepted from the link only whole and with agreeing length fields
//       (RelayBatchSplitter); the rejected ones are counted (RecordsRejected), and the count
//       goes to the application log at the end of a connection and every kRejectLogSpacing
//       while it grows.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/worker_thread.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/link/capture_store.h"
#include "tracelens/capture/link/server_log_watch.h"
#include "tracelens/capture/link/store_replay.h"
#include "tracelens/capture/link/trace_client.h"

namespace qn {

inline constexpr std::chrono::milliseconds kRecvPoll{50};
inline constexpr std::chrono::milliseconds kSendPoll{10};
inline constexpr std::chrono::milliseconds kLinkJoinBound{1000};
inline constexpr std::chrono::minutes kRejectLogSpacing{1};
// The name the viewer gives itself in the name block.
inline constexpr std::string_view kClientName = "Tracelens";

// What the link tells the program around it. Called on the link's own threads: an
// implementation copies what it needs and hands the call to its own thread.
class TraceLinkHost {
 public:
  virtual ~TraceLinkHost() = default;
  // The connection to the trace server has ended without Stop being asked for.
  virtual void OnLinkLost(const std::string& reason) = 0;
};

struct TraceStats {
  std::uint64_t bytes_received = 0;
  std::uint64_t records_received = 0;
  std::uint64_t bytes_sent = 0;
  std::uint64_t records_sent = 0;
  std::uint64_t store_file_size = 0;
  // Losses of the current capture: records the receive queue dropped when it was full, and
  // rows the store could not write.
  std::uint64_t records_lost_queue_full = 0;
  std::uint64_t rows_not_stored = 0;
  // Records of sequence gaps that no drop at their place explains (GapLedger): missing on the
  // line; and gaps too large to measure that no drop explains.
  std::uint64_t records_missing_in_sequence = 0;
  std::uint64_t gaps_unmeasured = 0;
  // What the trace server told in its log since the connection was made (ServerLogWatch):
  // records its full queues dropped (the device queue's and this client's), frames from the
  // modem it dropped spoilt, and how often it lost the modem's port. Known only when its log
  // could be read here.
  bool server_log_readable = true;
  std::uint64_t server_records_dropped = 0;
  std::uint64_t server_frames_dropped = 0;
  std::uint64_t server_ports_lost = 0;
  // The trace server's words when its last word on the modem's port was that it could not open
  // it ("COM97 open fail"): nothing of the modem comes. Empty when it opened it or did not say.
  std::string server_port_failure;
};

class CTraceLink {
 public:
  CTraceLink(CaptureStore& store, TraceLinkHost& host);
  virtual ~CTraceLink();
  CTraceLink(const CTraceLink&) = delete;
  CTraceLink& operator=(const CTraceLink&) = delete;

  // The server port to connect to; 0 (the default) reads "serverInfor" "serverPort" of the
  // shared configuration file at each Connect.
  void SetServerPort(std::uint16_t port) { server_port_ = port; }

  // Connect, then start the store on the receive queue. False when either fails (a store
  // that does not start disconnects again); StartFailure then says why.
  bool Start(const std::string& name);
  // Why the last Start (or Connect) failed, naming the server's address and port, or the
  // refused serverPort: the caller's thread only.
  const std::string& StartFailure() const { return start_failure_; }
  bool StartRebuild(MsgQueue* source) { return store_.StartRebuild(source); }
  void StopStore() { store_.Stop(); }
  // Disconnect, then stop the store (which takes what was received before it stops).
  void Stop();

  bool Connect();
  void Disconnect();

  // Queues one record for the send thread; false for an empty or refused record.
  bool SendFrame(std::span<const std::uint8_t> record);
  // Takes one dispatched record into `dst`; its length, or 0 when none came within `wait`.
  std::size_t PopDispatch(std::span<std::uint8_t> dst,
                          std::chrono::milliseconds wait = std::chrono::milliseconds(0));

  // The counters, with the trace server's log read up to now.
  TraceStats GetStats() const;
  bool IsLinkUp() const { return link_up_.load(); }
  std::uint64_t RecordsRejected() const { return client_.Splitter().TotalRejected(); }
  std::uint64_t SendFailures() const { return send_failures_.load(); }
  // Records lost because the receive queue was full (its oldest half is dropped).
  std::uint64_t ReceiveQueueDrops() const { return recv_queue_.Dropped(); }

  // The capture's store operations. ResetStore drops what waits in the receive queue, then
  // discards the capture and starts a new one; CloseStore runs under the link lock.
  bool ResetStore();
  SaveResult SaveAs(const std::filesystem::path& target, bool renew) {
    return store_.SaveAsData(target, renew);
  }
  void CloseStore();
  std::string DumpPendingRawData(const std::string& base_path) const {
    return store_.DumpPendingRawData(base_path);
  }

  // Opens a stored capture for viewing and replays it into the dispatch queue.
  bool OpenStore(const std::string& path, ReplayStart start = ReplayStart::kNow) {
    return replay_.Open(path, start);
  }
  const std::string& OpenStoreError() const { return replay_.OpenError(); }
  const std::string& OpenStoreNotice() const { return replay_.OpenNotice(); }
  CStoreReplay& Replay() { return replay_; }

 protected:
  MsgQueue& DispatchQueue() { return dispatch_queue_; }
  MsgQueue& ReceiveQueue() { return recv_queue_; }
  MsgQueue& SendQueue() { return send_queue_; }
  CaptureStore& Store() { return store_; }
  TraceLinkHost& LinkHost() { return host_; }
  // Stops the replay and the link threads and shuts the queues down (invariant 4). Derived
  // classes whose threads use the queues call it from their destructor after stopping them.
  void ShutDownLink();

 private:
  void ReceiveLoop(WorkerThread& self);
  void SendLoop(WorkerThread& self);
  void ReportLinkLost(const std::string& reason);
  // Writes the count of records the link refused when it grew (at most every
  // kRejectLogSpacing unless `now_anyway`). Receive thread, or the caller once it is joined.
  void LogRejections(bool now_anyway);
  // The port set, else serverInfor serverPort; `refusal` says why a value there is refused.
  std::uint16_t ServerPort(std::string& refusal) const;

  // Declared first: destroyed last (invariant 4). The receive queue notes where the records it
  // drops were in the capture's gap ledger.
  mutable GapLedger gaps_;
  MsgQueue dispatch_queue_;
  MsgQueue recv_queue_{
      kViewerQueueLimits, FullPolicy::kViewer, {}, [this](std::span<const std::uint8_t> item) {
        gaps_.ReceiveQueuePlaces().NoteDiagItem(item);
      }};
  MsgQueue send_queue_;

  CaptureStore& store_;
  TraceLinkHost& host_;
  std::uint16_t server_port_ = 0;
  std::string start_failure_;
  std::mutex link_mutex_;  // serialises CloseStore
  TraceClient client_;
  CStoreReplay replay_;
  // The trace server's log of the port connected to, from the connection on; read by GetStats.
  mutable ServerLogWatch server_log_;

  std::unique_ptr<WorkerThread> recv_thread_;
  std::unique_ptr<WorkerThread> send_thread_;
  std::atomic<bool> link_up_{false};
  std::atomic<bool> stopping_{false};       // a Disconnect is under way: no loss to report
  std::atomic<bool> loss_reported_{false};  // once per connection

  std::atomic<std::uint64_t> bytes_received_{0};
  std::atomic<std::uint64_t> records_received_{0};
  std::atomic<std::uint64_t> bytes_sent_{0};
  std::atomic<std::uint64_t> records_sent_{0};
  std::atomic<std::uint64_t> send_failures_{0};
  std::uint64_t rejections_logged_ = 0;  // the count of the last line written
  std::chrono::steady_clock::time_point rejections_logged_at_{};
};

}  // namespace qn
