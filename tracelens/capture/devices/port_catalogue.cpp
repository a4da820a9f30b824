/*
 * Turns a COM number into a device path and back, using one table of device families with
 * configured entries laid over it. LoadPortCatalogue hands the PortMap section to the constructor,
 * which builds two maps that mirror each other, number to path and path to number. Both lookups
 * ask their own map first, then the rule, and then check the other map, so that a rule result that
 * contradicts an entry is withheld.
 */
#include "tracelens/capture/devices/port_catalogue.h"

#include <charconv>

#include "platform/ini_file.h"

namespace qn {
namespace {

constexpr std::string_view kDevDir = "/dev/";

struct DeviceFamily {
  std::string_view prefix;  // device name before the index
  int first_number;         // COM number of index 0
  int max_index;            // highest index the family may use
};
constexpr DeviceFamily kFamilies[] = {
    {"ttyS", 1, 98}, {"ttyUSB", 100, 99}, {"ttyACM", 200, 1'000'000}};

// A decimal of 1 to 7 digits, nothing else.
std::optional<int> ParseIndex(std::string_view digits) {
  int value = 0;
  // Seven digits keep the value below 10,000,000, so adding a family's first_number later cannot
  // overflow an int.
  if (digits.empty() || digits.size() > 7) return std::nullopt;
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Setting bit 0x20 folds ASCII case ('C' 0x43 becomes 'c' 0x63). This is exact for letters only,
  // which holds for the prefix "com".
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if ((text[i] | 0x20) != (prefix[i] | 0x20)) return false;
  return true;
}

}  // namespace

std::optional<int> RuleComNumber(std::string_view device_name) {
  for (const auto& family : kFamilies) {
    if (!device_name.starts_with(family.prefix)) continue;
    const auto digits = device_name.substr(family.prefix.size());
    const auto index = ParseIndex(digits);
    if (digits.size() > 1 && digits[0] == '0') continue;  // the kernel never names "ttyS01"
    if (index && *index <= family.max_index) return family.first_number + *index;
  }
  return std::nullopt;
}

std::optional<int> ParsePortMapKey(std::string_view key) {
  if (!StartsWithNoCase(key, "com")) return std::nullopt;
  return ParseIndex(key.substr(3));
}

PortCatalogue::PortCatalogue(const std::map<std::string, std::string>& port_map_entries) {
  std::map<int, std::string> entries;
  for (const auto& [key, path] : port_map_entries) {
    const auto number = ParsePortMapKey(key);
    // Keys "COM5" and "Com5" give the same number; the later one in the map's byte order, "Com5",
    // wins.
    if (number && !path.empty()) entries[*number] = path;
  }
  // In ascending number order: a device named twice keeps its lower number only.
  for (auto& [number, path] : entries) {
    // The path is copied into numbers_ before it is moved. A refused duplicate enters neither map,
    // which keeps them mirrors.
    if (numbers_.emplace(path, number).second) overrides_.emplace(number, std::move(path));
  }
}

std::optional<std::string> PortCatalogue::PathFor(int com_number) const {
  if (const auto it = overrides_.find(com_number); it != overrides_.end()) return it->second;
  for (const auto& family : kFamilies) {
    const int index = com_number - family.first_number;
    if (index < 0 || index > family.max_index) continue;
    std::string path = std::string(kDevDir) + std::string(family.prefix) + std::to_string(index);
    if (numbers_.contains(path)) return std::nullopt;  // an entry gave the device its number
    return path;
  }
  return std::nullopt;
}

std::optional<int> PortCatalogue::NumberFor(std::string_view device_path) const {
  if (const auto it = numbers_.find(device_path); it != numbers_.end()) return it->second;
  if (!device_path.starts_with(kDevDir)) return std::nullopt;
  const auto number = RuleComNumber(device_path.substr(kDevDir.size()));
  // With Com7=/dev/pts/3, /dev/ttyS6 still gets 7 from the rule, but 7 now means the other path.
  if (number && overrides_.contains(*number)) return std::nullopt;  // number given elsewhere
  return number;
}

PortCatalogue LoadPortCatalogue(const IniFile& config) {
  std::map<std::string, std::string> entries;
  for (auto& [key, value] : config.GetSection("PortMap")) entries.emplace(key, value);
  return PortCatalogue(entries);
}

}  // namespace qn
