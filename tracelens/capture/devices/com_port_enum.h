// COM-port enumeration: the serial devices present, by COM number, with friendly names.
// udev lists the tty devices that sit on a bus; the port catalogue gives their numbers; the
// catalogue's override entries whose device exists (pseudo-terminals, for one) follow them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tracelens/capture/devices/port_catalogue.h"

namespace qn {

// What enumeration learns of one tty device.
struct TtyDevice {
  std::string devnode;     // "/dev/ttyUSB0"
  bool has_parent = false; // a bus device stands behind it (virtual consoles have none)
  std::string port_type;   // sysfs "type" of a UART slot; "0" means no UART is fitted
  std::string model;       // USB product text, or udev's model name
  std::string by_id_name;  // its link name in /dev/serial/by-id, when it has one
};

// "<model or by-id name> (<devnode>)", or the devnode alone when nothing better is known.
std::string FriendlyName(const TtyDevice& device);

// Fills `numbers` in the order of `devices` (then the catalogue's existing overrides) and
// `names`; a number seen twice keeps its first name. Devices without a bus, empty UART slots
// and devices without a COM number are left out.
void ListComPorts(const std::vector<TtyDevice>& devices, const PortCatalogue& catalogue,
                  std::vector<int>& numbers, std::map<int, std::string>& names);

// Device path (link target, made absolute) to link name for every symlink in `dir`.
std::map<std::string, std::string> ReadByIdLinks(const std::filesystem::path& dir);

// The tty devices udev knows. Returns 0, or an errno value when enumeration failed early
// (devices found before stay in `out`).
int CollectTtyDevices(std::vector<TtyDevice>& out,
                      const std::filesystem::path& by_id_dir = "/dev/serial/by-id");

// Both outputs are emptied first. Returns 0 or the errno of an early end.
int EnumComPorts(std::vector<int>& numbers, std::map<int, std::string>& names,
                 const PortCatalogue& catalogue);

}  // namespace qn
