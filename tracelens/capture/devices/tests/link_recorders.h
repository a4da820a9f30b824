// Listeners that record what a CPortLink passes on.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "tracelens/capture/devices/port_link.h"

namespace qn::testing {

// One OnHciPacket call; the defaulted comparison lets tests compare whole lists of packets at
// once.
struct HciPacket {
  std::uint8_t type, code;
  Bytes bytes;
  bool operator==(const HciPacket&) const = default;
};

// Packets and statuses go into separate lists, each in order of arrival, so the order between the
// two kinds is not kept.
class RecordingOwner : public BridgeListener {
 public:
  void OnHciPacket(std::uint8_t type, std::uint8_t code, Bytes bytes) override {
    std::lock_guard lock(mutex_);
    packets_.push_back({type, code, std::move(bytes)});
  }
  void OnBridgeStatus(Bytes body) override {
    std::lock_guard lock(mutex_);
    statuses_.push_back(std::move(body));
  }
  // Returns a copy made under the lock, so a test can go through it while another thread still
  // adds packets.
  std::vector<HciPacket> packets() const {
    std::lock_guard lock(mutex_);
    return packets_;
  }
  std::vector<Bytes> statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
  }

 private:
  mutable std::mutex mutex_;  // guards packets_ and statuses_
  std::vector<HciPacket> packets_;
  std::vector<Bytes> statuses_;
};

// Separate from the owner's recorder, so that a test can tell which listener received a report.
class RecordingScan : public AdvReportListener {
 public:
  void OnAdvReport(Bytes report) override {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
  }
  std::vector<Bytes> reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;  // guards reports_
  std::vector<Bytes> reports_;
};

}  // namespace qn::testing
