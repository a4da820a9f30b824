/*
 * Connects the socket to the store and the dispatcher through three queues and two worker threads.
 * The receive thread pushes each record into recv_queue_, from which the store is started;
 * SendFrame fills send_queue_, which the send thread writes to the socket; PopDispatch takes from
 * dispatch_queue_, which store and replay are given at construction. Connecting comes before
 * starting the store, and on a stop the link threads are joined before the store ends, so that it
 * can still take what they queued. stopping_ and loss_reported_ separate a requested stop from a
 * loss and limit the report to one per connection.
 */
#include "tracelens/capture/link/trace_link.h"

#include <vector>

#include "jotline/jotline.h"
#include "tracelens/capture/config/shared_ini.h"

namespace qn {
namespace {

void LogLine(std::string_view line) { WriteJotlineText(line); }

std::unique_ptr<WorkerThread> StartWorker(const char* name, WorkerThread::Body body) {
  auto worker = std::make_unique<WorkerThread>(name, LogLine);
  worker->Start(std::move(body));
  return worker;
}

// Accepts a worker that was never started or is already gone, which lets Disconnect run any number
// of times.
void StopWorker(std::unique_ptr<WorkerThread>& worker) {
  if (worker) worker->Stop(kLinkJoinBound);
  worker.reset();
}

}  // namespace

CTraceLink::CTraceLink(CaptureStore& store, TraceLinkHost& host)
    : store_(store), host_(host), server_log_(GetExeDir()) {
  // Store and replay get pointers to members of this object, so both must be stopped before it
  // goes; ShutDownLink sees to that.
  store_.SetDispatchQueue(&dispatch_queue_);
  store_.SetGapLedger(&gaps_);
  replay_.SetDispatchQueue(&dispatch_queue_);
}

CTraceLink::~CTraceLink() { ShutDownLink(); }

void CTraceLink::ShutDownLink() {
  // Whatever uses the queues is ended first and the queues are shut down last.
  replay_.Close();
  Disconnect();
  store_.Stop();
  dispatch_queue_.Shutdown();
  recv_queue_.Shutdown();
  send_queue_.Shutdown();
}

std::uint16_t CTraceLink::ServerPort(std::string& refusal) const {
  // 0 stands for "not set" and leads to the ini file; a value that is no port comes back as text
  // in `refusal`, which the caller must check before using the result.
  if (server_port_ != 0) return server_port_;
  return static_cast<std::uint16_t>(
      ReadSharedInt(SharedKey("serverInfor", "serverPort"), kTcpPortRange, &refusal));
}

bool CTraceLink::Start(const std::string& name) {
  if (!Connect()) return false;
  if (store_.Start(&recv_queue_, name)) return true;
  // Without a store nobody would empty the receive queue, so the fresh connection is taken down
  // again.
  Disconnect();
  start_failure_ = "The log store of the capture could not be started";
  return false;
}

void CTraceLink::Stop() {
  Disconnect();
  store_.Stop();
  server_log_.ReadToEnd();  // the capture's last figures hold all the server told
}

bool CTraceLink::Connect() {
  // Both threads must be gone before StartConnect, which closes the old descriptor and resets the
  // splitter they use.
  Disconnect();
  std::string refusal;
  const std::uint16_t port = ServerPort(refusal);
  if (!refusal.empty()) {
    start_failure_ = "Cannot connect to the trace server: " + refusal;
    return false;
  }
  server_log_.Begin(port);
  if (!client_.StartConnect(kClientName, port)) {
    WriteJotline("connect to the trace server on port %u failed: %s", unsigned{port},
                 client_.LastError().c_str());
    start_failure_ = "Cannot connect to the trace server at 127.0.0.1:" + std::to_string(port) +
                     ": " + client_.LastError();
    return false;
  }
  // Possible only now: the local port is not known until the connection stands.
  server_log_.SetOwnClient(client_.LocalAddress());
  // Reset before the threads start. Disconnect above left stopping_ true, and a loop failing at
  // once would otherwise keep its loss to itself.
  stopping_.store(false);
  loss_reported_.store(false);
  link_up_.store(true);
  recv_thread_ = StartWorker("link receive", [this](WorkerThread& self) { ReceiveLoop(self); });
  send_thread_ = StartWorker("link send", [this](WorkerThread& self) { SendLoop(self); });
  return true;
}

void CTraceLink::Disconnect() {
  // Set before the socket is shut down, because the woken receive loop goes through ReportLinkLost
  // and stays silent only if it sees this flag.
  stopping_.store(true);
  link_up_.store(false);
  client_.StopConnect();  // wakes the receive thread at once
  StopWorker(recv_thread_);
  StopWorker(send_thread_);
  // After the joins, since the splitter's counters and the rejections_logged_ fields otherwise
  // belong to the receive thread.
  LogRejections(true);
}

void CTraceLink::LogRejections(bool now_anyway) {
  const std::uint64_t total = client_.Splitter().TotalRejected();
  if (total == rejections_logged_) return;
  const auto now = std::chrono::steady_clock::now();
  // A burst of refusals gives one line per spacing. Nothing is lost by skipping, as the totals are
  // cumulative and the next line includes them.
  if (!now_anyway && now - rejections_logged_at_ < kRejectLogSpacing) return;
  std::string reasons;
  for (std::size_t i = 0; i < kRelayRejectCount; ++i) {
    const auto reason = static_cast<RelayReject>(i);
    // Reasons that never occurred are left out of the line.
    if (const std::uint64_t n = client_.Splitter().Rejected(reason)) {
      reasons += "; " + std::string(RelayRejectName(reason)) + " " + std::to_string(n);
    }
  }
  WriteJotline("link refused %llu records so far%s", static_cast<unsigned long long>(total),
               reasons.c_str());
  rejections_logged_ = total;
  rejections_logged_at_ = now;
}

void CTraceLink::ReceiveLoop(WorkerThread& self) {
  std::vector<std::uint8_t> buffer(kMaxRelayRecord);
  std::size_t length = 0;
  while (self.Running()) {
    // Runs on idle rounds too, so refusals held back by the spacing are logged even if no further
    // record arrives.
    LogRejections(false);
    switch (client_.RecvTcpData(buffer, length, kRecvPoll)) {
      case RecvStatus::kRecord:
        bytes_received_.fetch_add(length, std::memory_order_relaxed);
        records_received_.fetch_add(1, std::memory_order_relaxed);
        // A full queue gives up its older half so that the receiver keeps reading. The record is
        // already counted, so records_received can exceed the rows stored.
        recv_queue_.Push({buffer.data(), length}, FullMode::kDropOldestHalf);
        break;
      case RecvStatus::kNothing:
        break;
      case RecvStatus::kClosed:
        ReportLinkLost(client_.LastError());
        return;
    }
  }
}

void CTraceLink::SendLoop(WorkerThread& self) {
  std::vector<std::uint8_t> buffer(kViewerQueueLimits.max_msg_len);
  while (self.Running()) {
    const std::size_t length = send_queue_.Pop(buffer, kSendPoll);
    // 0 means that nothing came within kSendPoll; going round again checks whether the thread
    // should stop.
    if (length == 0) continue;
    if (!client_.SendTcpData({buffer.data(), length})) {
      send_failures_.fetch_add(1, std::memory_order_relaxed);
      ReportLinkLost("send failed: " + client_.LastError());
      return;  // the link is over: nothing later is claimed as sent
    }
    bytes_sent_.fetch_add(length, std::memory_order_relaxed);
    records_sent_.fetch_add(1, std::memory_order_relaxed);
  }
}

// Lost means stopped: the connection is ended, so the other thread stops too.
void CTraceLink::ReportLinkLost(const std::string& reason) {
  link_up_.store(false);
  client_.StopConnect();
  // stopping_ is tested first, so a requested stop does not use up the single report. The exchange
  // silences the second thread, which the StopConnect above brings here as well.
  if (stopping_.load() || loss_reported_.exchange(true)) return;
  WriteJotline("link to the trace server lost: %s", reason.c_str());
  // Runs on the receive or send thread that noticed the loss, not on a thread of the host.
  host_.OnLinkLost(reason);
}

bool CTraceLink::ResetStore() {
  // Records still queued belong to the old file; left in place, they would become the first rows
  // of the new one.
  recv_queue_.Clear();
  return store_.RenewFile();
}

void CTraceLink::CloseStore() {
  std::lock_guard lock(link_mutex_);
  store_.CloseStore();
}

bool CTraceLink::SendFrame(std::span<const std::uint8_t> record) {
  // SendLoop reads length 0 as "nothing popped", so an empty record could never be sent.
  if (record.empty()) return false;
  // The result speaks of queueing only. A frame can still be dropped when the queue fills, or stay
  // unsent when the link ends.
  return send_queue_.Push(record, FullMode::kDropOldestHalf);
}

std::size_t CTraceLink::PopDispatch(std::span<std::uint8_t> dst, std::chrono::milliseconds wait) {
  return dispatch_queue_.Pop(dst, wait);
}

TraceStats CTraceLink::GetStats() const {
  // The order matters: the server's log is read first and the drop places found there go to the
  // gap ledger, so that the gap figures below already take them into account.
  server_log_.Poll();
  gaps_.NoteDrops(server_log_.TakePlaces());
  const ServerLogNews server = server_log_.News();
  // The counters are read one after another while the threads go on, so the figures need not
  // belong to the same instant.
  return {.bytes_received = bytes_received_.load(),
          .records_received = records_received_.load(),
          .bytes_sent = bytes_sent_.load(),
          .records_sent = records_sent_.load(),
          .store_file_size = store_.CurrentFileSize(),
          .records_lost_queue_full = store_.RecordsLostQueueFull(),
          .rows_not_stored = store_.RowsNotStored(),
          .records_missing_in_sequence = gaps_.MissingOnLine(),
          .gaps_unmeasured = gaps_.Unmeasured(),
          .server_log_readable = server.readable,
          .server_records_dropped = server.records_dropped,
          .server_frames_dropped = server.frames_dropped,
          .server_ports_lost = server.ports_lost,
          .server_port_failure = server.port_failure};
}

}  // namespace qn
