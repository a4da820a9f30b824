// SEQUENCE, SEQUENCE OF and CHOICE of the BER engine (X.690 8.9, 8.10 and 8.13), the element
// dispatch and the operation driver. A constructed encoding bounds everything inside it: its
// members are read within its length and the position is left at its end.
#include <cstring>

#include "sigunpack/ber_decoder.h"
#include "sigunpack/per_bit_reader.h"
#include "sigunpack/per_decoder.h"

namespace sigunpack {
namespace {

constexpr unsigned kMaxPresenceFlags = 32;  // one presence word

const AsnBerElement& Entry(const BerDecodeContext* ctx, std::uint32_t index) {
  return ctx->module->elements[index];
}

bool InTable(const BerDecodeContext* ctx, std::uint32_t index) {
  return index < ctx->module->element_count;
}

bool IsFlagged(std::uint8_t role) {
  return role == kRoleOptional || role == kRoleExtensionAlternative ||
         role == kRoleExtensionAddition;
}

bool IsMember(std::uint8_t role) { return role == kRoleMandatory || IsFlagged(role); }

// Does an identifier name a member of the SEQUENCE whose members start at `first`?
bool AnyMemberNamed(const BerDecodeContext* ctx, std::uint32_t first, std::uint8_t identifier) {
  for (std::uint32_t i = first; InTable(ctx, i) && Entry(ctx, i).ucRole != kRoleEnd; ++i) {
    if (IsMember(Entry(ctx, i).ucRole) && NamesBerElement(ctx, i, identifier)) return true;
  }
  return false;
}

// Element `index` named by `identifier`: its form must fit too.
int CheckForm(const BerDecodeContext* ctx, std::uint32_t index, std::uint8_t identifier) {
  return BerFormFits(ctx, index, identifier) ? ASN_OK : ASN_ERR_BER_IDENTIFIER;
}

// Reads a constructed header and narrows the limit to its content; the destructor leaves the
// position at the end of the content and restores the limit.
class ConstructedContent {
 public:
  explicit ConstructedContent(BerDecodeContext* ctx) : ctx_(ctx), outer_limit_(ctx->limit) {}
  ~ConstructedContent() {
    if (entered_) ctx_->position = end_;
    ctx_->limit = outer_limit_;
  }
  ConstructedContent(const ConstructedContent&) = delete;
  ConstructedContent& operator=(const ConstructedContent&) = delete;

  int Enter() {
    std::uint32_t length = 0;
    if (const int code = ReadBerHeader(ctx_, &length); code != ASN_OK) return code;
    end_ = ctx_->position + length;
    ctx_->limit = end_;
    entered_ = true;
    return ASN_OK;
  }
  bool More() const { return ctx_->position < end_; }

