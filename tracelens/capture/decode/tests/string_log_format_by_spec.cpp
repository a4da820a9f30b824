#include "tracelens/capture/decode/string_log_format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/byte_reader.h"
#include "platform/display_text.h"

namespace qn {
namespace {

enum class ArgKind { kChar, kInt32, kUInt32, kDouble, kInt64, kUInt64, kText };

// One conversion as recognised in the format, ready to be rebuilt.
struct Conversion {
  ArgKind kind = ArgKind::kInt32;
  char letter = 'd';       // printf conversion letter to rebuild with
  bool zero_pad = false;   // the width began with '0'
  int width = -1;          // -1: none
  int precision = -1;      // -1: none
};

// Width and precision as written between '%' and the letter: "[digits][.digits]".
struct WidthPrecision {
  bool zero_pad = false;
  int width = -1;
  int precision = -1;
};

int CappedNumber(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = std::min(value * 10 + (c - '0'), kMaxFormatWidth);
  return value;
}

std::optional<WidthPrecision> ParseWidthPrecision(std::string_view run) {
  WidthPrecision out;
  const std::size_t dot = run.find('.');
  std::string_view width = run.substr(0, dot);
  if (dot != std::string_view::npos) {
    const std::string_view precision = run.substr(dot + 1);
    if (precision.find('.') != std::string_view::npos) return std::nullopt;
    out.precision = CappedNumber(precision);  // "%.d" means precision 0, as in printf
  }
  out.zero_pad = !width.empty() && width.front() == '0';
  width.remove_prefix(std::min(width.find_first_not_of('0'), width.size()));
  if (!width.empty()) out.width = CappedNumber(width);
  return out;
}

// The argument kind of a single conversion letter; nullopt for letters we do not format.
std::optional<ArgKind> KindOfLetter(char letter) {
  switch (letter) {
    case 'c': case 'C': return ArgKind::kChar;
    case 'd': case 'i': return ArgKind::kInt32;
    case 'o': case 'u': case 'x': case 'X': case 'p': return ArgKind::kUInt32;
    case 'e': case 'E': case 'f': case 'g': case 'G': return ArgKind::kDouble;
    case 's': case 'S': return ArgKind::kText;
    default: return std::nullopt;
  }
}

bool IsLongLongLetter(char letter) {
  return letter != '\0' && std::strchr("diuoxX", letter) != nullptr;
}

// The conversion text handed to snprintf: built only from our own characters, never copied from input.
std::string RebuildSpec(const Conversion& conv) {
  std::string spec = "%";
  if (conv.zero_pad && conv.kind != ArgKind::kChar) spec += '0';
  if (conv.width >= 0) spec += std::to_string(conv.width);
  if (conv.precision >= 0 && conv.kind != ArgKind::kChar) {
    spec += '.';
    spec += std::to_string(conv.precision);
  }
  if (conv.kind == ArgKind::kInt64 || conv.kind == ArgKind::kUInt64) spec += "ll";
  spec += conv.letter;
  return spec;
}

// Reads the conversion's argument and appends its text. False when the argument is not
// inside the block (the caller then gives up on the whole text).
bool AppendConversion(const Conversion& conv, ByteReader& args, std::string& out) {
  char buf[1100];  // widest: "%.512f" of 1e308 is 309 + 1 + 512 characters
  int written = 0;
  const std::string spec = RebuildSpec(conv);
  const char* fmt = spec.c_str();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  switch (conv.kind) {
    case ArgKind::kChar:
    case ArgKind::kInt32:
    case ArgKind::kUInt32: {
      std::uint32_t v = 0;
      if (!args.ReadU32(v)) return false;
      if (conv.kind == ArgKind::kChar) {
        written = std::snprintf(buf, sizeof buf, fmt, int(std::uint8_t(v)));
      } else if (conv.kind == ArgKind::kInt32) {
        written = std::snprintf(buf, sizeof buf, fmt, int(std::int32_t(v)));
      } else {
        written = std::snprintf(buf, sizeof buf, fmt, unsigned(v));
      }
      break;
    }
    case ArgKind::kDouble: {
      std::uint64_t v = 0;
      if (!args.ReadU64(v)) return false;
      written = std::snprintf(buf, sizeof buf, fmt, std::bit_cast<double>(v));
      break;
    }
    case ArgKind::kInt64:
    case ArgKind::kUInt64: {
      std::uint64_t v = 0;
      if (!args.ReadU64(v)) return false;
      if (conv.kind == ArgKind::kInt64) {
        written = std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(v));
      } else {
        written = std::snprintf(buf, sizeof buf, fmt, static_cast<unsigned long long>(v));
      }
      break;
    }
    case ArgKind::kText: {
      // The text must end inside the block; its slot is its length + 1, rounded up to 4.
      const std::span<const std::uint8_t> rest = args.Rest();
      const auto* text = reinterpret_cast<const char*>(rest.data());
      const std::size_t len = rest.empty() ? 0 : strnlen(text, rest.size());
      if (len == rest.size()) return false;
      out.append(text, len);
      const std::size_t slot = (len + 1 + 3) & ~std::size_t(3);
      // A rounded slot may end past the block: then any further argument is missing.
      if (!args.Skip(slot)) args.Seek(args.Size());
      return true;
    }
  }
#pragma GCC diagnostic pop
  if (written > 0) {
    const std::size_t len = std::min<std::size_t>(std::size_t(written), sizeof buf - 1);
    out.append(buf, strnlen(buf, len));  // a NUL character ends the piece, as in C text
  }
  return true;
}

// Recognises the conversion that starts at format[pos] == '%'. Sets `next` to the index
// after the text consumed; returns nullopt when that text is to be kept literally.
std::optional<Conversion> ParseConversion(std::string_view format, std::size_t pos,
                                          std::size_t& next) {
  std::size_t i = pos + 1;
  while (i < format.size() && (std::isdigit(static_cast<unsigned char>(format[i])) ||
                               format[i] == '.')) {
    ++i;
  }
  next = i;
  const auto wp = ParseWidthPrecision(format.substr(pos + 1, i - pos - 1));
  if (!wp || i == format.size()) return std::nullopt;
  Conversion conv{.zero_pad = wp->zero_pad, .width = wp->width, .precision = wp->precision};
  const char letter = format[i];
  if (letter == 'l') {
    const char second = i + 1 < format.size() ? format[i + 1] : '\0';
    if (second == 'd') {  // %ld: a 32-bit long on the modem
      conv.kind = ArgKind::kInt32;
      conv.letter = 'd';
      next = i + 2;
      return conv;
    }
    if (second != 'l') {  // %lu and friends: no conversion
      next = i + 1;
      return std::nullopt;
    }
    const char third = i + 2 < format.size() ? format[i + 2] : '\0';
    next = i + 2;
    if (!IsLongLongLetter(third)) return std::nullopt;  // "%ll" stays, the rest is text
    conv.kind = (third == 'd' || third == 'i') ? ArgKind::kInt64 : ArgKind::kUInt64;
    conv.letter = third == 'i' ? 'd' : third;
    next = i + 3;
    return conv;
  }
  const auto kind = KindOfLetter(letter);
  if (!kind) return std::nullopt;
  conv.kind = *kind;
  conv.letter = letter;
  if (letter == 'C') conv.letter = 'c';
  if (letter == 'p') {
    // The modem's pointers are 32 bits: shown as 8 upper-case hex digits.
    conv.letter = 'X';
    if (conv.precision < 0) conv.precision = 8;
  }
  next = i + 1;
  return conv;
}

}  // namespace

std::string FormatStringLogBySpec(std::string_view format, std::span<const std::uint8_t> args) {
  format = format.substr(0, std::min(format.find('\0'), format.size()));
  ByteReader in(args);
  std::string out;
  std::size_t i = 0;
  while (i < format.size() && out.size() < kMaxFormattedLength) {
    if (format[i] != '%') {
      const std::size_t end = std::min(format.find('%', i), format.size());
      out.append(format, i, end - i);
      i = end;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::size_t next = i;
    const auto conv = ParseConversion(format, i, next);
    if (!conv) {
      out.append(format, i, next - i);
    } else if (!AppendConversion(*conv, in, out)) {
      return std::string(kFormatError);
    }
    i = next;
  }
  out.resize(TextCutLength(out, kMaxFormattedLength));
  return out;
}

}  // namespace qn
