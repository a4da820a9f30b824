/*
 * Fills the start-up values from the shared settings and the decode library's settings; only the
 * ShowBle read can add a refusal message.
 */
#include "tracelens/shell/app_values.h"

#include "platform/program_folder.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/decode/decode_settings.h"

namespace qn {

void ReadStartupValues(AppValues& values, std::vector<std::string>& refusals) {
  values.m_nShowBle = ReadSharedInt(SharedKey("DevInfo", "ShowBle"), {}, refusals);
  values.m_strStoreRoot = ReadSharedString(SharedKey("DevInfo", "TmpForderDir"));
  // An empty entry counts as unset.
  if (values.m_strStoreRoot.empty()) values.m_strStoreRoot = DocumentsDir();
  values.m_nReleaseVer3GPP = ReadDecodeLibrarySettings().release;
}

}  // namespace qn
