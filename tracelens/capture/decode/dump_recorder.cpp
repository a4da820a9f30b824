/*
 * Passes a dump's blocks straight to the wrapped recorder, which holds the bytes, and logs a save
 * that failed or was cut.
 */
#include "tracelens/capture/decode/dump_recorder.h"

#include "jotline/jotline.h"

namespace qn {

void RawDumpRecorder::SetTarget(std::string_view name, const std::string& folder) {
  recorder_.SetTarget(name, folder);
}

void RawDumpRecorder::Append(std::span<const std::uint8_t> data) { recorder_.Append(data); }

DumpSaveResult RawDumpRecorder::Save() {
  const DumpSaveResult result = recorder_.Save();
  if (result.status == DumpSaveResult::Status::kFailed) {
    WriteJotline("memory dump %s not written: %s", result.path.c_str(), result.reason.c_str());
  } else if (result.status == DumpSaveResult::Status::kTruncated) {
    WriteJotline("memory dump %s cut at %zu bytes", result.path.c_str(), result.bytes);
  }
  // Handed back unchanged, because the record decoder builds its own row from the same status,
  // reason and byte count.
  return result;
}

void RawDumpRecorder::Discard() { recorder_.Discard(); }

}  // namespace qn
