// Display text: bytes from a device or from a file written elsewhere, made into the UTF-8 text
// that everything inside the suite holds. Valid UTF-8 stays as it is; anything else was written
// in code page 936 (GBK) by the Windows tools and is decoded from it. Bytes that fit neither are
// replaced by U+FFFD, so the result is always valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qn {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

std::string DisplayText(std::string_view bytes);

// Appends the code point `c` in UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t c);

// Text converted whole from a named encoding, for a file that must read back as it was.
struct TextDecoding {
  std::string text;                       // UTF-8; empty unless every byte converted
  bool known_encoding = true;             // false when the encoding is one iconv does not know
  std::optional<std::size_t> bad_offset;  // the first byte that is not of the encoding
  bool ok() const { return known_encoding && !bad_offset; }
};

// `bytes` as UTF-8, converted from `encoding` (an iconv name such as "GBK" or "UTF-16") with
// nothing replaced: a byte that is not of the encoding fails the whole text.
TextDecoding DecodeExactly(std::string_view bytes, const std::string& encoding);

// The length of the longest prefix of the UTF-8 `text` that holds at most `max_bytes` bytes
// and does not end inside a character.
std::size_t Utf8CutLength(std::string_view text, std::size_t max_bytes);

// Where to cut device or file text to at most `max_bytes` bytes: between characters when the
// prefix is UTF-8 (so that it stays UTF-8), else at `max_bytes`.
std::size_t TextCutLength(std::string_view bytes, std::size_t max_bytes);

// `text` without the UTF-8 sequence that its last bytes begin but do not complete (what a
// cut-off printf leaves); text that ends on a whole character comes back unchanged.
std::string_view WithoutIncompleteUtf8Tail(std::string_view text);

// Outside text made safe for one log line: a control byte (C0 and DEL) becomes "\xHH" and a
// C1 control written in UTF-8 (C2 80..C2 9F) "\u00HH" (hex digits of its code), so that a
// name with a line break or an escape sequence cannot start a line of its own or steer a
// terminal. Every other byte stays as it is.
std::string EscapeControls(std::string_view text);

}  // namespace qn
