#include "platform/display_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "platform/byte_reader.h"

namespace qn {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// UTF-8 lead bytes (RFC 3629 section 4): the bits that mark the length, the continuation bytes
// that follow, and the lowest value the length may encode (anything lower is an overlong form).
struct LeadByte {
  std::uint8_t mask;
  std::uint8_t pattern;
  int continuation_bytes;
  std::uint32_t minimum;
};
constexpr LeadByte kLeadBytes[] = {
    {0x80, 0x00, 0, 0}, {0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};

bool ReadCodePoint(ByteReader& in) {
  std::uint8_t byte = 0;
  if (!in.ReadU8(byte)) return false;
  for (const LeadByte& lead : kLeadBytes) {
    if ((byte & lead.mask) != lead.pattern) continue;
    std::uint32_t value = byte & std::uint8_t(~lead.mask);
    for (int i = 0; i < lead.continuation_bytes; ++i) {
      if (!in.ReadU8(byte) || (byte & 0xC0) != 0x80) return false;
      value = (value << 6) | (byte & 0x3F);
    }
    return value >= lead.minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
  }
  return false;  // a continuation byte, or 0xF8..0xFF
}

// Decodes GBK with iconv; a byte iconv rejects becomes one U+FFFD and decoding goes on after it.
std::string DecodeGbk(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == iconv_t(-1)) {
    std::string replaced;
    for (std::size_t i = 0; i < bytes.size(); ++i) replaced += kReplacement;
    return replaced;
  }
  std::string out;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char buffer[256];
  while (in_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    std::size_t done = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer, std::size_t(dst - buffer));
    if (done == std::size_t(-1) && errno != E2BIG) {  // EILSEQ, or EINVAL for a cut-off pair
      out += kReplacement;
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  ByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  while (!in.AtEnd())
    if (!ReadCodePoint(in)) return false;
  return true;
}

std::string DisplayText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return DecodeGbk(bytes);
}

}  // namespace qn
