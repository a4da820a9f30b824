// The members of a NAS structure as a table of rows, walked by one function. Every NAS element
// and message tree is such a table: byte-wide scalars and bit fields as decimal leaves, byte
// arrays as an array node of decimal element leaves, sub-structures as a branch filled by their
// own element dumper, arrays of sub-structures as an array node of such branches, octet strings
// behind a pointer as one hex leaf, each at its offset in the structure. Every array shows all its
// declared elements: no count member of the element bounds what is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"

namespace qn::ethergram::nas {

// Appends the nodes of the element at `data` to a branch's children.
using ElementDumper = void (*)(const std::uint8_t* data, Nodes& out, const DumpContext& context);

enum class Shape : std::uint8_t { kU8, kU16, kU32, kBits, kByteArray, kBranch, kBranchArray, kHex };

// The releases a row is shown under.
enum class Shown : std::uint8_t { kAlways, kFromRelease14, kInRelease13 };

struct MemberRow {
  std::string_view type;  // as shown
  std::string_view name;  // as shown
  std::size_t offset;     // of the member (of its byte, for a bit field)
  Shape shape;
  std::uint8_t first_bit = 0;    // bit fields
  std::uint8_t width = 0;        // bit fields: bits; arrays: elements; hex: bytes of the count
  ElementDumper dump = nullptr;  // branches
  std::uint16_t stride = 0;      // arrays of branches: bytes from one element to the next
  std::string_view element_prefix =
      {};  // arrays: "aDigit" names elements "aDigit[0]"..; else "[0]"..
  Shown shown = Shown::kAlways;
  std::uint16_t count_offset = 0;  // hex: offset of the member counting the bytes
};

constexpr MemberRow U8(std::string_view name, std::size_t offset) {
  return {.type = "UINT8", .name = name, .offset = offset, .shape = Shape::kU8};
}
constexpr MemberRow U16(std::string_view name, std::size_t offset) {
  return {.type = "UINT16", .name = name, .offset = offset, .shape = Shape::kU16};
}
// A 32-bit member under the type text its table gives.
constexpr MemberRow U32(std::string_view type, std::string_view name, std::size_t offset) {
  return {.type = type, .name = name, .offset = offset, .shape = Shape::kU32};
}
constexpr MemberRow Bits(std::string_view name, std::size_t offset, std::uint8_t first_bit,
                         std::uint8_t width) {
  return {.type = "UINT8",
          .name = name,
          .offset = offset,
          .shape = Shape::kBits,
          .first_bit = first_bit,
          .width = width};
}
// A byte array shown as an array node whose elements "[0]".. are decimal "UINT8" leaves.
constexpr MemberRow ByteArray(std::string_view type, std::string_view name, std::size_t offset,
                              std::uint8_t count, std::string_view element_prefix = {}) {
  return {.type = type,
          .name = name,
          .offset = offset,
          .shape = Shape::kByteArray,
          .width = count,
          .element_prefix = element_prefix};
}
constexpr MemberRow Branch(std::string_view type, std::string_view name, std::size_t offset,
                           ElementDumper dump) {
  return {.type = type, .name = name, .offset = offset, .shape = Shape::kBranch, .dump = dump};
}
// An array of `count` sub-structures of `stride` bytes; the array node and every element branch
// show the element's type.
constexpr MemberRow BranchArray(std::string_view type, std::string_view name, std::size_t offset,
                                std::uint8_t count, std::uint16_t stride, ElementDumper dump,
                                std::string_view element_prefix = {}) {
  return {.type = type,
          .name = name,
          .offset = offset,
          .shape = Shape::kBranchArray,
          .width = count,
          .dump = dump,
          .stride = stride,
          .element_prefix = element_prefix};
}
// The bytes behind the pointer member at `offset` as one hex leaf; their number is the unsigned
// member of `count_bytes` (1, 2 or 4) bytes at `count_offset`. A zero count or a null pointer
// gives the empty text, and the pointer is then not read through.
constexpr MemberRow Hex(std::string_view type, std::string_view name, std::size_t offset,
                        std::size_t count_offset, std::uint8_t count_bytes) {
  return {.type = type,
          .name = name,
          .offset = offset,
          .shape = Shape::kHex,
          .width = count_bytes,
          .count_offset = static_cast<std::uint16_t>(count_offset)};
}
// A branch row for the sub-structure `member` of `message`, shown under the member's own name.
#define QN_MEMBER(message, type, member, dump) \
  Branch(type, #member, offsetof(message, member), dump)
// A "UINT8" leaf for the byte member `member` of `structure`, shown under the member's own name.
#define QN_U8(structure, member) U8(#member, offsetof(structure, member))

constexpr MemberRow FromRelease14(MemberRow row) {
  row.shown = Shown::kFromRelease14;
  return row;
}
constexpr MemberRow InRelease13(MemberRow row) {
  row.shown = Shown::kInRelease13;
  return row;
}

// One form of a NAS choice: the branch shown when the selecting field holds `value`.
struct ChoiceForm {
  std::uint8_t value;
  std::string_view type;
  std::string_view name;
  ElementDumper dump;
};
// The branch of the form `selector` names, filled from `data`; no node for a value no form has.
void AddChoiceForm(Nodes& out, const std::uint8_t* data, std::uint8_t selector,
                   std::span<const ChoiceForm> forms, const DumpContext& context);

void AddMemberRows(Nodes& out, const std::uint8_t* base, std::span<const MemberRow> rows,
                   const DumpContext& context);

// The element dumper of one table of rows, for elements that are their table alone.
template <const auto& kRows>
void DumpRows(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kRows, context);
}

}  // namespace qn::ethergram::nas
