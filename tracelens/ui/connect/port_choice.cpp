/*
 * Builds the entries of the port list and stores the port that was picked. SystemPortEntries loads
 * one catalogue and uses it for both the enumerated ports and the /dev scan, so both sources give
 * the same kind of COM number and MakePortEntries can merge them by number. WritePortChoice turns
 * a choice into keys of the configuration file and passes back the first write error.
 * StoreModeNote only formats text.
 */
#include "tracelens/ui/connect/port_choice.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/ini_file.h"
#include "tracelens/capture/devices/com_port_enum.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn {

std::vector<PortEntry> MakePortEntries(const std::vector<int>& numbers,
                                       const std::map<int, std::string>& names,
                                       const std::vector<int>& extra_numbers) {
  std::vector<PortEntry> entries;
  auto listed = [&entries](int number) {
    return std::any_of(entries.begin(), entries.end(),
                       [number](const PortEntry& e) { return e.number == number; });
  };
  // A number met twice keeps its first place: {100, 200, 100} gives 100, then 200.
  for (int number : numbers) {
    if (listed(number)) continue;
    auto name = names.find(number);
    std::string text = "COM" + std::to_string(number);
    // An empty name counts as no name, so the text gets no trailing space.
    if (name != names.end() && !name->second.empty()) text += " " + name->second;
    entries.push_back({number, std::move(text)});
  }
  for (int number : extra_numbers) {
    if (!listed(number)) entries.push_back({number, "COM" + std::to_string(number)});
  }
  return entries;
}

namespace {

std::vector<int> UsbAndAcmNumbers(const PortCatalogue& catalogue) {
  std::vector<int> numbers;
  std::error_code ec;
  // With ec, a /dev that cannot be opened gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("ttyUSB") && !name.starts_with("ttyACM")) continue;
    if (auto number = catalogue.NumberFor(entry.path().string())) numbers.push_back(*number);
  }
  // A directory is read in no fixed order; sorting keeps the entries in the same order from one
  // refresh to the next.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

std::vector<PortEntry> SystemPortEntries(const IniFile& config) {
  const PortCatalogue catalogue = LoadPortCatalogue(config);
  std::vector<int> numbers;
  std::map<int, std::string> names;
  EnumComPorts(numbers, names, catalogue);  // an early end keeps the ports found before it
  // The /dev numbers go in as extras, so a port that udev reported keeps its friendly name.
  return MakePortEntries(numbers, names, UsbAndAcmNumbers(catalogue));
}

std::error_code WritePortChoice(const IniFile& config, const PortChoice& choice) {
  if (choice.com_number < 0) return {};
  if (auto e = config.WriteInt("DevInfo", "ComNo", choice.com_number)) return e;
  // COM100 gets server port 23323 + 100 = 23423.
  if (auto e = config.WriteInt("serverInfor", "serverPort", choice.com_number + kServerPortBase))
    return e;
  if (auto e = config.WriteString("DevInfo", "PortName", "Com" + std::to_string(choice.com_number)))
    return e;
  if (auto e = config.WriteString("DevInfo", "Baut", choice.baud)) return e;
  return config.WriteInt("DevInfo", "BLE", choice.ble);
}

std::string StoreModeNote(const StoreOptions& options) {
  if (options.CycDown == 0) return {};
  if (options.Compress != 0) {
    return "下载方式：循环下载, 保存方式: 压缩, 文件数:" + std::to_string(options.StoreFiles) +
           "。";
  }
  return "下载方式：循环下载, 单个文件大小:" + std::to_string(options.LogSize) +
         "MB,文件数:" + std::to_string(options.StoreFiles) + "。";
}

}  // namespace qn
