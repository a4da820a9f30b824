/*
 * Joins settings, device, presence watcher and relay into one server object. Settings changes go
 * into settings_ under settings_mutex_, then ConfigureDevice hands the port values to both the
 * device and the watcher, and the relay reopens the port. Start gives the relay a copy of its
 * settings, and Stop ends the relay before the device settings are saved. Failed saves are logged,
 * not returned.
 */
#include "portmux/portmux_server.h"

#include "jotline/jotline.h"
#include "portmux/ble_device.h"
#include "portmux/serial_device.h"

namespace qn::portmux {

// Members initialise in declaration order: settings_ is filled before settings_.ble picks the
// device, and log_, device_ and presence_ exist before relay_ receives them.
PortmuxServer::PortmuxServer(PortmuxSettings settings, IniFile ini, RelayEvents& owner)
    : ini_(std::move(ini)),
      settings_(std::move(settings)),
      log_([](std::string_view line) { WriteJotlineText(line); }),
      device_(settings_.ble ? std::unique_ptr<PortDevice>(std::make_unique<CBleDevice>(log_))
                            : std::make_unique<CSerialDevice>(log_)),
      relay_(*device_, log_, owner, &presence_) {
  log_.SetEvents(&owner);
  presence_.SetLog(&log_);
  ConfigureDevice();
}

// The owner is detached after Stop, so lines logged while the relay stops can still reach it.
PortmuxServer::~PortmuxServer() {
  Stop();
  log_.SetEvents(nullptr);
}

// Takes settings_mutex_, which is not recursive, so a caller must have released it first.
void PortmuxServer::ConfigureDevice() {
  std::lock_guard lock(settings_mutex_);
  device_->SetParseCrc(settings_.ParseCrc);
  device_->Configure(settings_.ComNo, settings_.Baut, LoadPortCatalogue(ini_));
  presence_.SetPort(settings_.ComNo, LoadPortCatalogue(ini_));
}

void PortmuxServer::Start() {
  if (relay_.running()) return;
  log_.JotlineOnly("portmux start");
  RelayConfig config;
  {
    std::lock_guard lock(settings_mutex_);
    config.server_port = std::uint16_t(settings_.serverPort);
    config.listen_all = settings_.listen_all;
    config.com_no = settings_.ComNo;
    config.queue_ceiling = settings_.QueueCeilingBytes();
  }
  // Called with the mutex released; the relay works from the copied config.
  relay_.Start(config);
  // Where clients find the server, on the App Log page (stderr when headless) and in the log.
  if (relay_.ListeningPort() != 0) {
    log_.LogPrintf("listening on %s:%u", config.listen_all ? "0.0.0.0" : "127.0.0.1",
                   unsigned(relay_.ListeningPort()));
  }
}

void PortmuxServer::Stop() {
  // After an explicit Stop, the destructor's call ends here and saves nothing twice.
  if (!relay_.running()) return;
  relay_.Stop();
  std::lock_guard lock(settings_mutex_);
  if (auto e = SaveDeviceSettings(ini_, settings_)) {
    log_.LogPrintf("saving the device settings failed: %s", e.message().c_str());
  }
  log_.JotlineOnly("stop portmux");
}

DeviceState PortmuxServer::State() const {
  std::lock_guard lock(settings_mutex_);
  return {settings_.PortName, settings_.ComNo, settings_.Baut, relay_.port_open()};
}

void PortmuxServer::ModifyPort(int com_no, int baud, const std::string& label) {
  {
    std::lock_guard lock(settings_mutex_);
    settings_.ComNo = com_no;
    settings_.Baut = baud;
    settings_.PortName = label;
  }
  ConfigureDevice();
  // Reopening comes after ConfigureDevice, so the port opens with the new number and speed.
  relay_.ReopenPort();
  std::lock_guard lock(settings_mutex_);
  if (auto e = SaveDeviceSettings(ini_, settings_)) {
    log_.LogPrintf("saving the device settings failed: %s", e.message().c_str());
  }
}

// Flip, device update and save share one lock, so two concurrent toggles cannot leave device and
// ini with different values.
bool PortmuxServer::ToggleParseCrc() {
  std::lock_guard lock(settings_mutex_);
  settings_.ParseCrc = !settings_.ParseCrc;
  device_->SetParseCrc(settings_.ParseCrc);
  if (auto e = SaveParseCrc(ini_, settings_.ParseCrc)) {
    log_.LogPrintf("saving ParseCrc failed: %s", e.message().c_str());
  }
  return settings_.ParseCrc;
}

bool PortmuxServer::ParseCrc() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.ParseCrc;
}

}  // namespace qn::portmux
