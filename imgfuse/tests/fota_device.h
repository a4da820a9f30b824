// FotaDevice: the device behind the bridge emulator, for the engine's tests. It reassembles the
// AT frames written to the trace data handle, answers them through a script, records the FOTA
// packets, and reports a result on the first end query of each transfer when told to.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imgfuse/tests/fota_test_clocks.h"
#include "tracelens/capture/devices/tests/bridge_emulator.h"

namespace qn::testing {

// "start", "end", or kind:index:data length of a data packet ("1:0:64"); "-" when empty.
std::string DescribePacket(const Bytes& packet);

class FotaDevice {
 public:
  // The reply texts to one AT command; none: the device stays silent, and the clock moves past
  // the engine's longest reply time-out so the test does not wait for it.
  using Script = std::function<std::vector<std::string>(const std::string& command)>;

  FotaDevice(BridgeEmulator& bridge, FlowingClock& clock);
  ~FotaDevice();

  void SetScript(Script script);
  void SetResultOnEndQuery(std::optional<std::uint8_t> result);
  // Called with each FOTA packet before it is recorded (on the emulator thread).
  void SetPacketHook(std::function<void(const Bytes& packet)> hook);

  std::vector<std::string> Commands() const;
  std::vector<Bytes> Packets() const;

  // A class-7 AT reply frame with `text`.
  static Bytes ReplyFrame(const std::string& text);

 private:
  void OnWrite(std::uint16_t handle, const Bytes& value);
  void OnAtBytes(const Bytes& value);
  void OnPacket(const Bytes& packet);

  BridgeEmulator& bridge_;
  FlowingClock& clock_;
  mutable std::mutex mutex_;  // guards every member below
  Script script_;
  std::optional<std::uint8_t> result_;
  bool result_sent_ = false;
  std::function<void(const Bytes&)> packet_hook_;
  Bytes at_bytes_;
  std::vector<std::string> commands_;
  std::vector<Bytes> packets_;
};

}  // namespace qn::testing
