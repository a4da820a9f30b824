/*
 * Keeps one reader thread per open port, which cuts what arrives into lines for on_line_, while
 * commands are written from the caller's thread. Open and Close both stop the old reader first,
 * under open_mutex_. A reader that ends because the port failed stays joinable until the next Open
 * or Close.
 */
#include "tracelens/autotest/at_port.h"

#include <vector>

namespace qn::autotest {

AtPort::AtPort(std::function<void(std::string_view)> on_line,
               std::function<void(std::string_view)> on_lost)
    : on_line_(std::move(on_line)), on_lost_(std::move(on_lost)) {}

AtPort::~AtPort() { Close(); }

SerialStatus AtPort::Open(const std::string& device_path) {
  std::lock_guard lock(open_mutex_);
  StopReader();
  if (reader_.joinable()) return SerialStatus::kClosed;  // called from the reader's callback
  const SerialStatus status = port_.Open(device_path, kAtBaud, CSerialPort::kFlowNone, 'N', 8, 1);
  if (status != SerialStatus::kOk) return status;
  // The old reader is joined by now, so this thread may touch the cutter; a half line kept from
  // the last connection would otherwise start the first new one.
  cutter_.Clear();
  reader_run_ = true;
  reader_ = std::thread([this] { ReaderThread(); });
  return status;
}

void AtPort::Close() {
  std::lock_guard lock(open_mutex_);
  StopReader();
}

void AtPort::StopReader() {
  reader_run_ = false;
  port_.Close();  // wakes a read in progress
  // From the reader's own callback the thread cannot be joined here; it ends when the callback
  // returns and is joined by the next Open or Close.
  if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
}

bool AtPort::IsOpen() const { return port_.IsOpen(); }

AtWriteStatus AtPort::WriteCommand(std::string_view command) {
  // The limit leaves out the CR LF: a command of 1023 bytes passes and 1025 are written.
  if (command.size() > kMaxAtCommandLength) return AtWriteStatus::kTooLong;
  if (!port_.IsOpen()) return AtWriteStatus::kNotOpen;
  std::vector<std::uint8_t> bytes(command.begin(), command.end());
  bytes.push_back('\r');
  bytes.push_back('\n');
  const IoResult written = port_.Write(bytes, kWriteTimeoutMs);
  return written.status == SerialStatus::kOk ? AtWriteStatus::kOk : AtWriteStatus::kFailed;
}

void AtPort::ReaderThread() {
  std::uint8_t buffer[256];
  while (reader_run_) {
    const IoResult read = port_.ReadSome(buffer, kReadSliceMs);
    cutter_.Take({buffer, read.count}, on_line_);
    if (read.status == SerialStatus::kOk || read.status == SerialStatus::kTimeout) continue;
    // StopReader clears reader_run_ before it closes the port, so a wanted close is not reported
    // as a loss.
    if (reader_run_ && on_lost_) {
      on_lost_(read.status == SerialStatus::kClosed ? "AT port closed" : "AT port failed");
    }
    break;
  }
}

}  // namespace qn::autotest
