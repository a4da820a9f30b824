// Descriptor records that drive the unaligned-PER engine: one type table per module, with a
// constraint table per kind. The records are read-only constants (generated for the real
// modules, written by hand in the tests).
//
// A type definition (role kRoleType) is followed directly by its members in ASN.1 order; the
// next role-kRoleType descriptor ends the list. CHOICE alternatives follow their CHOICE the same
// way: root alternatives, the extension marker, then extension alternatives.
#pragma once

#include <cstdint>

namespace sigunpack {

// ucKind
enum AsnKind : std::uint8_t {
  kAsnBoolean = 0,
  kAsnInteger = 1,  // signed, negative lower bound, up to 32 bits
  kAsnOctetString = 2,
  kAsnEnumerated = 3,
  kAsnNull = 4,
  kAsnUtcTime = 5,  // decoded as a 7-bit character string
  kAsnBitString = 6,
  kAsnVisibleString = 7,
  kAsnUnused = 8,
  kAsnUnsignedInteger = 9,  // lower bound 0 or more, up to 32 bits
  kAsnChoice = 10,
  kAsnSequence = 11,
  kAsnSequenceOf = 12,
  kAsnExtensionMarker = 13,
  kAsnInteger64 = 14,
  kAsnUnsignedInteger64 = 15,
  kAsnSequenceAlt = 16,    // decoded as kAsnSequence
  kAsnSequenceOfAlt = 17,  // decoded as kAsnSequenceOf
};

// ucRole
enum AsnRole : std::uint8_t {
  kRoleType = 0,                  // type definition; ends the member list before it
  kRoleMandatory = 1,             // mandatory member or root alternative
  kRoleOptional = 2,              // OPTIONAL root member
  kRoleDefault = 3,               // DEFAULT root member
  kRoleMarker = 4,                // the extension marker "..."
  kRoleExtensionAlternative = 5,  // CHOICE alternative after the marker
  kRoleExtensionAddition = 6,     // SEQUENCE addition (a group is one member of SEQUENCE type)
};

inline constexpr std::uint16_t kNoIndex = 0xFFFF;

// ucByPointer of a member whose form keeps only a one-byte placeholder (a pruned LPP member):
// its value is decoded from the type usSubIndex into scratch memory of the chain and dropped,
// so that the bits after it are read at the right place.
inline constexpr std::uint8_t kDiscardValue = 2;

struct AsnTypeDescriptor {
  std::uint8_t ucKind;
  std::uint8_t ucByPointer;      // the value takes a block of its own in the dynamic form
  std::uint8_t ucSelfContained;  // 1: primitive, usSubIndex names the constraint record
  std::uint8_t ucRole;
  std::uint16_t usSubIndex;      // constraint record, or the member's type definition
  std::uint16_t usDefaultIndex;  // DEFAULT record of an INTEGER or ENUMERATED member
  std::uint32_t ulSize;          // C size of the type (NULL: its low byte is the width written)
  std::uint32_t ulOffset;        // member: slot offset; SEQUENCE OF: offset of its array
};

// Flags of AsnIntRange and AsnInt64Range.
inline constexpr std::uint32_t kRangeExtensible = 1u << 0;
inline constexpr std::uint32_t kRangeConstrained = 1u << 1;
inline constexpr std::uint32_t kRangeOutsideDecodable = 1u << 2;
inline constexpr std::uint32_t kRangeBoundsShift = 3;  // bits 3-4: 3 = both bounds present
inline constexpr std::uint32_t kRangeBothBounds = 3u << kRangeBoundsShift;
inline constexpr std::uint32_t kRangeUsual = kRangeConstrained | kRangeBothBounds;  // 0x1A

// Flags of the size records (SEQUENCE OF, strings, BIT STRING).
inline constexpr std::uint32_t kSizeExtensible = 1u << 0;
inline constexpr std::uint32_t kSizeConstrained = 1u << 1;
inline constexpr std::uint32_t kSizeUnconstrainedRefused = 1u << 2;
inline constexpr std::uint32_t kSizeUpperBound = 1u << 3;
inline constexpr std::uint32_t kSizeUsual = kSizeConstrained | kSizeUpperBound;  // 0x0A
inline constexpr std::uint32_t kBitFormShift = 5;  // bits 5-6: BIT STRING C form 0-3
inline constexpr std::uint32_t kNoUpperBound = 0xFFFFFF;

// INTEGER range (kinds 1 and 9); the bounds hold INT32 or UINT32 values by kind.
struct AsnIntRange {
  std::uint32_t flags;
  std::int64_t lower;
  std::int64_t upper;
  std::uint8_t width;  // C width 1, 2 or 4
};

// 64-bit INTEGER range (kinds 14 and 15); the bounds are the raw 64-bit patterns.
struct AsnInt64Range {
  std::uint32_t flags;
  std::uint64_t lower;
  std::uint64_t upper;
  std::uint8_t width;  // C width 1, 2, 4 or 8
};

struct AsnDefaultValue {
  std::int32_t value;
  std::uint32_t width;
};

struct AsnSequenceInfo {
  std::uint8_t extensible;
  std::uint8_t has_additions;
  std::uint16_t optional_count;  // OPTIONAL and DEFAULT root members
  std::uint16_t addition_count;
};

struct AsnSizeInfo {
  std::uint32_t flags;
  std::uint32_t lower;
  std::uint32_t upper;
  std::uint16_t element;     // descriptor of the element type
  std::uint8_t count_width;  // 4: UINT32 count; 0: fixed size; 1: SIZE(0) placeholder
};

struct AsnChoiceInfo {
  std::uint8_t extensible;
  std::uint8_t ordinal_width;  // 1
  std::int16_t first_root;     // 0
  std::uint16_t root_count;
  std::int16_t first_extension;  // equal to root_count
  std::int16_t total;            // root plus known extension alternatives
};

// OCTET STRING, character strings and BIT STRING (bounds in bits for the latter).
struct AsnStringInfo {
  std::uint32_t flags;
  std::uint32_t lower;
  std::uint32_t upper;       // kNoUpperBound without a size constraint
  std::int32_t data_offset;  // data (array or pointer) after the length member; 0 without one
  std::uint8_t width;        // width of the length member (BIT STRING form 0: of the value)
};
using AsnBitStringInfo = AsnStringInfo;

struct AsnEnumInfo {
  std::uint8_t extensible;
  std::uint8_t width;  // 1 when not extensible, 4 when extensible
  std::uint16_t root_count;
  std::uint16_t extension_count;
};

struct AsnModuleTables {
  const AsnTypeDescriptor* types;
  std::uint32_t type_count;  // member walks stop here as at a type definition
  const AsnIntRange* unsigned_ranges;
  const AsnIntRange* signed_ranges;
  const AsnInt64Range* unsigned_ranges64;
  const AsnInt64Range* signed_ranges64;
  const AsnDefaultValue* integer_defaults;
  const AsnSequenceInfo* sequences;
  const AsnSizeInfo* sequence_ofs;
  const AsnChoiceInfo* choices;
  const AsnBitStringInfo* bit_strings;
  const AsnStringInfo* strings;
  const AsnEnumInfo* enums;
  const AsnDefaultValue* enum_defaults;
};

inline constexpr std::uint16_t kPduTableEnd = 0xFFFF;
inline constexpr std::uint16_t kLayoutStatic = 1;  // bit 0 of AsnPduEntry::layout

struct AsnPduEntry {
  std::uint16_t number;  // kPduTableEnd ends the table
  std::uint16_t root;    // descriptor of the root type
  std::uint16_t layout;  // kLayoutStatic, or 0 for the dynamic form
  const AsnModuleTables* module;
};

// The entry for `pdu`, or null when the table has none (PER and BER PDU tables alike).
template <typename PduEntry>
const PduEntry* FindPduEntry(const PduEntry* table, std::uint16_t pdu) {
  for (; table && table->number != kPduTableEnd; ++table) {
    if (table->number == pdu) return table;
  }
  return nullptr;
}

}  // namespace sigunpack