 private:
  BerDecodeContext* ctx_;
  std::uint32_t outer_limit_;
  std::uint32_t end_ = 0;
  bool entered_ = false;
};

// The members of one SEQUENCE in table order; `next` only moves forward, as BER keeps the
// members of a SEQUENCE in their ASN.1 order.
struct SequenceWalk {
  std::uint8_t* storage;
  std::uint32_t next;  // first member entry not yet passed
  unsigned flag = 0;   // presence flag of the next flagged member
};

// Moves the walk to the member that `identifier` names, passing absent flagged members. A
// mandatory member passed over, or an identifier that names a member already passed, is
// ASN_ERR_BER_MANDATORY; the member's type in the wrong form ASN_ERR_BER_IDENTIFIER.
int FindMember(const BerDecodeContext* ctx, SequenceWalk& walk, std::uint8_t identifier) {
  for (; InTable(ctx, walk.next); ++walk.next) {
    const std::uint8_t role = Entry(ctx, walk.next).ucRole;
    if (role == kRoleEnd || role == kRoleType) break;
    if (!IsMember(role)) continue;
    if (NamesBerElement(ctx, walk.next, identifier)) return CheckForm(ctx, walk.next, identifier);
    if (role == kRoleMandatory) return ASN_ERR_BER_MANDATORY;
    ++walk.flag;
  }
  return ASN_ERR_BER_MANDATORY;
}

// After the content: no mandatory member may remain.
int CheckNoMandatoryLeft(const BerDecodeContext* ctx, std::uint32_t next) {
  for (; InTable(ctx, next); ++next) {
    const std::uint8_t role = Entry(ctx, next).ucRole;
    if (role == kRoleEnd || role == kRoleType) break;
    if (role == kRoleMandatory) return ASN_ERR_BER_MANDATORY;
  }
  return ASN_OK;
}

}  // namespace

bool NamesBerElement(const BerDecodeContext* ctx, std::uint32_t index, std::uint8_t identifier) {
  constexpr std::uint8_t kClassAndNumber = 0xDF;  // the identifier without its form bit
  const AsnBerElement& element = Entry(ctx, index);
  if (element.ucTagNumber != kUntagged) {
    return (identifier & kClassAndNumber) == (element.ucTagClass << 6 | element.ucTagNumber);
  }
  const std::uint8_t universal =
      UniversalTag(EffectiveElement(ctx, static_cast<std::uint16_t>(index)).ucKind);
  return universal != 0 && (identifier & kClassAndNumber) == universal;
}

bool BerFormFits(const BerDecodeContext* ctx, std::uint32_t index, std::uint8_t identifier) {
  constexpr std::uint8_t kConstructed = 0x20;
  const bool constructed = identifier & kConstructed;
  switch (EffectiveElement(ctx, static_cast<std::uint16_t>(index)).ucKind) {
    case kAsnOctetString:
    case kAsnBitString:
    case kAsnUnused:
      return true;
    case kAsnSequence:
    case kAsnSequenceOf:
    case kAsnChoice:
      return constructed;
    default:
      return !constructed;
  }
}

const AsnBerElement& EffectiveElement(const BerDecodeContext* ctx, std::uint16_t element) {
  const AsnBerElement& e = Entry(ctx, element);
  const bool reference = !e.ucSelfContained && e.ucRole != kRoleType;
  return reference && InTable(ctx, e.usSubIndex) ? Entry(ctx, e.usSubIndex) : e;
}

int DecodeBerSequence(BerDecodeContext* ctx, void* destination, std::uint16_t definition) {
  const AsnSequenceInfo& info = ctx->module->sequences[Entry(ctx, definition).usSubIndex];
  if (unsigned{info.optional_count} + info.addition_count > kMaxPresenceFlags) {
    return ASN_ERR_INVALID;
  }
  ConstructedContent content(ctx);
  if (const int code = content.Enter(); code != ASN_OK) return code;
  SequenceWalk walk{static_cast<std::uint8_t*>(destination), definition + 1u};
  while (content.More()) {
    std::uint8_t identifier = 0;
    if (const int code = PeekBerIdentifier(ctx, &identifier); code != ASN_OK) return code;
    if (!AnyMemberNamed(ctx, definition + 1u, identifier)) {
      // A member of a later version, or one the tables leave out (dataCodingScheme).
      if (const int code = SkipBerElement(ctx); code != ASN_OK) return code;
      continue;
    }
    if (const int code = FindMember(ctx, walk, identifier); code != ASN_OK) return code;
    const AsnBerElement& member = Entry(ctx, walk.next);
    if (IsFlagged(member.ucRole)) SetPresenceFlag(walk.storage, walk.flag++);
    const int code = DecodeBerElement(ctx, walk.storage + member.ulOffset,
                                      static_cast<std::uint16_t>(walk.next));
    if (code != ASN_OK) return code;
    ++walk.next;
  }
  return CheckNoMandatoryLeft(ctx, walk.next);
}

int DecodeBerSequenceOf(BerDecodeContext* ctx, void* destination, std::uint16_t definition) {
  const AsnBerElement& list = Entry(ctx, definition);
  const AsnSizeInfo& info = ctx->module->sequence_ofs[list.usSubIndex];
  // Only arrays in place are laid out for BER types (every LCS list is one).
  const bool embedded = (info.flags & (kSizeUsual | kSizeExtensible)) == kSizeUsual &&
                        info.count_width == 4 && InTable(ctx, info.element);
  if (!embedded) return ASN_ERR_SEQUENCE_OF_COUNT;
  const std::uint32_t element_size = EffectiveElement(ctx, info.element).ulSize;
  ConstructedContent content(ctx);
  if (const int code = content.Enter(); code != ASN_OK) return code;

  // Counting pass: the elements named by the element's identifier, up to the first that is not.
  const std::uint32_t first = ctx->position;
  std::uint32_t count = 0;
  while (content.More()) {
    std::uint8_t identifier = 0;
    if (const int code = PeekBerIdentifier(ctx, &identifier); code != ASN_OK) return code;
    if (!NamesBerElement(ctx, info.element, identifier)) break;
    if (const int code = CheckForm(ctx, info.element, identifier); code != ASN_OK) return code;
    if (++count > info.upper) return ASN_ERR_SEQUENCE_OF_COUNT;
    if (const int code = SkipBerElement(ctx); code != ASN_OK) return code;
  }
  ctx->position = first;
  auto* s = static_cast<std::uint8_t*>(destination);
  for (std::uint32_t i = 0; i < count; ++i) {
    const int code = DecodeBerElement(ctx, s + list.ulOffset + i * element_size, info.element);
    if (code != ASN_OK) return code;
  }
  return StoreValue(s, count, 4);
}

int DecodeBerChoice(BerDecodeContext* ctx, void* destination, std::uint16_t definition) {
  const AsnChoiceInfo& info = ctx->module->choices[Entry(ctx, definition).usSubIndex];
  // A CHOICE is always tagged explicitly in a SEQUENCE: the outer identifier and length come
  // first, in decoding and in skipping alike.
  ConstructedContent content(ctx);
  if (const int code = content.Enter(); code != ASN_OK) return code;
  std::uint8_t identifier = 0;
  if (const int code = PeekBerIdentifier(ctx, &identifier); code != ASN_OK) return code;
  std::uint32_t ordinal = 0;
  for (std::uint32_t i = definition + 1u; InTable(ctx, i) && ordinal < std::uint32_t(info.total);
       ++i) {
    const std::uint8_t role = Entry(ctx, i).ucRole;
    if (role == kRoleType || role == kRoleEnd) break;
    if (role != kRoleMandatory && role != kRoleExtensionAlternative) continue;
    if (NamesBerElement(ctx, i, identifier)) {
      if (const int code = CheckForm(ctx, i, identifier); code != ASN_OK) return code;
      auto* s = static_cast<std::uint8_t*>(destination);
      StoreValue(s, ordinal, 1);
      return DecodeBerElement(ctx, s + Entry(ctx, i).ulOffset, static_cast<std::uint16_t>(i));
    }
    ++ordinal;
  }
  return ASN_ERR_CHOICE;
}

int DecodeBerElement(BerDecodeContext* ctx, void* destination, std::uint16_t element) {
  if (!InTable(ctx, element)) return ASN_ERR_INVALID;
  const AsnBerElement& e = Entry(ctx, element);
  const bool reference = !e.ucSelfContained && e.ucRole != kRoleType;
  if (reference && !InTable(ctx, e.usSubIndex)) return ASN_ERR_INVALID;
  const auto index = reference ? e.usSubIndex : element;
  const AsnBerElement& type = Entry(ctx, index);
  switch (type.ucKind) {
    case kAsnBoolean:
      return DecodeBerBoolean(ctx, destination);
    case kAsnInteger:
    case kAsnUnsignedInteger:
      return DecodeBerInteger(ctx, destination, type);
    case kAsnOctetString:
      return DecodeBerOctetString(ctx, destination, type);
    case kAsnEnumerated:
      return DecodeBerEnumerated(ctx, destination, type);
    case kAsnNull:
      return DecodeBerNull(ctx);
    case kAsnBitString:
      return DecodeBerBitString(ctx, destination, type);
    case kAsnChoice:
      return DecodeBerChoice(ctx, destination, index);
    case kAsnSequence:
      return DecodeBerSequence(ctx, destination, index);
    case kAsnSequenceOf:
      return DecodeBerSequenceOf(ctx, destination, index);
    default:  // kinds without a decoder store nothing and pass over their element
      return SkipBerElement(ctx);
  }
}

namespace {

// The root is untagged: its identifier is the universal one of its type, 0x30 for a SEQUENCE.
int DecodeBerRoot(BerDecodeContext* ctx, void* destination, std::uint16_t root) {
  std::uint8_t identifier = 0;
  if (const int code = PeekBerIdentifier(ctx, &identifier); code != ASN_OK) return code;
  if (!NamesBerElement(ctx, root, identifier) || !BerFormFits(ctx, root, identifier)) {
    return ASN_ERR_BER_IDENTIFIER;
  }
  return DecodeBerElement(ctx, destination, root);
}

}  // namespace

int DecodeBerPdu(const AsnBerPduEntry* table, std::uint16_t operation, void** root,
                 const std::uint8_t* input, std::uint32_t length) {
  if (!input || !root) return ASN_ERR_NULL_ARGUMENT;
  const AsnBerPduEntry* entry = FindPduEntry(table, operation);
  if (!entry) return ASN_ERR_UNKNOWN_PDU;
  BerDecodeContext ctx;
  ctx.flags = entry->ber_layout;
  ctx.input = input;
  ctx.input_length = length;
  ctx.limit = length;
  ctx.module = entry->module;
  void* result = AllocDecodeBlock(ctx.chain, ctx.module->elements[entry->root].ulSize, 1);
  *root = result;
  if (!result) return ASN_ERR_NO_MEMORY;
  const int code = DecodeBerRoot(&ctx, result, entry->root);
  if (code != ASN_OK) {
    FreeDecodeBlocks(result);
    *root = nullptr;
  }
  return code;
}

}  // namespace sigunpack
