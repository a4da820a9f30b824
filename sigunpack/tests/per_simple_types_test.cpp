// The primitive kinds on hand-encoded unaligned-PER bit patterns (X.691).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sigunpack/per_result_codes.h"
#include "sigunpack/tests/per_test_support.h"

namespace sigunpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of the table. When the code is not ASN_OK, the loop stops before it looks at the stored
// bytes and the bit count, so failing rows leave them empty and 0.
struct SimpleCase {
  const char* name;
  std::uint16_t type;
  Bytes input;
  int code;
  Bytes stored;        // the first bytes of the storage after a success
  std::uint64_t bits;  // consumed on success
};

TEST(PerSimpleTypes, StaticFormBitPatterns) {
  // A constrained INTEGER is sent as its offset from the lower bound: (1..16383) takes 14 bits,
  // raw 0 gives 1, and raw 16383 would give 16384, which is out of range. The extended 200 takes
  // 17 bits: the extension bit, a length octet of 1, then 11001000. Multi-byte values are listed
  // low byte first. In the 39-bit string the last seven bits, 1010101, end up low-order as 0x55.
  const SimpleCase cases[] = {
      {"BOOLEAN 1", kBoolean, {0x80}, ASN_OK, {0x01}, 1},
      {"BOOLEAN at the end", kBoolean, {}, ASN_ERR_BOOLEAN, {}, 0},
      {"NULL writes 0 and reads nothing", kNull, {}, ASN_OK, {0x00}, 0},
      {"INTEGER (-8..-1) 000", kIntNeg8ToNeg1, {0x00}, ASN_OK, {0xF8}, 3},
      {"INTEGER (-8..-1) 111", kIntNeg8ToNeg1, {0xE0}, ASN_OK, {0xFF}, 3},
      {"INTEGER (1..16383) zeros", kInt1To16383, {0x00, 0x00}, ASN_OK, {0x01, 0x00}, 14},
      {"INTEGER (1..16383) raw 16383", kInt1To16383, {0xFF, 0xFC}, ASN_ERR_INTEGER, {}, 0},
      {"INTEGER (0..0)", kInt0To0, {}, ASN_OK, {0x00}, 0},
      {"INTEGER (-127..128) raw 0", kInt127To128, {0x00}, ASN_OK, {0x81, 0xFF}, 8},
      {"INTEGER (0..100) raw 101", kInt0To100, {0xCA}, ASN_ERR_INTEGER, {}, 0},
      {"INTEGER (0..100) cut", kInt0To100, {}, ASN_ERR_END_OF_DATA, {}, 0},
      {"INTEGER (0..7,...) root 5", kInt0To7Ext, {0x50}, ASN_OK, {0x05, 0, 0, 0}, 4},
      {"INTEGER (0..7,...) extended 200",
       kInt0To7Ext,
       {0x80, 0xE4, 0x00},
       ASN_OK,
       {0xC8, 0, 0, 0},
       17},
      {"INTEGER (-5..5,...) extended", kIntExtNotDecodable, {0x80}, ASN_ERR_INTEGER, {}, 0},
      {"INTEGER unconstrained -1",
       kIntUnconstrained,
       {0x01, 0xFF},
       ASN_OK,
       {0xFF, 0xFF, 0xFF, 0xFF},
       16},
      {"INTEGER (0..MAX) 42", kUIntUnconstrained, {0x01, 0x2A}, ASN_OK, {0x2A, 0, 0, 0}, 16},
      {"INTEGER 40 bits",
       kUInt40Bits,
       {0x01, 0x02, 0x03, 0x04, 0x05},
       ASN_OK,
       {0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0},
       40},
      {"INTEGER 42 bits signed, lowest",
       kSInt41Bits,
       {0, 0, 0, 0, 0, 0},
       ASN_OK,
       {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF},
       42},
      {"ENUMERATED {true}", kEnumTrue, {}, ASN_OK, {0x00}, 0},
      {"ENUMERATED 6 + ... root 5", kEnumExt6, {0x50}, ASN_OK, {0x05, 0, 0, 0}, 4},
      {"ENUMERATED 6 + ... extension 3", kEnumExt6, {0x83}, ASN_OK, {0x09, 0, 0, 0}, 8},
      {"ENUMERATED of 3, index 3", kEnum3, {0xC0}, ASN_ERR_ENUMERATED, {}, 0},
      {"BIT STRING (SIZE (11)) 1025", kBits11, {0x80, 0x20}, ASN_OK, {0x01, 0x04}, 11},
      {"BIT STRING (SIZE (40))", kBits40, {1, 2, 3, 4, 5}, ASN_OK, {1, 2, 3, 4, 5}, 40},
      {"BIT STRING (SIZE (40)) cut", kBits40, {1, 2, 3, 4}, ASN_ERR_END_OF_DATA, {}, 0},
      {"BIT STRING (SIZE (39))", kBits39, {1, 2, 3, 4, 0xAA}, ASN_OK, {1, 2, 3, 4, 0x55}, 39},
      {"BIT STRING (SIZE (1..8)) of 3", kBits1To8, {0x54}, ASN_OK, {3, 0, 0, 0, 0x05}, 6},
      {"BIT STRING (SIZE (1..160)) of 12 in place",
       kBits1To160,
       {0x0B, 0xAB, 0xC0},
       ASN_OK,
       {12, 0, 0, 0, 0xAB, 0x0C},
       20},
      {"BIT STRING (SIZE (1..160)) of 256", kBits1To160, {0xFF, 0xFF}, ASN_ERR_BIT_STRING, {}, 0},
      {"BIT STRING of 0 bits", kBitsUnconstrained, {0x00}, ASN_OK, Bytes(16, 0), 8},
      {"OCTET STRING of 0 octets", kOctets, {0x00}, ASN_OK, Bytes(16, 0), 8},
      {"OCTET STRING fragmented length", kOctets, {0xC1, 0x00}, ASN_ERR_STRING_LENGTH, {}, 0},
      {"OCTET STRING (SIZE (3))", kOctets3, {0xAA, 0xBB, 0xCC}, ASN_OK, {0xAA, 0xBB, 0xCC}, 24},
      {"OCTET STRING (SIZE (3)) cut", kOctets3, {0xAA, 0xBB}, ASN_ERR_END_OF_DATA, {}, 0},
      {"OCTET STRING (SIZE (1..4, ...))",
       kOctetsExtensible,
       {0x00},
       ASN_ERR_EXTENSIBLE_SIZE,
       {},
       0},
      {"VisibleString (SIZE (4))",
       kVisible4,
       {0x83, 0x0A, 0x1C, 0x40},
       ASN_OK,
       {'A', 'B', 'C', 'D'},
       28},
      {"VisibleString (SIZE (1..32)) in place",
       kVisible1To32Static,
       {0x0E, 0x8D, 0x20},
       ASN_OK,
       {2, 0, 0, 0, 'h', 'i'},
       19},
  };
  for (const SimpleCase& t : cases) {
    SCOPED_TRACE(t.name);
    // Each row gets its own decoder, so the cursor starts at the first bit. The static form is
    // what puts the bounded strings into the storage itself, behind a four-byte count.
    TypeDecoder decoder(t.input, true);
    // The largest type in the table is a count of four bytes with up to 32 characters, 36 bytes
    // together.
    std::uint8_t storage[40];
    std::memset(storage, 0xEE, sizeof storage);
    if (t.code == ASN_OK) std::memset(storage, 0, 16);  // as a fresh block would be
    // NULL is expected to store a 0. Without this refill the byte would already be 0 and the row
    // would pass even if the decoder wrote nothing.
    if (t.type == kNull) storage[0] = 0xEE;
    // The assertion ends the whole test on a wrong code, so rows after the first mismatch are not
    // run.
    ASSERT_EQ(decoder.Decode(t.type, storage), t.code);
    if (t.code != ASN_OK) continue;
    // Just the listed prefix is compared; what lies behind it in the storage is left unchecked.
    EXPECT_EQ(Bytes(storage, storage + t.stored.size()), t.stored);
    // The count is in bits and leaves out the padding: the five-bit length and two seven-bit
    // characters of "hi" give 19, although the input has 24.
    EXPECT_EQ(decoder.BitsConsumed(), t.bits);
  }
}

