/*
 * Builds the list of ports offered for a download. SystemPortList gathers enumerated numbers,
 * their names and the configured overrides, and BuildPortList, which touches no device, merges
 * them into display items.
 */
#include "flashtools/flashpad/port_list.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "flashtools/flashpad/flashpad_settings.h"
#include "platform/ini_file.h"
#include "tracelens/capture/devices/com_port_enum.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn {
namespace {

// The size test must come first, since std::equal reads as many characters of `text` as `prefix`
// has. The casts keep tolower defined for bytes above 127.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::vector<PortItem> BuildPortList(const std::vector<int>& numbers,
                                    const std::map<int, std::string>& names,
                                    const std::vector<std::string>& configured) {
  std::vector<PortItem> items;
  for (int number : numbers) {
    // A number without a name still gets an item, whose text then ends in a space.
    const auto name = names.find(number);
    items.push_back({"Com" + std::to_string(number) + " " +
                         (name == names.end() ? std::string() : name->second),
                     number});
  }
  for (const std::string& name : configured) {
    // Items added by this loop are searched too, so "com3" after "COM3" is dropped as a duplicate.
    const bool listed = std::any_of(items.begin(), items.end(), [&](const PortItem& item) {
      return StartsWithNoCase(item.text, name);
    });
    // Three characters or fewer leave no digits to read a number from.
    if (listed || name.size() <= 3) continue;
    items.push_back({name, std::atoi(name.c_str() + 3)});
  }
  return items;
}

std::vector<PortItem> SystemPortList(const std::string& folder) {
  const IniFile config(DownloadConfigPath(folder));
  const PortCatalogue catalogue = LoadPortCatalogue(config);
  std::vector<int> numbers;
  std::map<int, std::string> names;
  EnumComPorts(numbers, names, catalogue);
  std::vector<std::string> configured;
  for (const auto& [number, path] : catalogue.Overrides()) {
    configured.push_back("COM" + std::to_string(number));
  }
  return BuildPortList(numbers, names, configured);
}

}  // namespace qn
