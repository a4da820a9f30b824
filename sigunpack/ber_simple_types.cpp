// Identifiers, lengths and the primitive types of the BER engine (X.690 8.1 to 8.8): every read
// bounded by the input and the enclosing encoding, every value checked against its storage.
#include <cstring>
#include <vector>

#include "sigunpack/asn_layout.h"
#include "sigunpack/ber_decoder.h"
#include "sigunpack/per_bit_reader.h"
#include "sigunpack/per_decoder.h"

namespace sigunpack {
namespace {

constexpr std::uint8_t kTagNumberMask = 0x1F;  // X.690 8.1.2.4: 31 announces more octets
constexpr std::uint8_t kConstructed = 0x20;
constexpr std::uint8_t kUniversalBitString = 3;
constexpr std::uint8_t kUniversalOctetString = 4;
constexpr std::uint8_t kLongLength = 0x80;
constexpr unsigned kMaxLengthOctets = 4;

// Are `count` more octets readable at the position? 64 past the input, 78 past the
// enclosing encoding.
int Need(const BerDecodeContext* ctx, std::uint32_t count) {
  if (count > ctx->input_length - ctx->position) return ASN_ERR_END_OF_DATA;
  if (count > ctx->limit - ctx->position) return ASN_ERR_BER_OVERRUN;
  return ASN_OK;
}

// Reads the header and hands out the content, leaving the position after it.
int TakeContent(BerDecodeContext* ctx, const std::uint8_t** content, std::uint32_t* length) {
  if (const int code = ReadBerHeader(ctx, length); code != ASN_OK) return code;
  *content = ctx->input + ctx->position;
  ctx->position += *length;
  return ASN_OK;
}

// A two's-complement INTEGER or ENUMERATED content of 1 to 5 octets (a 32-bit unsigned value
// takes 5 when its top bit is set).
bool ReadSignedContent(const std::uint8_t* content, std::uint32_t length, std::int64_t* value) {
  if (length == 0 || length > 5) return false;
  std::int64_t v = static_cast<std::int8_t>(content[0]);
  for (std::uint32_t i = 1; i < length; ++i) v = v * 256 + content[i];
  *value = v;
  return true;
}

// The segments of a constructed string (X.690 8.6.4 and 8.7.3), joined into `joined`: each a
// primitive `segment` of the universal class. A BIT STRING keeps one unused-bits octet in front,
// that of the last segment; the segments before it must have none. Segments that are
// themselves constructed are refused.
int JoinSegments(BerDecodeContext* ctx, std::uint8_t segment, std::vector<std::uint8_t>& joined) {
  std::uint32_t length = 0;
  if (const int code = ReadBerHeader(ctx, &length); code != ASN_OK) return code;
  const std::uint32_t outer_limit = ctx->limit;
  const std::uint32_t end = ctx->position + length;
  ctx->limit = end;
  const bool bits = segment == kUniversalBitString;
  if (bits) joined.push_back(0);
  int code = ASN_OK;
  while (code == ASN_OK && ctx->position < end) {
    std::uint8_t identifier = 0;
    const std::uint8_t* content = nullptr;
    std::uint32_t octets = 0;
    code = PeekBerIdentifier(ctx, &identifier);
    if (code == ASN_OK && identifier != segment) code = ASN_ERR_BER_IDENTIFIER;
    if (code == ASN_OK) code = TakeContent(ctx, &content, &octets);
    if (code != ASN_OK) break;
    if (bits && (octets == 0 || joined[0] != 0)) code = ASN_ERR_BIT_STRING;
    if (code != ASN_OK) break;
    if (bits) {
      joined[0] = content[0];
      ++content;
      --octets;
    }
    joined.insert(joined.end(), content, content + octets);
  }
  ctx->limit = outer_limit;
  return code;
}

// The content of an OCTET STRING or BIT STRING in either form: the primitive form's content in
// place, the constructed form's segments joined in `joined`.
int TakeStringContent(BerDecodeContext* ctx, std::uint8_t segment,
                      std::vector<std::uint8_t>& joined, const std::uint8_t** content,
                      std::uint32_t* length) {
  std::uint8_t identifier = 0;
  if (const int code = PeekBerIdentifier(ctx, &identifier); code != ASN_OK) return code;
  if (!(identifier & kConstructed)) return TakeContent(ctx, content, length);
  if (const int code = JoinSegments(ctx, segment, joined); code != ASN_OK) return code;
  joined.reserve(1);  // a valid address even for no octets
  *content = joined.data();
  *length = static_cast<std::uint32_t>(joined.size());
  return ASN_OK;
}

}  // namespace

int PeekBerIdentifier(const BerDecodeContext* ctx, std::uint8_t* identifier) {
  if (const int code = Need(ctx, 1); code != ASN_OK) return code;
  const std::uint8_t octet = ctx->input[ctx->position];
  if ((octet & kTagNumberMask) == kTagNumberMask) return ASN_ERR_BER_TAG_NUMBER;
  *identifier = octet;
  return ASN_OK;
}

int ReadBerLength(BerDecodeContext* ctx, std::uint32_t* length) {
  if (const int code = Need(ctx, 1); code != ASN_OK) return code;
  const std::uint8_t first = ctx->input[ctx->position++];
  std::uint32_t value = first;
  if (first == kLongLength) return ASN_ERR_BER_INDEFINITE_LENGTH;
  if (first & kLongLength) {
    const unsigned octets = first & 0x7F;
    if (octets > kMaxLengthOctets) return ASN_ERR_BER_LONG_LENGTH;
    if (const int code = Need(ctx, octets); code != ASN_OK) return code;
    value = 0;
    for (unsigned i = 0; i < octets; ++i) value = value << 8 | ctx->input[ctx->position++];
  }
  if (const int code = Need(ctx, value); code != ASN_OK) return code;
  *length = value;
  return ASN_OK;
}

int ReadBerHeader(BerDecodeContext* ctx, std::uint32_t* length) {
  std::uint8_t identifier = 0;
  if (const int code = PeekBerIdentifier(ctx, &identifier); code != ASN_OK) return code;
  ++ctx->position;
  return ReadBerLength(ctx, length);
}

int SkipBerElement(BerDecodeContext* ctx) {
  std::uint32_t length = 0;
  if (const int code = ReadBerHeader(ctx, &length); code != ASN_OK) return code;
  ctx->position += length;
  return ASN_OK;
}

std::uint8_t UniversalTag(std::uint8_t kind) {
  switch (kind) {
    case kAsnBoolean:
      return 1;
    case kAsnInteger:
    case kAsnUnsignedInteger:
      return 2;
    case kAsnOctetString:
      return 4;
    case kAsnEnumerated:
      return 10;
    case kAsnNull:
      return 5;
    case kAsnBitString:
      return 3;
    case kAsnUnused:
      return 22;
    case kAsnSequence:
    case kAsnSequenceOf:
      return 16;
    case 13:  // SET and SET OF, which no BER table of this library holds
    case 14:
      return 17;
    default:
      return 0;
  }
}

int DecodeBerBoolean(BerDecodeContext* ctx, void* destination) {
  const std::uint8_t* content = nullptr;
  std::uint32_t length = 0;
  if (const int code = TakeContent(ctx, &content, &length); code != ASN_OK) return code;
  if (length != 1) return ASN_ERR_BOOLEAN;
  return StoreValue(destination, content[0] != 0 ? 1 : 0, 1);
}

int DecodeBerNull(BerDecodeContext* ctx) { return SkipBerElement(ctx); }

int DecodeBerInteger(BerDecodeContext* ctx, void* destination, const AsnBerElement& type) {
  const AsnIntRange& range = type.ucKind == kAsnInteger
                                 ? ctx->module->signed_ranges[type.usSubIndex]
                                 : ctx->module->unsigned_ranges[type.usSubIndex];
  const std::uint8_t* content = nullptr;
  std::uint32_t length = 0;
  if (const int code = TakeContent(ctx, &content, &length); code != ASN_OK) return code;
  std::int64_t value = 0;
  if (!ReadSignedContent(content, length, &value)) return ASN_ERR_INTEGER;
  if (value < range.lower || value > range.upper) return ASN_ERR_INTEGER;
  return StoreValue(destination, static_cast<std::uint32_t>(value), range.width);
}

int DecodeBerEnumerated(BerDecodeContext* ctx, void* destination, const AsnBerElement& type) {
  const AsnEnumInfo& info = ctx->module->enums[type.usSubIndex];
  const std::uint8_t* content = nullptr;
  std::uint32_t length = 0;
  if (const int code = TakeContent(ctx, &content, &length); code != ASN_OK) return code;
  std::int64_t value = 0;
  if (!ReadSignedContent(content, length, &value)) return ASN_ERR_ENUMERATED;
  // An extensible type may meet values of a later version; they stay as received.
  const std::int64_t known = std::int64_t{info.root_count} + info.extension_count;
  if (value < 0 || value > UINT32_MAX || (!info.extensible && value >= known)) {
    return ASN_ERR_ENUMERATED;
  }
  return StoreValue(destination, static_cast<std::uint32_t>(value), info.width);
}

int DecodeBerOctetString(BerDecodeContext* ctx, void* destination, const AsnBerElement& type) {
  const AsnStringInfo& info = ctx->module->strings[type.usSubIndex];
  auto* s = static_cast<std::uint8_t*>(destination);
  std::vector<std::uint8_t> joined;
  const std::uint8_t* content = nullptr;
  std::uint32_t length = 0;
  const int taken = TakeStringContent(ctx, kUniversalOctetString, joined, &content, &length);
  if (taken != ASN_OK) return taken;
  const bool sized = info.flags & kSizeConstrained;
  if (length < info.lower || length > info.upper) return ASN_ERR_STRING_LENGTH;
  if ((info.flags & kSizeUpperBound) && info.lower == info.upper) {  // fixed size: the octets alone
    std::memcpy(s, content, length);
    return ASN_OK;
  }
  StoreValue(s, length, 4);
  std::uint8_t* data = s + info.data_offset;
  if (!sized) {  // no bound: the octets in a block of their own
    if (length == 0) return ASN_OK;
    data = static_cast<std::uint8_t*>(AllocDecodeBlock(ctx->chain, length, 0));
    if (!data) return ASN_ERR_NO_MEMORY;
    StorePointer(s + info.data_offset, data);
  }
  std::memcpy(data, content, length);
  return ASN_OK;
}

int DecodeBerBitString(BerDecodeContext* ctx, void* destination, const AsnBerElement& type) {
  const AsnBitStringInfo& info = ctx->module->bit_strings[type.usSubIndex];
  auto* s = static_cast<std::uint8_t*>(destination);
  std::vector<std::uint8_t> joined;
  const std::uint8_t* content = nullptr;
  std::uint32_t length = 0;
  const int taken = TakeStringContent(ctx, kUniversalBitString, joined, &content, &length);
  if (taken != ASN_OK) return taken;
  // X.690 8.6.2: the unused-bits octet, 0 to 7, and 0 when no bits follow.
  if (length == 0) return ASN_ERR_BIT_STRING;
  const std::uint32_t unused = content[0];
  const std::uint32_t octets = length - 1;
  if (unused > 7 || (octets == 0 && unused != 0)) return ASN_ERR_BIT_STRING;
  // Only the count-and-value form is laid out for BER types (every LCS bit string has it).
  const std::uint32_t form = info.flags >> kBitFormShift & 3;
  if (form != 2 || info.upper > 32 || octets > 4) return ASN_ERR_BIT_STRING;
  const std::uint32_t bits = 8 * octets - unused;
  if (bits < info.lower || bits > info.upper) return ASN_ERR_BIT_STRING;
  std::uint64_t value = 0;
  for (std::uint32_t i = 1; i <= octets; ++i) value = value << 8 | content[i];
  StoreValue(s, bits, 4);
  return StoreValue(s + info.data_offset, static_cast<std::uint32_t>(value >> unused),
                    ValueBytes(info.upper));
}

}  // namespace sigunpack
