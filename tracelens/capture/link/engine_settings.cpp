/*
 * Gathers refused settings into one list, appending to the messages the loaded config already
 * holds.
 */
#include "tracelens/capture/link/engine_settings.h"

#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/decode/decode_settings.h"

namespace qn {

std::vector<std::string> EngineSettingRefusals(const CAppConfig& config) {
  std::vector<std::string> refusals = config.Refusals();
  const DecodeLibrarySettings decode = ReadDecodeLibrarySettings();
  refusals.insert(refusals.end(), decode.refusals.begin(), decode.refusals.end());
  // Called only for what it appends to the list; the value is dropped.
  ReadSharedInt(SharedKey("sysCfg", "delCatch"), {}, refusals);
  return refusals;
}

}  // namespace qn
