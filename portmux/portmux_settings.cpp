#include "portmux/portmux_settings.h"

#include <charconv>

#include "platform/program_folder.h"

namespace qn::portmux {

PortmuxSettings PortmuxSettings::Load(const IniFile& ini) {
  PortmuxSettings s;
  s.serverPort = ini.GetInt("serverInfor", "serverPort", kDefaultServerPort);
  s.server_port_text = ini.GetString("serverInfor", "serverPort", s.server_port_text);
  s.listen_all = ini.GetInt("serverInfor", "ListenAll", 0) == 1;
  s.queue_ceiling_text = ini.GetString("serverInfor", "QueueCeilingMB", s.queue_ceiling_text);
  s.ComNo = ini.GetInt("DevInfo", "ComNo", 0);
  s.Baut = ini.GetInt("DevInfo", "Baut", 921600);
  // The label is shown in a field of 127 characters.
  s.PortName = ini.GetString("DevInfo", "PortName", "PortName").substr(0, 127);
  s.ble = ini.GetInt("DevInfo", "BLE", 0) != 0;
  s.ParseCrc = ini.GetInt("ParseInfo", "ParseCrc", 1) != 0;
  return s;
}

std::size_t PortmuxSettings::QueueCeilingBytes() const {
  const std::string& text = queue_ceiling_text;
  int mb = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mb);
  if (error != std::errc() || end != text.data() + text.size() || mb < 1 ||
      mb > kMaxQueueCeilingMb) {
    return 0;
  }
  return std::size_t(mb) << 20;
}

std::string SettingsProblem(const PortmuxSettings& settings) {
  const std::string where = std::string(" in [serverInfor] of ") + kIniFileName;
  if (settings.serverPort < 1 || settings.serverPort > 65535)
    return "serverPort " + settings.server_port_text + where + " is not a TCP port (1..65535)";
  if (settings.QueueCeilingBytes() == 0)
    return "QueueCeilingMB " + settings.queue_ceiling_text + where +
           " is not a whole number of MiB in 1.." + std::to_string(kMaxQueueCeilingMb);
  return {};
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
