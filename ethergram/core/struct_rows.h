// Decoded structures as tables: a structure's tree is a constexpr array of rows, one row per node
// the tree shows, walked by AddRows. A row names its node's type and name texts, the member's
// offset in the decoder's structure and the form of the node. The ROWS_ macros below take offsets,
// widths, signs, capacities and strides from the structure declarations themselves
// (sigunpack/generated/per_structs.h, sigunpack/lcs_structures.h), so a renamed or retyped member
// fails the build instead of reading the wrong bytes. The RRC and the positioning trees are such
// tables; their headers name these macros RRC_ and POS_.
//
// What the walker keeps:
//   - a structure's presence word is its first 32 bits, flag i is bit i; presence leaves show
//     "0" or "1" under the type text the row gives;
//   - a choice is its one-byte ordinal at offset 0 and the union behind it; only the alternative
//     the ordinal names is read; an ordinal no row names (255 included) shows the ordinal alone;
//   - unsigned members show unsigned ("%u"), signed ones sign-extended ("%d"), whatever the type
//     text says;
//   - counted arrays and lists inside a structure show at most their capacity: a damaged count
//     never reads past the array;
//   - octet strings show "%02x " per byte; a null byte pointer shows the empty text, whatever
//     the count;
//   - a pointer is followed only when it is set: a null structure pointer gives an empty branch
//     (kPointerBranch) or no node (kPointerBranchIfSet), a null list pointer an empty list branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"

namespace qn::ethergram::struct_rows {

// Appends the nodes of the structure at `data` to a branch's children.
using Dumper = void (*)(const std::uint8_t* data, Nodes& out, const DumpContext& context);

enum class Form : std::uint8_t {
  kFlag,  // presence leaf: bit `selector` of the presence word at offset 0
  kU8,    // scalar leaves by the member's width and sign
  kU16,
  kU32,
  kS8,
  kS16,
  kS32,
  kByteLeaf,                // a NULL member or placeholder byte: the byte in its place, as a leaf
  kBranch,                  // branch filled by `dump` from the member
  kPointerBranch,           // branch filled by `dump` from the structure a pointer member holds
  kPointerBranchIfSet,      // the same, but no node at all while the pointer is null
  kOctets,                  // { count; pointer to bytes }: count leaf (if named), hex leaf
  kBitOctets,               // the same with a count of bits: (count + 7) / 8 bytes shown
  kCountedHex,              // { count; bytes[capacity] }: count leaf, hex leaf
  kByteArray,               // fixed byte array: branch of `capacity` leaves "[i]"
  kCountedBytes,            // { count; bytes[capacity] }: count leaf, branch of leaves "[i]"
  kCountedStructs,          // { ulCnt; elements[capacity] }: count leaf, branch of element branches
  kCountedBytesAsElements,  // the same with one-byte elements shown as leaves "[i]"
  kPointedStructs,          // { ulCnt; pointer }: count leaf, branch of element branches
  kPointedBytes,            // { count; pointer to bytes }: count leaf, branch of leaves "[i]"
  kPointedHex16,            // { count; pointer to 16-bit values }: count leaf, hex leaf ("%02x ")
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
  std::uint8_t selector = 0;             // kFlag: the presence bit the leaf shows
  Dumper dump = nullptr;                 // branches and lists of structures
  std::size_t elements = 0;              // of the elements (or their pointer) for lists and strings
  std::uint16_t capacity = 0;            // arrays inside the structure: elements the storage holds
  std::uint16_t stride = 0;              // lists of structures: bytes from one element to the next
  std::string_view element_type = {};    // the type text of each element, if not the row's
  std::string_view count_name = {};      // the count leaf's name, empty for none
  bool drop_above_capacity = false;      // a count above the capacity shows no node at all
  HexDigits digits = HexDigits::kLower;  // hex leaves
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

// The count leaf of the forms that always show one: lists and counted byte arrays.
constexpr std::string_view ListCountName(Form form) {
  switch (form) {
    case Form::kCountedHex:
    case Form::kCountedBytes:
    case Form::kCountedStructs:
    case Form::kCountedBytesAsElements:
    case Form::kPointedStructs:
    case Form::kPointedBytes:
    case Form::kPointedHex16:
      return "ulCnt";
    default:
      return {};
  }
}

constexpr Row Scalar(Form form, std::string_view type, std::string_view name, std::size_t offset) {
  return {.form = form, .type = type, .name = name, .offset = offset};
}
template <typename T>
constexpr Row ByteRow(std::string_view type, std::string_view name, std::size_t offset) {
  static_assert(sizeof(T) == 1, "a NULL member or placeholder is one byte");
  return Scalar(Form::kByteLeaf, type, name, offset);
}
constexpr Row Flag(std::string_view name, std::uint8_t bit, std::string_view type = "UINT32") {
  return {.form = Form::kFlag, .type = type, .name = name, .offset = 0, .selector = bit};
}
constexpr Row Branch(std::string_view type, std::string_view name, std::size_t offset,
                     Dumper dump) {
  return {.form = Form::kBranch, .type = type, .name = name, .offset = offset, .dump = dump};
}
// The choice ordinal, always a choice structure's first row.
constexpr Row Choice() { return Scalar(Form::kU8, "UINT8", "ucChoice", 0); }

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

// Lists and arrays inside the structure, typed by the array member: fixed (count = elements) or
// counted.
template <typename Array>
constexpr Row ListRow(Form form, std::string_view type, std::string_view name, std::size_t count,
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
          .element_type = element_type,
          .count_name = ListCountName(form)};
}
// Pointer members: a structure, a list { ulCnt; pointer } or octets { count; pointer }.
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
          .stride = static_cast<std::uint16_t>(sizeof(std::remove_pointer_t<Pointer>)),
          .count_name = ListCountName(form)};
}
// A list { ulCnt; pointer } of bytes as a hex leaf (kOctets) or as one leaf "[i]" of the row's
// type per byte (kPointedBytes), or of 16-bit values as a hex leaf (kPointedHex16), with its count
// leaf "ulCnt".
template <typename Pointer, Form form>
constexpr Row PointedValuesRow(std::string_view type, std::string_view name, std::size_t count,
                               std::size_t pointer, HexDigits digits) {
  static_assert(std::is_pointer_v<Pointer>);
  static_assert(sizeof(std::remove_pointer_t<Pointer>) == (form == Form::kPointedHex16 ? 2 : 1));
  return {.form = form,
          .type = type,
          .name = name,
          .offset = count,
          .elements = pointer,
          .element_type = type,
          .count_name = "ulCnt",
          .digits = digits};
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

// The walker: appends the shown rows of the structure at `base`, in order.
void AddRows(Nodes& out, const std::uint8_t* base, std::span<const Row> rows,
             const DumpContext& context);

// The dumper of a structure given by its table; tables are defined children first.
template <const auto& kRows>
void DumpRows(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kRows, context);
}

