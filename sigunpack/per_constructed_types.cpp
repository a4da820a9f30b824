// SEQUENCE, SEQUENCE OF, CHOICE and open types with every extension rule (X.691 clauses 19 to
// 23 and 11.2, unaligned variant), the kind dispatch and the PDU driver.
#include <cstddef>
#include <cstring>
#include <vector>

#include "sigunpack/per_decoder.h"
#include "sigunpack/per_result_codes.h"

namespace sigunpack {
namespace {

// Stored as the ordinal of a CHOICE whose alternative the tables do not hold; 255 still fits an
// ordinal one byte wide.
constexpr std::uint32_t kUnknownAlternative = 255;

// A UINT32 holding a one-bit field and then a 31-bit field: does the one-bit field land in the
// least significant bit? The presence flags follow the host's bit-field order, so that they
// coincide with the OP_ bit fields of the decoded structures.
struct BitDetect {
  std::uint32_t first : 1;
  std::uint32_t rest : 31;
};

// Sets the one-bit field alone and looks at the whole word: the value 1 means that bit fields are
// laid out from the least significant bit.
bool BitFieldsFromLsb() {
  BitDetect probe{};
  probe.first = 1;
  probe.rest = 0;
  std::uint32_t word = 0;
  std::memcpy(&word, &probe, sizeof word);
  return word == 1;
}

}  // namespace

// Flag j lies in 32-bit word j / 32, at bit j % 32 counted from the end the host starts with. Flag
// 33 is in the second word, as 0x00000002 or 0x40000000. The bit is only ever added, so the words
// must have been cleared before the first call.
void SetPresenceFlag(std::uint8_t* words, unsigned j) {
  static const bool from_lsb = BitFieldsFromLsb();
  std::uint8_t* at = words + 4 * (j / 32);
  std::uint32_t word = 0;
  std::memcpy(&word, at, 4);
  word |= from_lsb ? 1u << (j % 32) : 0x80000000u >> (j % 32);
  std::memcpy(at, &word, 4);
}

namespace {

// The index is not checked; callers must pass one below type_count.
const AsnTypeDescriptor& Descriptor(const DecodeContext* ctx, std::uint32_t type) {
  return ctx->module->types[type];
}

// A type's members are the table entries directly after its own, up to the next entry with role
// kRoleType or the end of the table. The bound is tested first, so the lookup stays inside the
// table.
bool EndsMembers(const DecodeContext* ctx, std::uint32_t index) {
  return index >= ctx->module->type_count || Descriptor(ctx, index).ucRole == kRoleType;
}

// A member that is not self-contained only refers to the type that describes its value; that
// type's index is returned. Type entries and self-contained members stand for themselves.
std::uint32_t EffectiveType(const DecodeContext* ctx, std::uint32_t type) {
  const AsnTypeDescriptor& d = Descriptor(ctx, type);
  return !d.ucSelfContained && d.ucRole != kRoleType ? d.usSubIndex : type;
}

// The length of an open type (X.691 11.2 with 11.9.3.5 to 11.9.3.7); the fragmented form is
// ASN_ERR_FRAGMENTED.
int ReadOpenTypeLength(PerCursor& c, std::uint32_t* octets) {
  // Reads the same forms as ReadLengthDeterminant, but reports the fragmented one with a code of
  // its own, so it cannot be replaced by that function without changing results.
  std::uint32_t bit = 0;
  if (const int code = ReadPerBit(c, &bit); code != ASN_OK) return code;
  *octets = 0;
  if (bit == 0) return ReadPerBits(c, 7, octets);
  if (const int code = ReadPerBit(c, &bit); code != ASN_OK) return code;
  if (bit == 1) return ASN_ERR_FRAGMENTED;
  return ReadPerBits(c, 14, octets);
}

// Passes over an open type whose contents the tables do not know.
int SkipOpenType(PerCursor& c) {
  std::uint32_t octets = 0;
  if (const int code = ReadOpenTypeLength(c, &octets); code != ASN_OK) return code;
  return SkipPerBits(c, 8ull * octets);
}

// The storage that a pruned member's value is decoded into and dropped, one per nesting depth
// of pruned members, kept by the thread and reused by every decode on it: no decode takes a
// block of the pruned type's size (1,488,600 bytes for the largest of the tables). Nothing reads
// the storage, so it is not cleared between uses.
class DiscardScratch {
 public:
  // The depth is raised before Storage uses it, so a pruned member nested in another pruned value
  // gets the next level and does not overwrite the block still in use outside. The object must
  // therefore live until the value is decoded.
  explicit DiscardScratch(DecodeContext* ctx) : ctx_(ctx) { ++ctx_->discard_depth; }
  ~DiscardScratch() { --ctx_->discard_depth; }
  DiscardScratch(const DiscardScratch&) = delete;
  DiscardScratch& operator=(const DiscardScratch&) = delete;

