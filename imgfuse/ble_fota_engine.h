// BleFotaEngine: firmware update of a modem over the BLE bridge dongle, without windows.
//
// The page that drives it opens the bridge's serial port, lets the user pick a device from the
// advertising reports, connects, and starts an update with a delta file. The engine then runs
// two threads of its own:
//   - the I/O thread (from construction to Shutdown): every 1 ms one pass that reads the port,
//     writes at most one record paced by the baud rate (control records first, data frames
//     only while the bridge grants send credits), takes one step of the packet stream, passes
//     on what the bridge sent and, while connected without credits, asks the bridge for its
//     status at most every 100 ms;
//   - the worker (from StartFota until the dialogue ends): the AT dialogue with the device's
//     BLE module (SET,FOTA with the transfer length, the transfer, the terminator, GET,FOTA polls,
//     UPDATE, or AGAIN / GIVEUP as the user answers).
//
// Reports go to a FotaObserver. Its calls come from the engine's threads: an implementation
// copies what it gets, queues it to its own thread and returns at once. It never blocks and
// never calls the engine from inside a call. No engine lock is held during a call.
//
// Stopping: StopFota, ClosePort and Shutdown stop the worker cooperatively and join it. When a
// dialogue had been opened with the device (SET,FOTA answered) and had not ended, the worker
// sends "AT+QNBLE=SET,FOTA,GIVEUP" before it ends, so the device leaves its update mode;
// ClosePort and Shutdown then queue LE Clear White List and Disconnect and wait, bounded, until
// the bridge took them before the port closes.
//
// A lost link: when the port goes away (the bridge unplugged), the I/O thread logs "serial
// port lost", closes it, empties the link's queues and reports a disconnect (when a device
// was connected), then kPortLost; a Disconnection
// Complete stops the packet stream. Either ends a running worker at once, without GIVEUP,
// with the message "fota stopped: serial port lost" or "fota stopped: disconnected". Opening a
// port also starts from empty queues, so nothing meant for one bridge reaches the next.
//
// Public methods are meant for one controlling thread (the page's), except PumpIo, which is the
// I/O thread's pass for an engine made without that thread (tests with a hand-moved clock). Such
// an engine's ClosePort does not wait for the frame queue: its caller runs the passes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imgfuse/fota_clock.h"
#include "imgfuse/fota_progress.h"
#include "tracelens/capture/devices/port_catalogue.h"
#include "tracelens/capture/devices/port_link.h"

namespace qn {

// Line speeds the page offers, and the one it selects.
inline constexpr int kBridgeBauds[] = {9600, 115200, 921600};
inline constexpr int kDefaultBridgeBaud = 921600;

// Attribute handles of the device's BLE service.
inline constexpr std::uint16_t kTraceDataHandle = 0x0015;   // AT text frames both ways
inline constexpr std::uint16_t kFotaStatusHandle = 0x0024;  // request-index and result
inline constexpr std::uint16_t kFotaDataHandle = 0x0028;    // the packet stream

// The packet index is 16 bits wide: 65,536 packets of 64 bytes.
inline constexpr std::uintmax_t kMaxFotaFileSize = 4194304;
inline constexpr char kDefaultFotaTerminator[] = "++++";

// One serial port the page may offer, in enumeration order.
struct BridgePort {
  int com_number = 0;
  std::string path;  // "/dev/ttyUSB0"
  std::string name;  // friendly name, for the tooltip
};
std::vector<BridgePort> ListBridgePorts(const PortCatalogue& catalogue);

// The size of the file at `path` in bytes, -1 when it does not exist or is no regular file.
std::int64_t FotaFileSize(const std::string& path);

// HCI events the page reacts to (button states).
enum class BleEvent {
  kConnectionComplete,  // LE Connection Complete: the device is connected
  kConnectionUpdate,    // LE Connection Update Complete
  kLinkReady,           // the bridge's own link-ready event: an update may start
  kDisconnected,        // Disconnection Complete
  kPortLost,            // the serial port went away; the engine closed it
};

class FotaObserver {
 public:
  virtual ~FotaObserver() = default;
  virtual void OnBleEvent(BleEvent /*event*/) {}
  // One log line: "%H:%M:%S  " and the text, which keeps its own line end ("\r\n" mostly).
  virtual void OnLogLine(std::string /*line*/) {}
  virtual void OnProgress(FotaProgress /*progress*/) {}
  // An advertising report (from its sub-event byte 02 on), only while the scan is visible.
  virtual void OnAdvReport(Bytes /*report*/) {}
  // A message box with an OK button; the engine does not wait for it.
  virtual void OnMessage(std::string /*text*/) {}
  // A Yes/No question; the worker waits until AnswerQuestion or a stop.
  virtual void OnQuestion(std::string /*text*/) {}
  // The worker started (true: disable the start button) or ended (false: enable it).
  virtual void OnFotaRunning(bool /*running*/) {}
};

enum class FotaStartResult {
  kStarted,
  kNoBle,      // no device connected: message "NO BLE"
  kEmptyPath,  // message "fota file empty"
  kBusy,       // an update runs already
};

struct BleFotaOptions {
  bool run_io_thread = true;  // false: the caller runs the passes with PumpIo
};

class BleFotaEngine {
 public:
  explicit BleFotaEngine(FotaObserver& observer, const FotaClock& clock = SteadyFotaClock(),
                         BleFotaOptions options = {});
  ~BleFotaEngine();  // Shutdown()
  BleFotaEngine(const BleFotaEngine&) = delete;
  BleFotaEngine& operator=(const BleFotaEngine&) = delete;

  // The port: 8 data bits, no parity, one stop bit, no flow control. ClosePort stops an update
  // (see above), disconnects the device and closes the port; it blocks for at most a few
  // seconds.
  SerialStatus OpenPort(const std::string& path, int baud);
  void ClosePort();
  bool IsPortOpen() const;

  // Advertising reports reach OnAdvReport only while the scan is visible.
  void SetScanVisible(bool visible);
  // Queue LE Add Device To White List and LE Create Connection for the chosen device.
  void Connect(std::uint8_t address_type, const BleAddress& address);
  // Queues LE Clear White List and Disconnect; the port stays open.
  void Disconnect();
  bool IsBleConnected() const;

  // Starts the worker with the delta file at `path`. SET,FOTA announces `transfer_length`
  // (the file's own size when none is given); the start packet always carries the file's size.
  // `terminator` (at most 127 bytes are sent) follows the transfer. The messages of the
  // refusals go to OnMessage as well.
  FotaStartResult StartFota(const std::string& path,
                            const std::string& terminator = kDefaultFotaTerminator,
                            std::optional<int> transfer_length = std::nullopt);
  void StopFota();
  bool IsFotaRunning() const;
  // The answer to the last OnQuestion (Yes = true).
  void AnswerQuestion(bool yes);

  // Notifications from the device that were malformed or too short and so were dropped (the
  // bridge's ACL length byte, the L2CAP length, the value's own layout, or over 128 bytes).
  std::uint64_t DroppedNotifications() const;

  // ATT Write Commands to `handle`, one per chunk of at most 74 bytes.
  bool SendAttWrite(std::uint16_t handle, std::span<const std::uint8_t> data);
  // One pass of the I/O thread (for an engine made without it).
  void PumpIo();
  // Stops the worker and the I/O thread and closes the port (see above). Idempotent.
  void Shutdown();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qn
