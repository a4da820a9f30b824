// The positioning trees as tables: every decoded LPP or LCS structure is a constexpr array of
// rows, one row per node its tree shows, walked by AddRows. A row names its node's type and name
// texts, the member's offset in the decoder's structure and the form of the node. The POS_
// macros below take offsets, widths, signs, capacities and strides from the structure
// declarations themselves (sigunpack/generated/per_structs.h, sigunpack/lcs_structures.h), so a
// renamed or retyped member fails the build instead of reading the wrong bytes.
//
// What the walker keeps:
//   - a structure's presence word is its first 32 bits, flag i is bit i; presence leaves show
//     "0" or "1" under the type text the row gives;
//   - a choice is its one-byte ordinal at offset 0 and the union behind it; only the alternative
//     the ordinal names is read; an ordinal no row names (255 included) shows the ordinal alone;
//   - unsigned members show unsigned, signed ones sign-extended, whatever the type text says;
//   - counted arrays and lists inside a structure show at most their capacity;
//   - a pointer is followed only when it is set: a null octet pointer shows the empty text, a
//     null structure pointer an empty branch, a null list pointer an empty list branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"

namespace qn::ethergram::positioning {

// Appends the nodes of the structure at `data` to a branch's children.
using Dumper = void (*)(const std::uint8_t* data, Nodes& out);

enum class Form : std::uint8_t {
  kFlag,  // presence leaf: bit `selector` of the presence word at offset 0
  kU8,    // scalar leaves by the member's width and sign
  kU16,
  kU32,
  kS8,
  kS16,
  kS32,
  kByteLeaf,        // a NULL member or placeholder byte: the byte in its place, as a leaf
  kBranch,          // branch filled by `dump` from the member
  kPointerBranch,   // branch filled by `dump` from the structure a pointer member holds
  kOctets,          // { count; pointer to bytes }: count leaf `count_name` (if any), hex leaf
  kBitOctets,       // the same with a count of bits: (count + 7) / 8 bytes shown
  kByteArray,       // fixed byte array: branch of `capacity` leaves "[i]"
  kCountedBytes,    // { count; bytes[capacity] }: leaf "n", branch of min(count, capacity) "[i]"
  kCountedStructs,  // { ulCnt; elements[capacity] }: leaf "ulCnt", branch of element branches
  kCountedBytesAsElements,  // the same with one-byte elements shown as leaves "[i]"
  kPointedStructs,          // { ulCnt; pointer }: leaf "ulCnt", branch of element branches
  kText,                    // { length; chars[capacity] }: the text leaf while length < capacity
  kPointedText,             // { length; pointer to chars }: the same, `capacity` the limit
};

// When a row is shown.
enum class When : std::uint8_t {
  kAlways,
  kFlagSet,   // bit `guard` of the presence word is set
  kChoiceIs,  // the choice ordinal at offset 0 equals `guard`
};

struct Row {
  Form form;
  std::string_view type;  // as shown; lists: the type text of the list branch and its elements
  std::string_view name;  // as shown
  std::size_t offset;     // of the member; of the count for lists, octets and texts
  When when = When::kAlways;
  std::uint8_t guard = 0;
  std::uint8_t selector = 0;           // kFlag: the presence bit the leaf shows
  Dumper dump = nullptr;               // branches and lists of structures
  std::size_t elements = 0;            // of the elements (or their pointer) for lists and strings
  std::uint16_t capacity = 0;          // arrays inside the structure: elements the storage holds
  std::uint16_t stride = 0;            // lists of structures: bytes from one element to the next
  std::string_view element_type = {};  // byte arrays: the type text of each element
  std::string_view count_name = {};    // octets and texts: the count leaf's name, empty for none
  bool drop_above_capacity = false;    // a count above the capacity shows no node at all
};

// The scalar form of a member type.
template <typename T>
constexpr Form ScalarForm() {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "a scalar member of 8 to 32 bits");
  if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1) return Form::kS8;
    if constexpr (sizeof(T) == 2) return Form::kS16;
    return Form::kS32;
  } else {
    if constexpr (sizeof(T) == 1) return Form::kU8;
    if constexpr (sizeof(T) == 2) return Form::kU16;
    return Form::kU32;
  }
}

template <typename T>
constexpr Row LeafRow(std::string_view type, std::string_view name, std::size_t offset) {
  return {.form = ScalarForm<T>(), .type = type, .name = name, .offset = offset};
}
template <typename T>
constexpr Row ByteRow(std::string_view type, std::string_view name, std::size_t offset) {
  static_assert(sizeof(T) == 1, "a NULL member or placeholder is one byte");
  return {.form = Form::kByteLeaf, .type = type, .name = name, .offset = offset};
}
constexpr Row Flag(std::string_view name, std::uint8_t bit, std::string_view type = "UINT32") {
  return {.form = Form::kFlag, .type = type, .name = name, .offset = 0, .selector = bit};
}
constexpr Row Branch(std::string_view type, std::string_view name, std::size_t offset,
                     Dumper dump) {
  return {.form = Form::kBranch, .type = type, .name = name, .offset = offset, .dump = dump};
}
// The choice ordinal, always a choice structure's first row.
constexpr Row Choice() {
  return {.form = Form::kU8, .type = "UINT8", .name = "ucChoice", .offset = 0};
}