  void* Storage(std::size_t size) {
    thread_local std::vector<std::vector<std::max_align_t>> levels;
    // Growing the outer vector moves the inner ones but not their heap blocks, so pointers handed
    // out at shallower levels stay valid.
    if (levels.size() < ctx_->discard_depth) levels.resize(ctx_->discard_depth);
    auto& level = levels[ctx_->discard_depth - 1];
    // Rounded up to whole units, which also gives the block the strictest fundamental alignment:
    // with 16-byte units, 40 bytes take three.
    const std::size_t units = (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    if (level.size() < units) level.resize(units);
    return level.data();
  }

 private:
  DecodeContext* ctx_;
};

int DecodeValue(DecodeContext* ctx, void* target, std::uint32_t member, bool open) {
  const auto index = static_cast<std::uint16_t>(member);
  return open ? DecodePerOpenType(ctx, target, index) : DecodePerType(ctx, target, index);
}

// A member that is present: decoded in its slot, or in a block of its own in the dynamic form.
int DecodeMemberValue(DecodeContext* ctx, std::uint8_t* s, std::uint32_t member, bool open) {
  const AsnTypeDescriptor& d = Descriptor(ctx, member);
  void* target = s + d.ulOffset;
  // A pruned value must still be decoded, because outside an open type only decoding it shows
  // where the next member starts. The case is tested before the by-pointer one, as both depend on
  // the same field.
  if (d.ucByPointer == kDiscardValue) {
    DiscardScratch scratch(ctx);
    return DecodeValue(ctx, scratch.Storage(Descriptor(ctx, d.usSubIndex).ulSize), member, open);
  }
  // In the static form the value lies inside the parent even when the member is marked by-pointer.
  if (!ctx->static_form && d.ucByPointer) {
    // The block joins the decode's chain at once, so a failure further down needs no cleanup here.
    void* block = AllocDecodeBlock(ctx->chain, d.ulSize, 1);
    if (!block) return ASN_ERR_NO_MEMORY;
    StorePointer(target, block);
    target = block;
  }
  return DecodeValue(ctx, target, member, open);
}

// The kind comes from the type the member refers to, but the offset, size and default index come
// from the member itself. Kinds other than integers and enumerations have no default table, and
// their storage is left untouched.
void StoreDefault(DecodeContext* ctx, std::uint8_t* s, std::uint32_t member) {
  const AsnTypeDescriptor& d = Descriptor(ctx, member);
  const std::uint8_t kind = Descriptor(ctx, EffectiveType(ctx, member)).ucKind;
  const AsnDefaultValue* defaults = nullptr;
  if (kind == kAsnInteger || kind == kAsnUnsignedInteger) defaults = ctx->module->integer_defaults;
  if (kind == kAsnEnumerated) defaults = ctx->module->enum_defaults;
  if (!defaults) return;
  StoreValue(s + d.ulOffset, static_cast<std::uint32_t>(defaults[d.usDefaultIndex].value),
             d.ulSize & 0xFF);
}

// The extension bitmap: its length, then its bits, which are passed over and read later
// through `bitmap`.
int ReadExtensionBitmap(PerCursor& c, PerSavedPosition* bitmap, std::uint32_t* length) {
  const int code = ReadNormallySmallLength(c, length);
  // A length that cannot be read as valid becomes an extension error, while running out of input
  // keeps its own code.
  if (code != ASN_OK) return code == ASN_ERR_INVALID ? ASN_ERR_EXTENSION : code;
  *bitmap = SavePosition(c);
  // Leaves the cursor at the first addition's value, while the saved position stays at the first
  // bitmap bit.
  return SkipPerBits(c, *length);
}

// Drops the additions that the tables do not know: bitmap bits `known` to `length` - 1, with
// `bitmap` standing at bit `known`.
int SkipUnknownAdditions(PerCursor& c, PerSavedPosition bitmap, std::uint32_t known,
                         std::uint32_t length) {
  // With 2 known additions and a length of 5, bits 2, 3 and 4 are examined, and one open type is
  // passed over for each bit set. The position is a copy, so the caller's does not move.
  for (std::uint32_t i = known; i < length; ++i) {
    std::uint32_t present = 0;
    if (ReadSavedBit(c, bitmap, &present) != ASN_OK) return ASN_ERR_EXTENSION;
    if (present && SkipOpenType(c) != ASN_OK) return ASN_ERR_EXTENSION;
  }
  return ASN_OK;
}

// State of one pass over a SEQUENCE's members. The two saved positions trail the main cursor: one
// steps through the presence bits of optional members, the other through the extension bitmap,
// while the cursor itself moves over the values.
struct SequenceWalk {
  std::uint8_t* storage;
  PerSavedPosition preamble;
  bool extended = false;
  PerSavedPosition bitmap{};
  std::uint32_t bitmap_length = 0;
  unsigned flag = 0;       // presence index j
  unsigned additions = 0;  // additions met so far
};

int DecodeSequenceMember(DecodeContext* ctx, SequenceWalk& walk, std::uint32_t member) {
  PerCursor& c = ctx->cursor;
  std::uint32_t present = 0;
  switch (Descriptor(ctx, member).ucRole) {
    case kRoleMandatory:
      // Decoded straight at its offset: the by-pointer and pruned forms are handled only for
      // members that may be absent.
      return DecodePerType(ctx, walk.storage + Descriptor(ctx, member).ulOffset,
                           static_cast<std::uint16_t>(member));
    case kRoleOptional:
    case kRoleDefault: {
      if (const int code = ReadSavedBit(c, walk.preamble, &present); code != ASN_OK) return code;
      // The number is taken whether or not the member is present, so flags keep their places: if
      // the first optional member is absent and the second present, flag 1 is set.
      const unsigned flag = walk.flag++;
      if (!present) {
        // The presence flag stays clear for a default, so a reader of the structure can tell a
        // filled-in value from a received one.
        if (Descriptor(ctx, member).ucRole == kRoleDefault) StoreDefault(ctx, walk.storage, member);
        return ASN_OK;
      }
      SetPresenceFlag(walk.storage, flag);
      return DecodeMemberValue(ctx, walk.storage, member, false);
    }
    case kRoleMarker:
      // The bitmap follows the root values, so the table must list the marker after the root
      // members and before the additions. Without the extension bit there is no bitmap to read.
      if (!walk.extended) return ASN_OK;
      return ReadExtensionBitmap(c, &walk.bitmap, &walk.bitmap_length);
    case kRoleExtensionAddition: {
      // Both counters advance before any test, because flag numbers follow the table and not what
      // the sender included.
      const unsigned flag = walk.flag++;
      const unsigned i = walk.additions++;
      // A bitmap shorter than the table comes from a sender that knows fewer additions; the rest
      // count as absent.
      if (!walk.extended || i >= walk.bitmap_length) return ASN_OK;
      if (ReadSavedBit(c, walk.bitmap, &present) != ASN_OK) return ASN_ERR_EXTENSION;
      if (!present) return ASN_OK;
      SetPresenceFlag(walk.storage, flag);
      // Additions are encoded as open types, and every failure inside one is reported as an
      // extension error.
      return DecodeMemberValue(ctx, walk.storage, member, true) == ASN_OK ? ASN_OK
                                                                          : ASN_ERR_EXTENSION;
    }
    default:
      return ASN_OK;
  }
}

}  // namespace

// Copies the pointer's bytes, so the slot may lie at any address; it must have room for a full
// host pointer.
void StorePointer(void* slot, const void* pointer) { std::memcpy(slot, &pointer, sizeof pointer); }

// Chooses where a value's data goes: in the slot itself, or in a chained block whose address is
// stored in the slot. Zero bytes outside the slot store a null pointer and still return ASN_OK, so
// callers must test the data pointer as well as the code.
int PlaceData(DecodeContext* ctx, void* slot, bool in_place, std::uint64_t bytes, int align,
              std::uint8_t** data) {
  if (in_place) {
    *data = static_cast<std::uint8_t*>(slot);
    return ASN_OK;
  }
  *data = nullptr;
  if (bytes > 0) {
    *data = static_cast<std::uint8_t*>(AllocDecodeBlock(ctx->chain, bytes, align));
    if (!*data) return ASN_ERR_NO_MEMORY;
  }
  StorePointer(slot, *data);
  return ASN_OK;
}

// The encoding is read in the order extension bit, presence bits, root values, then bitmap and
// additions. The table's member order drives the walk, so reordering entries changes what is
// decoded.
int DecodePerSequence(DecodeContext* ctx, void* storage, std::uint16_t type) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const AsnSequenceInfo& info = ctx->module->sequences[Descriptor(ctx, type).usSubIndex];
  PerCursor& c = ctx->cursor;
  SequenceWalk walk{static_cast<std::uint8_t*>(storage), {}};
  const unsigned flagged = info.optional_count + info.addition_count;
  // The structure starts with its presence words, which are cleared here because SetPresenceFlag
  // only adds bits. Optional members and additions share them: 33 flags take two words, or 8
  // bytes.
  std::memset(walk.storage, 0, 4 * ((flagged + 31) / 32));
  std::uint32_t extended = 0;
  if (info.extensible) {
    if (const int code = ReadPerBit(c, &extended); code != ASN_OK) return code;
  }
  walk.extended = extended != 0;
  walk.preamble = SavePosition(c);
  // The presence bits stand together ahead of the values, so the cursor passes them and the
  // members read them later through walk.preamble.
  if (const int code = SkipPerBits(c, info.optional_count); code != ASN_OK) return code;

