/*
 * Tests detection, decoding and encoding of INI bytes in plain form, in UTF-8 with a mark and in
 * UTF-16 of both byte orders. One UTF-8 text goes through each form in both directions; a second
 * test covers input that cannot be converted.
 */
#include "platform/ini_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qn {
namespace {

using namespace std::string_literals;

// "[A]\n" followed by U+4E2D (中) and U+1F600 (a surrogate pair in UTF-16).
const std::string kText = "[A]\n\xE4\xB8\xAD\xF0\x9F\x98\x80";

TEST(IniEncoding, MarkedFilesDecodeAndEncodeBackToTheSameBytes) {
  // U+1F600 is the pair D83D DE00, stored as 3D D8 00 DE in little-endian order. The s suffix
  // keeps the NUL bytes in the strings.
  const struct {
    const char* name;
    std::string bytes;
    IniEncoding encoding;
  } cases[] = {
      {"no mark", kText, IniEncoding::kPlain},
      {"UTF-8 mark", "\xEF\xBB\xBF" + kText, IniEncoding::kUtf8Bom},
      {"UTF-16LE", "\xFF\xFE[\0A\0]\0\n\0\x2D\x4E\x3D\xD8\x00\xDE"s, IniEncoding::kUtf16Le},
      {"UTF-16BE", "\xFE\xFF\0[\0A\0]\0\n\x4E\x2D\xD8\x3D\xDE\x00"s, IniEncoding::kUtf16Be},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectEncoding(c.bytes), c.encoding);
    EXPECT_EQ(DecodeIniBytes(c.bytes, c.encoding), kText);
    EXPECT_EQ(EncodeIniText(kText, c.encoding), c.bytes);
  }
}

TEST(IniEncoding, UtfSixteenThatDoesNotDecodeIsRefused) {
  // D83D needs a low surrogate after it, and DE00 a high one before it.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"odd byte count", "\xFF\xFE[\0A"s},
      {"high surrogate at the end", "\xFF\xFE[\0\x3D\xD8"s},
      {"high surrogate before a letter", "\xFF\xFE\x3D\xD8[\0"s},
      {"low surrogate alone", "\xFF\xFE\x00\xDE[\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeIniBytes(c.bytes, DetectEncoding(c.bytes)), std::nullopt);
  }
  // Bytes of code page 936 cannot go into a UTF-16 file unchanged; a plain file takes them.
  EXPECT_EQ(EncodeIniText("\xD6\xD0", IniEncoding::kUtf16Le), std::nullopt);
  EXPECT_EQ(EncodeIniText("\xD6\xD0", IniEncoding::kPlain), "\xD6\xD0");
}

}  // namespace
}  // namespace qn
