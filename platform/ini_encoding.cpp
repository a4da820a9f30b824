/*
 * Converts a settings file between its stored bytes and UTF-8 text. A caller gets the encoding
 * from DetectEncoding, passes it to DecodeIniBytes, and hands the same value to EncodeIniText when
 * saving, since nothing here remembers it. Plain and marked UTF-8 bytes pass through unchecked;
 * only the two UTF-16 forms are converted and can give nullopt.
 */
#include "platform/ini_encoding.h"

#include <cstdint>
#include <utility>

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
  // `unit` must fit in 16 bits. 0x4E2D goes out as 4E 2D in big-endian order and as 2D 4E in
  // little-endian.
  const char high = char(unit >> 8), low = char(unit & 0xFF);
  out += big_endian ? high : low;
  out += big_endian ? low : high;
}

// `text` must be valid UTF-8.
std::string EncodeUtf16(std::string_view text, bool big_endian) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t lead = std::uint8_t(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (std::uint8_t(text[i + k]) & 0x3F);
    i += length;
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction: the high surrogate is 0xD83D, and `code`
      // becomes 0xDE00, the low one, for the append below.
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
  // `encoding` must be the one detected in these bytes: remove_prefix may not take off more than
  // there is.
  bytes.remove_prefix(Mark(encoding).size());
  if (encoding != IniEncoding::kUtf16Le && encoding != IniEncoding::kUtf16Be)
    return std::string(bytes);
  TextDecoding decoded = DecodeExactly(bytes, BigEndian(encoding) ? "UTF-16BE" : "UTF-16LE");
  if (!decoded.ok()) return std::nullopt;
  return std::move(decoded.text);
}

std::optional<std::string> EncodeIniText(std::string_view text, IniEncoding encoding) {
  std::string bytes(Mark(encoding));
  if (encoding != IniEncoding::kUtf16Le && encoding != IniEncoding::kUtf16Be) return bytes += text;
  // EncodeUtf16 trusts the length in each lead byte and reads that far without a bounds check, so
  // a cut-off sequence must be stopped here.
  if (!IsValidUtf8(text)) return std::nullopt;
  return bytes += EncodeUtf16(text, BigEndian(encoding));
}

}  // namespace qn
