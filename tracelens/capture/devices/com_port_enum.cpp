/*
 * Lists serial ports by number. EnumComPorts gathers the tty devices through libudev, joining them
 * with their by-id link names, and then hands them to ListComPorts, which takes the numbers from
 * the catalogue and builds the names. The listing step uses no udev handle, so it can also run on
 * a device list gathered earlier.
 */
#include "tracelens/capture/devices/com_port_enum.h"

#include <libudev.h>

#include <cerrno>
#include <memory>
#include <set>
#include <system_error>

namespace qn {
namespace {

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

std::string Text(const char* value) { return value ? value : ""; }

// USB product text from the device descriptor, else udev's model names.
std::string ModelOf(udev_device* tty) {
  // The parent is borrowed from tty and goes away with it, so it must not get an unref of its own.
  if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device")) {
    const std::string product = Text(udev_device_get_sysattr_value(usb, "product"));
    if (!product.empty()) return product;
  }
  for (const char* key : {"ID_MODEL_FROM_DATABASE", "ID_MODEL"}) {
    const std::string model = Text(udev_device_get_property_value(tty, key));
    if (!model.empty()) return model;
  }
  return {};
}

}  // namespace

std::string FriendlyName(const TtyDevice& device) {
  const std::string& label = device.model.empty() ? device.by_id_name : device.model;
  return label.empty() ? device.devnode : label + " (" + device.devnode + ")";
}

void ListComPorts(const std::vector<TtyDevice>& devices, const PortCatalogue& catalogue,
                  std::vector<int>& numbers, std::map<int, std::string>& names) {
  std::set<std::string> listed;
  for (const auto& device : devices) {
    if (!device.has_parent || device.port_type == "0") continue;
    const auto number = catalogue.NumberFor(device.devnode);
    if (!number) continue;
    numbers.push_back(*number);
    names.emplace(*number, FriendlyName(device));  // emplace keeps the first name
    // Records the path, not the number: an override for a device listed above is skipped, while
    // one for a device left out above can still be listed.
    listed.insert(device.devnode);
  }
  for (const auto& [number, path] : catalogue.Overrides()) {
    std::error_code ec;
    if (listed.contains(path) || !std::filesystem::exists(path, ec)) continue;
    numbers.push_back(number);
    names.emplace(number, path);
  }
}

std::map<std::string, std::string> ReadByIdLinks(const std::filesystem::path& dir) {
  std::map<std::string, std::string> links;
  std::error_code ec;
  // A successful increment clears ec, so an entry that fails is skipped and the walk goes on; a
  // folder that cannot be opened gives an empty map.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    const auto target = std::filesystem::read_symlink(it->path(), ec);
    if (ec) continue;
    // A relative target counts from the folder: ../../ttyUSB0 in /dev/serial/by-id becomes
    // /dev/ttyUSB0, the form that the lookup by devnode needs.
    const auto absolute = (dir / target).lexically_normal();
    links.emplace(target.is_absolute() ? target.string() : absolute.string(),
                  it->path().filename().string());
  }
  return links;
}

int CollectTtyDevices(std::vector<TtyDevice>& out, const std::filesystem::path& by_id_dir) {
  UdevPtr<udev> context(udev_new());
  if (!context) return errno ? errno : ENOMEM;
  UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
  if (!enumerate) return errno ? errno : ENOMEM;
  if (const int rc = udev_enumerate_add_match_subsystem(enumerate.get(), "tty"); rc < 0) return -rc;
  if (const int rc = udev_enumerate_scan_devices(enumerate.get()); rc < 0) return -rc;
  const auto by_id = ReadByIdLinks(by_id_dir);
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    UdevPtr<udev_device> tty(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    // A device can vanish between the scan and this open, and a tty entry may have no node; both
    // are passed over.
    if (!tty || !udev_device_get_devnode(tty.get())) continue;
    TtyDevice device;
    device.devnode = udev_device_get_devnode(tty.get());
    device.has_parent = udev_device_get_parent(tty.get()) != nullptr;
    device.port_type = Text(udev_device_get_sysattr_value(tty.get(), "type"));
    device.model = ModelOf(tty.get());
    if (const auto link = by_id.find(device.devnode); link != by_id.end())
      device.by_id_name = link->second;
    out.push_back(std::move(device));
  }
  return 0;
}

int EnumComPorts(std::vector<int>& numbers, std::map<int, std::string>& names,
                 const PortCatalogue& catalogue) {
  numbers.clear();
  names.clear();
  std::vector<TtyDevice> devices;
  const int rc = CollectTtyDevices(devices);
  // Runs even after a failure, so the devices found so far and the existing overrides are still
  // reported along with the error.
  ListComPorts(devices, catalogue, numbers, names);
  return rc;
}

}  // namespace qn
