// Temporary: the compiled formatter against the formatter that rebuilt a printf conversion for
// every piece.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>

#include "tracelens/capture/decode/string_log_format.h"

namespace qn {
// Declared by hand because its definition sits in another test source without a header. The
// signature must stay the same in both places, or the link fails.
std::string FormatStringLogBySpec(std::string_view format, std::span<const std::uint8_t> args);
namespace {

using Args = std::vector<std::uint8_t>;

// Each format meets each argument block, so many pairs do not fit together, such as a double read
// as text. Both formatters must then agree on the error text too.
const char* const kFormats[] = {
    "%d", "%i", "%u", "%o", "%x", "%X", "%p", "%c", "%C", "%s", "%S", "%f", "%e", "%E", "%g", "%G",
    "%ld", "%lld", "%lli", "%llu", "%llo", "%llx", "%llX",
    "%5d", "%05d", "%-5d", "%.3d", "%.0d", "%.d", "%8.3d", "%08.3d", "%0.3d", "%00d", "%0d",
    "%1d", "%12u", "%012u", "%.12u", "%.0u", "%.0x", "%.0X", "%.0o", "%8x", "%08X", "%.8X",
    "%10.4x", "%010.4X", "%3o", "%03o", "%.5o", "%20lld", "%020lld", "%.20lld", "%.0lld",
    "%25llu", "%025llx", "%.19llX", "%5p", "%05p", "%.3p", "%.0p", "%12.10p",
    "%5c", "%05c", "%.3c", "%1c", "%0c", "[%10s]", "%.2s", "%05s",
    "%.2f", "%10.3f", "%010.3f", "%.0f", "%0f", "%.0e", "%15.4E", "%.10g", "%012G",
    "%999999999d", "%.999999999d", "%0999999999X", "%512d", "%513u", "%.512x", "%.513o",
    "%999999999c", "%.99999999999999999999f", "%600.600f", "%0512.3e",
    "a=%d, b=%d end", "%s=%08X", "%c%c", "load 50%%", "100%", "%5", "%", "%%%d", "%%%%",
    "%lu %d", "%llq%d", "%ll", "%l", "%n%d", "%*d", "%hd", "%+d", "% d", "%#x", "%1.2.3d",
    "%..d", "%.5.d", "%d%d%d%d%d", "%s%s%s", "%x-%X-%u-%d-%c-%s-%f", "x%cy", "%5.5c",
};

// Argument blocks: each value repeated, so every conversion of a format meets it.
Args Repeat(std::uint64_t value, int bytes) {
  // Six copies, low byte first: 0x41 in 4 bytes becomes 41 00 00 00. A format that needs more than
  // six gets the missing-argument path.
  Args args;
  for (int i = 0; i < 6; ++i) {
    for (int b = 0; b < bytes; ++b) args.push_back(std::uint8_t(value >> (8 * b)));
  }
  return args;
}

std::vector<Args> ArgBlocks() {
  // The empty block and the one of two bytes make even a single integer fail.
  std::vector<Args> blocks = {{}, {1, 0}};
  // Values at the edges of the signed range and of a byte. 0xAB00 has a zero low byte, so %c meets
  // a NUL and %s an empty text.
  for (std::uint32_t v : {0u, 1u, 7u, 0x41u, 0x7Fu, 0x80u, 0xFFu, 1234567u, 0x7FFFFFFFu,
                          0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x0000AB00u}) {
    blocks.push_back(Repeat(v, 4));
  }
  for (std::uint64_t v : {0ull, 1ull, ~0ull, 0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull,
                          12345678901234567ull}) {
    blocks.push_back(Repeat(v, 8));
  }
  for (double d : {0.0, 1.5, -2.25, 1e308, -1e-300, 3.14159265358979, 1e16}) {
    blocks.push_back(Repeat(std::bit_cast<std::uint64_t>(d), 8));
  }
  // Two texts in 4-byte slots, then the integers 5 and 0x41.
  blocks.push_back({'a', 'b', 0, 0, 'c', 'd', 'e', 0, 5, 0, 0, 0, 0x41, 0, 0, 0});
  return blocks;
}

void ExpectSame(std::string_view format, const Args& args) {
  const std::string old = FormatStringLogBySpec(format, args);
  EXPECT_EQ(FormatStringLog(format, args), old) << format;
  // Text already in the buffer must be replaced, not added to.
  std::string out = "previous row text";
  CompiledFormat(format).FormatInto(args, out);
  EXPECT_EQ(out, old) << format;
}

TEST(CompiledFormatCompare, SameTextsAsRebuiltSpecs) {
  for (const Args& args : ArgBlocks()) {
    for (const char* format : kFormats) ExpectSame(format, args);
  }
}

TEST(CompiledFormatCompare, SameTextsForRandomInput) {
  static constexpr char kAlphabet[] = "%%%%%dsxcfplln.00123456789-+*hi XegoupSC";
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> length(0, 24);
  // The last index is sizeof minus 2, which leaves out the NUL that ends the array.
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string format;
  Args args;
  for (int n = 0; n < 2'000'000; ++n) {
    format.resize(length(rng));
    for (char& c : format) c = kAlphabet[pick(rng)];
    args.resize(length(rng) * 2);
    // About half the bytes are forced to zero, so that texts often find their end inside the
    // block.
    for (auto& b : args) b = std::uint8_t(byte(rng) < 128 ? 0 : byte(rng));
    const std::string old = FormatStringLogBySpec(format, args);
    ASSERT_EQ(FormatStringLog(format, args), old) << format;
    std::string out;
    CompiledFormat(format).FormatInto(args, out);
    ASSERT_EQ(out, old) << format;
  }
}

}  // namespace
}  // namespace qn
