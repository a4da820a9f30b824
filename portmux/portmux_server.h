// PortmuxServer: the trace server as its windows and its headless runner see it. It owns the
// device link, the port watcher and the relay, and it is the one typed interface through
// which the main dialog reads state and gives commands.
// Invariants:
//   (1) Every call returns without waiting for the device or a client (at most a port reopen).
//   (2) The settings it holds are the ones last saved to the ini (or read at start).
//   (3) Qt-free: the dialog is a thin shell on top.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "portmux/device_link.h"
#include "portmux/port_presence.h"
#include "portmux/portmux_settings.h"
#include "portmux/relay_events.h"
#include "portmux/server_log.h"
#include "portmux/trace_relay.h"

namespace qn::portmux {

// One row of the State page.
struct DeviceState {
  std::string PortName;
  int ComNo = 0;
  int Baut = 0;
  bool connected = false;
};

class PortmuxServer {
 public:
  // `owner` gets the log lines, client lists and the last-client notice.
  PortmuxServer(PortmuxSettings settings, IniFile ini, RelayEvents& owner);
  ~PortmuxServer();
  PortmuxServer(const PortmuxServer&) = delete;
  PortmuxServer& operator=(const PortmuxServer&) = delete;

  void Start();
  // Stops the relay and saves the device settings.
  void Stop();

  DeviceState State() const;
  std::vector<ClientInfo> Clients() const { return relay_.Clients(); }

  // The Modify command: new port, speed and label; reopens the port and saves the settings.
  // serverPort is left as it is: the server goes on listening where its clients found it.
  void ModifyPort(int com_no, int baud, const std::string& label);
  // The "Parse CheckSum" command: flips ParseCrc, saves it and returns the new value.
  bool ToggleParseCrc();
  bool ParseCrc() const;

  ServerLog& log() { return log_; }
  std::uint16_t ListeningPort() const { return relay_.ListeningPort(); }

 private:
  void ConfigureDevice();

  const IniFile ini_;
  mutable std::mutex settings_mutex_;  // guards settings_
  PortmuxSettings settings_;
  ServerLog log_;
  std::unique_ptr<PortDevice> device_;  // serial or BLE bridge, fixed for the process
  ComPortPresence presence_;
  CTraceRelay relay_;
};

}  // namespace qn::portmux
