#include "platform/display_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "platform/byte_reader.h"

namespace qn {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the sequence a lead byte starts and the lowest value it may encode
// (RFC 3629 section 4): anything shorter is an overlong form.
struct LeadByte {
  int continuation_bytes;
  std::uint32_t minimum;
};

bool ReadLead(std::uint8_t byte, LeadByte& lead, std::uint32_t& value) {
  if (byte < 0x80) lead = {0, 0}, value = byte;
  else if ((byte & 0xE0) == 0xC0) lead = {1, 0x80}, value = byte & 0x1F;
  else if ((byte & 0xF0) == 0xE0) lead = {2, 0x800}, value = byte & 0x0F;
  else if ((byte & 0xF8) == 0xF0) lead = {3, 0x10000}, value = byte & 0x07;
  else return false;
  return true;
}

bool ReadCodePoint(ByteReader& in) {
  std::uint8_t byte = 0;
  LeadByte lead{};
  std::uint32_t value = 0;
  if (!in.ReadU8(byte) || !ReadLead(byte, lead, value)) return false;
  for (int i = 0; i < lead.continuation_bytes; ++i) {
    if (!in.ReadU8(byte) || (byte & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte & 0x3F);
  }
  return value >= lead.minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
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
