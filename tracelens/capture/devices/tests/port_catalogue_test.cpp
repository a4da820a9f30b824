/*
 * PortCatalogue translates between device paths and COM numbers in both directions. Without
 * entries a fixed rule applies: ttyS devices get 1 to 99, ttyUSB devices 100 to 199, and ttyACM
 * devices 200 and up. Entries such as Com7 override the rule, and the tests check above all that
 * both directions still agree afterwards. The last tests cover parsing the keys and loading the
 * entries from an ini file.
 */
#include "tracelens/capture/devices/port_catalogue.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"

namespace qn {
namespace {

struct RuleCase {
  const char* path;
  int number;
};
// A ttyS number is one above the device's index, so 0 stays unused. ttyS98 and ttyUSB99 are the
// last of their families: 99 and 199 lie just below the start of the next range.
constexpr RuleCase kRuleCases[] = {
    {"/dev/ttyS0", 1},      {"/dev/ttyS3", 4},      {"/dev/ttyS98", 99},
    {"/dev/ttyUSB0", 100},  {"/dev/ttyUSB3", 103},  {"/dev/ttyUSB99", 199},
    {"/dev/ttyACM0", 200},  {"/dev/ttyACM12", 212},
};

TEST(PortCatalogue, MapsDeviceFamiliesBothWays) {
  const PortCatalogue catalogue;
  for (const auto& c : kRuleCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(catalogue.NumberFor(c.path), c.number);
    EXPECT_EQ(catalogue.PathFor(c.number), c.path);
  }
}

TEST(PortCatalogue, LeavesOtherDevicesWithoutANumber) {
  const PortCatalogue catalogue;
  // ttyS99 would come to 100 and ttyUSB100 to 200, the first numbers of the next families. ttyS01
  // would share 2 with ttyS1. The other paths belong to no family, lack the index, carry text
  // after it or lie outside /dev.
  for (const char* path : {"/dev/ttyS99", "/dev/ttyUSB100", "/dev/ttyS01", "/dev/tty0",
                           "/dev/ttyAMA0", "/dev/ttyUSB", "/dev/ttyUSB1x", "/tmp/ttyUSB0",
                           "/dev/pts/3", "ttyUSB0", ""}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(catalogue.NumberFor(path));
  }
  EXPECT_FALSE(catalogue.PathFor(0));
  EXPECT_FALSE(catalogue.PathFor(-5));
}

TEST(PortCatalogue, OverrideEntriesAddAndReplaceNumbers) {
  const PortCatalogue catalogue({{"Com7", "/dev/pts/4"},        // adds a pseudo-terminal
                                 {"COM100", "/dev/ttyACM1"},    // replaces ttyUSB0
                                 {"com300", "/dev/ttyUSB5"}});  // moves ttyUSB5 to 300
  EXPECT_EQ(catalogue.PathFor(7), "/dev/pts/4");
  EXPECT_EQ(catalogue.NumberFor("/dev/pts/4"), 7);
  EXPECT_EQ(catalogue.PathFor(100), "/dev/ttyACM1");
  EXPECT_EQ(catalogue.NumberFor("/dev/ttyACM1"), 100);
  EXPECT_FALSE(catalogue.NumberFor("/dev/ttyUSB0"));  // its number now names another device
  EXPECT_EQ(catalogue.NumberFor("/dev/ttyUSB5"), 300);  // the entry wins over the rule's 105
  EXPECT_FALSE(catalogue.PathFor(105));                 // the entry took ttyUSB5 away from 105
  EXPECT_FALSE(catalogue.PathFor(201));                 // and ttyACM1 away from 201
  EXPECT_EQ(catalogue.PathFor(202), "/dev/ttyACM2");    // the rule still holds elsewhere
}

// Whatever the entries, no number names two devices and no device has two numbers.
TEST(PortCatalogue, BothDirectionsAgreeForEveryNumber) {
  // In the third case two devices trade their numbers, 100 and 101. In the fourth, ttyS0 is first
  // given the number it has by the rule and then a second one.
  const std::map<std::string, std::string> cases[] = {
      {{"Com5", "/dev/ttyUSB0"}},
      {{"Com5", "/dev/pts/4"}, {"Com6", "/dev/pts/4"}},  // one device named twice
      {{"Com100", "/dev/ttyUSB1"}, {"Com101", "/dev/ttyUSB0"}},
      {{"Com1", "/dev/ttyS0"}, {"Com250", "/dev/ttyS0"}},
  };
  for (const auto& entries : cases) {
    SCOPED_TRACE(entries.begin()->first + "=" + entries.begin()->second);
    const PortCatalogue catalogue(entries);
    // The range takes in the whole ttyS and ttyUSB families and 200 ttyACM numbers. Numbers
    // without a path, such as 0, are passed over.
    for (int n = 0; n < 400; ++n) {
      const auto path = catalogue.PathFor(n);
      if (path) {
        EXPECT_EQ(catalogue.NumberFor(*path), n) << *path;
      }
    }
  }
  const PortCatalogue moved(cases[0]);
  EXPECT_EQ(moved.PathFor(5), "/dev/ttyUSB0");
  EXPECT_EQ(moved.NumberFor("/dev/ttyUSB0"), 5);
  EXPECT_FALSE(moved.PathFor(100));
  const PortCatalogue twice(cases[1]);
  // The entries sit in a std::map, so "Com5" comes before "Com6" and keeps the device they both
  // name. Number 6 then falls back to the rule, where 6 - 1 gives ttyS5.
  EXPECT_EQ(twice.NumberFor("/dev/pts/4"), 5);
  EXPECT_EQ(twice.PathFor(6), "/dev/ttyS5");  // the second entry is not taken
}

TEST(PortCatalogue, IgnoresEntriesThatAreNotComNumbers) {
  const PortCatalogue catalogue({{"Com", "/dev/pts/1"},
                                 {"Com7a", "/dev/pts/2"},
                                 {"Com-7", "/dev/pts/3"},
                                 {"Port7", "/dev/pts/4"},
                                 {"Com8", ""},
                                 {"Com123456789", "/dev/pts/5"},
                                 {"Com9", "/dev/pts/9"}});
  // Only Com9 is left of the seven entries. The others have no digits, a stray letter or sign,
  // another prefix, an empty path or a number of nine digits.
  ASSERT_EQ(catalogue.Overrides().size(), 1u);
  EXPECT_EQ(catalogue.Overrides().at(9), "/dev/pts/9");
}

TEST(PortCatalogue, ParsesPortMapKeys) {
  // The prefix may be in any mix of cases, but after it only digits are accepted, not even a
  // space.
  EXPECT_EQ(ParsePortMapKey("Com12"), 12);
  EXPECT_EQ(ParsePortMapKey("cOM3"), 3);
  EXPECT_FALSE(ParsePortMapKey("COM3A"));
  EXPECT_FALSE(ParsePortMapKey("LPT1"));
  EXPECT_FALSE(ParsePortMapKey("Com 3"));
}

TEST(PortCatalogue, LoadsPortMapSectionOfTheConfiguration) {
  testing::TempDir temp;
  const auto ini_path = temp.Path() / "qnDownLoadCfg.ini";
  // If Com301 were taken from [DevInfo], 301 would name /dev/ignored and not the rule's ttyACM
  // device with index 301 - 200 = 101.
  testing::WriteFile(ini_path, "[DevInfo]\nCom301=/dev/ignored\n[portmap]\nCOM300=/dev/pts/7\n");
  const PortCatalogue catalogue = LoadPortCatalogue(IniFile(ini_path));
  EXPECT_EQ(catalogue.PathFor(300), "/dev/pts/7");
  EXPECT_EQ(catalogue.NumberFor("/dev/pts/7"), 300);
  EXPECT_EQ(catalogue.PathFor(301), "/dev/ttyACM101");  // other sections are not read
  EXPECT_EQ(catalogue.PathFor(101), "/dev/ttyUSB1");  // the rule still holds
}

}  // namespace
}  // namespace qn
