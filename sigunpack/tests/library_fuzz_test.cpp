// Random and mutated inputs through the generated RRC and LPP tables. Each input lies in a heap
// allocation of exactly its length, so AddressSanitizer sees any read past it; a failed decode
// must leave a null result and LeakSanitizer sees any block left behind.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "sigunpack/decode_blocks.h"
#include "sigunpack/per_module.h"
#include "sigunpack/per_result_codes.h"
#include "sigunpack/tests/per_test_support.h"

namespace sigunpack::testing {
namespace {

constexpr int kRandomCases = 500000;
constexpr int kMutatedCases = 500000;

bool DecodeExactly(std::uint16_t pdu, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  void* root = reinterpret_cast<void*>(0x1);
  const std::uint8_t status = DecodePerPdu(PerPduTable(), pdu, &root, exact.get(),
                                           static_cast<std::uint32_t>(bytes.size()));
  const bool consistent = status == ASN_OK ? root != nullptr : root == nullptr;
  if (status == ASN_OK) FreeDecodeBlocks(root);
  return consistent;
}

TEST(LibraryFuzz, RandomInputsOfEveryPdu) {
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> length(0, 64);
  std::uniform_int_distribution<int> pdu(0, 10);
  std::uniform_int_distribution<int> byte(0, 255);
  int inconsistent = 0;
  for (int i = 0; i < kRandomCases; ++i) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(random)));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    if (!DecodeExactly(static_cast<std::uint16_t>(pdu(random)), bytes)) ++inconsistent;
  }
  EXPECT_EQ(inconsistent, 0);
}

TEST(LibraryFuzz, MutatedIndependentEncodings) {
  std::vector<HexEncoding> seeds;
  for (auto& [name, e] : ReadHexEncodings(SIGUNPACK_TEST_DATA "/library_encodings.txt"))
    seeds.push_back(e);
  ASSERT_GE(seeds.size(), 10u);
  std::mt19937 random(18122026);
  std::uniform_int_distribution<std::size_t> pick(0, seeds.size() - 1);
  std::uniform_int_distribution<int> flips(1, 4);
  int inconsistent = 0;
  for (int i = 0; i < kMutatedCases; ++i) {
    const HexEncoding& seed = seeds[pick(random)];
    std::vector<std::uint8_t> bytes = seed.bytes;
    for (int f = flips(random); f > 0 && !bytes.empty(); --f)
      bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));  // cut
    if (random() % 8 == 0) bytes.push_back(static_cast<std::uint8_t>(random()));
    // The LPP messages also go through the other form.
    const std::uint16_t pdu = seed.pdu >= 9 && random() % 2 ? 19 - seed.pdu : seed.pdu;
    if (!DecodeExactly(pdu, bytes)) ++inconsistent;
  }
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace sigunpack::testing
