// Decode throughput of the NAS codec over a mix of messages of every family, beside the cost
// of only zero-allocating and freeing the same structures (the floor no decoder goes under).
// Prints "nas decodes/s", "nas/alloc-floor" and the ratio of the two times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "tracelens/capture/nas/nas_block_chain.h"
#include "tracelens/capture/nas/nas_decode.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

struct Message {
  Bytes bytes;
  unsigned char direction;
};

// Hand-built messages (TS 24.301, 36.509, 24.080) as a capture of a modem would carry them.
std::vector<Message> Mix() {
  return {
      {{0x07, 0x41, 0x71, 0x0b, 0xf6, 0x00, 0xf1, 0x10, 0x80, 0x01, 0x01, 0x23, 0x45, 0x67, 0x89,
        0x02, 0xe0, 0xe0, 0x00, 0x04, 0x02, 0x01, 0xd0, 0x11, 0x52, 0x00, 0xf1, 0x10, 0x00, 0x01},
       0},
      {{0x07, 0x42, 0x01, 0x21, 0x06, 0x00, 0x00, 0xf1, 0x10, 0x00, 0x01, 0x00, 0x03, 0x52, 0x01,
        0xc1, 0x50, 0x0b, 0xf6, 0x00, 0xf1, 0x10, 0x80, 0x01, 0x01, 0x23, 0x45, 0x67, 0x89},
       1},
      {{0x27, 0xaa, 0xbb, 0xcc, 0xdd, 0x05, 0x07, 0x5e, 0x23, 0x09, 0x33, 0x11, 0x22}, 1},
      {{0x07, 0x61, 0x46, 0x40, 0x49, 0x01, 0x00}, 1},
      {{0x52, 0x01, 0xc1, 0x01, 0x09, 0x04, 0x03, 0x61, 0x62, 0x63, 0x05,
        0x01, 0x0a, 0x00, 0x00, 0x01, 0x6e, 0x02, 0x12, 0x34, 0x27, 0x09,
        0x80, 0x80, 0x21, 0x02, 0xaa, 0xbb, 0x00, 0x0d, 0x00},
       1},
      {{0x02, 0x01, 0xd0, 0x11, 0xd1, 0x28, 0x04, 0x03, 0x61, 0x62, 0x63, 0x27, 0x04, 0x80, 0x00,
        0x0d, 0x00},
       0},
      {{0x52, 0x00, 0xeb, 0x00, 0x02, 0xaa, 0xbb, 0xf1}, 0},
      {{0xc7, 0x12, 0x34, 0x56}, 0},
      {{0x0f, 0x80, 0x01, 0x05}, 1},
      {{0x0b, 0x2a, 0x08, 0x02, 0x80, 0x90, 0x1c, 0x0d, 0xa1, 0x0b, 0x02,
        0x01, 0x01, 0x02, 0x01, 0x0e, 0x30, 0x03, 0x04, 0x01, 0xaa},
       0},
  };
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const long rounds = argc > 1 ? std::atol(argv[1]) : 200'000;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: bench_nas [rounds]\n");
    return 2;
  }
  const std::vector<Message> mix = Mix();

  for (const Message& m : mix) {
    qn::AirStruct* out = nullptr;
    int index = -1;
    if (qn::NasDecode(m.bytes.data(), &out, static_cast<std::uint32_t>(m.bytes.size()), &index,
                      m.direction, 0) != qn::kNasDecoded) {
      std::fprintf(stderr, "bench_nas: a message of the mix did not decode\n");
      return 1;
    }
    qn::NasFree(out);
  }

  long decoded = 0;
  const auto start = Clock::now();
  for (long r = 0; r < rounds; ++r) {
    for (const Message& m : mix) {
      qn::AirStruct* out = nullptr;
      int index = -1;
      decoded += qn::NasDecode(m.bytes.data(), &out, static_cast<std::uint32_t>(m.bytes.size()),
                               &index, m.direction, 0) == qn::kNasDecoded;
      qn::NasFree(out);
    }
  }
  const double decode_s = Seconds(Clock::now() - start);

  // The floor: the same structures (their first blocks) zero-allocated and freed.
  using namespace qn::nas;
  constexpr std::size_t kRootSizes[] = {sizeof(ST_LTE_ATTACH_REQ),
                                        sizeof(ST_LTE_ATTACH_ACCEPT),
                                        sizeof(ST_LTE_SECUR_PROTECTED_NAS_MSG),
                                        sizeof(ST_LTE_EMM_INFORMATION),
                                        sizeof(ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ),
                                        sizeof(ST_LTE_PDN_CONNECTIVITY_REQ),
                                        sizeof(ST_LTE_ESM_DATA_TRANSP),
                                        sizeof(ST_LTE_SERVICE_REQ),
                                        sizeof(ST_LTC_CLOSE_UE_TEST_LOOP),
                                        sizeof(ST_LTE_MSG_RELEASE_COMPLETE)};
  static_assert(std::size(kRootSizes) == 10, "one size per message of the mix");
  const auto floor_start = Clock::now();
  for (long r = 0; r < rounds; ++r) {
    for (std::size_t size : kRootSizes) {
      qn::nas::BlockChain chain;
      volatile void* p = chain.Add(size);
      (void)p;
    }
  }
  const double floor_s = Seconds(Clock::now() - floor_start);

  const double n = static_cast<double>(rounds) * static_cast<double>(mix.size());
  std::printf("nas decodes/s: %.0f (%ld decoded)\n", n / decode_s, decoded);
  std::printf("nas/alloc-floor: %.0f allocs+frees/s\n", n / floor_s);
  std::printf("nas decode time over the floor: %.2fx\n", decode_s / floor_s);
  return 0;
}
