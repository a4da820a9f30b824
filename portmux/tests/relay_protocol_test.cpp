/*
 * Checks both directions of the fixed 64-byte client hello: reading a name out of it, with or
 * without a NUL, and building one from a name too long to fit.
 */
#include "portmux/relay_protocol.h"

#include <gtest/gtest.h>

namespace qn::portmux {
namespace {

TEST(ClientHello, NameEndsAtFirstNul) {
  std::array<std::uint8_t, kClientHelloSize> hello{};
  const char text[] = "Tracelens\0junk";
  // sizeof takes in both NULs, so "junk" really lies behind the first.
  std::copy(text, text + sizeof text, hello.begin());
  EXPECT_EQ(ClientHelloName(hello), "Tracelens");
}

TEST(ClientHello, NameWithoutNulTakesAll64Bytes) {
  std::array<std::uint8_t, kClientHelloSize> hello;
  hello.fill('x');
  EXPECT_EQ(ClientHelloName(hello), std::string(64, 'x'));
}

TEST(ClientHello, MadeHelloIsPaddedAndAlwaysEndsInNul) {
  const Bytes hello = MakeClientHello(std::string(80, 'n'));
  ASSERT_EQ(hello.size(), 64u);
  EXPECT_EQ(hello[62], 'n');
  EXPECT_EQ(hello[63], 0);
}

}  // namespace
}  // namespace qn::portmux
