// bench_store: rows per second from the receive queue into a fresh store file, against a
// minimal prepared-statement writer straight into SQLite under the same pragma with the same
// rows (bench_support.h says how the two are kept fair).
//   bench_store [records] [rounds]   (default 1,000,000 records, 7 rounds of both runs)
// Prints store/baseline as the median of the rounds' ratios and their spread.
// Records carry 20 to 300 payload bytes and the classes that make rows.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/byte_writer.h"
#include "testkit/bench_rounds.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/store/bench_support.h"

namespace {

constexpr std::uint8_t kRowClasses[] = {1, 2, 4, 5, 7, 9};

qn::bench::Workload MakeWorkload(std::size_t count) {
  qn::bench::Workload w;
  w.Reserve(count * 200);
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t payload_len = 20 + next() % 281;
    qn::Bytes payload(payload_len);
    for (auto& b : payload) b = static_cast<std::uint8_t>(next() >> 24);
    const std::uint8_t cls = kRowClasses[next() % std::size(kRowClasses)];
    w.Add(qn::BuildDiagItem(
        // TimeInfo never 0x0000FFFF: with SqeNum 0xFFFF that would make a marker without row.
        qn::BuildDeviceMessage({0xEFFEA55A, static_cast<std::uint16_t>(i),
                                qn::MakeTraceWord(cls, 7), static_cast<std::uint32_t>(i) << 4},
                               payload),
        2024u << 16 | 3u << 8 | 5u, static_cast<std::uint32_t>(i)));
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  const auto count =
      static_cast<std::size_t>(qn::bench::CountArgument(argc > 1 ? argv[1] : nullptr, 1000000, 1));
  const int rounds = qn::bench::RoundsArgument(argc > 2 ? argv[2] : nullptr);
  if (count == 0 || rounds == 0) {
    std::fprintf(stderr, "usage: bench_store [records] [rounds]\n");
    return 2;
  }
  const qn::bench::BenchFolder folder("bench_store");

  std::printf("making %zu records...\n", count);
  const qn::bench::Workload w = MakeWorkload(count);
  std::printf("payload bytes: %zu in %zu records\n", w.Bytes() - count * 32, count);

  const auto runs = qn::bench::Interleaved(
      rounds,
      {{"store", [&] { return qn::bench::RunStore(w, folder.path() / "root", nullptr); }},
       {"baseline", [&] { return qn::bench::RunBaseline(w, folder.path() / "baseline.qnl"); }}});
  const std::size_t store_rows = qn::bench::FewestRows(runs[0]);
  const std::size_t base_rows = qn::bench::FewestRows(runs[1]);
  if (store_rows != count || base_rows != count) {
    std::printf("store kept %zu and the baseline %zu of %zu rows\n", store_rows, base_rows, count);
    return 1;
  }
  const std::vector<double> store = qn::bench::Rates(runs[0]);
  const std::vector<double> base = qn::bench::Rates(runs[1]);
  qn::bench::PrintMedian("store rows/s", store, 0);
  qn::bench::PrintMedian("sqlite baseline rows/s", base, 0);
  qn::bench::PrintMedian("store/baseline", qn::bench::RoundRatios(store, base));
  // Processor time of all threads, over the baseline's: what the store needs of a busy machine.
  qn::bench::PrintMedian(
      "store/baseline processor time",
      qn::bench::RoundRatios(qn::bench::CpuSeconds(runs[0]), qn::bench::CpuSeconds(runs[1])));
  return 0;
}