// Decodes in the dynamic form, where the value holds a length and a pointer to a block of the
// decoder's chain. That block is released by the decoder's destructor, so the pointer must not be
// used after it.
TEST(PerSimpleTypes, DataBehindPointersComesFromTheChain) {
  // The input is a named variable because the decoder's cursor keeps a pointer into the vector and
  // makes no copy.
  const Bytes octets = {0x03, 0x11, 0x22, 0x33};
  TypeDecoder decoder(octets, false);
  TmOctets value{};
  ASSERT_EQ(decoder.Decode(kOctets, &value), ASN_OK);
  EXPECT_EQ(value.ulLen, 3u);
  ASSERT_NE(value.puc, nullptr);
  EXPECT_EQ(Bytes(value.puc, value.puc + 3), (Bytes{0x11, 0x22, 0x33}));

  // VisibleString (SIZE (1..32)) "hi" in the dynamic form: a block of exactly two bytes.
  const Bytes hi = {0x0E, 0x8D, 0x20};
  TypeDecoder dynamic(hi, false);
  TmOctets chars{};
  ASSERT_EQ(dynamic.Decode(kVisible1To32Dynamic, &chars), ASN_OK);
  EXPECT_EQ(chars.ulLen, 2u);
  ASSERT_NE(chars.puc, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chars.puc), 2), "hi");
  // The chain's cursor stands just behind the latest block, so its distance from the value is the
  // space taken: two characters rounded up to one granule. A larger request would move it further.
  EXPECT_EQ(dynamic.Context().chain.cursor - reinterpret_cast<std::byte*>(chars.puc),
            static_cast<std::ptrdiff_t>(kBlockGranule));

  // An unconstrained BIT STRING of 12 bits: two bytes, the last four bits low-order.
  const Bytes bits = {0x0C, 0xAB, 0xC0};
  TypeDecoder bit_decoder(bits, false);
  TmOctets bit_value{};
  ASSERT_EQ(bit_decoder.Decode(kBitsUnconstrained, &bit_value), ASN_OK);
  EXPECT_EQ(bit_value.ulLen, 12u);
  ASSERT_NE(bit_value.puc, nullptr);
  // The last four bits, 1100, arrive in the high half of their octet and are stored in the low
  // half, giving 0x0C.
  EXPECT_EQ(Bytes(bit_value.puc, bit_value.puc + 2), (Bytes{0xAB, 0x0C}));
}

