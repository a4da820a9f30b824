// The trace server's settings in "qnDownLoadCfg.ini" (program folder):
//   section      key         default     use
//   serverInfor  serverPort  23323       TCP port (1..65535); names the instance lock
//   serverInfor  ListenAll   0           1: listen on every interface, else 127.0.0.1 only
//   serverInfor  QueueCeilingMB 512      MiB that the records waiting for all clients may hold
//                                        together (a whole number in 1..65536)
//   DevInfo      ComNo       0           COM number of the device port (port catalogue)
//   DevInfo      Baut        921600      serial speed; also paces the BLE pump
//   DevInfo      PortName    "PortName"  label shown on the State and Active Client pages
//   DevInfo      BLE         0           not 0: the port is a BLE bridge (read once at start)
//   ParseInfo    ParseCrc    1           not 0: serial frames carry the XOR check byte
#pragma once

#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ini_file.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn::portmux {

inline constexpr const char* kIniFileName = "qnDownLoadCfg.ini";
inline constexpr int kDefaultServerPort = 23323;
inline constexpr int kDefaultQueueCeilingMb = 512;
inline constexpr int kMaxQueueCeilingMb = 65536;

struct PortmuxSettings {
  int serverPort = kDefaultServerPort;
  bool listen_all = false;
  int queue_ceiling_mb = kDefaultQueueCeilingMb;
  int ComNo = 0;
  int Baut = 921600;
  std::string PortName = "PortName";
  bool ble = false;
  bool ParseCrc = true;

  // The settings of `ini`; a missing key takes its default. `refusals` gets a message for each
  // value that is no whole number, or no TCP port for serverPort, naming it (such a value reads
  // as its default: the caller must not run on it).
  static PortmuxSettings Load(const IniFile& ini, std::vector<std::string>& refusals);
  std::size_t QueueCeilingBytes() const { return std::size_t(queue_ceiling_mb) << 20; }
};

// Writes Baut and ComNo as decimal text and PortName as the label.
std::error_code SaveDeviceSettings(const IniFile& ini, const PortmuxSettings& settings);
std::error_code SaveParseCrc(const IniFile& ini, bool parse_crc);

// The ini file of the program folder.
IniFile PortmuxIni();


}  // namespace qn::portmux