  std::uint32_t first = type + 1u;
  // A type with no members, or with a marker alone, counts as empty. It is given one zero byte of
  // storage, and any additions received are dropped, since the table knows none.
  const bool empty = EndsMembers(ctx, first) ||
                     (Descriptor(ctx, first).ucRole == kRoleMarker && EndsMembers(ctx, first + 1));
  if (empty) {
    *walk.storage = 0;
    if (!walk.extended) return ASN_OK;
    if (const int code = ReadExtensionBitmap(c, &walk.bitmap, &walk.bitmap_length); code) {
      return code;
    }
    return SkipUnknownAdditions(c, walk.bitmap, 0, walk.bitmap_length);
  }
  for (std::uint32_t member = first; !EndsMembers(ctx, member); ++member) {
    if (const int code = DecodeSequenceMember(ctx, walk, member); code != ASN_OK) return code;
  }
  // Each known addition has used one bitmap bit, so walk.bitmap now stands at the first unknown
  // one. With 3 known and a bitmap of 5, bits 3 and 4 remain.
  if (walk.extended && walk.bitmap_length > walk.additions) {
    return SkipUnknownAdditions(c, walk.bitmap, walk.additions, walk.bitmap_length);
  }
  return ASN_OK;
}

namespace {

// Finds the element count by the width of the count field: width 0 means a fixed count that takes
// no bits, width 4 one that is read. A read that fails, even at the end of input, is reported as
// ASN_ERR_SEQUENCE_OF_COUNT.
int ReadSequenceOfCount(PerCursor& c, const AsnSizeInfo& info, std::uint32_t* count) {
  const bool constrained = info.flags & kSizeConstrained;
  if (info.count_width == 0) {
    if (info.lower != info.upper || info.upper >= 65536) return ASN_ERR_SEQUENCE_OF_COUNT;
    *count = info.upper;
    return ASN_OK;
  }
  if (info.count_width != 4) return ASN_ERR_SEQUENCE_OF_COUNT;
  int code = ASN_OK;
  if (constrained && (info.flags & kSizeUpperBound)) {
    // Below 65536 the count is a field just wide enough for the range: for 1 to 8 it takes three
    // bits, and 010 means 3. A larger bound uses the general length form, so the count is checked
    // against the bound afterwards.
    code = info.upper < 65536 ? ReadConstrainedLength(c, info.lower, info.upper, count)
                              : ReadLengthDeterminant(c, count);
    if (code == ASN_OK && *count > info.upper) return ASN_ERR_SEQUENCE_OF_COUNT;
  } else if (constrained) {
    code = ReadLengthDeterminant(c, count);
  } else {
    if (info.flags & kSizeUnconstrainedRefused) return ASN_ERR_SEQUENCE_OF_COUNT;
    code = ReadLengthDeterminant(c, count);
    if (code == ASN_OK && *count > kNoUpperBound) return ASN_ERR_SEQUENCE_OF_COUNT;
  }
  return code == ASN_OK ? ASN_OK : ASN_ERR_SEQUENCE_OF_COUNT;
}

}  // namespace

// A list with a count field starts with four bytes of count and has its elements, or the pointer
// to them, at ulOffset; a fixed-count list starts with them directly.
int DecodePerSequenceOf(DecodeContext* ctx, void* storage, std::uint16_t type) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const AsnTypeDescriptor& definition = Descriptor(ctx, type);
  const AsnSizeInfo& info = ctx->module->sequence_ofs[definition.usSubIndex];
  auto* s = static_cast<std::uint8_t*>(storage);
  if (info.flags & kSizeExtensible) return ASN_ERR_EXTENSIBLE_SIZE;
  // A one-byte count field is accepted only for a list that must be empty; it reads no bits and
  // stores a zero.
  if (info.count_width == 1) {
    if (!(info.flags & kSizeConstrained) || info.lower != 0 || info.upper != 0) {
      return ASN_ERR_SEQUENCE_OF_COUNT;
    }
    *s = 0;
    return ASN_OK;
  }
  std::uint32_t count = 0;
  if (const int code = ReadSequenceOfCount(ctx->cursor, info, &count); code != ASN_OK) {
    return code;
  }
  std::uint8_t* slot = s;
  if (info.count_width == 4) {
    StoreValue(s, count, 4);
    slot = s + definition.ulOffset;
  }
  // Elements lie in the structure only if all the kSizeUsual bits are set, and then in the static
  // form or for a fixed count. Otherwise they go to a block of their own.
  const bool in_place =
      (info.flags & kSizeUsual) == kSizeUsual && (ctx->static_form || info.count_width != 4);
  const std::uint32_t element_size = Descriptor(ctx, info.element).ulSize;
  std::uint8_t* elements = nullptr;
  // The product is taken in 64 bits so that a large count times a large element cannot wrap to a
  // small block.
  const int code =
      PlaceData(ctx, slot, in_place, std::uint64_t{count} * element_size, 1, &elements);
  // A null data pointer with ASN_OK means there is nothing to decode.
  if (code != ASN_OK || !elements) return code;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (const int code =
            DecodePerType(ctx, elements + std::uint64_t{i} * element_size, info.element);
        code != ASN_OK) {
      return code;
    }
  }
  return ASN_OK;
}

