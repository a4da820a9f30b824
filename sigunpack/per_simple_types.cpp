// Decoders of the primitive kinds: BOOLEAN, NULL, INTEGER, ENUMERATED, BIT STRING, OCTET STRING
// and the 7-bit character strings (X.691 clauses 12 to 17 and 30, unaligned variant).
#include <cstring>

#include "sigunpack/asn_layout.h"
#include "sigunpack/per_decoder.h"
#include "sigunpack/per_result_codes.h"

namespace sigunpack {
namespace {

// The sub-index found here picks the row in one of the module's range, string or enum tables;
// which table depends on the decoder that asks, so a descriptor must be dispatched to the decoder
// of its own kind.
const AsnTypeDescriptor& Descriptor(const DecodeContext* ctx, std::uint16_t type) {
  return ctx->module->types[type];
}

// Replaces a reader's "value not allowed" by the type's own code; other codes pass.
int MapInvalid(int code, int replacement) { return code == ASN_ERR_INVALID ? replacement : code; }

// A fixed size has no length on the wire and no length field in storage, so both ReadStringLength
// and DecodeString branch on this test and must agree on it.
bool FixedSize(const AsnStringInfo& info) {
  return (info.flags & kSizeUpperBound) && info.lower == info.upper;
}

// Data of a sized string or bit string goes in place in the static form.
bool InPlace(const DecodeContext* ctx, const AsnStringInfo& info) {
  // Compared with the whole mask, since kSizeUsual may hold several bits and one of them alone is
  // not enough.
  return ctx->static_form && (info.flags & kSizeUsual) == kSizeUsual &&
         !(info.flags & kSizeExtensible);
}

// Reads an optional extension bit, then either the unconstrained form or an offset within the
// bounds. The value is held in 64 bits so that the full signed and unsigned 32-bit ranges both fit
// and share one bounds check and one store.
int DecodeInteger32(DecodeContext* ctx, void* storage, std::uint16_t type, bool is_signed) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const std::uint16_t index = Descriptor(ctx, type).usSubIndex;
  const AsnIntRange& range =
      is_signed ? ctx->module->signed_ranges[index] : ctx->module->unsigned_ranges[index];
  PerCursor& c = ctx->cursor;
  std::int64_t value = 0;
  bool read_unconstrained = !(range.flags & kRangeConstrained);
  // The extension bit comes before the value. When set, the value lies outside the root range and
  // is sent unconstrained even though the type has bounds, so the bounds check below is bypassed
  // for it.
  if (range.flags & kRangeExtensible) {
    std::uint32_t extended = 0;
    if (const int code = ReadPerBit(c, &extended); code != ASN_OK) return code;
    if (extended) {
      if (!(range.flags & kRangeOutsideDecodable)) return ASN_ERR_INTEGER;
      read_unconstrained = true;
    }
  }
  if (read_unconstrained) {
    if (is_signed) {
      std::int32_t v = 0;
      if (ReadUnconstrainedSigned(c, &v) != ASN_OK) return ASN_ERR_INTEGER;
      value = v;
    } else {
      std::uint32_t v = 0;
      if (ReadUnconstrainedUnsigned(c, &v) != ASN_OK) return ASN_ERR_INTEGER;
      value = v;
    }
  } else {
    // A constrained range needs both bounds, because their distance gives the number of bits to
    // read; with one missing, the field's width is unknown.
    if ((range.flags & kRangeBothBounds) != kRangeBothBounds) return ASN_ERR_INTEGER;
    int code = ASN_OK;
    if (is_signed) {
      code = ReadConstrainedWholeSigned(c, static_cast<std::int32_t>(range.lower),
                                        static_cast<std::int32_t>(range.upper), &value);
    } else {
      std::uint32_t v = 0;
      code = ReadConstrainedWhole(c, static_cast<std::uint32_t>(range.lower),
                                  static_cast<std::uint32_t>(range.upper), &v);
      value = v;
    }
    if (code != ASN_OK) return MapInvalid(code, ASN_ERR_INTEGER);
    // The bit field can express more than the range: 0..9 takes 4 bits, which could also carry 10
    // to 15. Such a value is refused here if the reader has let it through.
    if (value < range.lower || value > range.upper) return ASN_ERR_INTEGER;
  }
  // The cast keeps the two's complement bits, so -1 becomes 0xFFFFFFFF, and range.width sets how
  // many bytes are stored.
  return StoreValue(storage, static_cast<std::uint32_t>(value), range.width);
}

// Narrower than the 32-bit path: a set extension bit is refused whatever the flags say, and
// without a constraint just the unsigned kind can be read.
int DecodeInteger64(DecodeContext* ctx, void* storage, std::uint16_t type, bool is_signed) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const std::uint16_t index = Descriptor(ctx, type).usSubIndex;
  const AsnInt64Range& range =
      is_signed ? ctx->module->signed_ranges64[index] : ctx->module->unsigned_ranges64[index];
  PerCursor& c = ctx->cursor;
  if (range.flags & kRangeExtensible) {
    std::uint32_t extended = 0;
    if (const int code = ReadPerBit(c, &extended); code != ASN_OK) return code;
    if (extended) return ASN_ERR_INTEGER;
  }
  std::uint64_t value = 0;
  if (!(range.flags & kRangeConstrained)) {
    // The signed test comes first, so an unconstrained signed type fails before its value is read.
    if (is_signed || ReadSemiConstrained(c, 8, &value) != ASN_OK) return ASN_ERR_INTEGER;
  } else if ((range.flags & kRangeBothBounds) != kRangeBothBounds) {
    return ASN_ERR_INTEGER;
  } else if (is_signed) {
    const auto lower = static_cast<std::int64_t>(range.lower);
    const auto upper = static_cast<std::int64_t>(range.upper);
    std::int64_t v = 0;
    const int code = ReadConstrainedWholeSigned64(c, lower, upper, &v);
    if (code != ASN_OK) return MapInvalid(code, ASN_ERR_INTEGER);
    // Compared as signed numbers, before the conversion to unsigned: with bounds -5..5, the lower
    // bound seen as unsigned would be 18446744073709551611 and lie above the upper one.
    if (v < lower || v > upper) return ASN_ERR_INTEGER;
    value = static_cast<std::uint64_t>(v);
  } else {
    const int code = ReadConstrainedWhole64(c, range.lower, range.upper, &value);
    if (code != ASN_OK) return MapInvalid(code, ASN_ERR_INTEGER);
    if (value < range.lower || value > range.upper) return ASN_ERR_INTEGER;
  }
  return StoreValue64(storage, value, range.width);
}

