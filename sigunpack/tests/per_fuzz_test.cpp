// Random and mutated inputs through the PDU driver on the test modules. Each input lies in a
// heap allocation of exactly its length, so AddressSanitizer sees any read past it; a failed
// decode must leave a null result and LeakSanitizer sees any block left behind.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "sigunpack/per_result_codes.h"
#include "sigunpack/tests/per_test_support.h"

namespace sigunpack::testing {
namespace {

constexpr int kRandomCases = 200000;
constexpr int kMutatedCases = 200000;

// Decodes `bytes` as `pdu` from an allocation of exactly their size; true when the result is
// consistent with the status.
bool DecodeExactly(std::uint16_t pdu, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  void* root = reinterpret_cast<void*>(0x1);
  const std::uint8_t status =
      DecodePerPdu(kTestPdus, pdu, &root, exact.get(), static_cast<std::uint32_t>(bytes.size()));
  const bool consistent = status == ASN_OK ? root != nullptr : root == nullptr;
  if (status == ASN_OK) FreeDecodeBlocks(root);
  return consistent;
}

TEST(PerFuzz, RandomInputsOfEveryPdu) {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> length(0, 48);
  std::uniform_int_distribution<int> pdu(0, 7);
  std::uniform_int_distribution<int> byte(0, 255);
  int inconsistent = 0;
  for (int i = 0; i < kRandomCases; ++i) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(random)));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    if (!DecodeExactly(static_cast<std::uint16_t>(pdu(random)), bytes)) ++inconsistent;
  }
  EXPECT_EQ(inconsistent, 0);
}

TEST(PerFuzz, MutatedValidMessages) {
  const struct {
    std::uint16_t pdu;
    std::vector<std::uint8_t> bytes;
  } seeds[] = {
      {0, PackBits(kMibBits)},
      {1, PackBits(kPagingBits)},
      {2, PackBits(kPagingBits)},
      {3, PackBits("1 01 011 010 0000010 101 00000001 11001000 00000010 1010101010101010")},
      {4, PackBits("1 0000010 00000100 00000011 00000001 00000010 00000011")},
      {5, PackBits("1 0000001 00000001 101 1 0000")},
      {6, PackBits("1 0000001 11 00000001 10101010 00000010 11111111 11111111")},
      {7, PackBits("1 0000001 11 00000010 1000000000001 000 00000001 00000000")},
  };
  for (const auto& seed : seeds) ASSERT_TRUE(DecodeExactly(seed.pdu, seed.bytes));
  std::mt19937 random(17122026);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(seeds) - 1);
  std::uniform_int_distribution<int> flips(1, 4);
  int inconsistent = 0;
  for (int i = 0; i < kMutatedCases; ++i) {
    const auto& seed = seeds[pick(random)];
    std::vector<std::uint8_t> bytes = seed.bytes;
    for (int f = flips(random); f > 0 && !bytes.empty(); --f) {
      bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    }
    if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));  // cut
    if (random() % 8 == 0) bytes.push_back(static_cast<std::uint8_t>(random()));
    if (!DecodeExactly(seed.pdu, bytes)) ++inconsistent;
  }
  EXPECT_EQ(inconsistent, 0);
}

// An unconstrained BIT STRING in the fragmented form (X.691 11.9.3.8): headers C1 to C4 with
// whole, cut or missing fragments, stray headers, a final length or none, at every bit offset.
// The value's block is sized by the look-ahead and filled by the reader: neither may step
// outside the input, and the block holds the bits the count gives.
TEST(PerFuzz, FragmentedBitStrings) {
  constexpr std::uint8_t kHeaders[] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC4, 0xC0, 0x00, 0x85};
  std::mt19937 random(20261219);
  int decoded = 0;
  for (int i = 0; i < 1000; ++i) {
    std::vector<std::uint8_t> octets;
    for (int f = static_cast<int>(random() % 4); f > 0; --f) {
      const std::uint8_t header = kHeaders[random() % std::size(kHeaders)];
      octets.push_back(header);
      std::size_t n = header >= 0xC1 && header <= 0xC4 ? (header - 0xC0) * 2048u : 0;
      if (random() % 5 == 0) n = random() % (n + 1);  // a cut fragment
      for (std::size_t k = 0; k < n; ++k) octets.push_back(static_cast<std::uint8_t>(random()));
    }
    for (int k = static_cast<int>(random() % 4); k > 0; --k) {  // a final length, or junk
      octets.push_back(static_cast<std::uint8_t>(random() % 2 ? random() : random() % 0x40));
    }
    // The octets `lead` bits into the input.
    const unsigned lead = random() % 8;
    std::vector<std::uint8_t> input(octets.size() + (lead ? 1 : 0));
    for (std::size_t k = 0; k < octets.size(); ++k) {
      input[k] |= static_cast<std::uint8_t>(octets[k] >> lead);
      if (lead) input[k + 1] = static_cast<std::uint8_t>(octets[k] << (8 - lead));
    }
    TypeDecoder decoder(input, false);
    std::uint32_t skipped = 0;
    ASSERT_EQ(ReadPerBits(decoder.Context().cursor, lead, &skipped), ASN_OK);
    TmOctets value{};
    if (decoder.Decode(kBitsUnconstrained, &value) != ASN_OK) continue;
    ++decoded;
    ASSERT_LE(decoder.BitsConsumed(), 8ull * input.size());
    if (value.ulLen == 0) {
      EXPECT_EQ(value.puc, nullptr);
      continue;
    }
    // The value is the one block taken: ceil(count / 8) bytes, rounded to the chain's granule.
    ASSERT_NE(value.puc, nullptr);
    const std::size_t bytes = (value.ulLen + 7) / 8;
    EXPECT_EQ(
        decoder.Context().chain.cursor - reinterpret_cast<std::byte*>(value.puc),
        static_cast<std::ptrdiff_t>((bytes + kBlockGranule - 1) / kBlockGranule * kBlockGranule));
  }
  EXPECT_GT(decoded, 50);  // the run reaches the reader, not only the look-ahead
}

}  // namespace
}  // namespace sigunpack::testing
