// Descriptor records of the BER engine: the element table of one module, with a tag on every
// entry, and the constraint records it shares with the PER engine (asn_tables.h).
//
// A SEQUENCE definition (role kRoleType) is followed by its members in ASN.1 order and then by
// an end row (kRoleEnd). A member of SEQUENCE or SEQUENCE OF type refers to its definition
// elsewhere in the table, so member lists never nest. A SEQUENCE OF definition has no members:
// its size record names the element entry.
#pragma once

#include <cstdint>

#include "sigunpack/asn_tables.h"

namespace sigunpack {

// ucKind of an extension marker in the BER tables (kAsnExtensionMarker in the PER tables).
inline constexpr std::uint8_t kBerExtensionMarker = 15;
// ucRole of the row that closes a SEQUENCE's member list.
inline constexpr std::uint8_t kRoleEnd = 8;

inline constexpr std::uint8_t kTagClassUniversal = 0;
inline constexpr std::uint8_t kTagClassContext = 2;
inline constexpr std::uint8_t kUntagged = 0xFF;  // ucTagNumber of an untagged entry

struct AsnBerElement {
  std::uint8_t ucKind;
  std::uint8_t ucByPointer;
  std::uint8_t ucSelfContained;  // 1: primitive, usSubIndex names the constraint record
  std::uint8_t ucRole;
  std::uint16_t usSubIndex;      // constraint record, or the member's type definition
  std::uint16_t usDefaultIndex;  // kNoIndex in every LCS entry
  std::uint8_t ucTagClass;       // kTagClassContext for a tagged member
  std::uint8_t ucTagNumber;      // 0 to 30, or kUntagged
  std::uint32_t ulSize;          // C size of the entry's type
  std::uint32_t ulOffset;        // member: slot offset; SEQUENCE OF: offset of its array
};

struct AsnBerModuleTables {
  const AsnBerElement* elements;
  std::uint32_t element_count;
  const AsnIntRange* unsigned_ranges;
  const AsnIntRange* signed_ranges;
  const AsnSequenceInfo* sequences;
  const AsnSizeInfo* sequence_ofs;
  const AsnChoiceInfo* choices;
  const AsnBitStringInfo* bit_strings;
  const AsnStringInfo* strings;
  const AsnEnumInfo* enums;
};

struct AsnBerPduEntry {
  std::uint16_t number;      // kPduTableEnd ends the table
  std::uint16_t root;        // element of the root type
  std::uint16_t layout;      // the PER driver's layout field: 0
  std::uint16_t ber_layout;  // kLayoutStatic
  const AsnBerModuleTables* module;
};

}  // namespace sigunpack
