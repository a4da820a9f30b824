// Decode throughput of the unaligned-PER engine: the hand-written test modules, the A-GNSS
// message in the static and the dynamic LPP form (and the ratio of the two, round by round), then
// the generated RRC and LPP tables on the independently encoded corpus of tests/data (whose totals
// are the "per" figures). With a message name, only that message of the corpus is timed (the
// form that sigunpack/bench/asn1c_compare.sh runs, message by message, beside asn1c's decoder):
//   scripts/bench per [seconds per message, default 1] [message]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sigunpack/per_decoder.h"
#include "sigunpack/per_module.h"
#include "sigunpack/tests/per_test_support.h"

namespace {

struct Message {
  std::string name;
  std::uint16_t pdu;
  std::vector<std::uint8_t> bytes;
  const sigunpack::AsnPduEntry* table;
};

struct Totals {
  std::uint64_t decodes = 0, bytes = 0;
  double seconds = 0;
};

constexpr int kBatch = 1000;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Decodes `m` kBatch times; false when a decode fails.
bool DecodeBatch(const Message& m) {
  for (int i = 0; i < kBatch; ++i) {
    void* root = nullptr;
    if (sigunpack::DecodePerPdu(m.table, m.pdu, &root, m.bytes.data(),
                                static_cast<std::uint32_t>(m.bytes.size())) != 0) {
      std::fprintf(stderr, "%s: decode failed\n", m.name.c_str());
      return false;
    }
    sigunpack::FreeDecodeBlocks(root);
  }
  return true;
}

// Decodes each message for `seconds`; false when one fails.
bool Run(const std::vector<Message>& messages, double seconds, Totals& totals) {
  for (const Message& m : messages) {
    std::uint64_t decodes = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
      if (!DecodeBatch(m)) return false;
      decodes += kBatch;
      elapsed = Since(start);
    }
    std::printf("%-26s %5zu bytes  %12.0f decodes/s\n", m.name.c_str(), m.bytes.size(),
                decodes / elapsed);
    totals.decodes += decodes;
    totals.bytes += decodes * m.bytes.size();
    totals.seconds += elapsed;
  }
  return true;
}

// The rate of `a` over that of `b`, round by round for `seconds` (a batch of each a round, the
// order alternating): the median of the rounds' ratios and their spread (lowest, highest).
bool CompareRates(const Message& a, const Message& b, double seconds) {
  std::vector<double> ratios;
  const auto start = std::chrono::steady_clock::now();
  while (Since(start) < seconds || ratios.size() < 5) {
    double times[2] = {};
    for (int k = 0; k < 2; ++k) {
      const int which = (k + static_cast<int>(ratios.size())) % 2;
      const auto batch = std::chrono::steady_clock::now();
      if (!DecodeBatch(which == 0 ? a : b)) return false;
      times[which] = Since(batch);
    }
    ratios.push_back(times[1] / times[0]);  // rate of a over rate of b
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("%s / %s: median ratio %.2f (%.2f to %.2f, %zu rounds)\n", a.name.c_str(),
              b.name.c_str(), ratios[ratios.size() / 2], ratios.front(), ratios.back(),
              ratios.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sigunpack;
  using namespace sigunpack::testing;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: bench_per [seconds per message] [message]\n");
    return 1;
  }
  const std::vector<Message> test_modules = {
      {"MIB-like, static", 0, PackBits(kMibBits), kTestPdus},
      {"paging-like, static", 1, PackBits(kPagingBits), kTestPdus},
      {"paging-like, dynamic", 2, PackBits(kPagingBits), kTestPdus},
      {"extensions", 3,
       PackBits("1 01 011 010 0000010 101 00000001 11001000 00000010 1010101010101010"), kTestPdus},
      {"choice, open type", 5, PackBits("1 0000010 00000100 00000011 00000001 00000010 00000011"),
       kTestPdus},
  };
  const auto encodings = ReadHexEncodings(SIGUNPACK_TEST_DATA "/library_encodings.txt");
  std::vector<Message> library;
  for (auto& [name, e] : encodings) library.push_back({name, e.pdu, e.bytes, PerPduTable()});
  if (library.empty()) {
    std::fprintf(stderr, "no messages in %s\n", SIGUNPACK_TEST_DATA "/library_encodings.txt");
    return 1;
  }
  Totals totals;
  if (argc > 2) {
    const auto one = encodings.find(argv[2]);
    if (one == encodings.end()) {
      std::fprintf(stderr, "bench_per: no message %s in library_encodings.txt\n", argv[2]);
      return 1;
    }
    return Run({{one->first, one->second.pdu, one->second.bytes, PerPduTable()}}, seconds, totals)
               ? 0
               : 1;
  }
  // The A-GNSS message in both forms: the static one reads past two pruned members.
  const auto gnss = encodings.find("provide_location_gnss");
  if (gnss == encodings.end()) {
    std::fprintf(stderr, "no provide_location_gnss in library_encodings.txt\n");
    return 1;
  }
  const std::vector<Message> forms = {
      {"A-GNSS, static (PDU 9)", 9, gnss->second.bytes, PerPduTable()},
      {"A-GNSS, dynamic (PDU 10)", 10, gnss->second.bytes, PerPduTable()},
  };
  Totals ignored;
  if (!Run(test_modules, seconds, ignored) || !Run(forms, seconds, ignored) ||
      !CompareRates(forms[0], forms[1], seconds) || !Run(library, seconds, totals)) {
    return 1;
  }
  std::printf("per decodes/s %.0f\n", totals.decodes / totals.seconds);
  std::printf("per MB/s %.2f\n", totals.bytes / totals.seconds / 1e6);
  return 0;
}
