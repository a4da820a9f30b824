// PortCatalogue: COM numbers to serial device paths and back.
// Rule for device names directly under /dev:
//   ttyS<k>   is COM k+1    (k 0..98,  COM 1..99)
//   ttyUSB<k> is COM 100+k  (k 0..99,  COM 100..199)
//   ttyACM<k> is COM 200+k  (k >= 0,   COM 200 and up)
// The ranges keep the three families apart, so no number means two devices.
// Override entries (key "Com<n>", value a device path, as in the PortMap section of the
// download configuration) add numbers, such as pseudo-terminals, or replace the rule's device
// for a number. Invariants:
//   (1) PathFor and NumberFor agree both ways: NumberFor(*PathFor(n)) == n for every mapped
//       n, and PathFor(*NumberFor(p)) == p for every numbered p.
//   (2) A device whose rule number is overridden with another path has no number.
//   (3) An entry takes its device away from the rule's number (Com5=/dev/ttyUSB0 leaves
//       COM 100 without a device); two entries naming one device keep the lower number.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qn {

class IniFile;

class PortCatalogue {
 public:
  PortCatalogue() = default;
  // `port_map_entries`: key to value of the PortMap section. Keys other than "Com<n>" (letters
  // in any case, n decimal) and empty paths are ignored.
  explicit PortCatalogue(const std::map<std::string, std::string>& port_map_entries);

  std::optional<std::string> PathFor(int com_number) const;
  std::optional<int> NumberFor(std::string_view device_path) const;
  const std::map<int, std::string>& Overrides() const { return overrides_; }

 private:
  std::map<int, std::string> overrides_;
  std::map<std::string, int, std::less<>> numbers_;  // override path -> its number
};

// The catalogue of a download configuration file: the rule plus its section "PortMap".
PortCatalogue LoadPortCatalogue(const IniFile& config);

// The rule's COM number of a device name such as "ttyUSB3"; none outside the rule.
std::optional<int> RuleComNumber(std::string_view device_name);
// The number of a PortMap key "Com<n>"; none for any other key.
std::optional<int> ParsePortMapKey(std::string_view key);

}  // namespace qn
