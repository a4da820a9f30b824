// Display text: bytes from a device or from a file written elsewhere, made into the UTF-8 text
// that everything inside the suite holds. Valid UTF-8 stays as it is; anything else was written
// in code page 936 (GBK) by the Windows tools and is decoded from it. Bytes that fit neither are
// replaced by U+FFFD, so the result is always valid UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qn {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

std::string DisplayText(std::string_view bytes);

}  // namespace qn
