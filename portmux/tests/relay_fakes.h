// In-memory stand-ins for the relay's device, owner and port presence.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "portmux/device_link.h"
#include "portmux/relay_events.h"

namespace qn::portmux {

// The u32 at `at` of `b` (little-endian).
inline std::uint32_t U32At(const Bytes& b, std::size_t at) {
  // The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 as an int
  // would reach the sign bit. Bytes 01 02 00 00 give 0x0201, that is 513. The caller makes sure
  // that `at` + 3 lies inside `b`.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// Waits for `pred` (checked under `mutex`) for up to 5 s; the tests never depend on speed.
template <typename Pred>
bool WaitUntil(std::mutex& mutex, std::condition_variable& cv, Pred pred) {
  std::unique_lock lock(mutex);
  // `pred` runs with `mutex` held, so it must not lock it again. A condition that already holds
  // returns at once, and a timeout returns the last value of `pred`.
  return cv.wait_for(lock, std::chrono::seconds(5), pred);
}

// A device whose line is two containers: the test queues frames that ReadFrame takes, and
// WriteFrame stores commands for the test to look at. One mutex guards it all, and readers,
// writers and the test wait on one condition variable for different things, hence notify_all
// throughout.
class MemoryDevice : public DeviceLink {
 public:
  bool Open() override {
    std::lock_guard lock(mutex_);
    ++opens_;
    open_ = open_result_;
    return open_;
  }
  void Close() override {
    std::lock_guard lock(mutex_);
    open_ = false;
    cv_.notify_all();
  }
  DeviceReadResult ReadFrame(Bytes& message) override {
    std::unique_lock lock(mutex_);
    // The wait is bounded, so a caller that loops here gets control back about every 20 ms. A
    // closed port also waits instead of returning at once, which keeps such a loop from spinning.
    cv_.wait_for(lock, std::chrono::milliseconds(20),
                 [&] { return lose_port_ || (open_ && !frames_.empty()); });
    // The loss comes before any queued frame and is reported once: the flag is cleared here, and
    // the frames stay queued for the next successful Open.
    if (lose_port_) {
      lose_port_ = false;
      open_ = false;
      return DeviceReadResult::kPortLost;
    }
    if (!open_ || frames_.empty()) return DeviceReadResult::kNothing;
    message = std::move(frames_.front());
    frames_.pop_front();
    return DeviceReadResult::kFrame;
  }
  bool WriteFrame(std::span<const std::uint8_t> message) override {
    std::unique_lock lock(mutex_);
    // The result is ignored on purpose: a write still held after 5 s goes through, so a forgotten
    // release cannot hang a test. The wait gives up the mutex, so reads and HoldWrites(false) can
    // go on meanwhile.
    cv_.wait_for(lock, std::chrono::seconds(5), [&] { return !hold_writes_; });
    written_.emplace_back(message.begin(), message.end());
    cv_.notify_all();
    return true;
  }

  void Play(const Bytes& frame) {
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
    cv_.notify_all();
  }
  void LosePort() {
    std::lock_guard lock(mutex_);
    lose_port_ = true;
    cv_.notify_all();
  }
  // While held, a write waits (at most 5 s): a modem that takes its commands slowly.
  void HoldWrites(bool hold) {
    std::lock_guard lock(mutex_);
    hold_writes_ = hold;
    cv_.notify_all();
  }
  void SetOpenResult(bool ok) {
    std::lock_guard lock(mutex_);
    open_result_ = ok;
  }
  bool WaitWritten(std::size_t count) {
    // Counts every write since construction, as written_ is never emptied.
    return WaitUntil(mutex_, cv_, [&] { return written_.size() >= count; });
  }
  std::vector<Bytes> Written() {
    std::lock_guard lock(mutex_);
    return written_;
  }
  int Opens() {
    std::lock_guard lock(mutex_);
    return opens_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Bytes> frames_;
  std::vector<Bytes> written_;
  bool open_ = false;
  bool open_result_ = true;
  bool lose_port_ = false;
  bool hold_writes_ = false;
  int opens_ = 0;
};

// Keeps what the relay reports, for tests to wait on from their own thread. Lines pile up, so a
// wait also finds one that came before it; the client list is replaced each time, so only its
// latest state can be seen.
class RecordingEvents : public RelayEvents {
 public:
  void OnLogLine(const std::string& line) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    cv_.notify_all();
  }
  void OnClientListChanged(const std::vector<ClientInfo>& clients) override {
    std::lock_guard lock(mutex_);
    clients_ = clients;
    cv_.notify_all();
  }
  void OnLastClientLeft() override {
    std::lock_guard lock(mutex_);
    ++last_client_left_;
    cv_.notify_all();
  }

  bool WaitLine(const std::string& line) {
    return WaitUntil(mutex_, cv_, [&] { return HasLineLocked(line); });
  }
  bool HasLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    return HasLineLocked(line);
  }
  std::size_t LineCount(const std::string& line) {
    std::lock_guard lock(mutex_);
    return std::size_t(std::count(lines_.begin(), lines_.end(), line));
  }
  std::size_t LinesStartingWith(const std::string& start) { return LinesFrom(start).size(); }
  std::vector<std::string> LinesFrom(const std::string& start) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    std::copy_if(lines_.begin(), lines_.end(), std::back_inserter(found),
                 [&](const std::string& l) { return l.starts_with(start); });
    return found;
  }
  bool WaitClientCount(std::size_t n) {
    // Needs exactly `n` clients in the latest list, so a count passed through between two wakes
    // can be missed.
    return WaitUntil(mutex_, cv_, [&] { return clients_.size() == n; });
  }
  bool WaitLastClientLeft() {
    return WaitUntil(mutex_, cv_, [&] { return last_client_left_ > 0; });
  }
  std::vector<ClientInfo> Clients() {
    std::lock_guard lock(mutex_);
    return clients_;
  }
  int LastClientLeftCount() {
    std::lock_guard lock(mutex_);
    return last_client_left_;
  }

 private:
  // The caller holds mutex_, which WaitLine's predicate already does; locking again here would
  // deadlock. The whole line must match, unlike the prefix in LinesFrom.
  bool HasLineLocked(const std::string& line) {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  std::vector<ClientInfo> clients_;
  int last_client_left_ = 0;
};

class FakePresence : public PortPresence {
 public:
  std::string BeginWatch() override { return notice; }
  bool IsPresent() override { return present.load(); }
  void WaitForChange(std::chrono::milliseconds timeout) override {
    // Sleeps the full timeout even if `present` changes meanwhile; the change shows at the next
    // IsPresent.
    std::this_thread::sleep_for(timeout);
  }
  std::atomic<bool> present{true};
  std::string notice;  // set before the relay starts
};

}  // namespace qn::portmux
