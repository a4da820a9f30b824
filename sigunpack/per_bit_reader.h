// The bit cursor of the unaligned-PER decoder (ITU-T X.691, unaligned variant) and the readers
// of its numbers and lengths. Bits are read most significant first. Every reader checks that
// all the bits it will consume lie inside the input before it reads, and returns
// ASN_ERR_END_OF_DATA otherwise: no byte at or beyond the input length is ever touched.
#pragma once

#include <bit>
#include <cstdint>

#include "sigunpack/per_result_codes.h"

namespace sigunpack {

struct PerCursor {
  const std::uint8_t* input = nullptr;
  std::uint32_t input_length = 0;  // bytes
  std::uint32_t byte_index = 0;
  std::uint8_t bit_index = 7;  // next bit inside the current byte, 7 = most significant

  std::uint64_t BitsConsumed() const { return 8ull * byte_index + (7u - bit_index); }
  std::uint64_t BitsLeft() const { return 8ull * input_length - BitsConsumed(); }
};

// A second cursor over the same input, for bits passed over earlier (presence bitmaps).
struct PerSavedPosition {
  std::uint32_t byte_index;
  std::uint8_t bit_index;
};

// Cursor primitives: 0 or a result code; on failure the cursor may have moved. The readers
// that every value uses are inline (defined at the end).
inline int ReadPerBit(PerCursor& c, std::uint32_t* bit);
inline int ReadPerBits(PerCursor& c, unsigned n, std::uint32_t* value);  // n 0-32; 0 leaves *value
inline int ReadPerBits64(PerCursor& c, unsigned n, std::uint64_t* value);  // 0-64; 0 leaves *value
int ReadPerOctets(PerCursor& c, std::uint32_t n, std::uint8_t* out);
int ReadPerChars7(PerCursor& c, std::uint32_t n, std::uint8_t* out);
inline int SkipPerBits(PerCursor& c, std::uint64_t n);
inline int ReadSavedBit(const PerCursor& c, PerSavedPosition& saved, std::uint32_t* bit);
inline PerSavedPosition SavePosition(const PerCursor& c);

// X.691 numbers and lengths.
inline int ReadConstrainedWhole(PerCursor& c, std::uint32_t lower, std::uint32_t upper,
                                std::uint32_t* value);
// The value is lower + the bits read, unchecked against upper (the caller checks the range).
int ReadConstrainedWholeSigned(PerCursor& c, std::int32_t lower, std::int32_t upper,
                               std::int64_t* value);
inline int ReadConstrainedWhole64(PerCursor& c, std::uint64_t lower, std::uint64_t upper,
                                  std::uint64_t* value);
int ReadConstrainedWholeSigned64(PerCursor& c, std::int64_t lower, std::int64_t upper,
                                 std::int64_t* value);
int ReadConstrainedLength(PerCursor& c, std::uint32_t lower, std::uint32_t upper,
                          std::uint32_t* value);
int ReadLengthDeterminant(PerCursor& c, std::uint32_t* value);  // fragmented form: invalid
int ReadNormallySmallNumber(PerCursor& c, std::uint32_t* value);
int ReadNormallySmallLength(PerCursor& c, std::uint32_t* value);
int ReadUnconstrainedUnsigned(PerCursor& c, std::uint32_t* value);  // semi-constrained, 0-4 octets
int ReadUnconstrainedSigned(PerCursor& c, std::int32_t* value);     // 1-4 octets
// Semi-constrained number of up to `max_octets` (at most 8) octets.
int ReadSemiConstrained(PerCursor& c, unsigned max_octets, std::uint64_t* value);

// Writes the low `width` bytes (1, 2; 4 and 8 write 32 bits); any other width writes nothing.
int StoreValue(void* address, std::uint32_t value, unsigned width);
// As StoreValue; width 8 writes all 64 bits.
int StoreValue64(void* address, std::uint64_t value, unsigned width);

namespace per_bits {

// Bits needed to hold every value 0..range (1 + floor(log2 range)); 0 for a range of 0.
inline unsigned BitsFor(std::uint64_t range) { return 64 - std::countl_zero(range); }

// The `bits` (1-64) bits from the start of byte `index` at the top of a word, the rest of it
// zero; the bytes that hold them lie inside the input. Eight bytes are loaded at once when the
// input has them; near its end only the bytes that hold the bits are read.
inline std::uint64_t LoadBits(const PerCursor& c, std::uint32_t index, unsigned bits) {
  const std::uint8_t* p = c.input + index;
  if (c.input_length - index >= 8) {  // one load and a byte swap where the host is little-endian
    return std::uint64_t{p[0]} << 56 | std::uint64_t{p[1]} << 48 | std::uint64_t{p[2]} << 40 |
           std::uint64_t{p[3]} << 32 | std::uint64_t{p[4]} << 24 | std::uint64_t{p[5]} << 16 |
           std::uint64_t{p[6]} << 8 | std::uint64_t{p[7]};
  }
  std::uint64_t word = 0;
  for (unsigned i = 0; 8 * i < bits; ++i) word |= std::uint64_t{p[i]} << (56 - 8 * i);
  return word;
}

}  // namespace per_bits

inline int ReadPerBits64(PerCursor& c, unsigned n, std::uint64_t* value) {
  if (n == 0) return ASN_OK;
  if (n > 64) return ASN_ERR_INVALID;
  if (c.BitsLeft() < n) return ASN_ERR_END_OF_DATA;
  // The word holds 64 bits from the current byte; with up to 7 of them already read, a read
  // of more than 57 bits takes the last ones from the ninth byte.
  const unsigned offset = 7u - c.bit_index;
  const unsigned end = offset + n;
  std::uint64_t result =
      (per_bits::LoadBits(c, c.byte_index, end < 64 ? end : 64) << offset) >> (64 - n);
  if (end > 64) result |= c.input[c.byte_index + 8u] >> (72 - end);
  c.byte_index += end / 8;
  c.bit_index = static_cast<std::uint8_t>(7 - end % 8);
  *value = result;
  return ASN_OK;
}

inline int ReadPerBits(PerCursor& c, unsigned n, std::uint32_t* value) {
  if (n > 32) return ASN_ERR_INVALID;
  std::uint64_t wide = *value;
  const int code = ReadPerBits64(c, n, &wide);
  if (code == ASN_OK) *value = static_cast<std::uint32_t>(wide);
  return code;
}

inline int ReadPerBit(PerCursor& c, std::uint32_t* bit) {
  if (c.byte_index >= c.input_length) return ASN_ERR_END_OF_DATA;
  *bit = c.input[c.byte_index] >> c.bit_index & 1u;
  if (c.bit_index == 0) {
    c.bit_index = 7;
    ++c.byte_index;
  } else {
    --c.bit_index;
  }
  return ASN_OK;
}

inline int SkipPerBits(PerCursor& c, std::uint64_t n) {
  if (c.BitsLeft() < n) return ASN_ERR_END_OF_DATA;
  const std::uint64_t position = c.BitsConsumed() + n;
  c.byte_index = static_cast<std::uint32_t>(position / 8);
  c.bit_index = static_cast<std::uint8_t>(7 - position % 8);
  return ASN_OK;
}

inline PerSavedPosition SavePosition(const PerCursor& c) { return {c.byte_index, c.bit_index}; }

inline int ReadSavedBit(const PerCursor& c, PerSavedPosition& saved, std::uint32_t* bit) {
  PerCursor second = c;
  second.byte_index = saved.byte_index;
  second.bit_index = saved.bit_index;
  const int code = ReadPerBit(second, bit);
  saved = SavePosition(second);
  return code;
}

inline int ReadConstrainedWhole64(PerCursor& c, std::uint64_t lower, std::uint64_t upper,
                                  std::uint64_t* value) {
  if (upper == lower) {
    *value = lower;
    return ASN_OK;
  }
  if (upper < lower) return ASN_ERR_INVALID;
  const std::uint64_t range = upper - lower;
  std::uint64_t v = 0;
  if (const int code = ReadPerBits64(c, per_bits::BitsFor(range), &v); code != ASN_OK) {
    return code;
  }
  if (v > range) return ASN_ERR_INVALID;
  *value = lower + v;
  return ASN_OK;
}

inline int ReadConstrainedWhole(PerCursor& c, std::uint32_t lower, std::uint32_t upper,
                                std::uint32_t* value) {
  std::uint64_t wide = 0;
  const int code = ReadConstrainedWhole64(c, lower, upper, &wide);
  if (code == ASN_OK) *value = static_cast<std::uint32_t>(wide);
  return code;
}

}  // namespace sigunpack