// Stores the ordinal at the start of the storage, then decodes the chosen alternative at its own
// offset. Ordinals count root alternatives and additions in table order and leave out the marker,
// so table indexes for additions are one further on.
int DecodePerChoice(DecodeContext* ctx, void* storage, std::uint16_t type) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const AsnChoiceInfo& info = ctx->module->choices[Descriptor(ctx, type).usSubIndex];
  PerCursor& c = ctx->cursor;
  auto* s = static_cast<std::uint8_t*>(storage);
  std::uint32_t extended = 0;
  if (info.extensible) {
    if (const int code = ReadPerBit(c, &extended); code != ASN_OK) return code;
  }
  std::uint32_t ordinal = 0;
  std::uint32_t alternative = 0;
  if (extended) {
    std::uint32_t n = 0;
    if (const int code = ReadNormallySmallNumber(c, &n); code != ASN_OK) {
      return code == ASN_ERR_INVALID ? ASN_ERR_CHOICE : code;
    }
    // With four root alternatives, first_root 0 and n = 1, the ordinal is 5 and the entry is type
    // + 7, because type + 5 is the marker. The signed 64-bit sum keeps a large n from wrapping.
    const std::int64_t index = std::int64_t{info.root_count} + n - info.first_root;
    // An addition newer than the tables is no error: it is marked as unknown and its contents are
    // passed over, so decoding goes on after it.
    if (index >= info.total) {
      StoreValue(s, kUnknownAlternative, info.ordinal_width);
      return SkipOpenType(c);  // an alternative ending past the input is ASN_ERR_END_OF_DATA
    }
    ordinal = static_cast<std::uint32_t>(index);
    alternative = type + ordinal + 2u;  // after the root alternatives and the marker
  } else {
    if (info.root_count == 0) return ASN_ERR_CHOICE;
    // A single alternative without extensions takes no index bits and keeps ordinal 0.
    if (info.root_count > 1 || info.extensible) {
      // Five root alternatives take three bits; the unused values 5 to 7 are refused and become
      // ASN_ERR_CHOICE.
      const int code = ReadConstrainedWhole(c, static_cast<std::uint32_t>(info.first_root),
                                            info.root_count - 1u, &ordinal);
      if (code != ASN_OK) return code == ASN_ERR_INVALID ? ASN_ERR_CHOICE : code;
    }
    alternative = type + ordinal + 1u;
  }
  if (static_cast<std::int64_t>(ordinal) >= info.total) return ASN_ERR_CHOICE_INDEX;
  StoreValue(s, ordinal, info.ordinal_width);
  const int code = DecodeMemberValue(ctx, s, alternative, extended != 0);
  return code == ASN_ERR_INVALID && extended ? ASN_ERR_CHOICE : code;
}

