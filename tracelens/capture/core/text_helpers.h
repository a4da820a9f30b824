// Text helpers shared across the engine. Text inside the engine is UTF-8 in std::string;
// these are the bounded copies for the few places that hand text to a fixed C buffer, and
// the well-formedness check (the platform's IsValidUtf8) on UTF-8 that arrives from outside.
// Decoding device bytes for display (UTF-8, else code page 936) belongs to the platform's
// text layer, not here.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qn {

// Copies `text` and a terminating NUL into `dst`. Refuses a text that does not fit
// (text.size() + 1 > dst.size()): returns false and leaves `dst` holding "" when it has room
// for the terminator. Never writes past `dst`.
bool CStringToAnsi(std::string_view text, std::span<char> dst);

// The NUL-terminated UTF-8 text as a string; "" for a null pointer or for bytes that are not
// well-formed UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
std::string Utf8ToCString(const char* text);

}  // namespace qn