// Walks the fragmented form of a BIT STRING (X.691 11.9.3.8): fragments of m x 16K bits, each
// behind an octet 0xC0 + m (only m = 4 may be followed by another fragment), then a final
// length determinant, an octet 0 when nothing remains. With `out` the bits are copied there
// (whole octets, then the remaining bits in the low-order bits of one more byte); without, they
// are skipped. *total receives the number of bits.
int WalkBitFragments(PerCursor& c, std::uint8_t* out, std::uint64_t* total) {
  std::uint64_t bits = 0;
  // The cursor is saved ahead of each header because the octet just read may turn out to be the
  // start of an ordinary length determinant, which has to be read again from its first bit.
  PerCursor before_header = c;
  std::uint32_t header = 0;
  if (const int code = ReadPerBits(c, 8, &header); code != ASN_OK) return code;
  while (header >= 0xC1 && header <= 0xC4) {
    // 16K bits are 2048 octets, so header 0xC2 announces 4096 octets, or 32768 bits. Fragments are
    // whole octets, which keeps bits / 8 an exact output offset.
    const std::uint32_t octets = (header - 0xC0) * 2048;
    const int code = out ? ReadPerOctets(c, octets, out + bits / 8) : SkipPerBits(c, 8ull * octets);
    if (code != ASN_OK) return code;
    bits += 8ull * octets;
    const bool more_may_follow = header == 0xC4;
    before_header = c;
    if (const int code = ReadPerBits(c, 8, &header); code != ASN_OK) return code;
    // The next header has already been read at this point, so after a fragment with m below 4 it
    // is handled below as the final length, even if it looks like another fragment header.
    if (!more_may_follow) break;
  }
  // An octet 0 is the complete final length and stays consumed. Anything else is rewound and read
  // as a length determinant, which may take two octets: 0x80 0xC8 stands for 200 bits.
  if (header != 0) {
    c = before_header;
    std::uint32_t last = 0;
    if (const int code = ReadLengthDeterminant(c, &last); code != ASN_OK) return code;
    if (out) {
      std::uint8_t* tail = out + bits / 8;
      if (const int code = ReadPerOctets(c, last / 8, tail); code != ASN_OK) return code;
      std::uint32_t rest = 0;
      if (const int code = ReadPerBits(c, last % 8, &rest); code != ASN_OK) return code;
      if (last % 8) tail[last / 8] = static_cast<std::uint8_t>(rest);
    } else if (const int code = SkipPerBits(c, last); code != ASN_OK) {
      return code;
    }
    bits += last;
  }
  *total = bits;
  return ASN_OK;
}