// Guards.
constexpr Row IfFlag(std::uint8_t bit, Row row) {
  row.when = When::kFlagSet;
  row.guard = bit;
  return row;
}
constexpr Row IfChoice(std::uint8_t ordinal, Row row) {
  row.when = When::kChoiceIs;
  row.guard = ordinal;
  return row;
}

// The walker: appends the shown rows of the structure at `base`, in order.
void AddRows(Nodes& out, const std::uint8_t* base, std::span<const Row> rows);

// The dumper of a structure given by its table; tables are defined children first.
template <const auto& kRows>
void DumpRows(const std::uint8_t* data, Nodes& out) {
  AddRows(out, data, kRows);
}

// A top-level tree: the structure's rows appended to the root's items.
template <const auto& kRows>
void DumpRootRows(const std::uint8_t* data, AirStructRoot& root, const DumpContext&) {
  AddRows(root.items, data, kRows);
}

template <typename Array>
constexpr Row ArrayRow(Form form, std::string_view type, std::string_view name, std::size_t count,
                       std::size_t elements, std::string_view element_type, Dumper dump) {
  static_assert(std::is_array_v<Array> && std::rank_v<Array> == 1);
  return {.form = form,
          .type = type,
          .name = name,
          .offset = count,
          .dump = dump,
          .elements = elements,
          .capacity = static_cast<std::uint16_t>(std::extent_v<Array>),
          .stride = static_cast<std::uint16_t>(sizeof(std::remove_extent_t<Array>)),
          .element_type = element_type};
}
template <typename Pointer>
constexpr Row PointerRow(Form form, std::string_view type, std::string_view name, std::size_t count,
                         std::size_t pointer, Dumper dump) {
  static_assert(std::is_pointer_v<Pointer>);
  return {.form = form,
          .type = type,
          .name = name,
          .offset = count,
          .dump = dump,
          .elements = pointer,
          .stride = static_cast<std::uint16_t>(sizeof(std::remove_pointer_t<Pointer>))};
}
// A character string behind a pointer, shown only while its length is below `limit`.
template <typename Pointer>
constexpr Row PointedTextRow(std::string_view type, std::string_view name, std::size_t count,
                             std::size_t pointer, std::uint16_t limit) {
  static_assert(std::is_pointer_v<Pointer> && sizeof(std::remove_pointer_t<Pointer>) == 1);
  return {.form = Form::kPointedText,
          .type = type,
          .name = name,
          .offset = count,
          .elements = pointer,
          .capacity = limit};
}
constexpr Row WithCountName(std::string_view count_name, Row row) {
  row.count_name = count_name;
  return row;
}
constexpr Row DroppedAboveCapacity(Row row) {
  row.drop_above_capacity = true;
  return row;
}

}  // namespace qn::ethergram::positioning

#define POS_MEMBER_TYPE(st, member) std::remove_cvref_t<decltype(std::declval<st&>().member)>
// A scalar leaf, its form from the member's declared type.
#define POS_LEAF(type, name, st, member)                                         \
  ::qn::ethergram::positioning::LeafRow<POS_MEMBER_TYPE(st, member)>(type, name, \
                                                                     offsetof(st, member))
// A NULL member or a placeholder byte.
#define POS_BYTE(type, name, st, member)                                         \
  ::qn::ethergram::positioning::ByteRow<POS_MEMBER_TYPE(st, member)>(type, name, \
                                                                     offsetof(st, member))
#define POS_BRANCH(type, name, st, member, dump) \
  ::qn::ethergram::positioning::Branch(type, name, offsetof(st, member), dump)
#define POS_POINTER_BRANCH(type, name, st, member, dump)                                    \
  ::qn::ethergram::positioning::PointerRow<POS_MEMBER_TYPE(st, member)>(                    \
      ::qn::ethergram::positioning::Form::kPointerBranch, type, name, offsetof(st, member), \
      offsetof(st, member), dump)
// An octet or bit string { count; pointer } shown by its count leaf and its hex leaf.
#define POS_OCTETS(form, type, name, st, count, pointer)                         \
  ::qn::ethergram::positioning::PointerRow<POS_MEMBER_TYPE(st, pointer)>(        \
      ::qn::ethergram::positioning::Form::form, type, name, offsetof(st, count), \
      offsetof(st, pointer), nullptr)
#define POS_POINTED_TEXT(type, name, st, count, pointer, limit)               \
  ::qn::ethergram::positioning::PointedTextRow<POS_MEMBER_TYPE(st, pointer)>( \
      type, name, offsetof(st, count), offsetof(st, pointer), limit)
// An array inside the structure: fixed (count = elements) or counted.
#define POS_ARRAY(form, type, name, st, count, elements, element_type, dump)     \
  ::qn::ethergram::positioning::ArrayRow<POS_MEMBER_TYPE(st, elements)>(         \
      ::qn::ethergram::positioning::Form::form, type, name, offsetof(st, count), \
      offsetof(st, elements), element_type, dump)
// A list { ulCnt; pointer } whose elements lie behind the pointer.
#define POS_POINTED_LIST(type, name, st, count, pointer, dump)                              \
  ::qn::ethergram::positioning::PointerRow<POS_MEMBER_TYPE(st, pointer)>(                   \
      ::qn::ethergram::positioning::Form::kPointedStructs, type, name, offsetof(st, count), \
      offsetof(st, pointer), dump)
