/*
 * Decodes a name into UTF-8 from packed 7-bit septets or from 16-bit units, as the scheme number
 * says. The septet path looks each code up in the default table or, right after an escape, in the
 * extension table; the 16-bit path encodes each unit by itself. No state outlives a call.
 */
#include "ethergram/nas/network_name_text.h"

#include <string_view>

namespace qn::ethergram::nas {
namespace {

constexpr std::uint8_t kEscape = 0x1B;

// TS 23.038 6.2.1, by septet.
constexpr std::string_view kDefaultAlphabet[128] = {
    "@", "£", "$",  "¥", "è", "é", "ù", "ì", "ò", "Ç", "\n", "Ø", "ø", "\r", "Å", "å",
    "Δ", "_", "Φ",  "Γ", "Λ", "Ω", "Π", "Ψ", "Σ", "Θ", "Ξ",  " ", "Æ", "æ",  "ß", "É",
    " ", "!", "\"", "#", "¤", "%", "&", "'", "(", ")", "*",  "+", ",", "-",  ".", "/",
    "0", "1", "2",  "3", "4", "5", "6", "7", "8", "9", ":",  ";", "<", "=",  ">", "?",
    "¡", "A", "B",  "C", "D", "E", "F", "G", "H", "I", "J",  "K", "L", "M",  "N", "O",
    "P", "Q", "R",  "S", "T", "U", "V", "W", "X", "Y", "Z",  "Ä", "Ö", "Ñ",  "Ü", "§",
    "¿", "a", "b",  "c", "d", "e", "f", "g", "h", "i", "j",  "k", "l", "m",  "n", "o",
    "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z",  "ä", "ö", "ñ",  "ü", "à",
};

// TS 23.038 6.2.1.1: the extension table after an escape.
std::string_view Extension(std::uint8_t septet) {
  switch (septet) {
    case 0x0A:
      return "\f";
    case 0x14:
      return "^";
    case 0x28:
      return "{";
    case 0x29:
      return "}";
    case 0x2F:
      return "\\";
    case 0x3C:
      return "[";
    case 0x3D:
      return "~";
    case 0x3E:
      return "]";
    case 0x40:
      return "|";
    case 0x65:
      return "€";
    default:
      // A second escape in a row also lands here: septet 0x1B takes entry 27 of the default table,
      // a space.
      return kDefaultAlphabet[septet];
  }
}

// Takes codes up to 0xFFFF, hence at most three bytes: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string Gsm7Text(std::span<const std::uint8_t> octets, unsigned spare_bits) {
  const std::size_t bits = 8 * octets.size();
  // The test keeps the unsigned subtraction from wrapping, as on empty input. Seven octets give 8
  // septets with no spare bits and 7 septets with 7.
  const std::size_t septets = spare_bits < bits ? (bits - spare_bits) / 7 : 0;
  std::string text;
  bool escaped = false;
  for (std::size_t i = 0; i < septets; ++i) {
    const std::size_t at = 7 * i;
    unsigned value = octets[at / 8] >> (at % 8);
    // A septet that starts at bit 0 or 1 fits in its octet; a later start needs the next octet
    // too. Septet 1 starts at bit 7: one bit from octet 0, six from octet 1 shifted left by 1.
    if (at % 8 > 1) value |= octets[at / 8 + 1] << (8 - at % 8);
    const auto septet = static_cast<std::uint8_t>(value & 0x7F);
    // The escape adds no text by itself, so one at the very end vanishes.
    if (!escaped && septet == kEscape) {
      escaped = true;
      continue;
    }
    text += escaped ? Extension(septet) : kDefaultAlphabet[septet];
    escaped = false;
  }
  return text;
}

std::string Ucs2Text(std::span<const std::uint8_t> octets) {
  std::string text;
  for (std::size_t i = 0; i + 1 < octets.size(); i += 2) {
    const std::uint32_t unit = octets[i] << 8 | octets[i + 1];
    if (unit == 0) break;
    // Each half is replaced by itself, so a surrogate pair shows two U+FFFD.
    AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  return text;
}

std::optional<std::string> NetworkNameText(std::span<const std::uint8_t> octets, unsigned scheme,
                                           unsigned spare_bits) {
  if (scheme == kNameCodingGsm7) return Gsm7Text(octets, spare_bits);
  if (scheme == kNameCodingUcs2) return Ucs2Text(octets);
  return std::nullopt;
}

}  // namespace qn::ethergram::nas
