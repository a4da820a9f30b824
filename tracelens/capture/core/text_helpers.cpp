#include "tracelens/capture/core/text_helpers.h"

#include <cstdint>
#include <cstring>

namespace qn {

bool CStringToAnsi(std::string_view text, std::span<char> dst) {
  if (dst.empty()) return false;
  if (text.size() + 1 > dst.size()) {
    dst[0] = '\0';
    return false;
  }
  std::memcpy(dst.data(), text.data(), text.size());
  dst[text.size()] = '\0';
  return true;
}

std::string Utf8ToCString(const char* text) {
  if (!text) return {};
  std::string_view view(text);
  return IsValidUtf8(view) ? std::string(view) : std::string();
}

namespace {

// Length of the sequence that starts with `lead`, 0 when `lead` cannot start one.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Allowed range of the second byte after `lead` (RFC 3629 section 4, UTF8-3 and UTF8-4),
// which rules out overlong forms, surrogates and values above U+10FFFF.
bool SecondByteOk(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = SequenceLength(bytes[i]);
    if (len == 0 || len > text.size() - i) return false;
    if (len > 1 && !SecondByteOk(bytes[i], bytes[i + 1])) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace qn
