/*
 * Plays the updating device behind the bridge emulator. Writes to one handle are gathered into AT
 * frames, recorded as commands and answered from the test's script; writes to another are recorded
 * as packets, and an end packet can bring a result. One mutex guards the shared state, and
 * notifications are sent after it is released.
 */
#include "imgfuse/tests/fota_device.h"

#include "platform/byte_writer.h"

namespace qn::testing {
namespace {

constexpr std::uint16_t kTraceData = 0x0015, kFotaStatus = 0x0024, kFotaData = 0x0028;
constexpr auto kSilence = std::chrono::milliseconds(5001);

}  // namespace

std::string DescribePacket(const Bytes& packet) {
  if (packet.empty()) return "-";
  if (packet[0] == 0x00) return "start";
  if (packet[0] == 0x05) return "end";
  // A packet of type 1 with bytes 07 00 at offset 2 and 60 bytes after its four-byte head reads
  // "1:7:60".
  return std::to_string(packet[0]) + ":" + std::to_string(packet[2] | packet[3] << 8) + ":" +
         std::to_string(packet.size() - 4);
}

FotaDevice::FotaDevice(BridgeEmulator& bridge, FlowingClock& clock)
    : bridge_(bridge), clock_(clock) {
  bridge_.SetAttWriteHandler([this](std::uint16_t handle, const Bytes& value) {
    if (handle == kTraceData) OnAtBytes(value);
    if (handle == kFotaData) OnPacket(value);
  });
}

// The handler captures this object, so it is removed before the object goes away.
FotaDevice::~FotaDevice() { bridge_.SetAttWriteHandler({}); }

void FotaDevice::SetScript(Script script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
}

void FotaDevice::SetResultOnEndQuery(std::optional<std::uint8_t> result) {
  std::lock_guard lock(mutex_);
  result_ = result;
}

void FotaDevice::SetPacketHook(std::function<void(const Bytes& packet)> hook) {
  std::lock_guard lock(mutex_);
  packet_hook_ = std::move(hook);
}

std::vector<std::string> FotaDevice::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

std::vector<Bytes> FotaDevice::Packets() const {
  std::lock_guard lock(mutex_);
  return packets_;
}

// 5A A5 FE EF | u16 Length | u16 0 | u32 0x657 | u32 0 | u16 n | u16 0 | text | XOR | FA
Bytes FotaDevice::ReplyFrame(const std::string& text) {
  Bytes frame;
  PutU32(frame, 0xEFFEA55A);
  PutU16(frame, static_cast<std::uint16_t>(text.size() + 14));
  PutU16(frame, 0);
  PutU32(frame, 0x657);
  PutU32(frame, 0);
  PutU16(frame, static_cast<std::uint16_t>(text.size()));
  PutU16(frame, 0);
  PutText(frame, text);
  std::uint8_t check = 0;
  // The check covers each byte from 5A to the end of the text. For "OK" the Length is 16 and the
  // whole frame 24 bytes.
  for (const std::uint8_t byte : frame) check ^= byte;
  frame.push_back(check);
  frame.push_back(0xFA);
  return frame;
}

// AT frames come in chunks of at most 74 bytes; a frame is Length + 7 bytes long.
void FotaDevice::OnAtBytes(const Bytes& value) {
  std::vector<std::string> replies;
  bool silent = false;
  {
    std::lock_guard lock(mutex_);
    at_bytes_.insert(at_bytes_.end(), value.begin(), value.end());
    if (at_bytes_.size() < 6) return;
    const std::size_t total = (at_bytes_[4] | at_bytes_[5] << 8) + 7u;
    if (at_bytes_.size() < total) return;
    const std::size_t text_length = at_bytes_[16] | at_bytes_[17] << 8;
    const std::string command(at_bytes_.begin() + 20, at_bytes_.begin() + 20 + text_length);
    // Drops anything behind the frame as well, so the next frame must begin in a new write.
    at_bytes_.clear();
    commands_.push_back(command);
    // Runs under the mutex, so a script must not call this object's locking methods.
    if (script_) replies = script_(command);
    silent = replies.empty() && command.rfind("AT+", 0) == 0;
  }
  for (const auto& reply : replies) bridge_.SendNotification(kTraceData, ReplyFrame(reply));
  // The clock jumps instead of the test waiting in real time.
  if (silent) clock_.Advance(kSilence);
}

void FotaDevice::OnPacket(const Bytes& packet) {
  std::optional<Bytes> result;
  std::function<void(const Bytes&)> hook;
  {
    std::lock_guard lock(mutex_);
    packets_.push_back(packet);
    hook = packet_hook_;
    // A start packet allows a new result; repeated end packets within one update bring only one.
    if (!packet.empty() && packet[0] == 0x00) result_sent_ = false;
    if (!packet.empty() && packet[0] == 0x05 && result_ && !result_sent_) {
      result_sent_ = true;
      result = Bytes{0x04, 0x00, 0x00, 0x00, *result_};
    }
  }
  // Called without the lock, so a hook may call Packets() or replace itself.
  if (hook) hook(packet);
  if (result) bridge_.SendNotification(kFotaStatus, *result);
}

}  // namespace qn::testing