// Decodes a value wrapped in a length of whole octets. The contents are read with the same cursor,
// which is not limited to the wrapper, so an overrun is found only after the value has been
// decoded and stored.
int DecodePerOpenType(DecodeContext* ctx, void* storage, std::uint16_t type) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  PerCursor& c = ctx->cursor;
  std::uint32_t octets = 0;
  if (const int code = ReadOpenTypeLength(c, &octets); code != ASN_OK) return code;
  // Taken right after the length is read, since the octets are counted from here.
  const std::uint64_t end = c.BitsConsumed() + 8ull * octets;
  if (end > 8ull * c.input_length) return ASN_ERR_END_OF_DATA;
  const AsnTypeDescriptor& d = Descriptor(ctx, type);
  const std::uint16_t contained = d.ucSelfContained ? type : d.usSubIndex;
  if (const int code = DecodePerType(ctx, storage, contained); code != ASN_OK) return code;
  // The length decides where the next encoding starts, whatever the contents used of it.
  if (c.BitsConsumed() > end) return ASN_ERR_INVALID;
  // Passes over padding and anything the contained type did not read: three octets with 20 bits
  // used leave 4 bits to skip.
  return SkipPerBits(c, end - c.BitsConsumed());
}

// The point through which the constructed types recurse. A reference is resolved first, so the
// handlers get the entry that describes the value, while the storage is already the member's own
// place.
int DecodePerType(DecodeContext* ctx, void* storage, std::uint16_t type) {
  if (!ctx || !storage) return ASN_ERR_INVALID;
  const auto effective = static_cast<std::uint16_t>(EffectiveType(ctx, type));
  switch (Descriptor(ctx, effective).ucKind) {
    case kAsnBoolean:
      return DecodePerBoolean(ctx, storage, effective);
    case kAsnInteger:
      return DecodePerInteger(ctx, storage, effective);
    case kAsnOctetString:
      return DecodePerOctetString(ctx, storage, effective);
    case kAsnEnumerated:
      return DecodePerEnumerated(ctx, storage, effective);
    case kAsnNull:
      return DecodePerNull(ctx, storage, effective);
    case kAsnUtcTime:
    case kAsnVisibleString:
      return DecodePerCharString(ctx, storage, effective);
    case kAsnBitString:
      return DecodePerBitString(ctx, storage, effective);
    case kAsnUnsignedInteger:
      return DecodePerUnsignedInteger(ctx, storage, effective);
    case kAsnChoice:
      return DecodePerChoice(ctx, storage, effective);
    case kAsnSequence:
    case kAsnSequenceAlt:
      return DecodePerSequence(ctx, storage, effective);
    case kAsnSequenceOf:
    case kAsnSequenceOfAlt:
      return DecodePerSequenceOf(ctx, storage, effective);
    case kAsnInteger64:
      return DecodePerInteger64(ctx, storage, effective);
    case kAsnUnsignedInteger64:
      return DecodePerUnsignedInteger64(ctx, storage, effective);
    default:  // kAsnUnused, kAsnExtensionMarker and unknown kinds read nothing
      return ASN_OK;
  }
}

