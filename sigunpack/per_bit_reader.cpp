#include "sigunpack/per_bit_reader.h"

#include <bit>
#include <cstring>

#include "sigunpack/per_result_codes.h"

namespace sigunpack {
namespace {

void MoveTo(PerCursor& c, std::uint64_t bit_position) {
  c.byte_index = static_cast<std::uint32_t>(bit_position / 8);
  c.bit_index = static_cast<std::uint8_t>(7 - bit_position % 8);
}

// Bits needed to hold every value 0..range (1 + floor(log2 range)); 0 for a range of 0.
unsigned BitsFor(std::uint64_t range) { return 64 - std::countl_zero(range); }

}  // namespace

int ReadPerBits64(PerCursor& c, unsigned n, std::uint64_t* value) {
  if (n == 0) return ASN_OK;
  if (n > 64) return ASN_ERR_INVALID;
  if (c.BitsLeft() < n) return ASN_ERR_END_OF_DATA;
  std::uint64_t position = c.BitsConsumed();
  std::uint64_t result = 0;
  while (n > 0) {
    const unsigned available = 8 - position % 8;
    const unsigned take = n < available ? n : available;
    const unsigned byte = c.input[position / 8];
    const unsigned bits = (byte >> (available - take)) & ((1u << take) - 1);
    result = (result << take) | bits;
    position += take;
    n -= take;
  }
  MoveTo(c, position);
  *value = result;
  return ASN_OK;
}

int ReadPerBits(PerCursor& c, unsigned n, std::uint32_t* value) {
  if (n > 32) return ASN_ERR_INVALID;
  std::uint64_t wide = *value;
  const int code = ReadPerBits64(c, n, &wide);
  if (code == ASN_OK) *value = static_cast<std::uint32_t>(wide);
  return code;
}

int ReadPerBit(PerCursor& c, std::uint32_t* bit) {
  if (c.byte_index >= c.input_length) return ASN_ERR_END_OF_DATA;
  *bit = 0;
  return ReadPerBits(c, 1, bit);
}

int ReadPerOctets(PerCursor& c, std::uint32_t n, std::uint8_t* out) {
  if (c.BitsLeft() < 8ull * n) return ASN_ERR_END_OF_DATA;
  if (c.bit_index == 7) {
    if (n) std::memcpy(out, c.input + c.byte_index, n);
    c.byte_index += n;
    return ASN_OK;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t octet = 0;
    ReadPerBits(c, 8, &octet);  // inside the input: checked above
    out[i] = static_cast<std::uint8_t>(octet);
  }
  return ASN_OK;
}

int ReadPerChars7(PerCursor& c, std::uint32_t n, std::uint8_t* out) {
  if (c.BitsLeft() < 7ull * n) return ASN_ERR_END_OF_DATA;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t character = 0;
    ReadPerBits(c, 7, &character);  // inside the input: checked above
    out[i] = static_cast<std::uint8_t>(character);
  }
  return ASN_OK;
}

int SkipPerBits(PerCursor& c, std::uint64_t n) {
  if (c.BitsLeft() < n) return ASN_ERR_END_OF_DATA;
  MoveTo(c, c.BitsConsumed() + n);
  return ASN_OK;
}

PerSavedPosition SavePosition(const PerCursor& c) { return {c.byte_index, c.bit_index}; }

int ReadSavedBit(const PerCursor& c, PerSavedPosition& saved, std::uint32_t* bit) {
  PerCursor second = c;
  second.byte_index = saved.byte_index;
  second.bit_index = saved.bit_index;
  const int code = ReadPerBit(second, bit);
  saved = SavePosition(second);
  return code;
}

int ReadConstrainedWhole64(PerCursor& c, std::uint64_t lower, std::uint64_t upper,
                           std::uint64_t* value) {
  if (upper == lower) {
    *value = lower;
    return ASN_OK;
  }
  if (upper < lower) return ASN_ERR_INVALID;
  const std::uint64_t range = upper - lower;
  std::uint64_t v = 0;
  if (const int code = ReadPerBits64(c, BitsFor(range), &v); code != ASN_OK) return code;
  if (v > range) return ASN_ERR_INVALID;
  *value = lower + v;
  return ASN_OK;
}

int ReadConstrainedWholeSigned64(PerCursor& c, std::int64_t lower, std::int64_t upper,
                                 std::int64_t* value) {
  if (lower >= 0 && upper > lower) {
    std::uint64_t v = 0;
    const int code = ReadConstrainedWhole64(c, static_cast<std::uint64_t>(lower),
                                            static_cast<std::uint64_t>(upper), &v);
    if (code == ASN_OK) *value = static_cast<std::int64_t>(v);
    return code;
  }
  if (upper == lower) {
    *value = lower;
    return ASN_OK;
  }
  const std::uint64_t range = static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
  std::uint64_t v = 0;
  if (const int code = ReadPerBits64(c, BitsFor(range), &v); code != ASN_OK) return code;
  *value = static_cast<std::int64_t>(static_cast<std::uint64_t>(lower) + v);
  return ASN_OK;
}

