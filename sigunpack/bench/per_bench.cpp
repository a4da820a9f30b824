// Decode throughput of the unaligned-PER engine on the hand-written test modules:
// scripts/bench per [seconds per message, default 1]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sigunpack/per_decoder.h"
#include "sigunpack/tests/per_test_support.h"

namespace {

struct Message {
  const char* name;
  std::uint16_t pdu;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace sigunpack;
  using namespace sigunpack::testing;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: bench_per [seconds per message]\n");
    return 1;
  }
  const Message messages[] = {
      {"MIB-like, static", 0, PackBits(kMibBits)},
      {"paging-like, static", 1, PackBits(kPagingBits)},
      {"paging-like, dynamic", 2, PackBits(kPagingBits)},
      {"extensions", 3,
       PackBits("1 01 011 010 0000010 101 00000001 11001000 00000010 1010101010101010")},
      {"choice, open type", 5, PackBits("1 0000010 00000100 00000011 00000001 00000010 00000011")},
  };
  std::uint64_t total_decodes = 0;
  std::uint64_t total_bytes = 0;
  double total_seconds = 0;
  for (const Message& m : messages) {
    std::uint64_t decodes = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
      for (int i = 0; i < 1000; ++i) {
        void* root = nullptr;
        if (DecodePerPdu(kTestPdus, m.pdu, &root, m.bytes.data(),
                         static_cast<std::uint32_t>(m.bytes.size())) != 0) {
          std::fprintf(stderr, "%s: decode failed\n", m.name);
          return 1;
        }
        FreeDecodeBlocks(root);
      }
      decodes += 1000;
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%-22s %5zu bytes  %12.0f decodes/s\n", m.name, m.bytes.size(), decodes / elapsed);
    total_decodes += decodes;
    total_bytes += decodes * m.bytes.size();
    total_seconds += elapsed;
  }
  std::printf("per decodes/s %.0f\n", total_decodes / total_seconds);
  std::printf("per MB/s %.2f\n", total_bytes / total_seconds / 1e6);
  return 0;
}