// Peeks through a copy of the cursor. With fewer than 8 bits left the answer is false, and the
// ordinary length read that follows then meets the end of the data itself.
bool FragmentHeaderAhead(const PerCursor& c) {
  PerCursor peek = c;
  std::uint32_t octet = 0;
  return ReadPerBits(peek, 8, &octet) == ASN_OK && octet >= 0xC0 && octet <= 0xC4;
}

// Total bits of the fragmented BIT STRING ahead; the cursor does not move.
int LookAheadFragments(const PerCursor& c, std::uint64_t* total) {
  // Walking a copy gives the total before any storage is allocated; the real cursor stays at the
  // first header for the copying walk.
  PerCursor probe = c;
  return WalkBitFragments(probe, nullptr, total);
}

// n bits as whole octets, then n mod 8 bits in the low-order bits of one more byte.
int ReadBitsAsOctets(PerCursor& c, std::uint32_t n, std::uint8_t* out) {
  // For n = 11, one whole octet goes to out[0] and the last 3 bits to the low end of out[1], not
  // to its high end as on the wire.
  if (const int code = ReadPerOctets(c, n / 8, out); code != ASN_OK) return code;
  if (n % 8 == 0) return ASN_OK;
  std::uint32_t rest = 0;
  if (const int code = ReadPerBits(c, n % 8, &rest); code != ASN_OK) return code;
  out[n / 8] = static_cast<std::uint8_t>(rest);
  return ASN_OK;
}

// The bit count of a BIT STRING by its form; every failure is ASN_ERR_BIT_STRING.
// *fragmented tells that the count came from fragments still ahead of the cursor.
int ReadBitCount(PerCursor& c, const AsnBitStringInfo& info, unsigned form, std::uint64_t* count,
                 bool* fragmented) {
  if (info.flags & kSizeExtensible) return ASN_ERR_BIT_STRING;
  // Forms 0 and 1 take their count from the type: up to 32 bits held as one integer, or more than
  // 32 held as octets. Form 2 is a variable size of at most 32 bits, held as a count and an
  // integer; form 3 is a count followed by octets, in place or in a block.
  switch (form) {
    case 0:
      if (info.upper > 32) return ASN_ERR_BIT_STRING;
      *count = info.upper;
      return ASN_OK;
    case 1:
      if (info.upper <= 32) return ASN_ERR_BIT_STRING;
      if (info.upper < 65536) {
        *count = info.upper;
        return ASN_OK;
      }
      if (LookAheadFragments(c, count) != ASN_OK || *count != info.lower) return ASN_ERR_BIT_STRING;
      return ASN_OK;
    default:
      break;
  }
  if (form == 2 && info.upper > 32) return ASN_ERR_BIT_STRING;
  std::uint32_t n = 0;
  int code = ASN_OK;
  // A size bounded below 65536 is sent as an offset from the lower bound. Without such a bound the
  // general length applies, and just that branch has to look for fragments.
  if (form == 2 || ((info.flags & kSizeUpperBound) && info.upper < 65536)) {
    code = ReadConstrainedLength(c, info.lower, info.upper, &n);
    *count = n;
  } else if (FragmentHeaderAhead(c)) {
    code = LookAheadFragments(c, count);
    *fragmented = true;
  } else {
    code = ReadLengthDeterminant(c, &n);
    *count = n;
  }
  // The limit of UINT32_MAX matters for a fragmented total, which is summed in 64 bits but later
  // stored as a 32-bit count.
  if (code != ASN_OK || *count < info.lower || *count > UINT32_MAX) return ASN_ERR_BIT_STRING;
  if ((info.flags & kSizeUpperBound) && *count > info.upper) return ASN_ERR_BIT_STRING;
  return ASN_OK;
}

