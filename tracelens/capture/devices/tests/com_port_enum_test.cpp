/*
 * Fixed device lists go into ListComPorts, and the tests check the two outputs it fills: the
 * vector of port numbers and the map from number to friendly name. The numbers come from a
 * PortCatalogue, which is empty except in the override test. The by-id test builds real symlinks
 * in a temporary folder. The last test runs EnumComPorts on whatever the machine has, so it checks
 * little more than the result code.
 */
#include "tracelens/capture/devices/com_port_enum.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/tests/test_support.h"
#include "tracelens/capture/devices/tests/pty_pair.h"

namespace qn {
namespace {

// The third field stays empty here; the UART rows below set it to "4" for a fitted port and "0"
// for an empty slot.
TtyDevice Usb(const char* node, const char* model, const char* by_id = "") {
  return {node, true, "", model, by_id};
}

TEST(ComPortList, ListsBusDevicesInOrderWithFriendlyNames) {
  const std::vector<TtyDevice> devices = {
      Usb("/dev/ttyUSB1", "CP2102 USB to UART Bridge Controller"),
      Usb("/dev/ttyACM0", "", "usb-QN_Bridge_0001-if00"),
      {"/dev/ttyS0", true, "4", "", ""},
  };
  std::vector<int> numbers;
  std::map<int, std::string> names;
  ListComPorts(devices, PortCatalogue(), numbers, names);
  // ttyUSB1 gives 100 + 1, ttyACM0 gives 200 + 0 and ttyS0 gives 0 + 1. The numbers keep the order
  // of the input and are not sorted.
  EXPECT_EQ(numbers, (std::vector<int>{101, 200, 1}));
  EXPECT_EQ(names.at(101), "CP2102 USB to UART Bridge Controller (/dev/ttyUSB1)");
  // Without a model the by-id name takes its place; with neither, as for ttyS0, the path stands
  // alone.
  EXPECT_EQ(names.at(200), "usb-QN_Bridge_0001-if00 (/dev/ttyACM0)");
  EXPECT_EQ(names.at(1), "/dev/ttyS0");
}

TEST(ComPortList, LeavesOutVirtualTtysEmptyUartSlotsAndUnnumberedDevices) {
  const std::vector<TtyDevice> devices = {
      {"/dev/tty1", false, "", "", ""},     // virtual console: no bus
      {"/dev/ttyS1", true, "0", "", ""},    // UART slot with nothing fitted
      Usb("/dev/ttyAMA0", "board UART"),    // outside the numbering rule
      Usb("/dev/ttyUSB0", "FT232R USB UART"),
  };
  std::vector<int> numbers;
  std::map<int, std::string> names;
  ListComPorts(devices, PortCatalogue(), numbers, names);
  EXPECT_EQ(numbers, (std::vector<int>{100}));
  EXPECT_EQ(names.size(), 1u);
}

TEST(ComPortList, KeepsTheFirstNameOfANumberSeenTwice) {
  const std::vector<TtyDevice> devices = {Usb("/dev/ttyUSB2", "first"),
                                          Usb("/dev/ttyUSB2", "second")};
  std::vector<int> numbers;
  std::map<int, std::string> names;
  ListComPorts(devices, PortCatalogue(), numbers, names);
  // A repeated device is listed twice but named once, so the two outputs can differ in size.
  EXPECT_EQ(numbers, (std::vector<int>{102, 102}));
  EXPECT_EQ(names.at(102), "first (/dev/ttyUSB2)");
}

TEST(ComPortList, AddsOverriddenDevicesThatExist) {
  testing::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const PortCatalogue catalogue({{"Com7", pty.slave_path()}, {"Com8", "/dev/qn-missing"}});
  std::vector<int> numbers;
  std::map<int, std::string> names;
  ListComPorts({Usb("/dev/ttyUSB0", "FT232R USB UART")}, catalogue, numbers, names);
  // The override follows the bus devices, and Com8 is left out because its path does not exist.
  EXPECT_EQ(numbers, (std::vector<int>{100, 7}));
  EXPECT_EQ(names.at(7), pty.slave_path());
}

TEST(ComPortList, ReadsByIdLinkNames) {
  const testing::TempDir temp;
  ASSERT_FALSE(temp.Path().empty());
  const std::string root = temp.Path().string();
  const std::filesystem::path dir = root + "/dev/serial/by-id";
  std::filesystem::create_directories(dir);
  // A relative target counts from the link's own folder: two levels above dev/serial/by-id is dev,
  // hence the key root + "/dev/ttyUSB0". The target itself need not exist.
  std::filesystem::create_symlink("../../ttyUSB0", dir / "usb-FTDI_FT232R_A1-if00-port0");
  std::filesystem::create_symlink("/dev/ttyACM3", dir / "usb-QN_Bridge-if00");
  std::ofstream(dir / "not-a-link") << "x";
  const auto links = ReadByIdLinks(dir);

  EXPECT_EQ(links.size(), 2u);
  EXPECT_EQ(links.at(root + "/dev/ttyUSB0"), "usb-FTDI_FT232R_A1-if00-port0");
  EXPECT_EQ(links.at("/dev/ttyACM3"), "usb-QN_Bridge-if00");
  EXPECT_TRUE(ReadByIdLinks("/nonexistent/qn-by-id").empty());
}

TEST(ComPortEnum, RunsOnAMachineWithoutSerialHardware) {
  std::vector<int> numbers = {42};
  std::map<int, std::string> names = {{42, "stale"}};
  EXPECT_EQ(EnumComPorts(numbers, names, PortCatalogue()), 0);
  EXPECT_FALSE(names.contains(42));
}

}  // namespace
}  // namespace qn
