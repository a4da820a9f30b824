/*
 * Reads the numbers, lengths and octet runs of unaligned PER from a shared cursor, and stores
 * decoded values into fields of a given width. The number readers are built in layers: a length
 * determinant gives an octet count, and the bit primitives of the header then fetch that many
 * bits. A result other than ASN_OK is passed straight up, and the cursor may by then stand past
 * the length or flag bits already read, so a caller cannot simply retry from there.
 */
#include "sigunpack/per_bit_reader.h"

#include <cstring>

#include "sigunpack/per_result_codes.h"

namespace sigunpack {

int ReadPerOctets(PerCursor& c, std::uint32_t n, std::uint8_t* out) {
  // The 8ull factor makes the product 64 bits wide, so a large n cannot wrap round and pass the
  // check.
  if (c.BitsLeft() < 8ull * n) return ASN_ERR_END_OF_DATA;
  if (c.bit_index == 7) {
    if (n) std::memcpy(out, c.input + c.byte_index, n);
    c.byte_index += n;
    return ASN_OK;
  }
  // Off the byte boundary each octet joins the low bits of one byte with the high bits of the
  // next; byte n holds the last `shift` bits of the last octet, so it lies inside the input.
  const unsigned shift = 7u - c.bit_index;
  const std::uint8_t* in = c.input + c.byte_index;
  for (std::uint32_t i = 0; i < n; ++i) {
    // With bit_index 4 the shift is 3: the low five bits of in[i] become the top of the octet and
    // the top three bits of in[i + 1] fill the rest.
    out[i] = static_cast<std::uint8_t>(in[i] << shift | in[i + 1] >> (8 - shift));
  }
  // Whole octets were read, so bit_index stays as it was.
  c.byte_index += n;
  return ASN_OK;
}

// Characters are packed without padding, so eight of them take 56 bits, and each is stored in an
// octet of its own with the top bit zero.
int ReadPerChars7(PerCursor& c, std::uint32_t n, std::uint8_t* out) {
  if (c.BitsLeft() < 7ull * n) return ASN_ERR_END_OF_DATA;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t character = 0;
    ReadPerBits(c, 7, &character);  // inside the input: checked above
    out[i] = static_cast<std::uint8_t>(character);
  }
  return ASN_OK;
}

int ReadConstrainedWholeSigned64(PerCursor& c, std::int64_t lower, std::int64_t upper,
                                 std::int64_t* value) {
  // Bounds that are not negative go through the unsigned reader, which also refuses a value above
  // upper.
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
  // The subtraction is unsigned because the signed difference of two far bounds could overflow.
  // For -5 to 10 the range is 15, so four bits are read, and 0111 gives -5 + 7 = 2.
  const std::uint64_t range = static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
  std::uint64_t v = 0;
  if (const int code = ReadPerBits64(c, per_bits::BitsFor(range), &v); code != ASN_OK) return code;
  *value = static_cast<std::int64_t>(static_cast<std::uint64_t>(lower) + v);
  return ASN_OK;
}

int ReadConstrainedWholeSigned(PerCursor& c, std::int32_t lower, std::int32_t upper,
                               std::int64_t* value) {
  return ReadConstrainedWholeSigned64(c, lower, upper, value);
}

int ReadConstrainedLength(PerCursor& c, std::uint32_t lower, std::uint32_t upper,
                          std::uint32_t* value) {
  // Equal bounds are refused too: a fixed size has no length bits, so the caller must handle it
  // without calling here.
  if (!(lower < upper && upper < 65536)) return ASN_ERR_INVALID;
  return ReadConstrainedWhole(c, lower, upper, value);
}

// The first bits choose the form: 0 is followed by a 7-bit length, 10 by a 14-bit one. Octet 0x05
// gives 5, and octets 0x81 0x2C give 300.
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
  // The result has 32 bits, so more than four octets cannot be held.
  if (octets < 1 || octets > 4) return ASN_ERR_INVALID;
  return ReadPerBits(c, 8 * octets, value);
}

int ReadNormallySmallLength(PerCursor& c, std::uint32_t* value) {
  std::uint32_t large = 0;
  if (const int code = ReadPerBit(c, &large); code != ASN_OK) return code;
  if (large == 1) return ReadLengthDeterminant(c, value);
  std::uint32_t small = 0;
  // The short form holds the length less one, since a length of zero has no use here: six bits
  // 000011 mean 4.
  if (const int code = ReadPerBits(c, 6, &small); code != ASN_OK) return code;
  *value = small + 1;
  return ASN_OK;
}

int ReadSemiConstrained(PerCursor& c, unsigned max_octets, std::uint64_t* value) {
  std::uint32_t octets = 0;
  if (const int code = ReadLengthDeterminant(c, &octets); code != ASN_OK) return code;
  if (octets > max_octets || octets > 8) return ASN_ERR_INVALID;
  *value = 0;
  // Zero octets read no bits and leave the zero set above as the result.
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
  // One octet 0xFE gives raw 254 and a shift of 24; moving it up and back down with the sign gives
  // -2.
  const unsigned shift = 32 - 8 * octets;  // sign-extend from the top bit read
  *value = static_cast<std::int32_t>(raw << shift) >> shift;
  return ASN_OK;
}

// Copies with memcpy, so the address needs no alignment. Width 8 fills just the first four bytes
// and leaves the other four as they were.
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
