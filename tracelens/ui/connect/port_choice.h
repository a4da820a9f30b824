// The port choice of the viewer's Connect: the entries of the port list, and the keys of the
// shared configuration file that the choice writes for the trace server and the log writer.
#pragma once

#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tracelens/capture/config/app_config.h"

namespace qn {

class IniFile;

// The trace server of COM n listens on this base + n.
inline constexpr int kServerPortBase = 23323;

// The bridge's line speeds, and the one selected at opening.
inline constexpr const char* kBaudRates[] = {"9600", "115200", "921600"};
inline constexpr const char* kDefaultBaud = "921600";

struct PortEntry {
  int number = 0;
  std::string text;  // "COM<n> <friendly name>"
};

// What the dialog holds when it ends.
struct PortChoice {
  int com_number = -1;  // -1: no port selected
  std::string baud = kDefaultBaud;
  int ble = 0;
};

// The list entries of the enumerated ports, in the order found, then the numbers of
// `extra_numbers` not listed yet, with the text "COM<n>".
std::vector<PortEntry> MakePortEntries(const std::vector<int>& numbers,
                                       const std::map<int, std::string>& names,
                                       const std::vector<int>& extra_numbers);

// The ports present: udev's tty devices and the PortMap overrides of `config`, then every
// /dev/ttyUSB* and /dev/ttyACM* udev did not report (ttyS nodes exist for empty UART slots
// too, so those come from udev alone).
std::vector<PortEntry> SystemPortEntries(const IniFile& config);

// Writes DevInfo ComNo, serverInfor serverPort, DevInfo PortName, Baut and BLE, in that order.
// Nothing is written without a port.
std::error_code WritePortChoice(const IniFile& config, const PortChoice& choice);

// The red note of the store mode shown under the list in the viewer's dialog; empty when the
// store does not cycle.
std::string StoreModeNote(const StoreOptions& options);

}  // namespace qn
