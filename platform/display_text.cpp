#include "platform/display_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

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

// Converts `bytes` from `encoding` to UTF-8 with iconv. A byte iconv rejects becomes one U+FFFD
// and decoding goes on after it when `replace`; otherwise the conversion stops there and its
// offset is returned. -1 when all was converted; bytes.size() + 1 when iconv knows no
// `encoding`.
std::size_t Iconv(std::string_view bytes, const char* encoding, bool replace, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", encoding);
  if (cd == iconv_t(-1)) return bytes.size() + 1;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  std::size_t stopped = std::size_t(-1);
  char buffer[256];
  while (in_left > 0 && stopped == std::size_t(-1)) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    std::size_t done = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer, std::size_t(dst - buffer));
    if (done != std::size_t(-1) || errno == E2BIG) continue;
    if (!replace) {  // EILSEQ, or EINVAL for a cut-off pair
      stopped = bytes.size() - in_left;
      continue;
    }
    out += kReplacement;
    ++in;
    --in_left;
  }
  iconv_close(cd);
  return stopped;
}

std::string DecodeGbk(std::string_view bytes) {
  std::string out;
  if (Iconv(bytes, "GBK", true, out) != bytes.size() + 1) return out;
  std::string replaced;
  for (std::size_t i = 0; i < bytes.size(); ++i) replaced += kReplacement;
  return replaced;
}

// How many bytes below 0x80 `bytes` begins with: each stands for itself, and a log's text is
// mostly such bytes, so they are passed over eight at a time.
std::size_t AsciiRun(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t n = 0;
  for (std::uint64_t word = 0; n + sizeof word <= bytes.size(); n += sizeof word) {
    std::memcpy(&word, bytes.data() + n, sizeof word);
    if (word & kHighBits) break;
  }
  while (n < bytes.size() && bytes[n] < 0x80) ++n;
  return n;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  ByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  while (in.Skip(AsciiRun(in.Rest())) && !in.AtEnd())
    if (!ReadCodePoint(in)) return false;
  return true;
}

std::string DisplayText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return DecodeGbk(bytes);
}

TextDecoding DecodeExactly(std::string_view bytes, const std::string& encoding) {
  TextDecoding decoded;
  const std::size_t stopped = Iconv(bytes, encoding.c_str(), false, decoded.text);
  decoded.known_encoding = stopped != bytes.size() + 1;
  if (stopped != std::size_t(-1)) {
    decoded.text.clear();
    if (decoded.known_encoding) decoded.bad_offset = stopped;
  }
  return decoded;
}

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the sequence that `lead` starts (1 for ASCII and for bytes that start none).
std::size_t SequenceLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if ((byte & 0xE0) == 0xC0) return 2;
  if ((byte & 0xF0) == 0xE0) return 3;
  if ((byte & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::size_t Utf8CutLength(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  std::size_t end = max_bytes;
  while (end > 0 && IsContinuationByte(text[end])) --end;
  return end;
}

std::size_t TextCutLength(std::string_view bytes, std::size_t max_bytes) {
  const std::size_t utf8_cut = Utf8CutLength(bytes, max_bytes);
  return IsValidUtf8(bytes.substr(0, utf8_cut)) ? utf8_cut : std::min(bytes.size(), max_bytes);
}

std::string_view WithoutIncompleteUtf8Tail(std::string_view text) {
  std::size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 3 && IsContinuationByte(text[lead - 1])) --lead;
  if (lead == 0) return text;
  --lead;  // the byte before the trailing continuation bytes
  if (text.size() - lead < SequenceLength(text[lead])) return text.substr(0, lead);
  return text;
}

std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte >= 0x20 && byte != 0x7F && !c1) {
      out += text[i];
      continue;
    }
    const auto code = c1 ? static_cast<unsigned char>(text[++i]) : byte;
    out += c1 ? "\\u00" : "\\x";
    out += kHex[code >> 4];
    out += kHex[code & 0xF];
  }
  return out;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace qn
