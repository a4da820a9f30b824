// LogStoreRebuildHost: the rebuild's host over the live log store: the writer takes the
// rebuild's queue, and the result is saved as a capture is.
#pragma once

#include <string>

#include "tracelens/capture/store/format_file_loader.h"
#include "tracelens/capture/store/store_rebuild.h"

namespace qn {

class CLogStore;
class StoreMaintenance;

class LogStoreRebuildHost final : public RebuildHost {
 public:
  // Without `formats` only the current formats can be used.
  LogStoreRebuildHost(CLogStore& store, StoreMaintenance& maintenance,
                      FormatFileLoader* formats = nullptr)
      : store_(store), maintenance_(maintenance), formats_(formats) {}

  bool UseFormatFile(const std::string& path) override;
  void RestoreFormatFile() override;
  bool StartRebuild(MsgQueue& queue) override;
  bool WriterAlive() const override;
  void StopRebuild() override;
  bool SaveAs(const std::string& target) override;

 private:
  CLogStore& store_;
  StoreMaintenance& maintenance_;
  FormatFileLoader* formats_;
};

}  // namespace qn
