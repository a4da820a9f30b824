#include "tracelens/capture/decode/string_log_format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/byte_reader.h"
#include "platform/display_text.h"

namespace qn {
namespace {

using Kind = FormatStep::Kind;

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
std::optional<Kind> KindOfLetter(char letter) {
  switch (letter) {
    case 'c': case 'C': return Kind::kChar;
    case 'd': case 'i': return Kind::kInt32;
    case 'o': case 'u': case 'x': case 'X': case 'p': return Kind::kUInt32;
    case 'e': case 'E': case 'f': case 'g': case 'G': return Kind::kDouble;
    case 's': case 'S': return Kind::kText;
    default: return std::nullopt;
  }
}

bool IsLongLongLetter(char letter) {
  return letter != '\0' && std::strchr("diuoxX", letter) != nullptr;
}

// "%[0][width][.precision]<letter>" for snprintf, built only from our own characters.
void BuildDoubleSpec(FormatStep& step) {
  char* p = step.double_spec.data();
  *p++ = '%';
  if (step.zero_pad) *p++ = '0';
  if (step.width >= 0) p = std::to_chars(p, p + 4, step.width).ptr;
  if (step.precision >= 0) {
    *p++ = '.';
    p = std::to_chars(p, p + 4, step.precision).ptr;
  }
  *p = step.letter;
}

FormatStep Literal(std::size_t begin, std::size_t end) {
  return {.begin = static_cast<std::uint32_t>(begin),
          .length = static_cast<std::uint32_t>(end - begin)};
}

// Recognises the conversion that starts at format[pos] == '%' (not "%%"). Sets `next` to the
// index after the text consumed; nullopt when that text is to be kept literally.
std::optional<FormatStep> ParseConversion(std::string_view format, std::size_t pos,
                                          std::size_t& next) {
  std::size_t i = pos + 1;
  while (i < format.size() && (std::isdigit(static_cast<unsigned char>(format[i])) ||
                               format[i] == '.')) {
    ++i;
  }
  next = i;
  const auto wp = ParseWidthPrecision(format.substr(pos + 1, i - pos - 1));
  if (!wp || i == format.size()) return std::nullopt;
  FormatStep step{.zero_pad = wp->zero_pad, .width = wp->width, .precision = wp->precision};
  const char letter = format[i];
  if (letter == 'l') {
    const char second = i + 1 < format.size() ? format[i + 1] : '\0';
    if (second == 'd') {  // %ld: a 32-bit long on the modem
      step.kind = Kind::kInt32;
      step.letter = 'd';
      next = i + 2;
      return step;
    }
    if (second != 'l') {  // %lu and friends: no conversion
      next = i + 1;
      return std::nullopt;
    }
    const char third = i + 2 < format.size() ? format[i + 2] : '\0';
    next = i + 2;
    if (!IsLongLongLetter(third)) return std::nullopt;  // "%ll" stays, the rest is text
    step.kind = (third == 'd' || third == 'i') ? Kind::kInt64 : Kind::kUInt64;
    step.letter = third == 'i' ? 'd' : third;
    next = i + 3;
    return step;
  }
  const auto kind = KindOfLetter(letter);
  if (!kind) return std::nullopt;
  step.kind = *kind;
  step.letter = letter;
  if (letter == 'C') step.letter = 'c';
  if (letter == 'p') {
    // The modem's pointers are 32 bits: shown as 8 upper-case hex digits.
    step.letter = 'X';
    if (step.precision < 0) step.precision = 8;
  }
  if (step.kind == Kind::kDouble) BuildDoubleSpec(step);
  next = i + 1;
  return step;
}

// The step that starts at format[i], and the index after it.
FormatStep NextStep(std::string_view format, std::size_t i, std::size_t& next) {
  if (format[i] != '%') {
    next = std::min(format.find('%', i), format.size());
    return Literal(i, next);
  }
  if (i + 1 < format.size() && format[i + 1] == '%') {
    next = i + 2;
    return Literal(i + 1, i + 2);
  }
  if (auto conversion = ParseConversion(format, i, next)) return *conversion;
  return Literal(i, next);
}

// Digits of `value` in the base of the conversion letter (upper-case hex for 'X').
std::string_view Digits(std::uint64_t value, char letter, std::span<char> buffer) {
  const int base = letter == 'o' ? 8 : (letter == 'x' || letter == 'X') ? 16 : 10;
  char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, base).ptr;
  if (letter == 'X') {
    for (char* p = buffer.data(); p != end; ++p) {
      if (*p >= 'a') *p = static_cast<char>(*p - 'a' + 'A');  // hex digits a-f
    }
  }
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// An integer as printf gives it for "%[0][width][.precision]<letter>" without other flags.
void AppendInteger(const FormatStep& step, bool negative, std::uint64_t magnitude,
                   std::string& out) {
  char buffer[24];
  std::string_view digits = Digits(magnitude, step.letter, buffer);
  if (step.precision == 0 && magnitude == 0) digits = {};
  const std::size_t precision_zeros =
      step.precision > 0 && std::size_t(step.precision) > digits.size()
          ? std::size_t(step.precision) - digits.size()
          : 0;
  const std::size_t body = (negative ? 1 : 0) + precision_zeros + digits.size();
  const std::size_t pad =
      step.width > 0 && std::size_t(step.width) > body ? std::size_t(step.width) - body : 0;
  const bool zeros = step.zero_pad && step.precision < 0;
  if (!zeros) out.append(pad, ' ');
  if (negative) out += '-';
  out.append((zeros ? pad : 0) + precision_zeros, '0');
  out.append(digits);
}

void AppendSigned(const FormatStep& step, std::int64_t value, std::string& out) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : std::uint64_t(value);
  AppendInteger(step, negative, magnitude, out);
}

void AppendDouble(const FormatStep& step, double value, std::string& out) {
  char buf[1100];  // widest: "%.512f" of 1e308 is 309 + 1 + 512 characters
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int written = std::snprintf(buf, sizeof buf, step.double_spec.data(), value);
#pragma GCC diagnostic pop
  if (written > 0) out.append(buf, std::min<std::size_t>(std::size_t(written), sizeof buf - 1));
}

// Appends the conversion's text. False when its argument is not inside the block.
bool AppendConversion(const FormatStep& step, ByteReader& args, std::string& out) {
  std::uint32_t v32 = 0;
  std::uint64_t v64 = 0;
  switch (step.kind) {
    case Kind::kLiteral:
      return true;
    case Kind::kChar:
      if (!args.ReadU32(v32)) return false;
      if (step.width > 1) out.append(std::size_t(step.width) - 1, ' ');
      if (std::uint8_t(v32) != 0) out += static_cast<char>(v32);  // NUL ends the piece
      return true;
    case Kind::kInt32:
      if (!args.ReadU32(v32)) return false;
      AppendSigned(step, std::int32_t(v32), out);
      return true;
    case Kind::kUInt32:
      if (!args.ReadU32(v32)) return false;
      AppendInteger(step, false, v32, out);
      return true;
    case Kind::kInt64:
      if (!args.ReadU64(v64)) return false;
      AppendSigned(step, static_cast<std::int64_t>(v64), out);
      return true;
    case Kind::kUInt64:
      if (!args.ReadU64(v64)) return false;
      AppendInteger(step, false, v64, out);
      return true;
    case Kind::kDouble:
      if (!args.ReadU64(v64)) return false;
      AppendDouble(step, std::bit_cast<double>(v64), out);
      return true;
    case Kind::kText: {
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
  return true;
}

// Applies one step; false when the whole text is to be the error text.
bool ApplyStep(const FormatStep& step, std::string_view format, ByteReader& args,
               std::string& out) {
  if (step.kind == Kind::kLiteral) {
    out.append(format.substr(step.begin, step.length));
    return true;
  }
  return AppendConversion(step, args, out);
}

std::string_view UpToNul(std::string_view format) {
  return format.substr(0, std::min(format.find('\0'), format.size()));
}

void Finish(std::string& out) { out.resize(TextCutLength(out, kMaxFormattedLength)); }

}  // namespace

CompiledFormat::CompiledFormat(std::string_view format) : text_(UpToNul(format)) {
  for (std::size_t i = 0, next = 0; i < text_.size(); i = next) {
    steps_.push_back(NextStep(text_, i, next));
  }
}

void CompiledFormat::FormatInto(std::span<const std::uint8_t> args, std::string& out) const {
  out.clear();
  ByteReader in(args);
  for (const FormatStep& step : steps_) {
    if (out.size() >= kMaxFormattedLength) break;
    if (!ApplyStep(step, text_, in, out)) {
      out = kFormatError;
      return;
    }
  }
  Finish(out);
}

std::string FormatFileText(std::string_view format) {
  if (format.size() <= kMaxFormatText) return std::string(format);
  std::string cut(format.substr(0, TextCutLength(format, kFormatCut)));
  cut += " ...";
  return cut;
}

void FormatStringLogInto(std::string_view format, std::span<const std::uint8_t> args,
                         std::string& out) {
  format = UpToNul(format);
  out.clear();
  ByteReader in(args);
  for (std::size_t i = 0, next = 0; i < format.size() && out.size() < kMaxFormattedLength;
       i = next) {
    if (!ApplyStep(NextStep(format, i, next), format, in, out)) {
      out = kFormatError;
      return;
    }
  }
  Finish(out);
}

std::string FormatStringLog(std::string_view format, std::span<const std::uint8_t> args) {
  std::string out;
  FormatStringLogInto(format, args, out);
  return out;
}

}  // namespace qn