// A top-level tree: the structure's rows appended to the root's items.
template <const auto& kRows>
void DumpRootRows(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddRows(root.items, data, kRows, context);
}

}  // namespace qn::ethergram::struct_rows

// Rows tied to the structure `st`: offsets come from offsetof, scalar forms, capacities and
// strides from the declared member types. Member arguments are paths ("u.c1", "list.aElem").
#define ROWS_MEMBER_TYPE(st, member) std::remove_cvref_t<decltype(std::declval<st&>().member)>
// A scalar leaf, its form from the member's declared type.
#define ROWS_LEAF(type, name, st, member)                                                   \
  ::qn::ethergram::struct_rows::Scalar(                                                     \
      ::qn::ethergram::struct_rows::ScalarForm<ROWS_MEMBER_TYPE(st, member)>(), type, name, \
      offsetof(st, member))
// A NULL member or a placeholder byte.
#define ROWS_BYTE(type, name, st, member)                                         \
  ::qn::ethergram::struct_rows::ByteRow<ROWS_MEMBER_TYPE(st, member)>(type, name, \
                                                                      offsetof(st, member))
#define ROWS_BRANCH(type, name, st, member, dump) \
  ::qn::ethergram::struct_rows::Branch(type, name, offsetof(st, member), dump)
// A branch over the structure a pointer member holds; `form` kPointerBranch or
// kPointerBranchIfSet.
#define ROWS_POINTER_BRANCH(form, type, name, st, member, dump)                   \
  ::qn::ethergram::struct_rows::PointerRow<ROWS_MEMBER_TYPE(st, member)>(         \
      ::qn::ethergram::struct_rows::Form::form, type, name, offsetof(st, member), \
      offsetof(st, member), dump)
// An octet or bit string { count; pointer } shown by its count leaf and its hex leaf.
#define ROWS_OCTETS(form, type, name, st, count, pointer)                        \
  ::qn::ethergram::struct_rows::PointerRow<ROWS_MEMBER_TYPE(st, pointer)>(       \
      ::qn::ethergram::struct_rows::Form::form, type, name, offsetof(st, count), \
      offsetof(st, pointer), nullptr)
#define ROWS_POINTED_TEXT(type, name, st, count, pointer, limit)               \
  ::qn::ethergram::struct_rows::PointedTextRow<ROWS_MEMBER_TYPE(st, pointer)>( \
      type, name, offsetof(st, count), offsetof(st, pointer), limit)
// A list { ulCnt; aElem[capacity] } or an array inside the structure: fixed (count = elements)
// or counted.
#define ROWS_LIST(form, type, name, st, count, elements, element_type, dump)     \
  ::qn::ethergram::struct_rows::ListRow<ROWS_MEMBER_TYPE(st, elements)>(         \
      ::qn::ethergram::struct_rows::Form::form, type, name, offsetof(st, count), \
      offsetof(st, elements), element_type, dump)
// A list { ulCnt; pElem } behind a pointer; `form` kOctets, kPointedBytes or kPointedHex16,
// `digits` kLower or kUpper.
#define ROWS_POINTED_VALUES(form, type, name, st, count, pointer, digits)                   \
  ::qn::ethergram::struct_rows::PointedValuesRow<ROWS_MEMBER_TYPE(st, pointer),             \
                                                 ::qn::ethergram::struct_rows::Form::form>( \
      type, name, offsetof(st, count), offsetof(st, pointer), ::qn::ethergram::HexDigits::digits)
// A list { ulCnt; pElem } whose elements lie behind a pointer.
#define ROWS_POINTED_LIST(type, name, st, count, pointer, dump)                             \
  ::qn::ethergram::struct_rows::PointerRow<ROWS_MEMBER_TYPE(st, pointer)>(                  \
      ::qn::ethergram::struct_rows::Form::kPointedStructs, type, name, offsetof(st, count), \
      offsetof(st, pointer), dump)
