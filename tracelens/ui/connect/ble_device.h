// BLE devices seen in the bridge's advertising reports, and the list of them a scan shows.
// A report, from its LE Meta sub-event byte on:
//   02 | reports | event type | address type | 6-byte address | L (<= 31) | L AD bytes | RSSI
// The AD walk (Bluetooth Core Vol 3 Part C 11): at each structure with R bytes left it stops
// when R is 0 or 2 or the length byte overruns R; type 0x09 (complete local name) gives the
// name, a later one replacing an earlier one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qn {

struct BleDevice {
  std::uint8_t address_type = 0;
  std::array<std::uint8_t, 6> address{};  // in report order
  std::string name;                       // bytes as sent (UTF-8 expected), up to a NUL
  std::int8_t rssi = 0;
  std::int16_t freq_offset = 0;  // the report carries none: always 0

  // Cells of columns 1 to 4: "%02X " per address byte, "%-20s" name, "%d" RSSI and offset.
  std::vector<std::string> Cells() const;
};

// None when the report is shorter than its header, its AD data and the RSSI byte, or when
// the AD length is above 31.
std::optional<BleDevice> ParseAdvReport(std::span<const std::uint8_t> report);

// The devices in arrival order, one per address.
class BleDeviceList {
 public:
  // A known address takes the new values in its place; true when the device is new.
  bool AddOrUpdate(const BleDevice& device);
  void Clear() { devices_.clear(); }
  const std::vector<BleDevice>& Devices() const { return devices_; }

 private:
  std::vector<BleDevice> devices_;
};

}  // namespace qn
