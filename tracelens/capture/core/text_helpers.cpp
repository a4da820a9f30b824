/*
 * Copies text into fixed buffers and filters incoming UTF-8, both all or nothing.
 */
#include "tracelens/capture/core/text_helpers.h"

#include <cstdint>
#include <cstring>

#include "platform/display_text.h"

namespace qn {

bool CStringToAnsi(std::string_view text, std::span<char> dst) {
  // Without this, the refusal below would write dst[0] into an empty span.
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

}  // namespace qn
