/*
 * Finds the encoding of a case file's bytes, converts them to UTF-8 and refuses text that would
 * not survive reading and writing back. The first source that applies decides: a byte order mark,
 * a declared encoding other than UTF-8, then a test of the bytes themselves. Converted text from
 * each of these ends in the same check for zero characters.
 */
#include "tracelens/autotest/case_file_encoding.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/display_text.h"

namespace qn::autotest {

namespace {

struct ByteOrderMark {
  // Marks with zero bytes need an explicit length: a view made from the plain literal ends at the
  // first zero, so the UTF-32BE mark would be empty and match whatever reached it.
  std::string_view bytes;
  const char* encoding;
};
// UTF-32LE before UTF-16LE: its mark begins with the other's.
constexpr ByteOrderMark kByteOrderMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

struct EncodingAlias {
  std::string_view declared;
  const char* iconv_name;
};
constexpr EncodingAlias kEncodingAliases[] = {{"GB2312", "CP936"}};

// How far the declaration may reach: "<?xml", its pseudo-attributes and "?>".
constexpr std::size_t kDeclarationMax = 256;
constexpr char kCannotHold[] = ", which a case file cannot hold";

bool SameName(std::string_view a, std::string_view b) {
  // With both ends given, equal also compares the lengths. The casts are needed because toupper is
  // undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

bool IsUtf8Name(std::string_view name) { return SameName(name, "UTF-8") || SameName(name, "UTF8"); }

// The encoding="..." of the XML declaration the bytes begin with; none without one.
std::optional<std::string> DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return std::nullopt;
  // With no "?>" find gives npos, and the minimum then limits the search to kDeclarationMax bytes.
  const std::string_view head = bytes.substr(0, std::min(bytes.find("?>"), kDeclarationMax));
  std::size_t at = head.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  at = head.find_first_not_of(" \t\r\n", at + 8);
  if (at == std::string_view::npos || head[at] != '=') return std::nullopt;
  at = head.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string_view::npos || (head[at] != '"' && head[at] != '\'')) return std::nullopt;
  const std::size_t end = head.find(head[at], at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  // In <?xml version="1.0" encoding = "GBK"?> the word is at 20, the opening quote at 31 and the
  // closing one at 35, so 3 bytes from 32 are taken.
  return std::string(head.substr(at + 1, end - at - 1));
}

std::string IconvName(const std::string& declared) {
  for (const EncodingAlias& alias : kEncodingAliases) {
    if (SameName(declared, alias.declared)) return alias.iconv_name;
  }
  return declared;
}

CaseText Refused(std::string why) { return {{}, std::move(why)}; }

// Rule 2: every byte converted from the declared encoding.
CaseText FromDeclared(std::string_view bytes, const std::string& declared) {
  TextDecoding decoded = DecodeExactly(bytes, IconvName(declared));
  if (!decoded.known_encoding)
    return Refused("the file declares encoding=\"" + declared + "\", which AutoTest cannot read");
  if (decoded.bad_offset) {
    return Refused("the file declares encoding=\"" + declared + "\", but byte " +
                   std::to_string(*decoded.bad_offset) + " is not of it");
  }
  return {std::move(decoded.text), {}};
}

// Rule 3.
CaseText FromUndeclared(std::string_view bytes) {
  // UTF-8 is tried first because its bytes often pass as code page 936 too: C3 A9 is one letter in
  // UTF-8 but also a valid GBK pair.
  if (IsValidUtf8(bytes)) return {std::string(bytes), {}};
  TextDecoding decoded = DecodeExactly(bytes, "CP936");
  if (!decoded.ok()) {
    return Refused("the file is neither UTF-8 nor code page 936 (GBK) text: byte " +
                   std::to_string(decoded.bad_offset.value_or(0)) + " is of neither");
  }
  return {std::move(decoded.text), {}};
}

// A character reference to U+0000 at `at` ("&#0;", "&#x00;"), which cuts a value where it
// stands.
bool IsZeroReference(std::string_view text, std::size_t at) {
  std::size_t digits = at + 2;
  const bool hex = digits < text.size() && (text[digits] == 'x' || text[digits] == 'X');
  if (hex) ++digits;
  // For "&#x00;" digits is 3 and end is 5, the semicolon, so it matches. "&#x0A;" stops at the A,
  // and "&#;" has no digit; neither matches.
  const std::size_t end = text.find_first_not_of('0', digits);
  return end != digits && end != std::string_view::npos && text[end] == ';';
}

// Rule 4.
std::string UnwritableCharacter(std::string_view text) {
  if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos)
    return "the file holds a zero byte at byte " + std::to_string(zero) + kCannotHold;
  for (std::size_t at = text.find("&#"); at != std::string_view::npos;
       at = text.find("&#", at + 2)) {
    if (IsZeroReference(text, at)) {
      return "the file holds the character reference \"" +
             std::string(text.substr(at, text.find(';', at) - at + 1)) + "\" at byte " +
             std::to_string(at) + kCannotHold;
    }
  }
  return {};
}

}  // namespace

CaseText CaseFileUtf8(std::string_view bytes) {
  CaseText text;
  const auto mark =
      std::find_if(std::begin(kByteOrderMarks), std::end(kByteOrderMarks),
                   [&](const ByteOrderMark& m) { return bytes.starts_with(m.bytes); });
  const std::optional<std::string> declared = DeclaredEncoding(bytes);
  if (mark != std::end(kByteOrderMarks)) {
    // The mark is cut off before decoding, and it outranks whatever the declaration says.
    text = FromDeclared(bytes.substr(mark->bytes.size()), mark->encoding);
  } else if (declared && !IsUtf8Name(*declared)) {
    text = FromDeclared(bytes, *declared);
  } else {
    // A file that declares UTF-8 comes here as well, so it too may fall back to code page 936.
    text = FromUndeclared(bytes);
  }
  if (!text.ok()) return text;
  // Runs on the converted text, since in UTF-16 or UTF-32 bytes plain ASCII letters contain zero
  // bytes.
  if (std::string why = UnwritableCharacter(text.utf8); !why.empty()) return Refused(why);
  return text;
}

}  // namespace qn::autotest
