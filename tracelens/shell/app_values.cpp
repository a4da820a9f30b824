#include "tracelens/shell/app_values.h"

#include "platform/program_folder.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/decode/decode_settings.h"

namespace qn {

void ReadStartupValues(AppValues& values) {
  values.m_nShowBle = ReadSharedInt(SharedKey("DevInfo", "ShowBle"));
  values.m_strStoreRoot = ReadSharedString(SharedKey("DevInfo", "TmpForderDir"));
  if (values.m_strStoreRoot.empty()) values.m_strStoreRoot = DocumentsDir();
  values.m_nReleaseVer3GPP =
      ReadSharedInt(SharedKey("DownInfo", "ReleaseVer3GPP"), kReleaseVer3GPPRange);
}

}  // namespace qn
