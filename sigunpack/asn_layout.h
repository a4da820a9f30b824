// The C storage of decoded ASN.1 types: sizes, alignments, member offsets and the placement of
// string and list data, for the static and the dynamic form, at a given pointer width. The
// table generator lays out the real modules with it; the tests check it at width 4 against
// known layouts and at the native width against the compiler.
//
// Alignment is natural: every slot sits at a multiple of its own alignment, a structure takes
// the alignment of its most aligned member and its size is rounded up to it. Values are never
// stored as offsets from their lower bound.
#pragma once

#include <cstdint>
#include <vector>

#include "sigunpack/asn_tables.h"

namespace sigunpack {

enum class LayoutForm { kStatic, kDynamic };

struct LayoutType;

struct LayoutMember {
  const LayoutType* type;
  AsnRole role;  // kRoleMandatory to kRoleExtensionAddition; markers are not listed
};

// One ASN.1 type with its PER-visible constraints.
struct LayoutType {
  AsnKind kind = kAsnNull;
  std::int64_t lower = 0;  // INTEGER range, or SIZE range of strings, bit strings and lists
  std::int64_t upper = 0;
  bool sized = false;                   // a SIZE constraint is present
  bool extensible = false;              // ENUMERATED with an extension marker
  std::vector<LayoutMember> members;    // SEQUENCE members or CHOICE alternatives, in order
  const LayoutType* element = nullptr;  // SEQUENCE OF
};

struct TypeLayout {
  std::uint32_t size = 0;
  std::uint32_t align = 1;
  bool by_pointer = false;           // moved into a block of its own where the dynamic form says so
  std::uint8_t bit_form = 0;         // BIT STRING: 0-3
  std::uint8_t count_width = 0;      // length or count member: 4; 0 without one; 1 for SIZE(0)
  std::uint32_t data_offset = 0;     // strings, bit strings, lists: data after the count
  std::uint32_t presence_words = 0;  // SEQUENCE
  std::vector<std::uint32_t> member_offsets;  // SEQUENCE members and CHOICE alternatives
};

TypeLayout ComputeLayout(const LayoutType& type, LayoutForm form, std::uint32_t pointer_width);

// Bytes of the unsigned that holds `bits` bits (at most 32): 1, 2 or 4 (3 becomes 4).
std::uint32_t ValueBytes(std::uint32_t bits);

}  // namespace sigunpack
