/*
 * A background thread reads the master side, passes each byte to Feed, and a completed body goes
 * to OnBody, which answers or records it by its leading bytes. Replies and the frames that tests
 * ask for share one way out, SendBody to SendRaw, so two threads may write at once and a lock
 * keeps each write whole. Connection state and counters are atomics and the recorded bodies sit
 * under their own lock, because tests read them while the thread runs.
 */
#include "tracelens/capture/devices/tests/bridge_emulator.h"

#include <poll.h>
#include <unistd.h>

#include "platform/byte_writer.h"

namespace qn::testing {
namespace {

// Connection handle 0x0080, low byte first. Both completion events use it, so a disconnection
// names the link that was set up.
constexpr std::uint8_t kHandleLow = 0x80, kHandleHigh = 0x00;

}  // namespace

// The thread starts in the initialiser list. This works because thread_ is the last member
// declared: everything Run touches is already built. The pty is held by reference and must outlive
// the emulator.
BridgeEmulator::BridgeEmulator(PtyPair& pty, std::uint32_t credits_per_grant)
    : pty_(pty), credits_per_grant_(credits_per_grant), thread_([this] { Run(); }) {}

BridgeEmulator::~BridgeEmulator() {
  // Must come before the join. An idle loop looks at running_ again after at most about 5 ms, the
  // poll time-out.
  running_ = false;
  thread_.join();
}

void BridgeEmulator::Run() {
  std::uint8_t buffer[1024];
  while (running_) {
    pollfd fd{pty_.master(), POLLIN, 0};
    // A hang-up also makes poll return a positive count, so POLLIN is checked before a read that
    // could otherwise block.
    if (::poll(&fd, 1, 5) <= 0 || !(fd.revents & POLLIN)) continue;
    const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
    // A failed read gives -1, and the signed comparison then skips the loop.
    for (ssize_t i = 0; i < n; ++i) Feed(buffer[i]);
  }
}

void BridgeEmulator::Feed(std::uint8_t byte) {
  // Tested first, even after an escape: a raw 5A never occurs inside an encoded body, so it
  // restarts the frame. 5A 00 5A 01 02 A5 yields the body 01 02.
  if (byte == 0x5A) {
    in_frame_ = true;
    escape_ = false;
    body_.clear();
  } else if (!in_frame_) {
  } else if (escape_) {
    escape_ = false;
    // The escaped form is the byte plus one, so E0 5B gives 5A. Any other byte after E0 drops the
    // frame up to the next start byte.
    if (byte == 0x5B || byte == 0xA6 || byte == 0xE1) body_.push_back(byte - 1);
    else in_frame_ = false;
  } else if (byte == 0xE0) {
    escape_ = true;
  } else if (byte == 0xA5) {
    in_frame_ = false;
    // Even an empty body is passed on, which is why OnBody checks sizes before it indexes.
    OnBody(body_);
  } else {
    body_.push_back(byte);
  }
}

void BridgeEmulator::OnBody(const Bytes& body) {
  if (body == Bytes{0x01, 0x02}) {
    ++status_requests_;
    // A grant replaces what was left rather than adding to it.
    credits_left_ = credits_per_grant_;
    SendBody({0x01, 0x01, static_cast<std::uint8_t>(connected_ ? 1 : 0)});
    Bytes credits = {0x01, 0x03};
    // The u32 goes out as two halves, low one first: 2 credits become 02 00 00 00.
    PutU16(credits, static_cast<std::uint16_t>(credits_left_));
    PutU16(credits, static_cast<std::uint16_t>(credits_left_ >> 16));
    SendBody(credits);
  } else if (body.size() >= 5 && body[0] == 0x00 && body[1] == 0x01) {
    OnCommand(body);
  } else if (body.size() >= 2 && body[0] == 0x00 && body[1] == 0x02) {
    // Tested before the decrement, so the frame that spends the last credit does not count as
    // overdrawn. Overdrawn frames are still recorded and handed on.
    if (connected_ && credits_left_ == 0) ++overdrawn_;
    if (connected_ && credits_left_ > 0) --credits_left_;
    {
      // The lock ends before OnAttWrite, so a handler may call AclWrites without deadlock.
      std::lock_guard lock(record_mutex_);
      acl_.push_back(body);
    }
    OnAttWrite(body);
  }
}

// 00 02 | u16 handle and flags | u16 ACL length | u16 L2CAP length | u16 channel | 52 |
// u16 attribute handle | value
void BridgeEmulator::OnAttWrite(const Bytes& body) {
  constexpr std::size_t kValueOffset = 13;
  if (body.size() < kValueOffset || body[10] != 0x52) return;
  const std::uint16_t handle = static_cast<std::uint16_t>(body[11] | body[12] << 8);
  // Held during the call: a handler must not call SetAttWriteHandler, and once that method
  // returns, the old handler is no longer running.
  std::lock_guard lock(handler_mutex_);
  if (att_write_handler_)
    att_write_handler_(handle, Bytes(body.begin() + kValueOffset, body.end()));
}

void BridgeEmulator::SetAttWriteHandler(AttWriteHandler handler) {
  std::lock_guard lock(handler_mutex_);
  att_write_handler_ = std::move(handler);
}

void BridgeEmulator::OnCommand(const Bytes& body) {
  {
    std::lock_guard lock(record_mutex_);
    commands_.push_back(body);
  }
  const std::uint16_t opcode = static_cast<std::uint16_t>(body[2] | body[3] << 8);
  // 30 bytes are 2 of prefix, 2 of opcode, 1 of length and 25 of parameters. The peer address type
  // is then at offset 10 and the address at 11 to 16.
  if (opcode == 0x200D && body.size() == 30) {
    Bytes complete = {0x00, 0x04, 0x3E, 0x13, 0x01, 0x00, kHandleLow, kHandleHigh, 0x00,
                      body[10]};
    PutBytes(complete, std::span(body).subspan(11, 6));
    PutBytes(complete, Bytes{0x06, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00});
    // State changes before the reply is sent, so a test that has seen the event also sees
    // Connected() true. Credits start at zero, so the first data frame needs a status request.
    connected_ = true;
    credits_left_ = 0;
    SendBody(complete);
    SendBody({0x00, 0x04, 0x3E, 0x02, 0x20, 0x00});
  } else if (opcode == 0x0406) {
    connected_ = false;
    SendBody({0x00, 0x04, 0x05, 0x04, 0x00, kHandleLow, kHandleHigh, 0x13});
  }
}

void BridgeEmulator::SendBody(const Bytes& body) {
  Bytes frame = {0x5A};
  for (const std::uint8_t byte : body) {
    if (byte == 0x5A || byte == 0xA5 || byte == 0xE0) {
      frame.push_back(0xE0);
      frame.push_back(byte + 1);
    } else {
      frame.push_back(byte);
    }
  }
  frame.push_back(0xA5);
  // One write for the complete frame, so that a frame from another thread cannot land inside it.
  SendRaw(frame);
}

void BridgeEmulator::SendRaw(const Bytes& bytes) {
  std::lock_guard lock(write_mutex_);
  pty_.WriteMaster(bytes);
}

// LE Advertising Report (Bluetooth Core Vol 4 Part E 7.7.65.2) with one report whose AD data
// is a Complete Local Name structure.
void BridgeEmulator::SendAdvReport(std::uint8_t address_type, const std::uint8_t (&address)[6],
                                   std::string_view name, std::int8_t rssi) {
  Bytes params = {0x02, 0x01, 0x00, address_type};
  PutBytes(params, address);
  // For the name QN7300 the AD data length is 8, and the structure's own length, which leaves
  // itself out, is 7.
  params.push_back(static_cast<std::uint8_t>(name.size() + 2));
  params.push_back(static_cast<std::uint8_t>(name.size() + 1));
  params.push_back(0x09);
  PutText(params, name);
  params.push_back(static_cast<std::uint8_t>(rssi));
  Bytes body = {0x00, 0x04, 0x3E, static_cast<std::uint8_t>(params.size())};
  PutBytes(body, params);
  SendBody(body);
}

// The bridge's ACL form: 00 | 02 | code | n | L2CAP (u16 length, u16 channel 4, 1B, handle).
void BridgeEmulator::SendNotification(std::uint16_t handle, const Bytes& value) {
  Bytes l2cap;
  // The 3 covers opcode and handle. A 4-byte value gives an L2CAP length of 7 and, with the 4-byte
  // L2CAP header, n = 11.
  PutU16(l2cap, static_cast<std::uint16_t>(value.size() + 3));
  PutU16(l2cap, 0x0004);
  l2cap.push_back(0x1B);  // ATT Handle Value Notification
  PutU16(l2cap, handle);
  PutBytes(l2cap, value);
  Bytes body = {0x00, 0x02, 0x20, static_cast<std::uint8_t>(l2cap.size())};
  PutBytes(body, l2cap);
  SendBody(body);
}

std::vector<Bytes> BridgeEmulator::Commands() const {
  std::lock_guard lock(record_mutex_);
  return commands_;
}

std::vector<Bytes> BridgeEmulator::AclWrites() const {
  std::lock_guard lock(record_mutex_);
  return acl_;
}

}  // namespace qn::testing
