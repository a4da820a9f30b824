/*
 * Drives the BLE bridge from one reader thread: Pump reads the port, writes at most one queued
 * record and dispatches what arrived. Status bodies change the connected flag and the credits
 * during the read, so fresh credits can already serve the write of the same pass; HCI bodies wait
 * in the receive queue and are dispatched after it. The Send functions only encode and queue, and
 * control records go ahead of data. When connected without credits, the link asks for status
 * through the control queue, because data frames cannot move until new credits come.
 */
#include "tracelens/capture/devices/port_link.h"

#include "platform/byte_reader.h"

namespace qn {
namespace {

constexpr std::size_t kReadChunk = 1024;
constexpr auto kStatusRequestGap = std::chrono::milliseconds(100);
constexpr std::int64_t kPaceMarginMs = 2;

// HCI opcodes (OGF << 10 | OCF), Bluetooth Core Vol 4 Part E 7.1 and 7.8.
constexpr std::uint16_t kOpDisconnect = 0x0406;
constexpr std::uint16_t kOpLeCreateConnection = 0x200D;
constexpr std::uint16_t kOpLeClearWhiteList = 0x2010;
constexpr std::uint16_t kOpLeAddWhiteList = 0x2011;
constexpr std::uint8_t kReasonRemoteUserTerminated = 0x13;

constexpr std::uint16_t kAclFirstFlushable = 0x2000;  // handle 0, packet boundary 2
constexpr std::uint16_t kAttChannel = 0x0004;
constexpr std::uint8_t kAttWriteCommand = 0x52;

// The length byte is written as given, so the caller must append exactly that many bytes. The
// opcode goes low byte first: 0x2010 becomes 10 20.
Bytes HciCommand(std::uint16_t opcode, std::uint8_t parameter_length) {
  Bytes body;
  PutU8(body, static_cast<std::uint8_t>(BridgeChannel::kHci));
  PutU8(body, kHciCommandPacket);
  PutU16(body, opcode);
  PutU8(body, parameter_length);
  return body;
}

Bytes Copy(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

}  // namespace

void LinkRecordQueue::Push(Bytes record) {
  std::lock_guard lock(mutex_);
  records_.push_back(std::move(record));
}

// Hands out a copy, so the record keeps its place and no mutex is held during the port write; the
// Pop call follows once it is written.
std::optional<Bytes> LinkRecordQueue::Front() const {
  std::lock_guard lock(mutex_);
  if (records_.empty()) return std::nullopt;
  return records_.front();
}

std::optional<Bytes> LinkRecordQueue::TakeFront() {
  std::lock_guard lock(mutex_);
  if (records_.empty()) return std::nullopt;
  Bytes record = std::move(records_.front());
  records_.pop_front();
  return record;
}

void LinkRecordQueue::PopFront() {
  std::lock_guard lock(mutex_);
  if (!records_.empty()) records_.pop_front();
}

void LinkRecordQueue::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

std::size_t LinkRecordQueue::Size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

CPortLink::CPortLink(BridgeListener* owner, AdvReportListener* scan)
    : owner_(owner), scan_(scan) {}

void CPortLink::Reset() {
  frames_.Clear();
  control_.Clear();
  receive_.Clear();
  connected_ = false;
  credits_ = 0;
  // The deframer and the pacing values may be in use on the reader thread right now, so Reset only
  // leaves a request and ReadAndWrite clears them.
  restart_reader_ = true;
}

// ---- receiving -------------------------------------------------------------------------

void CPortLink::Deframe(std::span<const std::uint8_t> bytes) {
  deframer_.Feed(bytes, [this](std::span<const std::uint8_t> body) { RouteFrame(body); });
}

bool CPortLink::RouteFrame(std::span<const std::uint8_t> body) {
  if (body.empty()) return false;
  switch (static_cast<BridgeChannel>(body[0])) {
    case BridgeChannel::kStatus:
      return OnBridgeStatus(body);
    case BridgeChannel::kHci:
      receive_.Push(Copy(body));
      return true;
  }
  return false;
}

// Status bodies: 01 | sub-type | value. Sub-type 1: u8 connected; sub-type 3: u32 credits.
bool CPortLink::OnBridgeStatus(std::span<const std::uint8_t> body) {
  ByteReader in(body);
  std::uint8_t channel = 0, sub_type = 0, connected = 0;
  std::uint32_t credits = 0;
  if (!in.ReadU8(channel) || !in.ReadU8(sub_type)) return false;
  if (sub_type == kBridgeStatusConnected) {
    if (!in.ReadU8(connected)) return false;
    connected_ = connected != 0;
  } else if (sub_type == kBridgeStatusCredits) {
    if (!in.ReadU32(credits)) return false;
    // The reported total replaces the count; it is not added to it.
    credits_ = credits;
  }
  // Sub-types other than 1 and 3 change nothing in the link but still reach the owner.
  if (owner_) owner_->OnBridgeStatus(Copy(body));
  return true;
}

void CPortLink::ProcessReceived(Clock::time_point now) {
  while (auto body = receive_.TakeFront()) DispatchPacket(*body);
  if (!connected_ || credits_ != 0) {
    last_status_request_.reset();  // the next shortage asks at once
    return;
  }
  // Pump may run many times before the bridge answers; without this gap each pass would queue
  // another request.
  if (last_status_request_ && now - *last_status_request_ <= kStatusRequestGap) return;
  last_status_request_ = now;
  SendStatusRequest();
}

void CPortLink::DispatchPacket(std::span<const std::uint8_t> body) {
  ByteReader in(body);
  std::uint8_t channel = 0, type = 0, code = 0, length = 0;
  if (body.size() < 5 || !in.ReadU8(channel) || !in.ReadU8(type) || !in.ReadU8(code)) return;
  // Taken before the length byte is read, because listeners get their bytes from that byte on.
  const std::span<const std::uint8_t> rest = in.Rest();  // from body byte 3 on
  if (!in.ReadU8(length)) return;
  if (type == kHciAclPacket) {
    // An ACL length must match exactly: a length of 5 with 4 bytes following is counted as
    // refused. An event may carry surplus bytes and is dropped only when it is short.
    if (std::size_t{length} == in.Remaining()) PostHciPacket(type, code, rest);
    else ++refused_acl_;
  } else if (type == kHciEventPacket) {
    if (std::size_t{length} <= in.Remaining()) DispatchEvent(code, rest);
  }
}

// `bytes` starts at the parameter-length byte, whose value was checked against them.
void CPortLink::DispatchEvent(std::uint8_t code, std::span<const std::uint8_t> bytes) {
  // Event codes other than Disconnection Complete and LE Meta are dropped here.
  if (code == kHciDisconnectionComplete) {
    // Cleared before the listeners run, so one that asks IsConnected already sees the new state.
    connected_ = false;
    PostHciPacket(kHciEventPacket, code, bytes);
  } else if (code == kHciLeMeta && bytes.size() >= 2) {
    const std::uint8_t sub_event = bytes[1];
    // Advertising reports go to the scan listener alone, not to the owner or the data callback.
    if (sub_event == kLeAdvertisingReport) return DispatchAdvReport(bytes);
    if (sub_event == kLeConnectionComplete) connected_ = true;
    PostHciPacket(kHciEventPacket, code, bytes);
  }
}

// Advertising report, from the parameter-length byte p on:
//   p | 02 | reports | event type | address type | address (6) | AD length L | AD (L) | RSSI
// Kept only when it fits 48 bytes, L <= 31 and the p parameters hold the AD data and RSSI.
void CPortLink::DispatchAdvReport(std::span<const std::uint8_t> bytes) {
  if (!scan_ || !scan_visible_ || bytes.size() > kAdvReportLimit) return;
  ByteReader in(bytes);
  std::uint8_t parameter_length = 0, ad_length = 0;
  ByteReader parameters;
  if (!in.ReadU8(parameter_length) || !in.Take(parameter_length, parameters)) return;
  // Sub-event, report count, event type and address type take one byte each, the address six.
  constexpr std::size_t kAdLengthOffset = 10;  // from the sub-event byte
  if (!parameters.PeekU8(kAdLengthOffset, ad_length) || ad_length > kMaxAdvData) return;
  // The ten bytes, the length byte, L data bytes and the RSSI must all be there: L = 31 needs 43
  // parameter bytes.
  if (parameters.Size() < kAdLengthOffset + 1 + ad_length + 1) return;
  scan_->OnAdvReport(Copy(parameters.Rest()));
}

void CPortLink::PostHciPacket(std::uint8_t type, std::uint8_t code,
                              std::span<const std::uint8_t> bytes) {
  if (owner_) owner_->OnHciPacket(type, code, Copy(bytes));
  if (data_callback_) data_callback_(type, code, bytes);
}

// ---- sending ---------------------------------------------------------------------------

BridgeEncodeStatus CPortLink::SendFrame(std::span<const std::uint8_t> body) {
  Bytes record;
  const BridgeEncodeStatus status = BridgeFrame::Encode(body, record);
  if (status == BridgeEncodeStatus::kOk) frames_.Push(std::move(record));
  return status;
}

BridgeEncodeStatus CPortLink::SendControlFrame(std::span<const std::uint8_t> body) {
  Bytes encoded;
  const BridgeEncodeStatus status = BridgeFrame::Encode(body, encoded);
  if (status != BridgeEncodeStatus::kOk) return status;
  // Each piece is a record of its own, paced and removed separately: 150 encoded bytes become
  // pieces of 64, 64 and 22.
  for (std::size_t at = 0; at < encoded.size(); at += kControlPieceSize) {
    const std::size_t n = std::min(kControlPieceSize, encoded.size() - at);
    control_.Push(Bytes(encoded.begin() + at, encoded.begin() + at + n));
  }
  return status;
}

BridgeEncodeStatus CPortLink::SendClearWhiteList() {
  if (clear_white_list_form_ == ClearWhiteListForm::kNoParameters)
    return SendFrame(HciCommand(kOpLeClearWhiteList, 0));
  Bytes body = HciCommand(kOpLeClearWhiteList, 2);
  PutU16(body, 0);
  return SendFrame(body);
}

BridgeEncodeStatus CPortLink::SendDisconnect() {
  // Three parameter bytes, a two-byte handle and the reason, give the body 00 01 06 04 03 80 00
  // 13.
  Bytes body = HciCommand(kOpDisconnect, 3);
  PutU16(body, kBridgeConnectionHandle);
  PutU8(body, kReasonRemoteUserTerminated);
  return SendFrame(body);
}

BridgeEncodeStatus CPortLink::SendAddWhiteList(std::uint8_t address_type,
                                              const BleAddress& address) {
  Bytes body = HciCommand(kOpLeAddWhiteList, 7);
  PutU8(body, address_type);
  PutBytes(body, address);
  return SendFrame(body);
}

// LE Create Connection parameters, Bluetooth Core Vol 4 Part E 7.8.12.
BridgeEncodeStatus CPortLink::SendCreateConnection(std::uint8_t address_type,
                                                  const BleAddress& address) {
  // 25 is the sum of the fields below, 2+2+1+1+6+1 and six of 2 bytes; a field added or resized
  // must change it too.
  Bytes body = HciCommand(kOpLeCreateConnection, 25);
  PutU16(body, 0x0030);  // scan interval, 0.625 ms units
  PutU16(body, 0x0020);  // scan window
  PutU8(body, 0);        // initiator filter policy: the peer address given here
  PutU8(body, address_type);
  PutBytes(body, address);
  PutU8(body, 0);         // own address type: public
  PutU16(body, 6);        // connection interval min, 1.25 ms units
  PutU16(body, 6);        // connection interval max
  PutU16(body, 0);        // peripheral latency
  PutU16(body, 100);      // supervision time-out, 10 ms units
  PutU16(body, 0);        // minimum CE length
  PutU16(body, 0);        // maximum CE length
  return SendFrame(body);
}

BridgeEncodeStatus CPortLink::SendStatusRequest() {
  constexpr std::uint8_t kRequest[] = {static_cast<std::uint8_t>(BridgeChannel::kStatus), 0x02};
  return SendControlFrame(kRequest);
}

// One ATT Write Command per chunk:
//   00 | 02 | u16 0x2000 | u16 n+7 (ACL) | u16 n+3 (L2CAP) | u16 0x0004 | 52 | u16 handle | n
bool CPortLink::SendAttWrite(std::uint16_t handle, std::span<const std::uint8_t> data) {
  // 200 bytes become separate writes of 74, 74 and 52 to the same handle, with no offset. Empty
  // data queues nothing and returns true.
  for (std::size_t at = 0; at < data.size(); at += kAttChunkSize) {
    const auto chunk = data.subspan(at, std::min(kAttChunkSize, data.size() - at));
    Bytes body;
    PutU8(body, static_cast<std::uint8_t>(BridgeChannel::kHci));
    PutU8(body, kHciAclPacket);
    PutU16(body, kAclFirstFlushable);
    // The L2CAP length counts the opcode and the two handle bytes with the data; the ACL length
    // adds the four bytes of L2CAP header. A full chunk of 74 gives 77 and 81.
    PutU16(body, static_cast<std::uint16_t>(chunk.size() + 7));
    PutU16(body, static_cast<std::uint16_t>(chunk.size() + 3));
    PutU16(body, kAttChannel);
    PutU8(body, kAttWriteCommand);
    PutU16(body, handle);
    PutBytes(body, chunk);
    if (SendFrame(body) != BridgeEncodeStatus::kOk) return false;
  }
  return true;
}

// ---- flow control and the pump ---------------------------------------------------------

std::optional<Bytes> CPortLink::PeekFrame() {
  // Checked first so that an empty queue costs no credit.
  if (frames_.Size() == 0) return std::nullopt;
  // While not connected no credit is needed, which lets the command that creates the connection go
  // out.
  if (connected_) {
    std::uint32_t credits = credits_;
    // Reset may set credits_ to 0 from another thread at any moment. A failed exchange reloads the
    // count and tests it for zero again, where a plain decrement after the test could wrap 0 to
    // 4294967295.
    do {
      if (credits == 0) return std::nullopt;
    } while (!credits_.compare_exchange_weak(credits, credits - 1));
  }
  auto record = frames_.Front();
  if (record) last_length_ = record->size();
  return record;
}

void CPortLink::ReturnCredit() {
  if (connected_) ++credits_;
}

std::optional<Bytes> CPortLink::PeekControl() {
  auto record = control_.Front();
  if (record) last_length_ = record->size();
  return record;
}

void CPortLink::WriteNextRecord(CLinkPort& port) {
  bool control = true;
  auto record = PeekControl();
  if (!record) {
    control = false;
    record = PeekFrame();
  }
  if (!record) return;
  const bool written = port.Write(*record).status == SerialStatus::kOk;
  if (written && control) PopControl();
  if (written && !control) PopFrame();
  // A control record took no credit, so only a data frame gives one back. Either kind stays at the
  // front of its queue for a later pass.
  if (!written && !control) ReturnCredit();
}

void CPortLink::Pump(CLinkPort& port, Clock::time_point now) {
  // A closed port also stops dispatching: packets already received stay queued.
  if (!port.IsOpen()) return;
  ReadAndWrite(port, now);
  ProcessReceived(now);
}

void CPortLink::ReadAndWrite(CLinkPort& port, Clock::time_point now) {
  if (!port.IsOpen()) return;
  // The exchange reads and clears the request in one step, so a Reset that comes just after it is
  // kept for the next pass.
  if (restart_reader_.exchange(false)) {  // after Reset: nothing of the last port's line
    deframer_ = BridgeDeframer();
    last_length_ = 0;
    last_status_request_.reset();
  }
  std::uint8_t buffer[kReadChunk];
  const IoResult read = port.Read(buffer);
  if (read.count > 0) Deframe({buffer, read.count});
  const int baud = port.Baud();
  // Close sets the rate to 0, which must not reach the division below.
  if (baud > 0) {
    // Transmission time of the last record at 10 bits a byte, plus a margin.
    const std::int64_t pace_ms = static_cast<std::int64_t>(last_length_) * 10000 / baud;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_send_);
    // 100 bytes at 115200 baud take 1,000,000 / 115200 = 8 ms after truncation, so the next record
    // goes when at least 11 whole milliseconds have passed.
    if (elapsed.count() > pace_ms + kPaceMarginMs) {
      // Set whether or not the write succeeds, so a retry is paced as well.
      last_send_ = now;
      WriteNextRecord(port);
    }
  }
}

}  // namespace qn
