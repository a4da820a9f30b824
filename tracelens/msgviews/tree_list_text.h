// The texts of the tree-list control's value column: the hexadecimal suffix a number gets when it
// is stored, and the hexadecimal display of a stored text. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qn {

// The leading decimal number of a text, read as a signed 64-bit value: leading blanks, an
// optional sign, digits up to the first other character; 0 without digits. Never throws: a number
// past the 64-bit range saturates to the nearest limit.
std::int64_t LeadingInteger(std::string_view text);

// A value text as the control stores it: a non-empty text without a space whose leading number is
// not 0 gets the suffix "[0x%02X]" of that number's low 32 bits ("12" is stored "12[0x0C]");
// any other text is stored as it is ("0", "0x1F", "1 2", "abc").
std::string DecorateValueText(std::string_view text);

// The hexadecimal display of a stored value text: the space-separated pieces that are decimal
// numbers (optionally followed by a blank and a quoted character, as in "65 'A'") each become
// "0x%02x" and a space; other pieces are left out ("12[0x0C]" shows empty). Numbers are read in
// base 10, so a leading 0 never makes them octal ("010" shows 0x0a); a number past 32 bits shows
// 0xffffffff, and a negative one its 32-bit two's complement ("-2" shows 0xfffffffe).
std::string FormatHexValue(std::string_view text);

}  // namespace qn
