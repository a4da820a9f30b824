/*
 * Reads the server's settings from the ini, collecting refused numbers for the caller, and writes
 * back the few that can change while it runs.
 */
#include "portmux/portmux_settings.h"

#include "platform/program_folder.h"

namespace qn::portmux {

PortmuxSettings PortmuxSettings::Load(const IniFile& ini, std::vector<std::string>& refusals) {
  NumericSettings numbers(ini);
  PortmuxSettings s;
  s.serverPort = numbers.Get("serverInfor", "serverPort", kDefaultServerPort, kTcpPortRange);
  // The range admits only 0 and 1, so a 2 is refused, while for BLE and ParseCrc a 2 counts as on.
  s.listen_all = numbers.Get("serverInfor", "ListenAll", 0, {0, 1}) == 1;
  s.queue_ceiling_mb = numbers.Get("serverInfor", "QueueCeilingMB", kDefaultQueueCeilingMb,
                                   {1, kMaxQueueCeilingMb, "a whole number of MiB in 1..65536"});
  s.ComNo = numbers.Get("DevInfo", "ComNo", 0);
  s.Baut = numbers.Get("DevInfo", "Baut", 921600);
  // The label is shown in a field of 127 characters.
  s.PortName = ini.GetString("DevInfo", "PortName", "PortName").substr(0, 127);
  s.ble = numbers.Get("DevInfo", "BLE", 0) != 0;
  s.ParseCrc = numbers.Get("ParseInfo", "ParseCrc", 1) != 0;
  // Assigned, not appended: messages already in the caller's vector are replaced.
  refusals = numbers.Refusals();
  return s;
}

// Stops at the first failed write: if ComNo fails, Baut is already written and PortName is not.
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
