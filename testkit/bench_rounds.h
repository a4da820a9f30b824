// What the benchmarks steer by: ratios of modes that ran side by side. The modes compared run
// interleaved, one run of each per round, and every ratio is taken within its round; the
// figure is the median of the rounds' ratios with their spread (lowest and highest), so that a
// change of the shared machine's load between rounds moves the modes of a round alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qn::bench {

inline constexpr int kDefaultRounds = 7;

struct RatioSpread {
  double median = 0;
  double low = 0;
  double high = 0;
  std::size_t rounds = 0;
};

// Median, lowest and highest of `ratios` (all 0 when there are none).
RatioSpread SpreadOf(std::vector<double> ratios);

// numerator[i] / denominator[i] for each round i.
std::vector<double> RoundRatios(const std::vector<double>& numerator,
                                const std::vector<double>& denominator);

// "<name>: 0.86 (median of 7 rounds, spread 0.81-0.90)", with `decimals` digits.
void PrintMedian(std::string_view name, const std::vector<double>& values, int decimals = 2);

// The rounds count of a benchmark's command line: `text` when given, else kDefaultRounds;
// 0 when `text` is not a positive number.
int RoundsArgument(const char* text);
// A count of a benchmark's command line (rows, records): `text` when given, else `fallback`;
// 0 when `text` is not a whole number of at least `minimum`.
std::int64_t CountArgument(const char* text, std::int64_t fallback, std::int64_t minimum);

}  // namespace qn::bench
