// Random and mutated inputs through the BER driver on the LCS tables. Each input lies in a heap
// block of exactly its length, so AddressSanitizer sees any read past it; a failed decode must
// leave a null result and LeakSanitizer sees any block left behind.
#include <gtest/gtest.h>

#include <random>

#include "sigunpack/lcs_tables.h"
#include "sigunpack/tests/ber_test_support.h"
#include "sigunpack/tests/outside_encodings.h"

namespace sigunpack::testing {
namespace {

constexpr int kRandomCases = 300000;
constexpr int kMutatedCases = 700000;

// Decodes `bytes` as `operation`; true when the result agrees with the code.
bool DecodeConsistently(std::uint16_t operation, const Bytes& bytes) {
  BerDecode d(LcsPduTable(), operation, bytes);
  return d.code() == ASN_OK ? d.root() != nullptr : d.root() == nullptr;
}

TEST(BerFuzz, RandomInputsOfEveryOperation) {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> length(0, 64);
  std::uniform_int_distribution<int> operation(0, 7);
  std::uniform_int_distribution<int> byte(0, 255);
  int inconsistent = 0;
  for (int i = 0; i < kRandomCases; ++i) {
    Bytes bytes(static_cast<std::size_t>(length(random)));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    if (!bytes.empty() && i % 2 == 0) bytes[0] = 0x30;  // past the first identifier more often
    if (!DecodeConsistently(static_cast<std::uint16_t>(operation(random)), bytes)) {
      ++inconsistent;
    }
  }
  EXPECT_EQ(inconsistent, 0);
}

TEST(BerFuzz, MutatedEncodingsOfEveryOperation) {
  std::vector<Encoding> seeds;
  for (const auto& [name, e] : ReadEncodings(SIGUNPACK_TEST_DATA "/lcs_encodings.txt")) {
    seeds.push_back(e);
  }
  ASSERT_EQ(seeds.size(), 7u);
  for (const Encoding& seed : seeds) {
    BerDecode d(LcsPduTable(), seed.pdu, seed.bytes);
    ASSERT_EQ(d.code(), ASN_OK);
  }
  std::mt19937 random(17122026);
  std::uniform_int_distribution<std::size_t> pick(0, seeds.size() - 1);
  std::uniform_int_distribution<int> flips(1, 4);
  int inconsistent = 0;
  int decoded = 0;
  for (int i = 0; i < kMutatedCases; ++i) {
    const Encoding& seed = seeds[pick(random)];
    Bytes bytes = seed.bytes;
    for (int f = flips(random); f > 0 && !bytes.empty(); --f) {
      const std::size_t at = random() % bytes.size();
      if (random() % 2) {
        bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      } else {
        bytes[at] = static_cast<std::uint8_t>(random());
      }
    }
    if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));  // cut
    if (random() % 8 == 0) bytes.push_back(static_cast<std::uint8_t>(random()));
    BerDecode d(LcsPduTable(), seed.pdu, bytes);
    if (d.code() == ASN_OK) ++decoded;
    if (d.code() == ASN_OK ? d.root() == nullptr : d.root() != nullptr) ++inconsistent;
  }
  EXPECT_EQ(inconsistent, 0);
  EXPECT_GT(decoded, 0);  // the mutations reach the decoders behind the first octets
}

}  // namespace
}  // namespace sigunpack::testing
