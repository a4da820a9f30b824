/*
 * Cuts UTF-8 text into trimmed pieces by working on a view and copying only the pieces it keeps.
 * SplitString encodes the separator to bytes once, then repeatedly finds it, passes the text
 * before it to AppendPart and moves the view past it. Trimmed decides whether anything is left to
 * store.
 */
#include "tracelens/ui/settings/split_string.h"

namespace qn {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // A non-blank character exists here, so the second search cannot fail: " a " has first and last
  // at 1, length 1.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The UTF-8 bytes of one code point (RFC 3629).
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+FF0C takes this branch and becomes EF BC 8C.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

void AppendPart(std::string_view piece, std::vector<std::string>& parts) {
  if (const std::string_view part = Trimmed(piece); !part.empty()) parts.emplace_back(part);
}

}  // namespace

int SplitString(std::string_view text, char32_t separator, std::vector<std::string>& parts) {
  parts.clear();
  const std::string cut = Utf8Of(separator);
  for (auto at = text.find(cut); at != std::string_view::npos; at = text.find(cut)) {
    AppendPart(text.substr(0, at), parts);
    // Skips the separator's full byte length, which may exceed one.
    text.remove_prefix(at + cut.size());
  }
  // The tail has no separator after it; without this call "a,b" would lose "b".
  AppendPart(text, parts);
  return static_cast<int>(parts.size());
}

}  // namespace qn
