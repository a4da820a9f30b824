// The NB-IoT RRC trees as tables of rows (ethergram/core/struct_rows.h), one table per decoded
// RRC structure of sigunpack/generated/per_structs.h. The RRC_ macros are the row macros of that
// header; this one adds what only the RRC trees show: the "Msg" root, two-way choices with an
// empty alternative and octet strings filled by an octet dumper.
//
// Rules the RRC tables rely on (TS 36.331 structures as the decoder writes them), beyond the
// walker's own:
//   - counted lists and byte lists show their count as "ulCnt";
//   - pointers (the BCCH-DL-SCH layout) are followed only when set, and a null pointer to a
//     structure shows no node at all (kPointerBranchIfSet).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"
#include "ethergram/core/root_dumper.h"
#include "ethergram/core/struct_rows.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram::rrc {

using namespace struct_rows;  // the rows, their forms and the walker

// A two-way choice whose alternative 0 is a structure and alternative 1 an empty one (NULL or
// SEQUENCE {}), both at the start of the union: the ordinal, then the branch or the empty leaf.
template <typename TwoWayChoice>
constexpr std::array<Row, 3> BranchOrEmpty(std::string_view type, std::string_view name,
                                           Dumper dump, std::string_view empty_type,
                                           std::string_view empty_name) {
  return {{Choice(), IfChoice(0, Branch(type, name, offsetof(TwoWayChoice, u), dump)),
           IfChoice(1, Scalar(Form::kU8, empty_type, empty_name, offsetof(TwoWayChoice, u)))}};
}

// A root: the one item "Msg" of the message type's type text, filled by `dump` from `data`.
inline void AddMessage(AirStructRoot& root, std::string_view type, const std::uint8_t* data,
                       const DumpContext& context, Dumper dump) {
  AddBranch(root.items, type, "Msg", [&](Nodes& children) { dump(data, children, context); });
}

// An octet string as every dumper reads it: a 32-bit count and a pointer to the bytes.
using Octets = ST_DEDICATEDINFONAS;
template <typename Member>
constexpr Row OctetsBranch(std::string_view type, std::string_view name, std::size_t offset,
                           Dumper dump) {
  static_assert(sizeof(Member) == sizeof(Octets) &&
                offsetof(Member, pucData) == offsetof(Octets, pucData));
  return Branch(type, name, offset, dump);
}

}  // namespace qn::ethergram::rrc

#define RRC_MEMBER_TYPE ROWS_MEMBER_TYPE
#define RRC_LEAF ROWS_LEAF
#define RRC_BRANCH ROWS_BRANCH
#define RRC_POINTER_BRANCH(type, name, st, member, dump) \
  ROWS_POINTER_BRANCH(kPointerBranchIfSet, type, name, st, member, dump)
// A branch over an octet string member { ulCnt; pucData }, filled by an octet dumper.
#define RRC_OCTETS_BRANCH(type, name, st, member, dump)                        \
  ::qn::ethergram::rrc::OctetsBranch<ROWS_MEMBER_TYPE(st, member)>(type, name, \
                                                                   offsetof(st, member), dump)
// A list { ulCnt; aElem[capacity] } or a fixed array (count = elements) of `st`.
#define RRC_LIST ROWS_LIST
// A list { ulCnt; pElem } whose elements lie behind a pointer.
#define RRC_POINTED_LIST ROWS_POINTED_LIST
// A byte list { ulCnt; pElem } behind a pointer, as a hex leaf (`digits` kLower or kUpper) or as
// one "[i]" leaf per byte.
#define RRC_POINTED_HEX(type, name, st, count, elements, digits) \
  ROWS_POINTED_VALUES(kOctets, type, name, st, count, elements, digits)
#define RRC_POINTED_BYTES(type, name, st, count, elements) \
  ROWS_POINTED_VALUES(kPointedBytes, type, name, st, count, elements, kLower)
// A 16-bit list { ulCnt; pElem } behind a pointer as one hex leaf, each value with all its
// digits (at least two): 0x05 reads "05 ", 0x1234 "1234 ".
#define RRC_POINTED_HEX16(type, name, st, count, elements) \
  ROWS_POINTED_VALUES(kPointedHex16, type, name, st, count, elements, kLower)
