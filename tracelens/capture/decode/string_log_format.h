// FormatStringLog: rebuilds the text of a modem string log from its printf-style format and
// the packed argument block the modem sent with it.
//
// The format comes from the device or from the format file, so it is never given to printf.
// Literal text is copied byte for byte ("%%" gives "%"); each recognised conversion is rebuilt
// as "%[width][.precision]<letter>" (both capped at kMaxFormatWidth) and formatted with exactly
// one argument of its own type. A '%' followed by anything else is kept as literal text.
//
// Argument block: little-endian, read at a running offset from 0.
//   c C                      4 bytes, the low byte is the character
//   d i o u x X p, ld        4 bytes, 32-bit integer
//   e E f g G                8 bytes, IEEE double
//   lld lli llu llo llx llX  8 bytes, 64-bit integer
//   s S                      NUL-terminated text; its length + 1 rounded up to 4 bytes
// A slot that does not fit in the block, or a text without its NUL inside the block, makes
// the whole result kFormatError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qn {

inline constexpr std::string_view kFormatError = "error format message";
inline constexpr int kMaxFormatWidth = 512;               // width and precision cap
inline constexpr std::size_t kMaxFormattedLength = 8192;  // longest text the formatter makes

// `format` ends at its first NUL or at the end of the view, whichever comes first.
std::string FormatStringLog(std::string_view format, std::span<const std::uint8_t> args);

}  // namespace qn