// The length phase shared by OCTET STRING and the character strings.
int ReadStringLength(PerCursor& c, const AsnStringInfo& info, std::uint32_t* length) {
  // The refusal comes before any bit is read, so an extensible string fails even when its size
  // would lie within the root.
  if (info.flags & kSizeExtensible) return ASN_ERR_EXTENSIBLE_SIZE;
  int code = ASN_OK;
  // Nothing is read for a fixed size; the length comes from the type alone.
  if (FixedSize(info)) {
    if (info.upper >= 65536) return ASN_ERR_STRING_LENGTH;
    *length = info.upper;
  } else if ((info.flags & kSizeUpperBound) && info.upper < 65536) {
    code = ReadConstrainedLength(c, info.lower, info.upper, length);
  } else {
    code = ReadLengthDeterminant(c, length);  // the fragmented form is refused
  }
  if (code != ASN_OK || *length < info.lower) return ASN_ERR_STRING_LENGTH;
  // The length field can overshoot the bound: SIZE (1..5) takes 3 bits, enough for lengths up to
  // 8, so 6 to 8 must be refused before storage is sized from them.
  if ((info.flags & kSizeUpperBound) && *length > info.upper) return ASN_ERR_STRING_LENGTH;
  return ASN_OK;
}

using ReadBytesFn = int (*)(PerCursor&, std::uint32_t, std::uint8_t*);

// OCTET STRING and the character strings differ just in `read`, which turns `length` units into as
// many bytes. The length is settled and checked first, because both the stored count and the space
// for the data depend on it.
int DecodeString(DecodeContext* ctx, void* storage, std::uint16_t type, ReadBytesFn read) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const AsnStringInfo& info = ctx->module->strings[Descriptor(ctx, type).usSubIndex];
  std::uint32_t length = 0;
  if (const int code = ReadStringLength(ctx->cursor, info, &length); code != ASN_OK) return code;
  auto* s = static_cast<std::uint8_t*>(storage);
  if (FixedSize(info)) {
    // A string fixed at size 0 still has a byte of storage, which is cleared here because no data
    // will be written to it.
    if (length == 0) {
      *s = 0;
      return ASN_OK;
    }
    return read(ctx->cursor, length, s);
  }
  // The length is stored before the data is placed, so an empty string has its count of 0 even
  // when PlaceData yields no data pointer and the function returns early.
  StoreValue(s, length, info.width);
  std::uint8_t* data = nullptr;
  const int code = PlaceData(ctx, s + info.data_offset, InPlace(ctx, info), length, 0, &data);
  if (code != ASN_OK || !data) return code;
  return read(ctx->cursor, length, data);
}

}  // namespace

int DecodePerBoolean(DecodeContext* ctx, void* storage, std::uint16_t) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  std::uint32_t bit = 0;
  // Any read failure, including the end of the data, is reported as the BOOLEAN code.
  if (ReadPerBit(ctx->cursor, &bit) != ASN_OK) return ASN_ERR_BOOLEAN;
  return StoreValue(storage, bit, 1);
}

int DecodePerNull(DecodeContext* ctx, void* storage, std::uint16_t type) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  // NULL takes no bits from the input; its storage is just zeroed, with the width taken from the
  // low byte of ulSize.
  return StoreValue(storage, 0, Descriptor(ctx, type).ulSize & 0xFF);
}

int DecodePerInteger(DecodeContext* ctx, void* storage, std::uint16_t type) {
  // The flag selects both the range table and the reader, so usSubIndex must be an index into
  // signed_ranges here and into unsigned_ranges for the unsigned decoder.
  return DecodeInteger32(ctx, storage, type, true);
}

int DecodePerUnsignedInteger(DecodeContext* ctx, void* storage, std::uint16_t type) {
  return DecodeInteger32(ctx, storage, type, false);
}

