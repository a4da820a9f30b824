// SimModem: a modem simulated on a pseudo-terminal. The server under test opens the slave
// path as its serial port; the modem writes device frames into the master, as fast as the
// line takes them or paced to a baud rate, and reads back what the server sent the device.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <thread>

#include "platform/byte_writer.h"
#include "testkit/pty_link.h"

namespace qn::testkit {

class SimModem {
 public:
  SimModem();  // opens the pseudo-terminal; Ok() tells whether it worked
  ~SimModem();
  SimModem(const SimModem&) = delete;
  SimModem& operator=(const SimModem&) = delete;

  bool Ok() const { return master_ >= 0; }
  const std::string& DevicePath() const { return device_path_; }

  // Writes `bytes` into the line. `baud` 0: as fast as the line takes them; else paced to
  // baud / 10 bytes per second (8N1). False when the line stopped taking bytes, its reader
  // hung it up, or StopPlay was called.
  bool Play(std::span<const std::uint8_t> bytes, int baud = 0);
  // Play on a thread of its own; JoinPlay waits for it and gives its result.
  void PlayAsync(Bytes bytes, int baud = 0);
  bool JoinPlay();
  // Stops a running Play or PlayAsync early. Async-signal-safe.
  void StopPlay() { stop_ = true; }

  // What the server wrote to the device: up to `count` bytes, waiting up to `timeout_ms` for
  // each piece.
  Bytes ReadFromDevice(std::size_t count, int timeout_ms);
  // Hangs up the line, as a modem that is unplugged.
  void Unplug();

 private:
  bool WriteSome(std::span<const std::uint8_t> bytes);

  int master_ = -1;  // non-blocking; the line is raw
  PtyLink link_;
  std::string device_path_;  // the link to the line's slave
  std::thread player_;
  std::atomic<bool> stop_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
  std::atomic<bool> play_ok_{false};
};

}  // namespace qn::testkit
