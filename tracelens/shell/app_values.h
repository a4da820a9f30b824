// The viewer's process-wide values: what the application object reads at start-up and the
// frame, the view and the engine's commands read and change afterwards. Owned by the
// application object; used on the user-interface thread only.
#pragma once

#include <string>
#include <vector>

namespace qn {

struct AppValues {
  int m_nAppLook = 215;           // "Style" choice, 205..219
  std::string m_strCmdLineFile;   // store named on the command line, opened once the view runs
  bool m_bMiniDecodeLib = false;  // reduced decode-library mode
  bool m_bHeartbeat = true;       // heartbeat to the device on
  bool m_bBleLink = false;        // device reached through the BLE bridge
  int m_nShowBle = 0;             // `DevInfo` `ShowBle`
  int m_nReleaseVer3GPP = 1;      // decode library: 0 Release13, 1 Release14, 2 Master
  std::string m_strStoreRoot;     // `DevInfo` `TmpForderDir`, else the Documents folder
  std::string m_strOpenedStore;   // store or archive opened for viewing
};

// ShowBle, TmpForderDir and ReleaseVer3GPP from "qnDownLoadCfg.ini" of the program folder. A
// refused ShowBle reads as its default, its message appended to `refusals`; ReleaseVer3GPP is
// the decode library's setting and told where the library is loaded.
void ReadStartupValues(AppValues& values, std::vector<std::string>& refusals);

}  // namespace qn
