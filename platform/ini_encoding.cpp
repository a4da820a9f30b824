#include "platform/ini_encoding.h"

#include <cstdint>

#include "platform/display_text.h"

namespace qn {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string_view Mark(IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::kUtf8Bom:
      return kUtf8Mark;
    case IniEncoding::kUtf16Le:
      return kUtf16LeMark;
    case IniEncoding::kUtf16Be:
      return kUtf16BeMark;
    case IniEncoding::kPlain:
      break;
  }
  return {};
}

bool BigEndian(IniEncoding encoding) { return encoding == IniEncoding::kUtf16Be; }

void AppendUnit(std::uint32_t unit, bool big_endian, std::string& out) {
  const char high = char(unit >> 8), low = char(unit & 0xFF);
  out += big_endian ? high : low;
  out += big_endian ? low : high;
}

std::optional<std::string> DecodeUtf16(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  auto unit = [&](std::size_t i) {
    const std::uint32_t first = std::uint8_t(bytes[i]), second = std::uint8_t(bytes[i + 1]);
    return big_endian ? first << 8 | second : second << 8 | first;
  };
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    std::uint32_t code = unit(i);
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;  // a low surrogate first
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return std::nullopt;
      const std::uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(text, code);
  }
  return text;
}

// `text` must be valid UTF-8.
std::string EncodeUtf16(std::string_view text, bool big_endian) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t lead = std::uint8_t(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (std::uint8_t(text[i + k]) & 0x3F);
    i += length;
    if (code >= 0x10000) {
      AppendUnit(0xD800 + ((code - 0x10000) >> 10), big_endian, bytes);
      code = 0xDC00 + ((code - 0x10000) & 0x3FF);
    }
    AppendUnit(code, big_endian, bytes);
  }
  return bytes;
}

}  // namespace

std::string_view EncodingName(IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::kUtf8Bom:
      return "UTF-8 with a byte-order mark";
    case IniEncoding::kUtf16Le:
      return "UTF-16LE";
    case IniEncoding::kUtf16Be:
      return "UTF-16BE";
    case IniEncoding::kPlain:
      break;
  }
  return "plain text";
}

IniEncoding DetectEncoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return IniEncoding::kUtf8Bom;
  if (bytes.starts_with(kUtf16LeMark)) return IniEncoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeMark)) return IniEncoding::kUtf16Be;
  return IniEncoding::kPlain;
}

std::optional<std::string> DecodeIniBytes(std::string_view bytes, IniEncoding encoding) {
  bytes.remove_prefix(Mark(encoding).size());
  if (encoding == IniEncoding::kUtf16Le || encoding == IniEncoding::kUtf16Be)
    return DecodeUtf16(bytes, BigEndian(encoding));
  return std::string(bytes);
}

std::optional<std::string> EncodeIniText(std::string_view text, IniEncoding encoding) {
  std::string bytes(Mark(encoding));
  if (encoding != IniEncoding::kUtf16Le && encoding != IniEncoding::kUtf16Be) return bytes += text;
  if (!IsValidUtf8(text)) return std::nullopt;
  return bytes += EncodeUtf16(text, BigEndian(encoding));
}

}  // namespace qn
