// The bit cursor of the unaligned-PER decoder (ITU-T X.691, unaligned variant) and the readers
// of its numbers and lengths. Bits are read most significant first. Every reader checks that
// all the bits it will consume lie inside the input before it reads, and returns
// ASN_ERR_END_OF_DATA otherwise: no byte at or beyond the input length is ever touched.
#pragma once

#include <cstdint>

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

// Cursor primitives: 0 or a result code; on failure the cursor may have moved.
int ReadPerBit(PerCursor& c, std::uint32_t* bit);
int ReadPerBits(PerCursor& c, unsigned n, std::uint32_t* value);    // n 0-32; 0 leaves *value
int ReadPerBits64(PerCursor& c, unsigned n, std::uint64_t* value);  // n 0-64; 0 leaves *value
int ReadPerOctets(PerCursor& c, std::uint32_t n, std::uint8_t* out);
int ReadPerChars7(PerCursor& c, std::uint32_t n, std::uint8_t* out);
int SkipPerBits(PerCursor& c, std::uint64_t n);
int ReadSavedBit(const PerCursor& c, PerSavedPosition& saved, std::uint32_t* bit);
PerSavedPosition SavePosition(const PerCursor& c);

// X.691 numbers and lengths.
int ReadConstrainedWhole(PerCursor& c, std::uint32_t lower, std::uint32_t upper,
                         std::uint32_t* value);
// The value is lower + the bits read, unchecked against upper (the caller checks the range).
int ReadConstrainedWholeSigned(PerCursor& c, std::int32_t lower, std::int32_t upper,
                               std::int64_t* value);
int ReadConstrainedWhole64(PerCursor& c, std::uint64_t lower, std::uint64_t upper,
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

}  // namespace sigunpack
