// CSerialDevice (serial mode): the modem's trace port as the relay's device link. It reads
// the port in chunks, cuts device messages out with DeviceFrameReader and writes the clients'
// commands with the sync word stamped and nothing after the payload.
// Invariants:
//   (1) ReadFrame waits at most kReadWaitMs for bytes, and Close ends that wait at once.
//   (2) Every dropped frame is logged with its reason and counted (Counts()); the reader
//       resynchronises on the next sync bytes.
//   (3) Port loss is told by the port itself (hang-up or I/O error), never by an empty read.
//   (4) A frame begun whose rest does not come is dropped as spoilt ("No data") once the line
//       has been silent for kFrameSilence, or when the port is lost: a frame cut short at the
//       end of the stream is counted too.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "portmux/device_frame_reader.h"
#include "portmux/device_link.h"
#include "portmux/server_log.h"
#include "tracelens/capture/core/drop_places.h"
#include "tracelens/capture/devices/port_catalogue.h"
#include "tracelens/capture/devices/serial_port.h"

namespace qn::portmux {

class CSerialDevice : public PortDevice {
 public:
  static constexpr int kReadWaitMs = 100;
  static constexpr int kWriteWaitMs = 2000;
  // Far longer than a serial line pauses inside a frame at any baud rate.
  static constexpr std::chrono::milliseconds kFrameSilence{1000};

  explicit CSerialDevice(ServerLog& log) : log_(log), chunk_(kChunkSize) {}

  void SetParseCrc(bool parse_crc) override { parse_crc_ = parse_crc; }

  bool Open() override;
  void Close() override;
  DeviceReadResult ReadFrame(Bytes& message) override;
  bool WriteFrame(std::span<const std::uint8_t> message) override;

  // Messages and drops of the reader (reader thread's view; copied under a lock).
  FrameCounts Counts() const;

 private:
  void LogDrop(const FrameResult& result);

  static constexpr std::size_t kChunkSize = 64 * 1024;

  ServerLog& log_;
  CSerialPort port_;
  std::atomic<bool> parse_crc_{true};

  // Reader thread only, apart from Counts() and the reset at Open.
  mutable std::mutex reader_mutex_;  // guards reader_
  DeviceFrameReader reader_{true};
  FrameDropPlace drop_place_;
  std::vector<std::uint8_t> chunk_;
  std::chrono::steady_clock::time_point bytes_at_{};  // when bytes last came

  std::mutex writer_mutex_;  // guards frame_, the writer's own copy of each message
  Bytes frame_;
};

}  // namespace qn::portmux
