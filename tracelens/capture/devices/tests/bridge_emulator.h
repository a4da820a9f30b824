// BridgeEmulator: a BLE bridge dongle on the master side of a pseudo-terminal, for tests.
// It deframes what the PC writes with its own small deframer and answers:
//   status request 01 02      -> 01 01 <connected>, 01 03 <u32 credits granted>
//   LE Create Connection      -> LE Connection Complete (handle 0x0080), then the bridge's
//                                link-ready sub-event 0x20
//   Disconnect                -> Disconnection Complete (handle 0x0080, reason 0x13)
//   other HCI commands        -> recorded only
//   ACL data                  -> recorded; while connected each spends one granted credit;
//                                an ATT Write Command is then handed to the ATT write handler
// Tests make it send advertising reports, notifications, and raw (malformed) bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "tracelens/capture/devices/tests/pty_pair.h"

namespace qn::testing {

using Bytes = std::vector<std::uint8_t>;

class BridgeEmulator {
 public:
  // Plays the device behind the bridge: gets the attribute handle and value of every ATT Write
  // Command, on the emulator thread, and may answer with SendNotification.
  using AttWriteHandler = std::function<void(std::uint16_t handle, const Bytes& value)>;

  BridgeEmulator(PtyPair& pty, std::uint32_t credits_per_grant);
  ~BridgeEmulator();

  void SendBody(const Bytes& body);  // framed and escaped
  void SendRaw(const Bytes& bytes);  // as they stand
  void SendAdvReport(std::uint8_t address_type, const std::uint8_t (&address)[6],
                     std::string_view name, std::int8_t rssi);
  void SendNotification(std::uint16_t handle, const Bytes& value);

  void SetAttWriteHandler(AttWriteHandler handler);

  std::vector<Bytes> Commands() const;  // HCI command bodies, in order
  std::vector<Bytes> AclWrites() const; // ACL bodies, in order
  int StatusRequests() const { return status_requests_; }
  int Overdrawn() const { return overdrawn_; }  // data frames beyond the credits granted
  bool Connected() const { return connected_; }

 private:
  void Run();
  void Feed(std::uint8_t byte);
  void OnBody(const Bytes& body);
  void OnCommand(const Bytes& body);
  void OnAttWrite(const Bytes& body);

  PtyPair& pty_;
  const std::uint32_t credits_per_grant_;
  std::atomic<bool> running_{true};
  std::atomic<int> status_requests_{0};
  std::atomic<int> overdrawn_{0};
  std::atomic<bool> connected_{false};
  std::uint32_t credits_left_ = 0;  // emulator thread only
  // Deframer state, emulator thread only.
  Bytes body_;
  bool in_frame_ = false, escape_ = false;
  std::mutex write_mutex_;            // one writer at a time on the master
  mutable std::mutex record_mutex_;   // guards commands_ and acl_
  std::vector<Bytes> commands_;
  std::vector<Bytes> acl_;
  std::mutex handler_mutex_;  // guards att_write_handler_
  AttWriteHandler att_write_handler_;
  std::thread thread_;
};

}  // namespace qn::testing
