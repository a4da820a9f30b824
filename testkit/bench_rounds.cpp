/*
 * Turns the timings of interleaved rounds into one ratio per round, then into a median with its
 * spread, and parses the counts given on a command line. Both parsers return 0 for text they
 * refuse, which the caller has to check.
 */
#include "testkit/bench_rounds.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qn::bench {

RatioSpread SpreadOf(std::vector<double> ratios) {
  RatioSpread out;
  out.rounds = ratios.size();
  if (ratios.empty()) return out;
  std::sort(ratios.begin(), ratios.end());
  const std::size_t mid = ratios.size() / 2;
  // An even count takes the mean of the two middle values: 0.8, 0.9, 1.0, 1.2 give 0.95.
  out.median = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
  out.low = ratios.front();
  out.high = ratios.back();
  return out;
}

std::vector<double> RoundRatios(const std::vector<double>& numerator,
                                const std::vector<double>& denominator) {
  std::vector<double> out;
  for (std::size_t i = 0; i < std::min(numerator.size(), denominator.size()); ++i) {
    // A round without a positive denominator stays in as 0, so it still counts and pulls the low
    // end down.
    out.push_back(denominator[i] > 0 ? numerator[i] / denominator[i] : 0);
  }
  return out;
}

void PrintMedian(std::string_view name, const std::vector<double>& values, int decimals) {
  const RatioSpread s = SpreadOf(values);
  std::printf("%.*s: %.*f (median of %zu rounds, spread %.*f-%.*f)\n",
              static_cast<int>(name.size()), name.data(), decimals, s.median, s.rounds, decimals,
              s.low, decimals, s.high);
}

int RoundsArgument(const char* text) {
  if (!text) return kDefaultRounds;
  char* end = nullptr;
  const long rounds = std::strtol(text, &end, 10);
  // The whole text must be the number: "7x" gives 0, as do an empty text and anything above 1000.
  return *text && *end == '\0' && rounds > 0 && rounds <= 1000 ? static_cast<int>(rounds) : 0;
}

std::int64_t CountArgument(const char* text, std::int64_t fallback, std::int64_t minimum) {
  if (!text) return fallback;
  std::int64_t count = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, count);
  // A number too large for 64 bits sets the error and is refused, not clamped.
  return *text && error == std::errc() && rest == end && count >= minimum ? count : 0;
}

}  // namespace qn::bench