// On success the caller owns the result, and all blocks of the decode go with it. On a decoding
// error they are freed and *result is null. A null argument or an unknown PDU returns before
// *result is written, so it keeps its former value.
std::uint8_t DecodePerPdu(const AsnPduEntry* table, std::uint16_t pdu, void** result,
                          const std::uint8_t* input, std::uint32_t length) {
  if (!input || !result) return ASN_ERR_NULL_ARGUMENT;
  const AsnPduEntry* entry = FindPduEntry(table, pdu);
  if (!entry) return ASN_ERR_UNKNOWN_PDU;
  DecodeContext ctx;
  ctx.static_form = entry->layout & kLayoutStatic;
  ctx.cursor.input = input;
  ctx.cursor.input_length = length;
  ctx.module = entry->module;
  // The root is the first block on the chain; blocks taken during decoding join the same chain, so
  // freeing from the root releases partial results too.
  void* root = AllocDecodeBlock(ctx.chain, ctx.module->types[entry->root].ulSize, 1);
  *result = root;
  if (!root) return ASN_ERR_NO_MEMORY;
  const int code = DecodePerType(&ctx, root, entry->root);
  if (code != ASN_OK) {
    FreeDecodeBlocks(root);
    *result = nullptr;
  }
  // Only the low eight bits are returned, so result codes must stay below 256: a code of 256 would
  // read as success.
  return static_cast<std::uint8_t>(code & 0xFF);
}

}  // namespace sigunpack
