// CLinkPort: the serial port to a BLE bridge dongle (no flow control).
// Reads return at once with what the driver holds; a write hands over every byte of its
// buffer within 100 ms or reports that it did not, so the caller's buffer is never used after
// Write returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tracelens/capture/devices/serial_port.h"

namespace qn {

class CLinkPort {
 public:
  static constexpr int kWriteTimeoutMs = 100;

  SerialStatus Open(const std::string& path, int baud, int data_bits = 8, char parity = 'N',
                    int stop_bits = 1);
  void Close() { port_.Close(); }
  bool IsOpen() const { return port_.IsOpen(); }
  int Baud() const { return port_.Baud(); }

  IoResult Write(std::span<const std::uint8_t> bytes) {
    return port_.Write(bytes, kWriteTimeoutMs);
  }
  IoResult Read(std::span<std::uint8_t> buffer) { return port_.ReadSome(buffer, 0); }

 private:
  CSerialPort port_;
};

}  // namespace qn
