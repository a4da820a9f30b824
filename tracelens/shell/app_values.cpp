#include "tracelens/shell/app_values.h"

#include <cstdlib>

#include "platform/program_folder.h"
#include "tracelens/capture/config/shared_ini.h"

namespace qn {

void ReadStartupValues(AppValues& values) {
  const std::string show_ble = ReadSharedString(SharedKey("DevInfo", "ShowBle"));
  values.m_nShowBle = static_cast<int>(std::strtol(show_ble.c_str(), nullptr, 10));
  values.m_strStoreRoot = ReadSharedString(SharedKey("DevInfo", "TmpForderDir"));
  if (values.m_strStoreRoot.empty()) values.m_strStoreRoot = DocumentsDir();
  values.m_nReleaseVer3GPP = ReadSharedInt(SharedKey("DownInfo", "ReleaseVer3GPP"));
}

}  // namespace qn