// Fragments of 64K and 16K bits (headers C4 and C1), then a final length (X.691 11.9.3.8).
TEST(PerSimpleTypes, FragmentedBitStrings) {
  // The first count is 16384 + 5 and the second 65536 + 16384. In the tail 0x05, 0xA8 the length
  // is 5 and the bits are 10101, stored low-order as 0x15.
  const struct {
    const char* name;
    std::vector<std::uint8_t> headers;  // one header per fragment
    Bytes tail;                         // the final length and its bits
    std::uint64_t count;
    Bytes last_bytes;  // the value's final bytes
  } cases[] = {
      {"16K then 5 bits", {0xC1}, {0x05, 0xA8}, 16389, {0xFF, 0x15}},
      {"64K, 16K, then 0", {0xC4, 0xC1}, {0x00}, 81920, {0xFF}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Bytes input;
    std::uint64_t fragment_bits = 0;
    for (std::uint8_t header : t.headers) {
      input.push_back(header);
      // A fragment unit is 16K bits, which is 2048 octets: C1 gives 2048 and C4 gives 8192.
      const std::size_t octets = (header - 0xC0) * 2048u;
      for (std::size_t i = 0; i < octets; ++i) input.push_back(static_cast<std::uint8_t>(i));
      fragment_bits += 8 * octets;
    }
    input.back() = 0xFF;  // mark the last octet of the fragments
    input.insert(input.end(), t.tail.begin(), t.tail.end());
    TypeDecoder decoder(input, false);
    TmOctets value{};
    ASSERT_EQ(decoder.Decode(kBitsUnconstrained, &value), ASN_OK);
    EXPECT_EQ(value.ulLen, t.count);
    ASSERT_NE(value.puc, nullptr);
    // The fragments are filled with the low byte of their index, so the second octet is 1; unlike
    // the first, it cannot be mistaken for a zeroed block.
    EXPECT_EQ(value.puc[1], 1);
    const std::size_t bytes = (t.count + 7) / 8;
    EXPECT_EQ(Bytes(value.puc + bytes - t.last_bytes.size(), value.puc + bytes), t.last_bytes);
    // One octet for each header, the fragments, one octet for the final length and the bits it
    // announces. The first case gives 8 + 16384 + 8 + 5 = 16405.
    EXPECT_EQ(decoder.BitsConsumed(),
              8 * t.headers.size() + fragment_bits + 8 + (t.count - fragment_bits));

    // Drops the final length together with any bits after it: two octets in the first case, one in
    // the second. The input then ends right after a whole fragment, and a fragmented value without
    // its closing length must be refused.
    const Bytes cut(input.begin(), input.end() - 1 - (t.tail.size() > 1 ? 1 : 0));
    TypeDecoder short_decoder(cut, false);
    TmOctets nothing{};
    EXPECT_EQ(short_decoder.Decode(kBitsUnconstrained, &nothing), ASN_ERR_BIT_STRING);
  }
}

}  // namespace
}  // namespace sigunpack::testing
