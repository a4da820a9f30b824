/*
 * Tests the functions that prepare raw bytes for display and logs: UTF-8 validation, decoding of
 * code page 936, cutting between characters and escaping control characters. Most tests are tables
 * of byte strings with the expected result.
 */
#include "platform/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qn {
namespace {

TEST(Utf8, Validity) {
  struct Case {
    const char* name;
    std::string_view bytes;
    bool valid;
  };
  // C0 AF is a two-byte form of '/', ED A0 80 encodes U+D800, and F4 90 80 80 encodes U+110000,
  // one past the last code point.
  const Case cases[] = {
      {"ascii", "COM3 open", true},
      {"two CJK characters", "\xE4\xB8\xAD\xE6\x96\x87", true},
      {"four-byte character", "\xF0\x9F\x98\x80", true},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut-off sequence", "\xE4\xB8", false},
      {"stray continuation byte", "a\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

// Runs of ASCII are passed over eight bytes at a time: a stray byte or a character at any
// offset, inside a word or after it, is still seen.
TEST(Utf8, EveryOffsetOfALongAsciiTextIsChecked) {
  // 41 bytes are five words of eight and one byte over, so the loop reaches both the words and the
  // tail.
  const std::string ascii(41, 'a');
  for (std::size_t at = 0; at < ascii.size(); ++at) {
    SCOPED_TRACE(at);
    std::string text = ascii;
    text[at] = '\x80';
    EXPECT_FALSE(IsValidUtf8(text));
    // replace and erase change `text` itself: this line puts in a whole character, and the next
    // removes its last byte, leaving E4 B8.
    EXPECT_TRUE(IsValidUtf8(text.replace(at, 1, "\xE4\xB8\xAD")));
    EXPECT_FALSE(IsValidUtf8(text.erase(at + 2, 1)));  // the character cut short
  }
}

TEST(DisplayText, KeepsUtf8AndDecodesCodePage936) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::string_view text;
  };
  // EF BF BD is U+FFFD, put in place of what does not decode.
  const Case cases[] = {
      {"ascii stays", "Log 3 clients", "Log 3 clients"},
      {"utf-8 stays", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"GBK zhong wen", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"GBK with ascii", "COM\xB6\xCB\xBF\xDA", "COM\xE7\xAB\xAF\xE5\x8F\xA3"},
      {"invalid byte replaced", "\xD6\xD0\xFF", "\xE4\xB8\xAD\xEF\xBF\xBD"},
      {"cut-off pair replaced", "a\xD6", "a\xEF\xBF\xBD"},
      {"decoding goes on after a bad byte", "\xFF\xD6\xD0", "\xEF\xBF\xBD\xE4\xB8\xAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisplayText(c.bytes), c.text);
  }
}

// "中" is E4 B8 AD, "😀" is F0 9F 98 80.
TEST(Utf8, CutsOnlyBetweenCharacters) {
  struct Case {
    std::string_view text;
    std::size_t max_bytes;
    std::size_t length;
  };
  // E4 B8 AD fills offsets 1 to 3, so limits 2 and 3 fall inside it and go back to 1.
  const Case cases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {"a\xE4\xB8\xAD", 1, 1},
      {"a\xE4\xB8\xAD", 2, 1},
      {"a\xE4\xB8\xAD", 3, 1},
      {"a\xE4\xB8\xAD", 4, 4},
      {"\xF0\x9F\x98\x80x", 3, 0},
      {"\xF0\x9F\x98\x80x", 4, 4},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8CutLength(c.text, c.max_bytes), c.length) << c.text << " " << c.max_bytes;
  }
}

TEST(Utf8, DropsAnIncompleteLastCharacter) {
  struct Case {
    std::string_view text;
    std::string_view kept;
  };
  const Case cases[] = {
      {"a\xE4\xB8\xAD", "a\xE4\xB8\xAD"},
      {"a\xE4\xB8", "a"},
      {"a\xE4", "a"},
      {"\xF0\x9F\x98", ""},
      {"x\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80"},
      {"abc", "abc"},
      {"", ""},
      {"\xC3", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutIncompleteUtf8Tail(c.text), c.kept) << c.text;
}

TEST(EscapeControls, LeavesNoLineBreakOrEscapeSequence) {
  // C2 9B is the control character U+009B, so it is escaped as a code point, while the bytes of a
  // printable character stay. That literal is split because the digits 31 would otherwise extend
  // the hex escape, and the last row gives its length to keep the NUL.
  const struct {
    std::string_view text, logged;
  } cases[] = {
      {"AutoTest", "AutoTest"},
      {"x\r\nLog 2026-01-01 00:00:00;forged", "x\\x0D\\x0ALog 2026-01-01 00:00:00;forged"},
      {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
      {"tab\there", "tab\\x09here"},
      {"\xC2\x9B" "31m \xE4\xB8\xAD", "\\u009B31m \xE4\xB8\xAD"},
      {std::string_view("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.text), c.logged);
}

}  // namespace
}  // namespace qn