int DecodePerInteger64(DecodeContext* ctx, void* storage, std::uint16_t type) {
  return DecodeInteger64(ctx, storage, type, true);
}

int DecodePerUnsignedInteger64(DecodeContext* ctx, void* storage, std::uint16_t type) {
  return DecodeInteger64(ctx, storage, type, false);
}

int DecodePerEnumerated(DecodeContext* ctx, void* storage, std::uint16_t type) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const AsnEnumInfo& info = ctx->module->enums[Descriptor(ctx, type).usSubIndex];
  PerCursor& c = ctx->cursor;
  std::uint32_t extended = 0;
  // A type that is not extensible has no extension bit; `extended` then stays 0 and the root form
  // is read.
  if (info.extensible && ReadPerBit(c, &extended) != ASN_OK) return ASN_ERR_ENUMERATED;
  std::uint32_t index = 0;
  if (extended) {
    // Additions are numbered from 0 after the root: with root_count 2, a small number 0 is stored
    // as index 2.
    if (ReadNormallySmallNumber(c, &index) != ASN_OK) return ASN_ERR_ENUMERATED;
    index += info.root_count;  // kept even beyond the values the tables know
  } else if (info.root_count == 0 ||
             ReadConstrainedWhole(c, 0, info.root_count - 1u, &index) != ASN_OK ||
             index >= info.root_count) {
    return ASN_ERR_ENUMERATED;
  }
  return StoreValue(storage, index, info.width);
}

int DecodePerBitString(DecodeContext* ctx, void* storage, std::uint16_t type) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const AsnBitStringInfo& info = ctx->module->bit_strings[Descriptor(ctx, type).usSubIndex];
  // The form is a two-bit field of the flags and decides the storage layout as well as how the
  // count is obtained.
  const unsigned form = (info.flags >> kBitFormShift) & 3;
  PerCursor& c = ctx->cursor;
  std::uint64_t count = 0;
  bool fragmented = false;
  if (const int code = ReadBitCount(c, info, form, &count, &fragmented); code != ASN_OK) {
    return code;
  }
  auto* s = static_cast<std::uint8_t*>(storage);
  if (form == 0) {
    std::uint32_t value = 0;
    if (const int code = ReadPerBits(c, info.upper, &value); code != ASN_OK) return code;
    // A count of 0 still stores one zero byte, as a width of 0 would leave the member unset.
    return StoreValue(s, value, count == 0 ? 1 : ValueBytes(info.upper));
  }
  if (count >= 65536 && form != 3) return ASN_ERR_INVALID;
  const auto n = static_cast<std::uint32_t>(count);
  // Form 1 stores no count: the size is fixed by the type, so the octets start at the beginning of
  // the storage.
  if (form == 1) return ReadBitsAsOctets(c, n, s);
  StoreValue(s, n, info.width);
  if (form == 2) {
    std::uint32_t value = 0;
    if (const int code = ReadPerBits(c, n, &value); code != ASN_OK) return code;
    // The width follows the upper bound, not n, so the integer occupies the same bytes for every
    // length; the bits 10110 are stored as 22.
    return StoreValue(s + info.data_offset, value, ValueBytes(info.upper));
  }
  std::uint8_t* data = nullptr;
  // Rounded up to whole bytes: 11 bits need 2.
  const int code =
      PlaceData(ctx, s + info.data_offset, InPlace(ctx, info), (count + 7) / 8, 0, &data);
  if (code != ASN_OK || !data) return code;
  // The cursor still stands before the first fragment header, so this walk meets the same
  // fragments that gave the count, and the block sized from that count holds what is copied.
  if (fragmented) {
    std::uint64_t copied = 0;
    return WalkBitFragments(c, data, &copied);
  }
  return ReadBitsAsOctets(c, n, data);
}

int DecodePerOctetString(DecodeContext* ctx, void* storage, std::uint16_t type) {
  return DecodeString(ctx, storage, type, ReadPerOctets);
}

int DecodePerCharString(DecodeContext* ctx, void* storage, std::uint16_t type) {
  // The length counts characters, and PlaceData is asked for exactly that many bytes, so a reader
  // of the result must use the stored or fixed length and not expect a terminating zero.
  return DecodeString(ctx, storage, type, ReadPerChars7);
}

}  // namespace sigunpack
