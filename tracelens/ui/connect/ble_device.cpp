/*
 * Turns a raw advertising report into a device record, formats a record as text cells and keeps a
 * list with one record per address; parsing leaves the list alone, so the caller hands the result
 * to AddOrUpdate.
 */
#include "tracelens/ui/connect/ble_device.h"

#include <algorithm>
#include <cstdio>

namespace qn {

namespace {

constexpr std::size_t kHeaderSize = 11;  // sub-event .. AD length
constexpr std::size_t kMaxAdData = 31;
constexpr std::uint8_t kAdCompleteLocalName = 0x09;

}  // namespace

std::vector<std::string> BleDevice::Cells() const {
  std::string mac;
  char text[32];
  for (std::uint8_t byte : address) {
    std::snprintf(text, sizeof text, "%02X ", byte);
    mac += text;
  }
  std::string padded = name;
  // Pads by bytes, not characters, and leaves longer names uncut.
  if (padded.size() < 20) padded.resize(20, ' ');
  return {mac, padded, std::to_string(rssi), std::to_string(freq_offset)};
}

std::optional<BleDevice> ParseAdvReport(std::span<const std::uint8_t> report) {
  if (report.size() < kHeaderSize) return std::nullopt;
  const std::size_t ad_length = report[10];
  // The extra byte is the RSSI: 31 AD bytes need a report of at least 43.
  if (ad_length > kMaxAdData || report.size() < kHeaderSize + ad_length + 1) return std::nullopt;
  BleDevice device;
  device.address_type = report[3];
  std::copy_n(report.begin() + 4, 6, device.address.begin());
  const auto ad = report.subspan(kHeaderSize, ad_length);
  std::size_t pos = 0;
  while (true) {
    const std::size_t remaining = ad.size() - pos;
    if (remaining == 0 || remaining == 2) break;
    const std::size_t n = ad[pos];
    // Past this check the type byte read below lies inside the AD data whenever n is at least 1.
    if (n + 1 > remaining) break;
    if (n >= 1 && ad[pos + 1] == kAdCompleteLocalName) {
      const auto data = ad.subspan(pos + 2, n - 1);
      const auto end = std::find(data.begin(), data.end(), 0);
      device.name.assign(data.begin(), end);
    }
    // For 02 01 06 03 09 41 42, pos goes 0, 3, 7 and the name becomes "AB".
    pos += n + 1;
  }
  device.rssi = static_cast<std::int8_t>(report[kHeaderSize + ad_length]);
  return device;
}

bool BleDeviceList::AddOrUpdate(const BleDevice& device) {
  const auto known = std::find_if(devices_.begin(), devices_.end(), [&device](const BleDevice& d) {
    return d.address == device.address;
  });
  if (known != devices_.end()) {
    *known = device;
    return false;
  }
  devices_.push_back(device);
  return true;
}

}  // namespace qn
