/*
 * Passes a rebuild's requests on to the log store, its maintenance object and an optional format
 * loader, reducing each outcome to a bool where one is returned.
 */
#include "tracelens/capture/store/log_store_rebuild_host.h"

#include "tracelens/capture/store/log_store.h"
#include "tracelens/capture/store/store_maintenance.h"

namespace qn {

// Without a loader or a path this is false and nothing is loaded.
bool LogStoreRebuildHost::UseFormatFile(const std::string& path) {
  return formats_ && !path.empty() && formats_->Load(path);
}

void LogStoreRebuildHost::RestoreFormatFile() {
  if (formats_) formats_->Restore();
}

bool LogStoreRebuildHost::StartRebuild(MsgQueue& queue) { return store_.StartRebuild(&queue) == 1; }

bool LogStoreRebuildHost::WriterAlive() const { return store_.IsRunning(); }

void LogStoreRebuildHost::StopRebuild() { store_.Stop(); }

bool LogStoreRebuildHost::SaveAs(const std::string& target) {
  return static_cast<bool>(maintenance_.SaveAsData(target, false));
}

}  // namespace qn
