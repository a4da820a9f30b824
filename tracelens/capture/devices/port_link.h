// CPortLink: the PC side of the BLE bridge protocol over a CLinkPort.
//
// Received bytes go through the deframer; channel-1 bodies update the bridge status at once,
// channel-0 bodies (HCI packets) wait in the receive queue until ProcessReceived dispatches
// them. Bodies to send are encoded into records on the frame queue (data, paced by the
// bridge's send credits while connected) or the control queue (status requests, cut into
// pieces of at most 64 bytes, never waiting for credits). Pump runs one step of the reader
// thread: read, write one record paced by the line's transmission time, dispatch.
//
// HCI packets from the bridge (body bytes; multi-byte fields little-endian):
//   event:    00 | 04 | event code | parameter length p | p parameter bytes
//   ACL data: 00 | 02 | code | n | n bytes of L2CAP frame (u16 length, u16 channel, ATT...)
// Listeners and the data callback get the bytes from body byte 3 on.
//
// Invariants:
//   (1) Every length field from the bridge is checked against the bytes present before use.
//   (2) A record leaves its queue only after the port took all of its bytes; a data frame
//       that could not be written keeps its place and gives its credit back.
//   (3) Listeners get copies; the data callback's bytes are valid during the call only.
//   (4) The connected flag and the credits are atomics; each queue has its own mutex and no
//       two are held together.
// Threads: the Send... builders may be called from any thread; Deframe, ProcessReceived,
// the Peek/Pop calls and Pump belong to the one reader thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "platform/byte_writer.h"
#include "tracelens/capture/devices/bridge_frame.h"
#include "tracelens/capture/devices/link_port.h"

namespace qn {

using BleAddress = std::array<std::uint8_t, 6>;

inline constexpr std::uint8_t kHciCommandPacket = 0x01;
inline constexpr std::uint8_t kHciAclPacket = 0x02;
inline constexpr std::uint8_t kHciEventPacket = 0x04;
inline constexpr std::uint8_t kHciDisconnectionComplete = 0x05;
inline constexpr std::uint8_t kHciLeMeta = 0x3E;
inline constexpr std::uint8_t kLeConnectionComplete = 0x01;
inline constexpr std::uint8_t kLeAdvertisingReport = 0x02;
inline constexpr std::uint8_t kBridgeStatusConnected = 0x01;
inline constexpr std::uint8_t kBridgeStatusCredits = 0x03;
inline constexpr std::size_t kControlPieceSize = 64;
inline constexpr std::size_t kAdvReportLimit = 48;  // parameter-length byte and parameters
inline constexpr std::size_t kMaxAdvData = 31;
inline constexpr std::size_t kAttChunkSize = 74;
inline constexpr std::uint16_t kBridgeConnectionHandle = 0x0080;

// The owner of the link: HCI packets passed on, and the bridge's status bodies.
class BridgeListener {
 public:
  virtual ~BridgeListener() = default;
  // Disconnection Complete, LE Meta events but advertising reports, and ACL data.
  virtual void OnHciPacket(std::uint8_t type, std::uint8_t code, Bytes bytes) = 0;
  // A channel-1 body (01, sub-type, value) after the link took its values; optional.
  virtual void OnBridgeStatus(Bytes /*body*/) {}
};

// The scan window: advertising reports while it is shown.
class AdvReportListener {
 public:
  virtual ~AdvReportListener() = default;
  // One report from its sub-event byte on: 02, reports, event type, address type, 6-byte
  // address, AD length L (<= 31), L AD bytes, RSSI, and whatever the parameters add.
  virtual void OnAdvReport(Bytes report) = 0;
};

// LE Clear White List takes no parameters (00 01 10 20 00). The bridge firmware that the FOTA
// page talks to was fed a parameter length of 2 with two zero bytes (00 01 10 20 02 00 00),
// which that page keeps sending.
enum class ClearWhiteListForm { kNoParameters, kTwoZeroBytes };

using HciDataCallback =
    std::function<void(std::uint8_t type, std::uint8_t code, std::span<const std::uint8_t>)>;

// A FIFO of encoded or received records under its own mutex.
class LinkRecordQueue {
 public:
  void Push(Bytes record);
  std::optional<Bytes> Front() const;
  std::optional<Bytes> TakeFront();
  void PopFront();
  void Clear();
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;  // guards records_
  std::deque<Bytes> records_;
};

class CPortLink {
 public:
  using Clock = std::chrono::steady_clock;

