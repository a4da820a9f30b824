/*
 * Runs a store writer together with its maintenance and keeps the crash handler's registration in
 * step with them. Start prepares registration, counts and ledger before the writer runs, and Stop
 * ends the two in reverse order. The destructor stops both before it clears the registration.
 */
#include "tracelens/capture/link/log_capture_store.h"

#include "tracelens/capture/crash/crash_handler.h"

namespace qn {
namespace {

constexpr std::string_view kPendingSuffix = "_srcData.qn";

}  // namespace

// Members are built in declaration order, so each piece exists before a later one takes its
// address.
LogCaptureStore::LogCaptureStore(StoreHost& host, const CaptureStoreServices& services)
    : decoder_({services.dict, services.binding, services.nas, &dump_recorder_, &services.config}),
      store_(host, services.db, &decoder_, &services.config),
      maintenance_(store_, services.config, services.clock) {}

LogCaptureStore::~LogCaptureStore() {
  Stop();
  if (crash_registered_) ClearCrashPendingRecord();
}

bool LogCaptureStore::Start(MsgQueue* recv_queue, const std::string& name) {
  if (store_.IsRunning()) return false;
  if (crash_registered_) ClearCrashPendingRecord();
  crash_registered_ = false;
  // Base and name are joined without a separator: "/d/x" and "cap" give "/d/xcap_srcData.qn".
  if (!crash_base_.empty()) {
    const PendingRecordBuffer& pending = store_.PendingRawData();
    crash_registered_ =
        SetCrashPendingRecord(pending.bytes.data(), &pending.length, pending.bytes.size(),
                              crash_base_ + name + std::string(kPendingSuffix));
  }
  decoder_.ResetRecordsMissing();  // before the writer starts: it alone counts them then
  if (gaps_) gaps_->Reset();
  if (store_.Start(recv_queue, name) == 0) return false;
  maintenance_.Start();
  return true;
}

// Leaves the crash registration and the gap ledger as they are.
bool LogCaptureStore::StartRebuild(MsgQueue* source) {
  if (store_.StartRebuild(source) == 0) return false;
  maintenance_.Start();
  return true;
}

void LogCaptureStore::Stop() {
  maintenance_.Stop();
  store_.Stop();
}

void LogCaptureStore::SetVersionUnconfirmed(bool on) {
  unconfirmed_.store(on);
  store_.SetVersionUnconfirmed(on);
}

bool LogCaptureStore::HasOpenCapture() const {
  return store_.State() != kClosed && !store_.StorePath().empty();
}

}  // namespace qn
