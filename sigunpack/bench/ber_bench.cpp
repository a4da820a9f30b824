// Decode throughput of the BER engine on the independent encodings of the seven LCS
// operations: scripts/bench ber [seconds per operation, default 1]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "sigunpack/ber_decoder.h"
#include "sigunpack/lcs_tables.h"
#include "sigunpack/tests/outside_encodings.h"

int main(int argc, char** argv) {
  using namespace sigunpack;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  // std::atof gives 0 for text that is not a number, so such an argument ends here too.
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: bench_ber [seconds per operation]\n");
    return 1;
  }
  const auto encodings = testing::ReadEncodings(SIGUNPACK_TEST_DATA "/lcs_encodings.txt");
  if (encodings.empty()) {
    std::fprintf(stderr, "no encodings in %s\n", SIGUNPACK_TEST_DATA "/lcs_encodings.txt");
    return 1;
  }
  std::uint64_t total_decodes = 0;
  std::uint64_t total_bytes = 0;
  double total_seconds = 0;
  for (const auto& [name, e] : encodings) {
    std::uint64_t decodes = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
      // The clock is read once per 1000 decodes to keep its cost out of the rate. At least one
      // batch runs, however short the time asked for.
      for (int i = 0; i < 1000; ++i) {
        void* root = nullptr;
        // A failed decode has already released its blocks and set `root` to null, so the early
        // return leaves nothing to free.
        if (DecodeBerPdu(LcsPduTable(), e.pdu, &root, e.bytes.data(),
                         static_cast<std::uint32_t>(e.bytes.size())) != 0) {
          std::fprintf(stderr, "%s: decode failed\n", name.c_str());
          return 1;
        }
        // Freed inside the timed loop: the rate includes allocating and releasing the result.
        FreeDecodeBlocks(root);
      }
      decodes += 1000;
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Divides by the measured time, since the last batch usually runs past `seconds`.
    std::printf("%-18s %5zu bytes  %12.0f decodes/s\n", name.c_str(), e.bytes.size(),
                decodes / elapsed);
    total_decodes += decodes;
    total_bytes += decodes * e.bytes.size();
    total_seconds += elapsed;
  }
  std::printf("ber decodes/s %.0f\n", total_decodes / total_seconds);
  std::printf("ber MB/s %.2f\n", total_bytes / total_seconds / 1e6);
  return 0;
}