  // Either listener may be null; both must outlive the link.
  CPortLink(BridgeListener* owner, AdvReportListener* scan);

  // Set before the reader thread starts.
  void SetDataCallback(HciDataCallback callback) { data_callback_ = std::move(callback); }
  // Reports reach the scan listener only while it is shown.
  void SetScanVisible(bool visible) { scan_visible_ = visible; }
  // Set before the first SendClearWhiteList.
  void SetClearWhiteListForm(ClearWhiteListForm form) { clear_white_list_form_ = form; }

  // Receiving.
  void Deframe(std::span<const std::uint8_t> bytes);
  bool RouteFrame(std::span<const std::uint8_t> body);  // false: dropped
  bool OnBridgeStatus(std::span<const std::uint8_t> body);
  void ProcessReceived(Clock::time_point now = Clock::now());
  void DispatchPacket(std::span<const std::uint8_t> body);
  void PostHciPacket(std::uint8_t type, std::uint8_t code, std::span<const std::uint8_t> bytes);

  // Sending.
  BridgeEncodeStatus SendFrame(std::span<const std::uint8_t> body);
  BridgeEncodeStatus SendControlFrame(std::span<const std::uint8_t> body);
  BridgeEncodeStatus SendClearWhiteList();
  BridgeEncodeStatus SendDisconnect();
  BridgeEncodeStatus SendAddWhiteList(std::uint8_t address_type, const BleAddress& address);
  BridgeEncodeStatus SendCreateConnection(std::uint8_t address_type, const BleAddress& address);
  BridgeEncodeStatus SendStatusRequest();
  // ATT Write Commands to `handle`, one per chunk of at most 74 bytes; false at the first
  // refused chunk (chunks before it stay queued).
  bool SendAttWrite(std::uint16_t handle, std::span<const std::uint8_t> data);

  // Records to write. PeekFrame takes a credit while connected and hands out nothing while
  // connected without credits; ReturnCredit gives it back when the write failed.
  std::optional<Bytes> PeekFrame();
  void PopFrame() { frames_.PopFront(); }
  void ReturnCredit();
  std::optional<Bytes> PeekControl();
  void PopControl() { control_.PopFront(); }

  // Back to a fresh link, for a port just opened or lost: nothing queued to write or to
  // dispatch, not connected, no credits; the reader thread drops its partial frame at its next
  // pass. Any thread.
  void Reset();

  // One step of the reader thread: ReadAndWrite, then ProcessReceived.
  void Pump(CLinkPort& port, Clock::time_point now = Clock::now());
  // Its first half: one read, then at most one record written when the line's transmission
  // time of the last record (plus a margin) has passed. Nothing while the port is closed.
  void ReadAndWrite(CLinkPort& port, Clock::time_point now);

  bool IsConnected() const { return connected_; }
  std::uint32_t Credits() const { return credits_; }
  std::size_t PendingFrames() const { return frames_.Size(); }
  std::size_t PendingControl() const { return control_.Size(); }
  // ACL packets dropped because their length byte disagreed with the bytes present.
  std::uint64_t RefusedAcl() const { return refused_acl_; }

 private:
  void DispatchEvent(std::uint8_t code, std::span<const std::uint8_t> bytes);
  void DispatchAdvReport(std::span<const std::uint8_t> bytes);
  void WriteNextRecord(CLinkPort& port);

  BridgeListener* const owner_;
  AdvReportListener* const scan_;
  HciDataCallback data_callback_;
  std::atomic<bool> scan_visible_{false};
  ClearWhiteListForm clear_white_list_form_ = ClearWhiteListForm::kNoParameters;
  std::atomic<bool> connected_{false};
  std::atomic<std::uint32_t> credits_{0};
  std::atomic<std::uint64_t> refused_acl_{0};
  std::atomic<bool> restart_reader_{false};  // Reset asks the reader thread to start afresh

  BridgeDeframer deframer_;  // reader thread only
  LinkRecordQueue receive_;
  LinkRecordQueue frames_;
  LinkRecordQueue control_;

  // Reader thread only.
  std::size_t last_length_ = 0;
  Clock::time_point last_send_{};
  std::optional<Clock::time_point> last_status_request_;
};

}  // namespace qn
