#include "tracelens/capture/decode/string_log_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qn {
namespace {

using Args = std::vector<std::uint8_t>;

struct FormatCase {
  const char* name;
  std::string format;
  Args args;
  std::string expected;
};

const std::string kError(kFormatError);

const FormatCase kFormatCases[] = {
    // The modem's own forms.
    {"two integers", "a=%d, b=%d end", {1, 0, 0, 0, 2, 0, 0, 0}, "a=1, b=2 end"},
    {"text then zero-padded hex", "%s=%08X", {'a', 'b', 0, 0, 0x34, 0x12, 0, 0}, "ab=00001234"},
    {"characters", "%c%c", {0x41, 0, 0, 0, 0x42, 0, 0, 0}, "AB"},
    {"width", "%5d|", {7, 0, 0, 0}, "    7|"},
    {"precision of a double", "%.2f", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1.50"},
    {"percent sign", "load 50%%", {}, "load 50%"},
    {"literal only", "plain text", {}, "plain text"},
    {"negative i", "%i", {0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
    {"unsigned", "%u", {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
    {"octal", "%o", {8, 0, 0, 0}, "10"},
    {"hex both cases", "%x/%X", {0xAB, 0, 0, 0, 0xAB, 0, 0, 0}, "ab/AB"},
    {"32-bit pointer", "%p", {0xAB, 0x12, 0, 0}, "000012AB"},
    {"zero-padded negative", "%05d", {0xFD, 0xFF, 0xFF, 0xFF}, "-0003"},
    {"exponent forms", "%e %E", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
     "1.500000e+00 1.500000E+00"},
    {"general forms", "%g %G", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
     "1.5 1.5"},
    {"wide letters read as narrow", "%C%S", {'z', 0, 0, 0, 'o', 'k', 0, 0}, "zok"},
    {"ld is 32 bits", "%ld|%d", {0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0}, "-1|9"},
    {"lld is 64 bits", "%lld", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
    {"llx", "%llx", {0, 0, 0, 0, 1, 0, 0, 0}, "100000000"},
    {"lli", "%lli", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-2"},
    {"llu", "%llu", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615"},
    {"text slot rounds up to 4", "%s%d", {'a', 0, 0, 0, 5, 0, 0, 0}, "a5"},
    {"text of 4 takes 8", "%s%d", {'a', 'b', 'c', 'd', 0, 0, 0, 0, 6, 0, 0, 0}, "abcd6"},
    {"text width is not applied", "[%10s]", {'x', 0, 0, 0}, "[x]"},
    {"text at the block end", "%s", {'a', 'b', 0}, "ab"},
    {"NUL character ends its piece", "x%cy", {0, 0, 0, 0}, "xy"},
    {"trailing percent", "100%", {}, "100%"},
    {"trailing width", "%5", {}, "%5"},
    // Forms that are no conversion: kept as text, no argument taken.
    {"lu is kept", "%lu %d", {5, 0, 0, 0}, "%lu 5"},
    {"ll with another letter", "%llq%d", {5, 0, 0, 0}, "%llq5"},
    {"n is never a conversion", "%n%d", {5, 0, 0, 0}, "%n5"},
    {"minus flag", "%-5d %d", {1, 0, 0, 0}, "%-5d 1"},
    {"star width", "%*d", {3, 0, 0, 0, 4, 0, 0, 0}, "%*d"},
    {"h length", "%hd", {3, 0, 0, 0}, "%hd"},
    {"plus flag", "%+d", {3, 0, 0, 0}, "%+d"},
    {"two dots", "%1.2.3d", {3, 0, 0, 0}, "%1.2.3d"},
    {"format ends at NUL", std::string("a%d\0%d", 6), {1, 0, 0, 0}, "a1"},
    // Arguments missing from the block.
    {"no argument at all", "value %d", {}, kError},
    {"second argument missing", "%d %d", {1, 0, 0, 0}, kError},
    {"integer cut short", "%d", {1, 0}, kError},
    {"double cut short", "%f", {0, 0, 0, 0}, kError},
    {"text without NUL", "%s", {'a', 'b'}, kError},
    {"text past the block", "%d%s", {1, 0, 0, 0}, kError},
    {"text slot rounded past the end", "%s%d", {'a', 'b', 0}, kError},
};

TEST(FormatStringLog, FormatsTable) {
  for (const auto& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatStringLog(c.format, c.args), c.expected);
  }
}

TEST(FormatStringLog, CapsWidthAndPrecision) {
  const Args one = {1, 0, 0, 0};
  EXPECT_EQ(FormatStringLog("%999999999d", one), std::string(511, ' ') + "1");
  const Args one_and_half = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  EXPECT_EQ(FormatStringLog("%.99999999999999999999f", one_and_half),
            "1.5" + std::string(511, '0'));
}

TEST(FormatStringLog, CapsTheTextLength) {
  std::string format;
  Args args;
  for (int i = 0; i < 40; ++i) {
    format += "%500d";
    args.insert(args.end(), {1, 0, 0, 0});
  }
  EXPECT_EQ(FormatStringLog(format, args).size(), kMaxFormattedLength);
}

// 8192 = 2 + 2730 x 3: "ab" and UTF-8 "中" (E4 B8 AD) fill the cap exactly; "a" and the same
// text reach it inside the 2731st character, which is left out whole.
TEST(FormatStringLog, CapsUtf8TextBetweenCharacters) {
  std::string chinese;
  for (int i = 0; i < 3000; ++i) chinese += "\xE4\xB8\xAD";
  EXPECT_EQ(FormatStringLog("ab" + chinese, {}), "ab" + chinese.substr(0, 2730 * 3));
  EXPECT_EQ(FormatStringLog("a" + chinese, {}), "a" + chinese.substr(0, 2730 * 3));
}

// Random formats and blocks, run under the sanitizers: no crash, no read outside the block,
// and results stay bounded.
TEST(FormatStringLog, SurvivesRandomInput) {
  static constexpr char kAlphabet[] = "%%%%dsxcfplln.0123456789-+*hi Xeg%%SC";
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string format;
  Args args;
  for (int n = 0; n < 1'000'000; ++n) {
    format.resize(length(rng));
    for (char& c : format) c = kAlphabet[pick(rng)];
    args.resize(length(rng));
    for (auto& b : args) b = std::uint8_t(byte(rng));
    const std::string out = FormatStringLog(format, args);
    ASSERT_LE(out.size(), kMaxFormattedLength) << format;
    if (format.find('%') == std::string::npos) {
      ASSERT_EQ(out, format);
    }
  }
}

}  // namespace
}  // namespace qn
