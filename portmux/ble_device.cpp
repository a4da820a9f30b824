#include "portmux/ble_device.h"

#include "platform/byte_reader.h"
#include "portmux/device_frame_writer.h"

namespace qn::portmux {

CBleDevice::CBleDevice(ServerLog& log) : log_(log), stream_(log) {
  link_.SetDataCallback(
      [this](std::uint8_t type, std::uint8_t code, std::span<const std::uint8_t> bytes) {
        BleDataSink(type, code, bytes);
      });
  io_thread_ = std::thread([this] { BleIoThread(); });
}

CBleDevice::~CBleDevice() {
  Close();
  running_ = false;
  io_thread_.join();
}

bool CBleDevice::Open() {
  const std::optional<PortTarget> target = ConfiguredPort();
  if (!target) return false;
  if (port_.Open(target->path, target->baud) != SerialStatus::kOk) {
    LogOpenFailure(log_,
                   "open " + target->path + " at " + std::to_string(target->baud) + " failed");
    return false;
  }
  OpenSucceeded();
  stream_.Clear();
  stream_.Resume();
  open_ = true;
  return true;
}

void CBleDevice::Close() {
  stream_.Interrupt();  // a reader waiting for the rest of a frame gives up now
  if (!open_.exchange(false)) return;
  if (port_.IsOpen()) SayGoodbye();
  // A bridge that was pulled takes nothing more: what is queued for it goes with it.
  if (!port_.IsOpen()) link_.Reset();
  port_.Close();
}

void CBleDevice::SayGoodbye() {
  // Leave the bridge without a connection to the module; a bridge that grants no credits
  // must not hold the server: the wait is bounded, and ends when the port goes.
  link_.SendClearWhiteList();
  link_.SendDisconnect();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseDrainMs);
  const auto pending = [this] { return link_.PendingFrames() || link_.PendingControl(); };
  while (pending() && port_.IsOpen() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (pending() && port_.IsOpen()) {
    log_.Line("BLE close: the bridge did not take the disconnect in time");
  }
}

DeviceReadResult CBleDevice::ReadFrame(Bytes& message) {
  if (!open_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleReadMs));
    return DeviceReadResult::kNothing;
  }
  // The port failed under the I/O thread (the bridge was pulled): the relay closes it.
  if (!port_.IsOpen()) return DeviceReadResult::kPortLost;
  return stream_.ExtractFrame(message) ? DeviceReadResult::kFrame : DeviceReadResult::kNothing;
}

bool CBleDevice::WriteFrame(std::span<const std::uint8_t> message) {
  Bytes frame;
  if (BuildBridgeFrame(message, frame) != FrameWriteStatus::kFramed) {
    log_.LogPrintf("WriteFrame: message of %zu bytes refused", message.size());
    return false;
  }
  if (!link_.SendAttWrite(kTraceDataHandle, frame)) {
    log_.Line("WriteFrame: the bridge link refused a chunk");
    return false;
  }
  return true;
}

void CBleDevice::BleDataSink(std::uint8_t type, std::uint8_t /*code*/,
                             std::span<const std::uint8_t> bytes) {
  if (type != kHciAclPacket) return;
  // bytes: ACL length byte, then the L2CAP frame: u16 length, u16 channel, ATT opcode,
  // u16 handle, value.
  ByteReader in(bytes);
  std::uint8_t acl_length = 0, opcode = 0;
  std::uint16_t l2cap_length = 0, channel = 0, handle = 0;
  if (!in.ReadU8(acl_length) || !in.ReadU16(l2cap_length) || !in.ReadU16(channel) ||
      !in.ReadU8(opcode) || !in.ReadU16(handle) || l2cap_length < 3) {
    return;
  }
  if (handle == kFotaStatusHandle) return;  // firmware-update status, not trace data
  // The value is what the L2CAP length announces, but never more than the packet holds.
  const std::size_t value_size = std::min<std::size_t>(l2cap_length - 3, in.Remaining());
  std::span<const std::uint8_t> value;
  in.ReadSpan(value_size, value);
  stream_.Append(value);
}

void CBleDevice::BleIoThread() {
  while (running_) {
    link_.Pump(port_);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace qn::portmux
