// FormatStringLog: rebuilds the text of a modem string log from its printf-style format and
// the packed argument block the modem sent with it.
//
// The format comes from the device or from the format file, so it is never given to printf.
// Literal text is copied byte for byte ("%%" gives "%"); each recognised conversion takes
// "[0][width][.precision]<letter>" (both capped at kMaxFormatWidth) and is formatted with
// exactly one argument of its own type: integers and characters by our own conversion with
// printf's padding rules, doubles by snprintf with a conversion rebuilt from our own
// characters. A '%' followed by anything else is kept as literal text.
//
// Argument block: little-endian, read at a running offset from 0.
//   c C                      4 bytes, the low byte is the character
//   d i o u x X p, ld        4 bytes, 32-bit integer
//   e E f g G                8 bytes, IEEE double
//   lld lli llu llo llx llX  8 bytes, 64-bit integer
//   s S                      NUL-terminated text; its length + 1 rounded up to 4 bytes
// A slot that does not fit in the block, or a text without its NUL inside the block, makes
// the whole result kFormatError.
//
// A format of the format file is taken apart once (CompiledFormat) and then formats each row
// into a buffer the caller reuses; a format that arrives with its record is walked as it is
// formatted (FormatStringLogInto). Both walk the same steps and give the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

inline constexpr std::string_view kFormatError = "error format message";
inline constexpr int kMaxFormatWidth = 512;               // width and precision cap
inline constexpr std::size_t kMaxFormattedLength = 8192;  // longest text the formatter makes

// Format-file texts longer than kMaxFormatText are cut to kFormatCut characters and " ...".
inline constexpr std::size_t kMaxFormatText = 1024;
inline constexpr std::size_t kFormatCut = 1000;

// One step of the walk over a format: a piece of its literal text, or one conversion.
struct FormatStep {
  enum class Kind : std::uint8_t {
    kLiteral,
    kChar,
    kInt32,
    kUInt32,
    kDouble,
    kInt64,
    kUInt64,
    kText
  };
  Kind kind = Kind::kLiteral;
  char letter = 'd';        // d u o x X c, or the double's letter
  bool zero_pad = false;    // the width began with '0'
  int width = -1;           // -1: none
  int precision = -1;       // -1: none
  std::uint32_t begin = 0;  // literal: its bytes in the format
  std::uint32_t length = 0;
  std::array<char, 16> double_spec{};  // doubles: the snprintf conversion, our own characters
};

class CompiledFormat {
 public:
  CompiledFormat() = default;
  // `format` ends at its first NUL or at the end of the view, whichever comes first.
  explicit CompiledFormat(std::string_view format);

  // Replaces `out` with the text for `args`, keeping its capacity.
  void FormatInto(std::span<const std::uint8_t> args, std::string& out) const;

 private:
  std::string text_;
  std::vector<FormatStep> steps_;
};

// The format text a format-file entry formats with: cut when longer than kMaxFormatText.
std::string FormatFileText(std::string_view format);

// Replaces `out` with the text of `format` (ending at its first NUL) for `args`.
void FormatStringLogInto(std::string_view format, std::span<const std::uint8_t> args,
                         std::string& out);
std::string FormatStringLog(std::string_view format, std::span<const std::uint8_t> args);

}  // namespace qn
