#include "tracelens/capture/link/log_capture_store.h"

#include "tracelens/capture/crash/crash_handler.h"

namespace qn {
namespace {

constexpr std::string_view kPendingSuffix = "_srcData.qn";

}  // namespace

LogCaptureStore::LogCaptureStore(StoreHost& host, const CaptureStoreServices& services)
    : decoder_({services.dict, services.binding, services.nas, &dump_recorder_, &services.config}),
      store_(host, services.db, &decoder_, &services.config),
      maintenance_(store_, services.config) {
  store_.SetRecordTakenObserver(
      [this](std::span<const std::uint8_t> record) { PublishPending(record); });
}

LogCaptureStore::~LogCaptureStore() {
  Stop();
  if (crash_copy_) ClearCrashPendingRecord();
}

bool LogCaptureStore::Start(MsgQueue* recv_queue, const std::string& name) {
  if (store_.IsRunning()) return false;
  // The writer is stopped: nothing publishes while the buffers change (invariant 3).
  if (crash_copy_) ClearCrashPendingRecord();
  crash_copy_.reset();
  if (!crash_base_.empty()) {
    crash_copy_ = std::make_unique<CrashCopy>();
    crash_copy_->path = crash_base_ + name + std::string(kPendingSuffix);
  }
  if (store_.Start(recv_queue, name) == 0) return false;
  maintenance_.Start();
  return true;
}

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

void LogCaptureStore::PublishPending(std::span<const std::uint8_t> record) {
  CrashCopy* copy = crash_copy_.get();
  if (!copy) return;
  auto& text = copy->text[copy->next];
  const std::size_t length = PendingHexText(record.data(), record.size(), text.data(), text.size());
  if (SetCrashPendingRecord(text.data(), length, copy->path)) copy->next ^= 1;
}

}  // namespace qn
