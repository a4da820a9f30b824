// The bit cursor and the X.691 number readers, on hand-made bit patterns.
#include "sigunpack/per_bit_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "sigunpack/per_result_codes.h"

namespace sigunpack {
namespace {

// The cursor points into the vector's storage, so the vector has to outlive it; a temporary would
// leave the pointer dangling. Bit indexes count down from 7, the most significant bit, so a start
// at bit 3 passes over four bits.
PerCursor Over(const std::vector<std::uint8_t>& bytes, std::uint32_t byte = 0,
               std::uint8_t bit = 7) {
  return PerCursor{bytes.data(), static_cast<std::uint32_t>(bytes.size()), byte, bit};
}

// 0xA5 is 1010 0101: the reads of 1, 3 and 4 bits take 1, 010 and 0101, giving 1, 2 and 5. The
// cursor then stands at bit 7 of byte 1, one past the input, which is no error until a further bit
// is asked for.
TEST(PerBitReader, ReadsMostSignificantBitFirstAndMovesTheCursor) {
  const std::vector<std::uint8_t> bytes = {0xA5};
  PerCursor c = Over(bytes);
  std::uint32_t a = 0, b = 0, d = 0;
  ASSERT_EQ(ReadPerBits(c, 1, &a), ASN_OK);
  ASSERT_EQ(ReadPerBits(c, 3, &b), ASN_OK);
  ASSERT_EQ(ReadPerBits(c, 4, &d), ASN_OK);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(d, 5u);
  EXPECT_EQ(c.byte_index, 1u);
  EXPECT_EQ(c.bit_index, 7);
  std::uint32_t untouched = 77;
  EXPECT_EQ(ReadPerBits(c, 0, &untouched), ASN_OK);  // nothing to read, even at the end
  EXPECT_EQ(untouched, 77u);
  EXPECT_EQ(ReadPerBit(c, &a), ASN_ERR_END_OF_DATA);
}

TEST(PerBitReader, ThirtyTwoBitsFromBitThreeSpanFiveBytes) {
  const std::vector<std::uint8_t> five = {0x0F, 0xFF, 0x00, 0xFF, 0x00};
  PerCursor c = Over(five, 0, 3);
  std::uint32_t value = 0;
  ASSERT_EQ(ReadPerBits(c, 32, &value), ASN_OK);
  EXPECT_EQ(value, 0xFFF00FF0u);  // 1111 | 11111111 00000000 11111111 | 0000
  EXPECT_EQ(c.byte_index, 4u);
  EXPECT_EQ(c.bit_index, 3);
  // Without the fifth byte 4 + 24 = 28 bits remain, four short of the 32 asked for.
  const std::vector<std::uint8_t> four(five.begin(), five.end() - 1);
  PerCursor short_input = Over(four, 0, 3);
  EXPECT_EQ(ReadPerBits(short_input, 32, &value), ASN_ERR_END_OF_DATA);
}

TEST(PerBitReader, OctetsCharsAndSkipsMoveByWholeUnits) {
  const std::vector<std::uint8_t> bytes = {0x81, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  PerCursor c = Over(bytes);
  std::uint8_t chars[8] = {};
  ASSERT_EQ(ReadPerChars7(c, 8, chars), ASN_OK);
  EXPECT_EQ(c.byte_index, 7u);
  EXPECT_EQ(c.bit_index, 7);
  EXPECT_EQ(chars[0], 0x40);  // 1000000
  EXPECT_EQ(chars[7], 0x40);  // bits 49..55 of 0x40: 1000000

  PerCursor odd = Over(bytes, 0, 3);  // octets off the byte boundary
  std::uint8_t octets[2] = {};
  // The low half of one byte joins the high half of the next: 0x81 and 0x02 give 0x10, 0x02 and
  // 0x04 give 0x20.
  ASSERT_EQ(ReadPerOctets(odd, 2, octets), ASN_OK);
  EXPECT_EQ(octets[0], 0x10);
  EXPECT_EQ(octets[1], 0x20);
  EXPECT_EQ(odd.byte_index, 2u);
  EXPECT_EQ(odd.bit_index, 3);
  // 20 of the 64 bits are used, and the remaining 44 can't hold 7 octets. The buffer has room for
  // two, so the length has to be checked before the octets are written.
  EXPECT_EQ(ReadPerOctets(odd, 7, octets), ASN_ERR_END_OF_DATA);

  PerCursor skip = Over(bytes);
  EXPECT_EQ(SkipPerBits(skip, 64), ASN_OK);  // up to the end exactly
  EXPECT_EQ(SkipPerBits(skip, 1), ASN_ERR_END_OF_DATA);
}

// ReadSavedBit advances the saved position, not the cursor: it returns 1, 0, 1 from the top of
// 0xA0 in turn, while the cursor stays behind the 3 bits it skipped.
TEST(PerBitReader, SavedPositionReadsBehindTheMainCursor) {
  const std::vector<std::uint8_t> bytes = {0xA0};
  PerCursor c = Over(bytes);
  PerSavedPosition saved = SavePosition(c);
  ASSERT_EQ(SkipPerBits(c, 3), ASN_OK);
  std::uint32_t bits[3] = {};
  for (auto& bit : bits) ASSERT_EQ(ReadSavedBit(c, saved, &bit), ASN_OK);
  EXPECT_EQ(bits[0], 1u);
  EXPECT_EQ(bits[1], 0u);
  EXPECT_EQ(bits[2], 1u);
  EXPECT_EQ(c.BitsConsumed(), 3u);
}

// Bit `i` of `bytes`, most significant first: the reference the word-wise readers must match.
unsigned BitAt(const std::vector<std::uint8_t>& bytes, std::uint64_t i) {
  // The shift binds tighter than the mask, so the bit is moved down before it is isolated. Nothing
  // checks i, so callers keep it below 8 times the size.
  return bytes[i / 8] >> (7 - i % 8) & 1u;
}

// Inputs of 1 to 10 bytes (so that reads meet the end of the input before, at and after one
// eight-byte word), every start bit and every width 0-64: the value and the cursor's move match
// the bit-by-bit reading, and a read past the end fails without moving a byte beyond it
// (AddressSanitizer checks the vector's end).
TEST(PerBitReader, WordReadsMatchBitByBitReadingUpToTheInputsEnd) {
  for (std::uint32_t length = 1; length <= 10; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::uint32_t i = 0; i < length; ++i)
      bytes[i] = static_cast<std::uint8_t>(0x9D * i + 0xA7);
    // The start may equal the input's length in bits; there a width of 0 succeeds and a wider read
    // fails.
    for (std::uint64_t start = 0; start <= 8ull * length; ++start) {
      for (unsigned n = 0; n <= 64; ++n) {
        SCOPED_TRACE(::testing::Message() << length << " bytes, bit " << start << ", " << n);
        PerCursor c = Over(bytes);
        ASSERT_EQ(SkipPerBits(c, start), ASN_OK);
        std::uint64_t value = 0;
        const int code = ReadPerBits64(c, n, &value);
        // For example, 4 bits from bit 5 of a one-byte input would need 9 bits of 8. The continue
        // also keeps BitAt from indexing past the vector.
        if (start + n > 8ull * length) {
          EXPECT_EQ(code, ASN_ERR_END_OF_DATA);
          continue;
        }
        std::uint64_t expected = 0;
        for (unsigned k = 0; k < n; ++k) expected = expected << 1 | BitAt(bytes, start + k);
        ASSERT_EQ(code, ASN_OK);
        EXPECT_EQ(value, expected);
        EXPECT_EQ(c.BitsConsumed(), start + n);
      }
    }
  }
}

// Octets off the byte boundary, up to the last bit of the input and one octet past it.
TEST(PerBitReader, UnalignedOctetsMatchBitByBitReadingUpToTheInputsEnd) {
  const std::vector<std::uint8_t> bytes = {0x5A, 0xC3, 0x0F, 0xF0, 0x96, 0x69, 0x81, 0x7E, 0xE7};
  for (unsigned skip = 1; skip < 8; ++skip) {
    // With 9 bytes and 1 to 7 bits skipped, 71 down to 65 bits remain, so fit is 8 throughout and
    // the inner loop's last round asks for a ninth octet.
    const std::uint32_t fit = (8 * 9 - skip) / 8;
    for (std::uint32_t n = 0; n <= fit + 1; ++n) {
      SCOPED_TRACE(::testing::Message() << "bit " << skip << ", " << n << " octets");
      PerCursor c = Over(bytes, 0, static_cast<std::uint8_t>(7 - skip));
      std::vector<std::uint8_t> out(n);
      const int code = ReadPerOctets(c, n, out.data());
      if (n > fit) {
        EXPECT_EQ(code, ASN_ERR_END_OF_DATA);
        continue;
      }
      ASSERT_EQ(code, ASN_OK);
      for (std::uint32_t i = 0; i < n; ++i) {
        unsigned expected = 0;
        for (unsigned k = 0; k < 8; ++k) expected = expected << 1 | BitAt(bytes, skip + 8 * i + k);
        EXPECT_EQ(out[i], expected) << "octet " << i;
      }
      // BitsConsumed counts from the start of the input, so the skipped bits are part of it.
      EXPECT_EQ(c.BitsConsumed(), skip + 8ull * n);
    }
  }
}

// One row of the number table. The result is held in 64 signed bits so that unsigned and signed
// 32-bit readers can share the column; value and bits are compared when code is ASN_OK and ignored
// otherwise.
struct NumberCase {
  const char* name;
  std::function<int(PerCursor&, std::int64_t*)> read;
  std::vector<std::uint8_t> input;
  int code;
  std::int64_t value;
  std::uint64_t bits;  // consumed on success
};

template <typename T>
std::function<int(PerCursor&, std::int64_t*)> Whole(T lower, T upper) {
  // The bounds are captured by value because the function is called after Whole has returned. v
  // starts at 0, so the result is defined even if the reader fails without writing.
  return [=](PerCursor& c, std::int64_t* out) {
    std::uint32_t v = 0;
    const int code = ReadConstrainedWhole(c, lower, upper, &v);
    *out = v;
    return code;
  };
}

template <typename Fn>
std::function<int(PerCursor&, std::int64_t*)> Unsigned(Fn fn) {
  return [=](PerCursor& c, std::int64_t* out) {
    std::uint32_t v = 0;
    const int code = fn(c, &v);
    *out = v;
    return code;
  };
}

// Going through int32_t keeps the sign when widening: the octet 0xFF stays -1, where a uint32_t
// would turn it into 4294967295.
std::function<int(PerCursor&, std::int64_t*)> Signed() {
  return [](PerCursor& c, std::int64_t* out) {
    std::int32_t v = 0;
    const int code = ReadUnconstrainedSigned(c, &v);
    *out = v;
    return code;
  };
}

TEST(PerBitReader, NumberAndLengthReaders) {
  // Worked rows: 1..16383 reads 14 bits, 00000000000001, and adds the lower bound to give 2. For
  // 0..100 the top 7 bits of 0xCA are 1100101, 101, which fits the width but not the range. A
  // small length adds 1 to its six bits, so 000000 is 1 and 111111 is 64, while a small number
  // does not: 000011 is 3. After a leading 1, the small number 80 C0 00 has length 00000001 and
  // octet 10000000, 128, in 1 + 8 + 8 = 17 bits.
  const NumberCase cases[] = {
      {"equal bounds 0", Whole(0u, 0u), {}, ASN_OK, 0, 0},
      {"equal bounds 5", Whole(5u, 5u), {}, ASN_OK, 5, 0},
      {"range 0..1 one bit", Whole(0u, 1u), {0x80}, ASN_OK, 1, 1},
      {"range 0..4095 twelve bits", Whole(0u, 4095u), {0xFF, 0xF0}, ASN_OK, 4095, 12},
      {"range 1..16383 fourteen bits", Whole(1u, 16383u), {0x00, 0x04}, ASN_OK, 2, 14},
      {"range 0..255 eight bits", Whole(0u, 255u), {0xAB}, ASN_OK, 0xAB, 8},
      {"range 0..256 nine bits", Whole(0u, 256u), {0x80, 0x00}, ASN_OK, 256, 9},
      {"101 above 0..100", Whole(0u, 100u), {0xCA}, ASN_ERR_INVALID, 0, 0},
      {"range past the input", Whole(0u, 4095u), {0xFF}, ASN_ERR_END_OF_DATA, 0, 0},
      {"length 05", Unsigned(ReadLengthDeterminant), {0x05}, ASN_OK, 5, 8},
      {"length 80 0A", Unsigned(ReadLengthDeterminant), {0x80, 0x0A}, ASN_OK, 10, 16},
      {"length BF FF", Unsigned(ReadLengthDeterminant), {0xBF, 0xFF}, ASN_OK, 16383, 16},
      {"length fragmented C1", Unsigned(ReadLengthDeterminant), {0xC1}, ASN_ERR_INVALID, 0, 0},
      {"length cut after 80", Unsigned(ReadLengthDeterminant), {0x80}, ASN_ERR_END_OF_DATA, 0, 0},
      {"small length 0 000000", Unsigned(ReadNormallySmallLength), {0x00}, ASN_OK, 1, 7},
      {"small length 0 111111", Unsigned(ReadNormallySmallLength), {0x7E}, ASN_OK, 64, 7},
      {"small length long form", Unsigned(ReadNormallySmallLength), {0x81, 0x00}, ASN_OK, 2, 9},
      {"small number 6 bits", Unsigned(ReadNormallySmallNumber), {0x06}, ASN_OK, 3, 7},
      {"small number one octet",
       Unsigned(ReadNormallySmallNumber),
       {0x80, 0xC0, 0x00},
       ASN_OK,
       128,
       17},
      {"small number five octets",
       Unsigned(ReadNormallySmallNumber),
       {0x82, 0x80},
       ASN_ERR_INVALID,
       0,
       0},
      {"semi-constrained L 0", Unsigned(ReadUnconstrainedUnsigned), {0x00}, ASN_OK, 0, 8},
      {"semi-constrained L 2",
       Unsigned(ReadUnconstrainedUnsigned),
       {0x02, 0x01, 0x00},
       ASN_OK,
       256,
       24},
      {"semi-constrained L 5", Unsigned(ReadUnconstrainedUnsigned), {0x05}, ASN_ERR_INVALID, 0, 0},
      {"unconstrained FF", Signed(), {0x01, 0xFF}, ASN_OK, -1, 16},
      {"unconstrained 00 80", Signed(), {0x02, 0x00, 0x80}, ASN_OK, 128, 24},
      {"unconstrained 80 00 00", Signed(), {0x03, 0x80, 0x00, 0x00}, ASN_OK, -8388608, 32},
      {"unconstrained L 0", Signed(), {0x00}, ASN_ERR_INVALID, 0, 0},
  };
  for (const NumberCase& t : cases) {
    SCOPED_TRACE(t.name);
    PerCursor c = Over(t.input);
    std::int64_t value = 0;
    ASSERT_EQ(t.read(c, &value), t.code);
    if (t.code != ASN_OK) continue;
    EXPECT_EQ(value, t.value);
    EXPECT_EQ(c.BitsConsumed(), t.bits);
  }
}

// The range -8..-1 holds 8 values, so 3 bits carry the offset from the lower bound, and offset 0
// is -8.
TEST(PerBitReader, SignedAndWideConstrainedNumbers) {
  const std::vector<std::uint8_t> zeros = {0x00, 0x00};
  PerCursor c = Over(zeros);
  std::int64_t value = 0;
  ASSERT_EQ(ReadConstrainedWholeSigned(c, -8, -1, &value), ASN_OK);
  EXPECT_EQ(value, -8);
  EXPECT_EQ(c.BitsConsumed(), 3u);

  const std::vector<std::uint8_t> ones(9, 0xFF);
  PerCursor wide = Over(ones);
  std::uint64_t big = 0;
  ASSERT_EQ(ReadConstrainedWhole64(wide, 0, ~0ull, &big), ASN_OK);
  EXPECT_EQ(big, ~0ull);
  EXPECT_EQ(wide.BitsConsumed(), 64u);
  PerCursor over_range = Over(ones);
  // An upper bound of 2^40 - 2 still needs 40 bits; forty ones are 2^40 - 1, one above it.
  EXPECT_EQ(ReadConstrainedWhole64(over_range, 0, (1ull << 40) - 2, &big), ASN_ERR_INVALID);

  PerCursor length = Over(ones);
  std::uint32_t n = 0;
  EXPECT_EQ(ReadConstrainedLength(length, 4, 4, &n), ASN_ERR_INVALID);  // needs lower < upper
  EXPECT_EQ(ReadConstrainedLength(length, 0, 65536, &n), ASN_ERR_INVALID);
}

// The low-order byte goes to the lowest address, and the 0xEE filler shows which bytes were left
// alone. A width of 3 writes nothing and still returns ASN_OK.
TEST(PerBitReader, StoreValueWritesItsWidthOnly) {
  std::uint8_t bytes[8];
  const struct {
    unsigned width;
    std::uint8_t expected[8];
  } cases[] = {
      {1, {0x44, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {2, {0x44, 0x33, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {3, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {4, {0x44, 0x33, 0x22, 0x11, 0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.width);
    std::memset(bytes, 0xEE, sizeof bytes);
    EXPECT_EQ(StoreValue(bytes, 0x11223344, t.width), ASN_OK);
    EXPECT_EQ(0, std::memcmp(bytes, t.expected, sizeof bytes));
  }
  std::memset(bytes, 0xEE, sizeof bytes);
  StoreValue64(bytes, 0x0102030405060708ull, 8);
  EXPECT_EQ(bytes[0], 0x08);
  EXPECT_EQ(bytes[7], 0x01);
}

}  // namespace
}  // namespace sigunpack
