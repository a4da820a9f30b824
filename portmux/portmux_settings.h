// The trace server's settings in "qnDownLoadCfg.ini" (program folder):
//   section      key         default     use
//   serverInfor  serverPort  23323       TCP port; names the instance lock
//   serverInfor  ListenAll   0           1: listen on every interface, else 127.0.0.1 only
//   serverInfor  QueueCeilingMB 512      MiB that the records waiting for all clients may hold
//                                        together (a whole number in 1..65536)
//   DevInfo      ComNo       0           COM number of the device port (port catalogue)
//   DevInfo      Baut        921600      serial speed; also paces the BLE pump
//   DevInfo      PortName    "PortName"  label shown on the State and Active Client pages
//   DevInfo      BLE         0           not 0: the port is a BLE bridge (read once at start)
//   ParseInfo    ParseCrc    1           not 0: serial frames carry the XOR check byte
#pragma once

#include <string>
#include <system_error>

#include "platform/ini_file.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn::portmux {

inline constexpr const char* kIniFileName = "qnDownLoadCfg.ini";
inline constexpr int kDefaultServerPort = 23323;
inline constexpr int kDefaultQueueCeilingMb = 512;
inline constexpr int kMaxQueueCeilingMb = 65536;

struct PortmuxSettings {
  int serverPort = kDefaultServerPort;
  std::string server_port_text = std::to_string(kDefaultServerPort);  // as the ini gives it
  bool listen_all = false;
  std::string queue_ceiling_text = std::to_string(kDefaultQueueCeilingMb);  // as the ini gives it
  int ComNo = 0;
  int Baut = 921600;
  std::string PortName = "PortName";
  bool ble = false;
  bool ParseCrc = true;

  static PortmuxSettings Load(const IniFile& ini);
  // QueueCeilingMB in bytes; 0 while the text is not a whole number in range.
  std::size_t QueueCeilingBytes() const;
};

// serverPort must name a TCP port: 1..65535, and QueueCeilingMB be a whole number in
// 1..kMaxQueueCeilingMb. Empty when they do; else the message for the user, which names the
// first value refused as the ini gives it.
std::string SettingsProblem(const PortmuxSettings& settings);

// Writes Baut and ComNo as decimal text and PortName as the label.
std::error_code SaveDeviceSettings(const IniFile& ini, const PortmuxSettings& settings);
std::error_code SaveParseCrc(const IniFile& ini, bool parse_crc);

// The ini file of the program folder.
IniFile PortmuxIni();


}  // namespace qn::portmux
