#include "portmux/portmux_settings.h"

#include "platform/program_folder.h"

namespace qn::portmux {

PortmuxSettings PortmuxSettings::Load(const IniFile& ini) {
  PortmuxSettings s;
  s.serverPort = ini.GetInt("serverInfor", "serverPort", kDefaultServerPort);
  s.server_port_text = ini.GetString("serverInfor", "serverPort", s.server_port_text);
  s.listen_all = ini.GetInt("serverInfor", "ListenAll", 0) == 1;
  s.ComNo = ini.GetInt("DevInfo", "ComNo", 0);
  s.Baut = ini.GetInt("DevInfo", "Baut", 921600);
  // The label is shown in a field of 127 characters.
  s.PortName = ini.GetString("DevInfo", "PortName", "PortName").substr(0, 127);
  s.ble = ini.GetInt("DevInfo", "BLE", 0) != 0;
  s.ParseCrc = ini.GetInt("ParseInfo", "ParseCrc", 1) != 0;
  return s;
}

std::string ServerPortProblem(const PortmuxSettings& settings) {
  if (settings.serverPort >= 1 && settings.serverPort <= 65535) return {};
  return "serverPort " + settings.server_port_text + " in [serverInfor] of " + kIniFileName +
         " is not a TCP port (1..65535)";
}

std::error_code SaveDeviceSettings(const IniFile& ini, const PortmuxSettings& settings) {
  if (auto e = ini.WriteInt("DevInfo", "Baut", settings.Baut)) return e;
  if (auto e = ini.WriteInt("DevInfo", "ComNo", settings.ComNo)) return e;
  return ini.WriteString("DevInfo", "PortName", settings.PortName);
}

std::error_code SaveParseCrc(const IniFile& ini, bool parse_crc) {
  return ini.WriteString("ParseInfo", "ParseCrc", parse_crc ? "1" : "0");
}

IniFile PortmuxIni() { return IniFile(GetExeDir() + kIniFileName); }

}  // namespace qn::portmux
