/*
 * Converts between a port number and its "COM" text; the prefix is case-sensitive, so "com5" is
 * refused.
 */
#include "portmux/port_choice.h"

#include <charconv>

namespace qn::portmux {

std::optional<int> ParsePortText(std::string_view text) {
  constexpr std::string_view kPrefix = "COM";
  if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view digits = text.substr(kPrefix.size());
  if (digits.empty()) return std::nullopt;
  int number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // from_chars stops at the first character it cannot use, so "COM12x" fails the end check; a
  // number too large for int fails by `ec`.
  if (ec != std::errc() || end != digits.data() + digits.size() || number < 0) return std::nullopt;
  return number;
}

std::string PortText(int com_no) { return "COM" + std::to_string(com_no); }

}  // namespace qn::portmux
