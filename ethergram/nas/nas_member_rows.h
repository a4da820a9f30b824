// The members of a NAS structure as a table of rows, walked by one function. Every NAS element
// and message tree is such a table: byte-wide scalars and bit fields as decimal leaves, byte
// arrays as an array node of decimal element leaves, sub-structures as a branch filled by their
// own element dumper, each at its offset in the structure.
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

enum class Shape : std::uint8_t { kU8, kU16, kBits, kByteArray, kBranch };

struct MemberRow {
  std::string_view type;  // as shown
  std::string_view name;  // as shown
  std::size_t offset;     // of the member (of its byte, for a bit field)
  Shape shape;
  std::uint8_t first_bit = 0;    // bit fields
  std::uint8_t width = 0;        // bit fields: bits; byte arrays: elements
  ElementDumper dump = nullptr;  // branches
  bool release14_on = false;     // shown only under the release selector 1 or 2
};

constexpr MemberRow U8(std::string_view name, std::size_t offset) {
  return {"UINT8", name, offset, Shape::kU8};
}
constexpr MemberRow U16(std::string_view name, std::size_t offset) {
  return {"UINT16", name, offset, Shape::kU16};
}
constexpr MemberRow Bits(std::string_view name, std::size_t offset, std::uint8_t first_bit,
                         std::uint8_t width) {
  return {"UINT8", name, offset, Shape::kBits, first_bit, width};
}
// A byte array shown as an array node whose elements "[0]".. are decimal "UINT8" leaves.
constexpr MemberRow ByteArray(std::string_view type, std::string_view name, std::size_t offset,
                              std::uint8_t count) {
  return {type, name, offset, Shape::kByteArray, 0, count};
}
constexpr MemberRow Branch(std::string_view type, std::string_view name, std::size_t offset,
                           ElementDumper dump) {
  return {type, name, offset, Shape::kBranch, 0, 0, dump};
}
constexpr MemberRow FromRelease14(MemberRow row) {
  row.release14_on = true;
  return row;
}

void AddMemberRows(Nodes& out, const std::uint8_t* base, std::span<const MemberRow> rows,
                   const DumpContext& context);

}  // namespace qn::ethergram::nas
