/*
 * Holds the string-log formatter to fixed texts: a printf-like format and a block of raw argument
 * bytes must give exactly the expected string or the error text. The table cases go through
 * ExpectText, which formats each one directly and again through a CompiledFormat, so the two ways
 * cannot drift apart. The first table has its own bytes for each case; the second runs many
 * conversions over a few shared blocks. Further tests check the caps on width, precision and
 * length, and a random run compares the two ways with each other where no expected text exists.
 */
#include "tracelens/capture/decode/string_log_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace qn {
namespace {

using Args = std::vector<std::uint8_t>;

// The arguments are the bytes as they lie in the record: 4 for an integer or character, 8 for a
// double or an ll value, and for a text its bytes and NUL rounded up to a multiple of 4. The
// format is a std::string so that a case can hold a NUL inside it.
struct FormatCase {
  const char* name;
  std::string format;
  Args args;
  std::string expected;
};

// Stands above the table because the table copies it while it is initialised, and objects in one
// source file are initialised in order.
const std::string kError(kFormatError);

// Values are stored low byte first, so the double 1.5, 0x3FF8000000000000, ends in F8 3F. In "text
// of 4 takes 8" the text and its NUL need 5 bytes, which round up to 8, so %d reads the 6 at
// offset 8. A form that is no conversion takes no argument: "%lu %d" with one integer gives "%lu
// 5". One missing argument replaces the whole text by the error text, including the pieces already
// formatted.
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
    {"exponent forms",
     "%e %E",
     {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
     "1.500000e+00 1.500000E+00"},
    {"general forms",
     "%g %G",
     {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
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

// The text of `format` for `args`, walked as it is formatted and taken apart beforehand (into
// a buffer that held an earlier row's text): both must give `expected`.
void ExpectText(std::string_view format, const Args& args, const std::string& expected) {
  EXPECT_EQ(FormatStringLog(format, args), expected) << format;
  std::string out = "an earlier row's text, longer than the new one";
  CompiledFormat(format).FormatInto(args, out);
  EXPECT_EQ(out, expected) << format << " (compiled)";
}

TEST(FormatStringLog, FormatsTable) {
  for (const auto& c : kFormatCases) {
    // Adds the case's name to a failure inside ExpectText, which itself knows only the format.
    SCOPED_TRACE(c.name);
    ExpectText(c.format, c.args, c.expected);
  }
}

// Each value repeated, so that every conversion of a format meets it.
template <typename T>
Args Repeated(T value) {
  // Gives six copies of the value's bytes, low byte first: 0xFFFFFFFE becomes FE FF FF FF, six
  // times over.
  Args args;
  for (int i = 0; i < 6; ++i) {
    // The cast to an unsigned integer of the same size lets doubles and integers share the shifts
    // below. A type that is not 4 or 8 bytes long does not compile, since bit_cast needs equal
    // sizes.
    const auto bits =
        std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>>(value);
    for (std::size_t b = 0; b < sizeof(T); ++b) args.push_back(std::uint8_t(bits >> (8 * b)));
  }
  return args;
}

// For the rule that a zero printed with precision 0 has no digits at all.
const Args kZero = Repeated(std::uint32_t{0});
// One block for three readings: -2 as signed, 4294967294 as unsigned, and the single byte FE as a
// character.
const Args kMinusTwo = Repeated(std::uint32_t{0xFFFFFFFE});
// Its low byte is 87, so %c shows only that byte, while %p fills up to eight digits: 0012D687.
const Args kMillion = Repeated(std::uint32_t{1234567});
// The lowest signed 64-bit value, whose positive counterpart does not fit the signed type, so a
// sign handled by plain negation would overflow.
const Args kMin64 = Repeated(std::uint64_t{0x8000000000000000});
// Read by %d, each double yields two integers, the low half first: 1413754129, then 1074340347.
const Args kPi = Repeated(3.14159265358979);
// The texts "ab" and "cde" in slots of 4 bytes, then the integers 5 and 0x41; 16 bytes in all.
const Args kTexts = {'a', 'b', 0, 0, 'c', 'd', 'e', 0, 5, 0, 0, 0, 0x41, 0, 0, 0};

// printf's texts for the conversions we rebuild: widths, precisions, zero padding, the
// precision 0 of a zero, capped widths, and the forms that stay text. Integers and characters
// are converted by our own code, so this table holds it to printf's rules.
const struct {
  const char* format;
  // Refers to one of the blocks above, which live as long as the table, so the many cases do not
  // each copy one.
  const Args& args;
  std::string expected;
} kConversionCases[] = {
    {"%d", kMinusTwo, "-2"},
    {"%d", kMillion, "1234567"},
    {"%i", kMinusTwo, "-2"},
    {"%i", kMillion, "1234567"},
    {"%u", kMinusTwo, "4294967294"},
    {"%u", kMillion, "1234567"},
    {"%o", kMinusTwo, "37777777776"},
    {"%o", kMillion, "4553207"},
    {"%x", kMinusTwo, "fffffffe"},
    {"%x", kMillion, "12d687"},
    {"%X", kMinusTwo, "FFFFFFFE"},
    {"%X", kMillion, "12D687"},
    {"%p", kMinusTwo, "FFFFFFFE"},
    {"%p", kMillion, "0012D687"},
    {"%c", kMinusTwo, "\xFE"},
    {"%c", kMillion, "\x87"},
    {"%C", kMinusTwo, "\xFE"},
    {"%C", kMillion, "\x87"},
    {"%s", kTexts, "ab"},
    {"%S", kTexts, "ab"},
    {"%f", kPi, "3.141593"},
    {"%e", kPi, "3.141593e+00"},
    {"%E", kPi, "3.141593E+00"},
    {"%g", kPi, "3.14159"},
    {"%G", kPi, "3.14159"},
    {"%ld", kMinusTwo, "-2"},
    {"%ld", kMillion, "1234567"},
    {"%lld", kMin64, "-9223372036854775808"},
    {"%lli", kMin64, "-9223372036854775808"},
    {"%llu", kMin64, "9223372036854775808"},
    {"%llo", kMin64, "1" + std::string(21, '0')},
    {"%llx", kMin64, "8000000000000000"},
    {"%llX", kMin64, "8000000000000000"},
    {"%5d", kMinusTwo, "   -2"},
    {"%05d", kMinusTwo, "-0002"},
    {"%-5d", kMinusTwo, "%-5d"},
    {"%.3d", kMinusTwo, "-002"},
    {"%.0d", kZero, ""},
    {"%.d", kZero, ""},
    {"%8.3d", kMinusTwo, "    -002"},
    {"%08.3d", kMinusTwo, "    -002"},
    {"%0.3d", kMinusTwo, "-002"},
    {"%00d", kMinusTwo, "-2"},
    {"%0d", kMinusTwo, "-2"},
    {"%1d", kMinusTwo, "-2"},
    {"%12u", kMinusTwo, "  4294967294"},
    {"%012u", kMinusTwo, "004294967294"},
    {"%.12u", kMinusTwo, "004294967294"},
    {"%.0u", kZero, ""},
    {"%.0x", kZero, ""},
    {"%.0X", kZero, ""},
    {"%.0o", kZero, ""},
    {"%8x", kMinusTwo, "fffffffe"},
    {"%08X", kMinusTwo, "FFFFFFFE"},
    {"%.8X", kMinusTwo, "FFFFFFFE"},
    {"%10.4x", kMinusTwo, "  fffffffe"},
    {"%010.4X", kMinusTwo, "  FFFFFFFE"},
    {"%3o", kMinusTwo, "37777777776"},
    {"%03o", kMinusTwo, "37777777776"},
    {"%.5o", kMinusTwo, "37777777776"},
    {"%20lld", kMin64, "-9223372036854775808"},
    {"%020lld", kMin64, "-9223372036854775808"},
    {"%.20lld", kMin64, "-09223372036854775808"},
    {"%.0lld", kMin64, "-9223372036854775808"},
    {"%25llu", kMin64, "      9223372036854775808"},
    {"%025llx", kMin64, "0000000008000000000000000"},
    {"%.19llX", kMin64, "0008000000000000000"},
    {"%5p", kMinusTwo, "FFFFFFFE"},
    {"%05p", kMinusTwo, "FFFFFFFE"},
    {"%.3p", kMinusTwo, "FFFFFFFE"},
    {"%.0p", kZero, ""},
    {"%12.10p", kMinusTwo, "  00FFFFFFFE"},
    {"%5c", kMinusTwo, "    \xFE"},
    {"%05c", kMinusTwo, "    \xFE"},
    {"%.3c", kMinusTwo, "\xFE"},
    {"%1c", kMinusTwo, "\xFE"},
    {"%0c", kMinusTwo, "\xFE"},
    {"[%10s]", kTexts, "[ab]"},
    {"%.2s", kTexts, "ab"},
    {"%05s", kTexts, "ab"},
    {"%.2f", kPi, "3.14"},
    {"%10.3f", kPi, "     3.142"},
    {"%010.3f", kPi, "000003.142"},
    {"%.0f", kPi, "3"},
    {"%0f", kPi, "3.141593"},
    {"%.0e", kPi, "3e+00"},
    {"%15.4E", kPi, "     3.1416E+00"},
    {"%.10g", kPi, "3.141592654"},
    {"%012G", kPi, "000003.14159"},
    {"%999999999d", kMinusTwo, std::string(510, ' ') + "-2"},
    {"%.999999999d", kMinusTwo, "-" + std::string(511, '0') + "2"},
    {"%0999999999X", kMinusTwo, std::string(504, '0') + "FFFFFFFE"},
    {"%512d", kMinusTwo, std::string(510, ' ') + "-2"},
    {"%513u", kMinusTwo, std::string(502, ' ') + "4294967294"},
    {"%.512x", kMinusTwo, std::string(504, '0') + "fffffffe"},
    {"%.513o", kMinusTwo, std::string(501, '0') + "37777777776"},
    {"%999999999c", kMinusTwo, std::string(511, ' ') + std::string("\xFE")},
    {"%.99999999999999999999f", kPi,
     "3.141592653589790007373494518105871975421905517578125" + std::string(461, '0')},
    {"%600.600f", kPi,
     "3.141592653589790007373494518105871975421905517578125" + std::string(461, '0')},
    {"%0512.3e", kPi, std::string(503, '0') + "3.142e+00"},
    {"a=%d, b=%d end", kPi, "a=1413754129, b=1074340347 end"},
    {"%s=%08X", kTexts, "ab=00656463"},
    {"%c%c", kMinusTwo, "\xFE\xFE"},
    {"load 50%%", kMinusTwo, "load 50%"},
    {"100%", kMinusTwo, "100%"},
    {"%5", kMinusTwo, "%5"},
    {"%", kMinusTwo, "%"},
    {"%%%d", kMinusTwo, "%-2"},
    {"%%%%", kMinusTwo, "%%"},
    {"%lu %d", kMinusTwo, "%lu -2"},
    {"%llq%d", kMinusTwo, "%llq-2"},
    {"%ll", kMin64, "%ll"},
    {"%l", kMinusTwo, "%l"},
    {"%n%d", kMinusTwo, "%n-2"},
    {"%*d", kMinusTwo, "%*d"},
    {"%hd", kMinusTwo, "%hd"},
    {"%+d", kMinusTwo, "%+d"},
    {"% d", kMinusTwo, "% d"},
    {"%#x", kMinusTwo, "%#x"},
    {"%1.2.3d", kMinusTwo, "%1.2.3d"},
    {"%..d", kMinusTwo, "%..d"},
    {"%.5.d", kMinusTwo, "%.5.d"},
    {"%d%d%d%d%d", kMinusTwo, "-2-2-2-2-2"},
    {"%s%s%s", kTexts, "abcde\x05"},
    {"%x-%X-%u-%d-%c-%s-%f", kTexts, "error format message"},
    {"x%cy", kMinusTwo, "x\xFEy"},
    {"%5.5c", kMinusTwo, "    \xFE"},
};

// Some results follow from printf's finer rules. A precision cancels zero padding, so "%08.3d" of
// -2 gives the digits 002, a sign and then spaces up to 8. In "%s%s%s" the third text is the
// integer 5 read as a byte and a NUL. The format with seven conversions uses up all 16 bytes with
// its first four, so %c finds nothing and the whole text becomes the error text.
TEST(FormatStringLog, ConvertsAsPrintfWould) {
  for (const auto& c : kConversionCases) ExpectText(c.format, c.args, c.expected);
}

// Width and precision both stop at 512: the number 1 gets 511 spaces before it, and 1.5 gets 512
// decimals, a 5 and 511 zeros. The precision asked for fits no 32-bit int, so it must be capped
// while its digits are read.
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
  // Forty pieces of 500 characters would make 20000, well past the cap of 8192. They are plain
  // ASCII, so the cut falls exactly on the cap.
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
  // 3000 characters of 3 bytes make 9000, enough to pass the cap whatever stands in front.
  for (int i = 0; i < 3000; ++i) chinese += "\xE4\xB8\xAD";
  const std::string kept = chinese.substr(0, 2730 * 3);
  EXPECT_EQ(FormatStringLog("ab" + chinese, {}), "ab" + kept);
  // One byte and 8190 make 8191. The byte left over cannot hold a whole character, so the text
  // ends one short of the cap.
  EXPECT_EQ(FormatStringLog("a" + chinese, {}), "a" + kept);
}

// Random formats and blocks, run under the sanitizers: no crash, no read outside the block,
// results stay bounded, and a compiled format gives the text of the walk.
TEST(FormatStringLog, SurvivesRandomInput) {
  // The percent sign is repeated to make conversions frequent. There is no NUL among the
  // characters, which the last check in the loop relies on.
  static constexpr char kAlphabet[] = "%%%%dsxcfplln.0123456789-+*hi Xeg%%SC";
  // A fixed seed, so that a failing format turns up again on the next run.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  std::uniform_int_distribution<int> byte(0, 255);
  // Kept across the rounds, so each compiled result is written over the text of the round before.
  std::string format, compiled;
  Args args;
  for (int n = 0; n < 1'000'000; ++n) {
    format.resize(length(rng));
    for (char& c : format) c = kAlphabet[pick(rng)];
    // Any length from 0 to 24, not just multiples of 4, so that blocks also end in the middle of
    // an argument.
    args.resize(length(rng));
    for (auto& b : args) b = std::uint8_t(byte(rng));
    const std::string out = FormatStringLog(format, args);
    ASSERT_LE(out.size(), kMaxFormattedLength) << format;
    CompiledFormat(format).FormatInto(args, compiled);
    ASSERT_EQ(compiled, out) << format;
    // Without a percent sign nothing is converted, and 24 characters stay far below the cap, so
    // the format must come back unchanged.
    if (format.find('%') == std::string::npos) {
      ASSERT_EQ(out, format);
    }
  }
}

}  // namespace
}  // namespace qn
