// Decode throughput of the NAS codec over a mix of messages of every family, beside the cost
// of only zero-allocating and freeing the same structures (the floor no decoder goes under).
//   bench_nas [passes] [rounds]   (default 200,000 passes over the mix, 7 rounds)
// Each round times the decodes and the floor over the same passes, in turns of a twentieth of
// the passes each, so that both meet the machine as it is at the same moments; "nas decode
// time over the floor" is the median of the rounds' ratios, with their spread.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "testkit/bench_rounds.h"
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

constexpr std::int64_t kTurns = 20;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Seconds for `passes` decodes of the whole mix; `decoded` counts the decodes that succeeded.
double DecodeSeconds(const std::vector<Message>& mix, std::int64_t passes, long& decoded) {
  const auto start = Clock::now();
  for (std::int64_t r = 0; r < passes; ++r) {
    for (const Message& m : mix) {
      qn::AirStruct* out = nullptr;
      int index = -1;
      decoded += qn::NasDecode(m.bytes.data(), &out, static_cast<std::uint32_t>(m.bytes.size()),
                               &index, m.direction, 0) == qn::kNasDecoded;
      qn::NasFree(out);
    }
  }
  return Seconds(Clock::now() - start);
}

// The floor: the same structures (their first blocks) zero-allocated and freed.
double FloorSeconds(std::int64_t passes) {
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
  const auto start = Clock::now();
  for (std::int64_t r = 0; r < passes; ++r) {
    for (std::size_t size : kRootSizes) {
      qn::nas::BlockChain chain;
      volatile void* p = chain.Add(size);
      (void)p;
    }
  }
  return Seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t passes = qn::bench::CountArgument(argc > 1 ? argv[1] : nullptr, 200'000, 1);
  const int rounds = qn::bench::RoundsArgument(argc > 2 ? argv[2] : nullptr);
  if (passes == 0 || rounds == 0) {
    std::fprintf(stderr, "usage: bench_nas [passes] [rounds]\n");
    return 2;
  }
  const std::vector<Message> mix = Mix();
  long decoded = 0;
  DecodeSeconds(mix, 1, decoded);
  if (decoded != static_cast<long>(mix.size())) {
    std::fprintf(stderr, "bench_nas: a message of the mix did not decode\n");
    return 1;
  }

  const double n = static_cast<double>(passes) * static_cast<double>(mix.size());
  std::vector<double> decode_rates;
  std::vector<double> floor_rates;
  for (int round = 1; round <= rounds; ++round) {
    decoded = 0;
    double decode_s = 0;
    double floor_s = 0;
    for (std::int64_t turn = 0; turn < kTurns; ++turn) {
      const std::int64_t turn_passes = passes / kTurns + (turn < passes % kTurns ? 1 : 0);
      decode_s += DecodeSeconds(mix, turn_passes, decoded);
      floor_s += FloorSeconds(turn_passes);
    }
    decode_rates.push_back(n / decode_s);
    floor_rates.push_back(n / floor_s);
    std::printf("round %d: %.0f decodes/s (%ld decoded), floor %.0f allocs+frees/s\n", round,
                n / decode_s, decoded, n / floor_s);
    std::fflush(stdout);
  }
  qn::bench::PrintMedian("nas decodes/s", decode_rates, 0);
  qn::bench::PrintMedian("nas/alloc-floor allocs+frees/s", floor_rates, 0);
  // Time over the floor's time: the floor's rate over the decodes' rate, round by round.
  qn::bench::PrintMedian("nas decode time over the floor",
                         qn::bench::RoundRatios(floor_rates, decode_rates));
  return 0;
}
