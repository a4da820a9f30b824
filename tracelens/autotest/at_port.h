// AtPort: the modem's AT port as AutoTest uses it: 9600 baud, 8N1, no flow control; a reader
// thread cuts the received bytes into lines and hands each to a sink.
//
// Invariants:
//   (1) The reader thread runs exactly while the port is open; Close (and the destructor)
//       stops and joins it. Its reads wait at most kReadSliceMs, so it sees a stop within that.
//   (2) CR bytes are dropped and LF ends a line; a line longer than kMaxAtLineLength bytes is
//       handed on in pieces of that length.
//   (3) A command is written with CR LF; one longer than kMaxAtCommandLength bytes is refused
//       and nothing is written.
//   (4) The sink is called on the reader thread, never under a lock of this class.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "tracelens/capture/devices/serial_port.h"

namespace qn::autotest {

inline constexpr int kAtBaud = 9600;
inline constexpr std::size_t kMaxAtLineLength = 1023;
inline constexpr std::size_t kMaxAtCommandLength = 1023;
inline constexpr int kReadSliceMs = 100;
inline constexpr int kWriteTimeoutMs = 3000;

enum class AtWriteStatus { kOk, kNotOpen, kTooLong, kFailed };

// Cuts received bytes into lines (invariant 2); keeps the unfinished line between calls.
class AtLineCutter {
 public:
  template <typename OnLine>
  void Take(std::span<const std::uint8_t> bytes, OnLine&& on_line) {
    for (const std::uint8_t byte : bytes) {
      if (byte == '\r') continue;
      if (byte == '\n' || line_.size() == kMaxAtLineLength) {
        on_line(std::string_view(line_));
        line_.clear();
      }
      if (byte != '\n') line_.push_back(static_cast<char>(byte));
    }
  }
  void Clear() { line_.clear(); }

 private:
  std::string line_;
};

class AtPort {
 public:
  // `on_line` gets every received line; `on_lost` (may be empty) is called on the reader
  // thread when the port fails and the reader ends.
  AtPort(std::function<void(std::string_view line)> on_line,
         std::function<void(std::string_view reason)> on_lost);
  ~AtPort();
  AtPort(const AtPort&) = delete;
  AtPort& operator=(const AtPort&) = delete;

  // Opens `device_path` (an open port is closed first) and starts the reader.
  SerialStatus Open(const std::string& device_path);
  void Close();
  bool IsOpen() const;
  // Writes `command` + CR LF.
  AtWriteStatus WriteCommand(std::string_view command);

 private:
  void ReaderThread();
  void StopReader();

  std::function<void(std::string_view)> on_line_;
  std::function<void(std::string_view)> on_lost_;
  CSerialPort port_;
  std::mutex open_mutex_;  // serialises Open and Close; guards reader_
  std::thread reader_;
  std::atomic<bool> reader_run_{false};
  AtLineCutter cutter_;  // reader thread only
};

}  // namespace qn::autotest
