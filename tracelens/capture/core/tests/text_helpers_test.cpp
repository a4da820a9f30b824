/*
 * Checks the text helpers at their edges: a bounded copy that fits with its NUL or is refused, and
 * a UTF-8 filter that returns the whole text or nothing.
 */
#include "tracelens/capture/core/text_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace qn {
namespace {

TEST(CStringToAnsi, CopiesTextThatFitsWithItsTerminator) {
  // Three characters and the NUL fill the buffer exactly, the largest text it accepts.
  std::array<char, 4> dst{'x', 'x', 'x', 'x'};
  EXPECT_TRUE(CStringToAnsi("abc", dst));
  EXPECT_STREQ(dst.data(), "abc");
}

TEST(CStringToAnsi, RefusesTextLongerThanTheBufferWithoutWritingPastIt) {
  std::array<char, 5> storage{'x', 'x', 'x', 'x', '#'};
  // The span covers 3 of the 5 bytes, so storage[3] and storage[4] would reveal a write past its
  // end.
  EXPECT_FALSE(CStringToAnsi("abc", std::span<char>(storage.data(), 3)));
  EXPECT_EQ(storage[0], '\0');
  EXPECT_EQ(storage[3], 'x');
  EXPECT_EQ(storage[4], '#');
  EXPECT_FALSE(CStringToAnsi("a", std::span<char>()));
}

TEST(Utf8ToCString, KeepsWellFormedText) {
  EXPECT_EQ(Utf8ToCString(""), "");
  EXPECT_EQ(Utf8ToCString(nullptr), "");
  EXPECT_EQ(Utf8ToCString("Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD \xF0\x9F\x98\x80"),
            "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD \xF0\x9F\x98\x80");
}

TEST(Utf8ToCString, GivesEmptyTextForMalformedUtf8) {
  struct Case {
    const char* name;
    const char* bytes;
  };
  // Some cases start with valid text to show that a sound prefix is dropped too: "ok" before a cut
  // sequence gives "".
  constexpr Case kCases[] = {
      {"overlong slash", "a\xC0\xAF"},
      {"overlong three-byte form", "\xE0\x80\xAF"},
      {"surrogate half", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"sequence cut at the end", "ok\xE4\xB8"},
      {"lone continuation byte", "\x80"},
      {"code page 936 bytes", "\xD6\xD0\xCE\xC4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToCString(c.bytes), "");
  }
}

}  // namespace
}  // namespace qn
