#include "tracelens/msgviews/tree_list_text.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "tracelens/ui/settings/split_string.h"

namespace qn {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The magnitude of the digits at `text` (all of them), saturated at `limit`.
std::uint64_t Magnitude(std::string_view digits, std::uint64_t limit) {
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) break;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (limit - digit) / 10) return limit;
    value = value * 10 + digit;
  }
  return value;
}

// A piece the hexadecimal display converts: "-?digits" with an optional blank, quote, at most
// one character and quote behind it.
bool IsNumberPiece(std::string_view piece) {
  std::size_t i = (!piece.empty() && piece[0] == '-') ? 1 : 0;
  const std::size_t digits_start = i;
  while (i < piece.size() && IsDigit(piece[i])) ++i;
  if (i == digits_start) return false;
  if (i == piece.size()) return true;
  if (!IsBlank(piece[i]) || i + 1 >= piece.size() || piece[i + 1] != '\'') return false;
  const std::string_view quoted = piece.substr(i + 2);  // ' or c'
  return quoted == "'" || (quoted.size() == 2 && quoted[1] == '\'');
}

// The 32-bit value a number piece shows: base 10, saturated at 32 bits; a negative number as
// the two's complement of the 32-bit signed value it saturates to.
std::uint32_t PieceValue(std::string_view piece) {
  if (piece[0] == '-') {
    const std::uint64_t magnitude =
        Magnitude(piece.substr(1), std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1);
    return static_cast<std::uint32_t>(-static_cast<std::int64_t>(magnitude));
  }
  return static_cast<std::uint32_t>(Magnitude(piece, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::int64_t LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::uint64_t magnitude = Magnitude(text.substr(i), negative ? kMax + 1 : kMax);
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::string DecorateValueText(std::string_view text) {
  std::string stored(text);
  if (text.empty() || text.find(' ') != std::string_view::npos) return stored;
  const std::int64_t number = LeadingInteger(text);
  if (number == 0) return stored;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "[0x%02X]",
                static_cast<unsigned>(static_cast<std::uint32_t>(number)));
  return stored + suffix;
}

std::string FormatHexValue(std::string_view text) {
  std::vector<std::string> pieces;
  SplitString(text, U' ', pieces);
  std::string shown;
  for (const std::string& piece : pieces) {
    if (!IsNumberPiece(piece)) continue;
    char number[16];
    std::snprintf(number, sizeof number, "0x%02x ", static_cast<unsigned>(PieceValue(piece)));
    shown += number;
  }
  return shown;
}

}  // namespace qn
