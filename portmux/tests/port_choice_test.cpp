/*
 * Checks that port text is accepted only in one strict form, and that the default baud choice
 * points at the expected rate.
 */
#include "portmux/port_choice.h"

#include <gtest/gtest.h>

namespace qn::portmux {
namespace {

struct PortTextCase {
  const char* text;
  // Empty when the text must be refused; COM0 gives a real 0, so zero cannot stand for failure.
  std::optional<int> number;
};
// The last number has only digits but does not fit an int.
const PortTextCase kPortTextCases[] = {{"COM12", 12},
                                       {"COM0", 0},
                                       {"12", std::nullopt},
                                       {"xCOM5", std::nullopt},
                                       {"COM", std::nullopt},
                                       {"COM5x", std::nullopt},
                                       {"COM-3", std::nullopt},
                                       {"com7", std::nullopt},
                                       {"COM99999999999", std::nullopt}};

TEST(PortText, OnlyComAndDigitsGiveAPortNumber) {
  for (const auto& c : kPortTextCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsePortText(c.text), c.number);
  }
}

TEST(BaudChoices, PreselectedRateIs921600) {
  EXPECT_EQ(kBaudChoices[kDefaultBaudChoice].rate, 921600);
}

}  // namespace
}  // namespace qn::portmux
