// CSerialPort: a synchronous serial port on termios, opened by device path.
// Invariants:
//   (1) The descriptor is closed only by Close, Open or the destructor, and only after every
//       Read, ReadSome and Write in progress has left: Close wakes them through an eventfd and
//       then waits for them, so a descriptor number is never reused under a running call.
//   (2) Every wait is a poll with a time-out; Close ends any wait at once.
//   (3) A Write returns kOk only when every byte was handed to the driver.
//   (4) After an I/O error the port counts as lost: calls return kClosed until it is reopened.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>

namespace qn {

enum class SerialStatus {
  kOk,
  kTimeout,     // the time-out passed first; IoResult::count holds what was done
  kClosed,      // the port is closed, lost, or was closed during the call
  kIoError,     // the driver failed; the port is lost
  kLineError,   // a framing, overrun, parity or break error was pending; the next write goes on
  kNoDevice,    // the device path could not be opened
  kBusy,        // another program (or another port object) has the device open
  kBadSetting,  // a baud rate, parity, data-bit or stop-bit value the line cannot take
};

struct IoResult {
  SerialStatus status = SerialStatus::kClosed;
  std::size_t count = 0;
};

// The termios speed constant of a baud rate; none when termios has no such speed (Open then
// sets the rate through the arbitrary-rate interface).
std::optional<unsigned> TermiosSpeedFor(int baud);

class CSerialPort {
 public:
  static constexpr int kFlowHardware = 0;  // RTS/CTS
  static constexpr int kFlowSoftware = 1;  // XON 0x11 / XOFF 0x13
  static constexpr int kFlowNone = 2;

  CSerialPort();
  ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // Opens `path` exclusively in raw mode. Parity is 'N', 'E', 'O', 'M' or 'S'; data bits 5..8;
  // stop bits 1 or 2. An open port is closed first. DTR is raised and RTS dropped (unless
  // flow is hardware) where the driver has modem lines.
  // Exclusive: TIOCEXCL where the driver has it, and a non-blocking flock, which binds root
  // too, so that two programs never split one device's bytes. A device that another opener
  // holds gives kBusy and keeps its owner's line settings.
  SerialStatus Open(const std::string& path, int baud, int flow, char parity, int data_bits,
                    int stop_bits);
  void Close();
  bool IsOpen() const;
  int Baud() const { return baud_.load(); }
  // The speed the driver holds for the open line; none when closed or the query fails.
  std::optional<int> LineSpeed() const;

  // Reads exactly buffer.size() bytes unless the time-out passes or the port closes.
  IoResult Read(std::span<std::uint8_t> buffer, int timeout_ms);
  // Reads what is there (at most buffer.size() bytes), waiting up to timeout_ms for the first.
  IoResult ReadSome(std::span<std::uint8_t> buffer, int timeout_ms);
  // Writes every byte within timeout_ms. Refused once with kLineError after a line error.
  IoResult Write(std::span<const std::uint8_t> data, int timeout_ms);
  // Bytes waiting in the driver's receive queue; 0 when closed or the query fails.
  int GetInQueue() const;

 private:
  struct LineCounts {
    int frame = 0, overrun = 0, parity = 0, brk = 0;
    bool operator==(const LineCounts&) const = default;
  };

  SerialStatus WaitReady(short events, int timeout_ms);
  bool LineErrorPending();
  static std::optional<LineCounts> ReadLineCounts(int fd);
  void MarkLost();

  int wake_fd_ = -1;                  // eventfd: readable while a Close is under way
  std::atomic<bool> closing_{false};  // set by Close before it waits for the calls to leave
  std::atomic<bool> lost_{false};     // an I/O error ended the port
  std::atomic<int> baud_{0};
  mutable std::shared_mutex io_mutex_;  // shared by I/O calls, exclusive to open/close; guards fd_
  int fd_ = -1;
  std::mutex write_mutex_;  // serialises writers; guards line_counts_
  std::optional<LineCounts> line_counts_;
};

}  // namespace qn
