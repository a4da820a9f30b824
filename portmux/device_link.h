// DeviceLink: what the relay needs from its device (the serial port or the BLE bridge).
// Invariants:
//   (1) ReadFrame returns within about 100 ms, so the relay's reader sees its run flag.
//   (2) Close may be called from any thread while another thread is inside ReadFrame or
//       WriteFrame; that call then returns soon with kNothing / false.
//   (3) ReadFrame is called by one thread only (it owns the reader's sync state).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/byte_writer.h"
#include "portmux/server_log.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn::portmux {

enum class DeviceReadResult {
  kFrame,     // one device message in the output
  kNothing,   // nothing complete this time (also: port closed, frame dropped)
  kPortLost,  // the port failed; the relay marks it closed so the watcher reopens it
};

class DeviceLink {
 public:
  virtual ~DeviceLink() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // One device message (sync word to the end of the payload, at most 4095 bytes).
  virtual DeviceReadResult ReadFrame(Bytes& message) = 0;
  // One client message; the device stamps the sync word. False when it was not written.
  virtual bool WriteFrame(std::span<const std::uint8_t> message) = 0;
  // Ends at once a ReadFrame that is waiting; reads stay short until the next Open. Any
  // thread.
  virtual void WakeReader() {}
};

// A device link on a COM port (serial, or a BLE bridge), configured from the settings.
class PortDevice : public DeviceLink {
 public:
  // The port, its device path and the speed that the next Open takes. Any thread.
  void Configure(int com_no, int baud, PortCatalogue catalogue);
  // Whether serial frames carry the check byte; takes effect from the next frame.
  virtual void SetParseCrc(bool parse_crc) = 0;

 protected:
  struct PortTarget {
    std::string path;
    int baud = 0;
  };
  // What Open should open: the configured port's device path and speed; nullopt when the
  // catalogue knows no device for the port.
  std::optional<PortTarget> ConfiguredPort() const;
  // Open's failure line through the repeat gate (the watcher retries every 100 ms); a
  // successful open, or a new configuration, lets the next failure through at once.
  void LogOpenFailure(ServerLog& log, const std::string& line);
  void OpenSucceeded();

 private:
  mutable std::mutex config_mutex_;  // guards catalogue_, com_no_, baud_, open_failures_
  RepeatGate open_failures_;
  PortCatalogue catalogue_;
  int com_no_ = 0;
  int baud_ = 921600;
};

// Tells the port watcher whether the configured port is present on the machine, and wakes it
// when ports come or go. Only the port watcher's thread calls it.
class PortPresence {
 public:
  virtual ~PortPresence() = default;
  // Called by the watcher before its first check. Returns a line for the server log the first
  // time it finds that port changes cannot be watched (and are polled instead); else empty.
  virtual std::string BeginWatch() = 0;
  virtual bool IsPresent() = 0;
  // Returns when a port may have come or gone, after `timeout` at the latest.
  virtual void WaitForChange(std::chrono::milliseconds timeout) = 0;
};

}  // namespace qn::portmux