int ReadConstrainedWhole(PerCursor& c, std::uint32_t lower, std::uint32_t upper,
                         std::uint32_t* value) {
  std::uint64_t wide = 0;
  const int code = ReadConstrainedWhole64(c, lower, upper, &wide);
  if (code == ASN_OK) *value = static_cast<std::uint32_t>(wide);
  return code;
}

int ReadConstrainedWholeSigned(PerCursor& c, std::int32_t lower, std::int32_t upper,
                               std::int64_t* value) {
  return ReadConstrainedWholeSigned64(c, lower, upper, value);
}

int ReadConstrainedLength(PerCursor& c, std::uint32_t lower, std::uint32_t upper,
                          std::uint32_t* value) {
  if (!(lower < upper && upper < 65536)) return ASN_ERR_INVALID;
  return ReadConstrainedWhole(c, lower, upper, value);
}

int ReadLengthDeterminant(PerCursor& c, std::uint32_t* value) {
  std::uint32_t first = 0;
  if (const int code = ReadPerBit(c, &first); code != ASN_OK) return code;
  if (first == 0) {
    *value = 0;
    return ReadPerBits(c, 7, value);
  }
  std::uint32_t second = 0;
  if (const int code = ReadPerBit(c, &second); code != ASN_OK) return code;
  if (second == 1) return ASN_ERR_INVALID;  // fragmented form
  *value = 0;
  return ReadPerBits(c, 14, value);
}

int ReadNormallySmallNumber(PerCursor& c, std::uint32_t* value) {
  std::uint32_t large = 0;
  if (const int code = ReadPerBit(c, &large); code != ASN_OK) return code;
  *value = 0;
  if (large == 0) return ReadPerBits(c, 6, value);
  std::uint32_t octets = 0;
  if (const int code = ReadLengthDeterminant(c, &octets); code != ASN_OK) return code;
  if (octets < 1 || octets > 4) return ASN_ERR_INVALID;
  return ReadPerBits(c, 8 * octets, value);
}

int ReadNormallySmallLength(PerCursor& c, std::uint32_t* value) {
  std::uint32_t large = 0;
  if (const int code = ReadPerBit(c, &large); code != ASN_OK) return code;
  if (large == 1) return ReadLengthDeterminant(c, value);
  std::uint32_t small = 0;
  if (const int code = ReadPerBits(c, 6, &small); code != ASN_OK) return code;
  *value = small + 1;
  return ASN_OK;
}

int ReadSemiConstrained(PerCursor& c, unsigned max_octets, std::uint64_t* value) {
  std::uint32_t octets = 0;
  if (const int code = ReadLengthDeterminant(c, &octets); code != ASN_OK) return code;
  if (octets > max_octets || octets > 8) return ASN_ERR_INVALID;
  *value = 0;
  return ReadPerBits64(c, 8 * octets, value);
}

int ReadUnconstrainedUnsigned(PerCursor& c, std::uint32_t* value) {
  std::uint64_t wide = 0;
  const int code = ReadSemiConstrained(c, 4, &wide);
  if (code == ASN_OK) *value = static_cast<std::uint32_t>(wide);
  return code;
}

int ReadUnconstrainedSigned(PerCursor& c, std::int32_t* value) {
  std::uint32_t octets = 0;
  if (const int code = ReadLengthDeterminant(c, &octets); code != ASN_OK) return code;
  if (octets < 1 || octets > 4) return ASN_ERR_INVALID;
  std::uint32_t raw = 0;
  if (const int code = ReadPerBits(c, 8 * octets, &raw); code != ASN_OK) return code;
  const unsigned shift = 32 - 8 * octets;  // sign-extend from the top bit read
  *value = static_cast<std::int32_t>(raw << shift) >> shift;
  return ASN_OK;
}

int StoreValue(void* address, std::uint32_t value, unsigned width) {
  if (width == 1) {
    const auto byte = static_cast<std::uint8_t>(value);
    std::memcpy(address, &byte, 1);
  } else if (width == 2) {
    const auto half = static_cast<std::uint16_t>(value);
    std::memcpy(address, &half, 2);
  } else if (width == 4 || width == 8) {
    std::memcpy(address, &value, 4);
  }
  return ASN_OK;
}

int StoreValue64(void* address, std::uint64_t value, unsigned width) {
  if (width == 8) {
    std::memcpy(address, &value, 8);
    return ASN_OK;
  }
  return StoreValue(address, static_cast<std::uint32_t>(value), width);
}

}  // namespace sigunpack
