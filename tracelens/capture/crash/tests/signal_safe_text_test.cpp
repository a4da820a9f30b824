/*
 * Checks the number formats at their extremes and the cut at the end of a small buffer.
 */
#include "tracelens/capture/crash/signal_safe_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qn {
namespace {

TEST(SignalSafeText, FormatsNumbers) {
  SignalSafeText<128> text;
  text.AppendDecimal(0).Append(" ").AppendDecimal(18446744073709551615ull).Append(" ");
  // INT64_MIN has no positive counterpart in 64 signed bits, so it exercises the unsigned
  // negation.
  text.AppendSigned(-2).Append(" ").AppendSigned(INT64_MIN).Append(" ");
  text.AppendHex(0).Append(" ").AppendHex(0x10).Append(" ").AppendHex(0xdeadbeef00ull);
  EXPECT_EQ(text.View(),
            "0 18446744073709551615 -2 -9223372036854775808 0x0 0x10 0xdeadbeef00");
  EXPECT_FALSE(text.Overflowed());
}

TEST(SignalSafeText, CutsWhatDoesNotFitAndSaysSo) {
  SignalSafeText<8> text;
  text.Append("abc").AppendDecimal(12345678);
  // Eight bytes hold seven characters and the NUL, so four digits fit after "abc".
  EXPECT_EQ(text.View(), "abc1234");
  EXPECT_STREQ(text.CStr(), "abc1234");
  EXPECT_TRUE(text.Overflowed());
}

}  // namespace
}  // namespace qn
