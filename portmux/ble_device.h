// CBleDevice: the relay's device link in BLE mode. The COM port belongs to a BLE bridge that
// the viewer has already connected to the modem's BLE module. Trace data comes as ATT
// notifications, which the BLE I/O thread appends to the stream buffer; commands leave as ATT
// Write Commands on the trace data handle.
// Threads: the BLE I/O thread alone reads and writes the bridge's port (one CPortLink::Pump
// step, then a 1 ms pause); the relay's reader takes frames from the stream buffer; the
// relay's writer only queues records on the link.
// Invariants:
//   (1) The BLE I/O thread lives as long as the object, across closes and reopens.
//   (2) Close waits at most kCloseDrainMs for the link to send its goodbye commands, and not
//       at all once the bridge's port is gone.
//   (3) ReadFrame waits at most CBleStreamBuffer::kReadWaitMs for a message; Close ends the
//       wait at once.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "portmux/ble_stream_buffer.h"
#include "portmux/device_link.h"
#include "portmux/server_log.h"
#include "tracelens/capture/devices/link_port.h"
#include "tracelens/capture/devices/port_link.h"

namespace qn::portmux {

inline constexpr std::uint16_t kTraceDataHandle = 0x0015;
inline constexpr std::uint16_t kFotaStatusHandle = 0x0024;

class CBleDevice : public PortDevice {
 public:
  static constexpr int kCloseDrainMs = 2000;
  static constexpr int kIdleReadMs = 20;

  explicit CBleDevice(ServerLog& log);
  ~CBleDevice() override;
  CBleDevice(const CBleDevice&) = delete;
  CBleDevice& operator=(const CBleDevice&) = delete;

  void SetParseCrc(bool) override {}  // the bridge always carries the check byte

  bool Open() override;
  void Close() override;
  DeviceReadResult ReadFrame(Bytes& message) override;
  bool WriteFrame(std::span<const std::uint8_t> message) override;
  void WakeReader() override { stream_.Interrupt(); }

  // The data callback of the link: ATT values of ACL packets into the stream buffer.
  void BleDataSink(std::uint8_t type, std::uint8_t code, std::span<const std::uint8_t> bytes);
  BleStreamCounts Counts() const { return stream_.Counts(); }

 private:
  void BleIoThread();
  // Clear White List and Disconnect, waited for while the port is there (invariant 2).
  void SayGoodbye();

  ServerLog& log_;
  CBleStreamBuffer stream_;
  CLinkPort port_;
  CPortLink link_{nullptr, nullptr};
  std::atomic<bool> open_{false};  // opened by us and not closed since
  std::atomic<bool> running_{true};
  std::thread io_thread_;
};

}  // namespace qn::portmux
