// The NB-IoT RRC trees as tables: every decoded RRC structure is a constexpr array of rows, one
// row per node its tree shows, walked by AddRows. A row names its node's type and name texts, the
// member's offset in the generated structure (sigunpack/generated/per_structs.h) and the form of
// the node. The RRC_ macros below take the offset and the width and sign of each scalar from the
// generated structure itself, so a renamed or retyped member fails the build instead of reading
// the wrong bytes.
//
// Rules the walker keeps (TS 36.331 structures as the decoder writes them):
//   (1) A structure's presence word is its first 32 bits; flag i is bit i.
//   (2) A choice is its one-byte ordinal at offset 0 ("ucChoice") and the union behind it; only
//       the alternative the ordinal names is read, and an ordinal no row names (255 included)
//       shows the ordinal alone.
//   (3) Unsigned members show unsigned ("%u"), signed ones sign-extended ("%d"), whatever the
//       type text says.
//   (4) Counted lists and embedded byte lists show at most their capacity: a damaged count never
//       reads past the array.
//   (5) Octet strings show their count and their bytes as "%02x " each; a null byte pointer shows
//       the empty text, whatever the count.
//   (6) Pointers (the BCCH-DL-SCH layout) are followed only when set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"
#include "ethergram/core/root_dumper.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram::rrc {

// Appends the nodes of the structure at `data` to a branch's children.
using Dumper = void (*)(const std::uint8_t* data, Nodes& out, const DumpContext& context);

enum class Form : std::uint8_t {
  kFlag,  // presence leaf: bit `selector` of the presence word at offset 0, "0" or "1"
  kU8,    // scalar leaves by the member's width and sign
  kU16,
  kU32,
  kS8,
  kS16,
  kBranch,          // branch filled by `dump` from the member
  kPointerBranch,   // branch filled by `dump` from the structure a pointer member holds; none if
                    // null
  kCountedHex,      // "ulCnt" leaf and hex leaf of an embedded byte list { count; bytes[capacity] }
  kByteArray,       // branch of a fixed byte array, one "[i]" leaf per byte
  kCountedBytes,    // "ulCnt" leaf and branch of an embedded byte list, one "[i]" leaf per byte
  kCountedStructs,  // "ulCnt" leaf and branch of an embedded list of structures
  kPointedStructs,  // "ulCnt" leaf and branch of a list of structures behind a pointer
  kPointedHex,      // "ulCnt" leaf and hex leaf of a byte list behind a pointer
  kPointedBytes,    // "ulCnt" leaf and branch of a byte list behind a pointer, one "[i]" per byte
  kPointedHex16,    // "ulCnt" leaf and hex leaf of a 16-bit list behind a pointer, every digit
};

// When a row is shown.
enum class When : std::uint8_t {
  kAlways,
  kFlagSet,   // bit `guard` of the presence word is set
  kChoiceIs,  // the choice ordinal at offset 0 equals `guard`
};

struct Row {
  Form form;
  std::string_view type;  // as shown
  std::string_view name;  // as shown
  std::size_t offset;     // of the member; of the count for lists and octet strings
  When when = When::kAlways;
  std::uint8_t guard = 0;
  std::uint8_t selector = 0;   // kFlag: the presence bit the leaf shows
  Dumper dump = nullptr;       // branches and lists of structures
  std::size_t elements = 0;    // lists, octet strings: offset of the elements or their pointer
  std::uint16_t capacity = 0;  // embedded lists and fixed arrays: elements the storage holds
  std::uint16_t stride = 0;    // lists of structures: bytes from one element to the next
  std::string_view element_type = {};    // lists and arrays: the type text of each element
  HexDigits digits = HexDigits::kLower;  // hex leaves
};

// The scalar form of a generated member type.
template <typename T>
constexpr Form ScalarForm() {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "a scalar member of 8 to 32 bits");
  static_assert(std::is_unsigned_v<T> || sizeof(T) <= 2, "signed members are 8- or 16-bit here");
  if constexpr (std::is_signed_v<T> && sizeof(T) == 2) return Form::kS16;
  if constexpr (std::is_signed_v<T>) return Form::kS8;
  if constexpr (sizeof(T) == 1) return Form::kU8;
  if constexpr (sizeof(T) == 2) return Form::kU16;
  return Form::kU32;
}

constexpr Row Flag(std::string_view name, std::uint8_t bit, std::string_view type = "UINT32") {
  return {.form = Form::kFlag, .type = type, .name = name, .offset = 0, .selector = bit};
}
constexpr Row Scalar(Form form, std::string_view type, std::string_view name, std::size_t offset) {
  return {.form = form, .type = type, .name = name, .offset = offset};
}
constexpr Row Branch(std::string_view type, std::string_view name, std::size_t offset,
                     Dumper dump) {
  return {.form = Form::kBranch, .type = type, .name = name, .offset = offset, .dump = dump};
}
constexpr Row PointerBranch(std::string_view type, std::string_view name, std::size_t offset,
                            Dumper dump) {
  return {.form = Form::kPointerBranch, .type = type, .name = name, .offset = offset, .dump = dump};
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

// A two-way choice whose alternative 0 is a structure and alternative 1 an empty one (NULL or
// SEQUENCE {}), both at the start of the union: the ordinal, then the branch or the empty leaf.
template <typename TwoWayChoice>
constexpr std::array<Row, 3> BranchOrEmpty(std::string_view type, std::string_view name,
                                           Dumper dump, std::string_view empty_type,
                                           std::string_view empty_name) {
  return {{Choice(), IfChoice(0, Branch(type, name, offsetof(TwoWayChoice, u), dump)),
           IfChoice(1, Scalar(Form::kU8, empty_type, empty_name, offsetof(TwoWayChoice, u)))}};
}

// The walker: appends the shown rows of the structure at `base`, in order.
void AddRows(Nodes& out, const std::uint8_t* base, std::span<const Row> rows,
             const DumpContext& context);

// The dumper of a structure given by its table; tables are defined children first.
template <const auto& kRows>
void DumpRows(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kRows, context);
}

// A root: the one item "Msg" of the message type's type text, filled by `dump` from `data`.
void AddMessage(AirStructRoot& root, std::string_view type, const std::uint8_t* data,
                const DumpContext& context, Dumper dump);

// Lists and arrays, typed by the generated array member.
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
          .element_type = element_type};
}
template <typename Pointer>
constexpr Row PointerRow(Form form, std::string_view type, std::string_view name,
                         std::size_t offset, std::size_t elements, Dumper dump) {
  static_assert(std::is_pointer_v<Pointer>);
  return {.form = form,
          .type = type,
          .name = name,
          .offset = offset,
          .dump = dump,
          .elements = elements,
          .stride = static_cast<std::uint16_t>(sizeof(std::remove_pointer_t<Pointer>))};
}

// A byte list { ulCnt; pElem } behind a pointer: its hex leaf (kPointedHex) or its "[i]" leaves
// (kPointedBytes).
template <typename Pointer, Form form>
constexpr Row PointedByteRow(std::string_view type, std::string_view name, std::size_t count,
                             std::size_t elements, HexDigits digits) {
  static_assert(std::is_pointer_v<Pointer>);
  static_assert(sizeof(std::remove_pointer_t<Pointer>) == (form == Form::kPointedHex16 ? 2 : 1));
  Row row{.form = form, .type = type, .name = name, .offset = count, .elements = elements};
  row.element_type = type;
  row.digits = digits;
  return row;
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

// Rows tied to the generated structure `st`: offsets come from offsetof, scalar forms, capacities
// and strides from the declared member types. Member arguments are paths ("u.c1", "list.aElem").
#define RRC_MEMBER_TYPE(st, member) std::remove_cvref_t<decltype(std::declval<st&>().member)>
#define RRC_LEAF(type, name, st, member)                                                        \
  ::qn::ethergram::rrc::Scalar(::qn::ethergram::rrc::ScalarForm<RRC_MEMBER_TYPE(st, member)>(), \
                               type, name, offsetof(st, member))
#define RRC_BRANCH(type, name, st, member, dump) \
  ::qn::ethergram::rrc::Branch(type, name, offsetof(st, member), dump)
#define RRC_POINTER_BRANCH(type, name, st, member, dump)         \
  ::qn::ethergram::rrc::PointerRow<RRC_MEMBER_TYPE(st, member)>( \
      ::qn::ethergram::rrc::Form::kPointerBranch, type, name, offsetof(st, member), 0, dump)
// A branch over an octet string member { ulCnt; pucData }, filled by an octet dumper.
#define RRC_OCTETS_BRANCH(type, name, st, member, dump)                       \
  ::qn::ethergram::rrc::OctetsBranch<RRC_MEMBER_TYPE(st, member)>(type, name, \
                                                                  offsetof(st, member), dump)
// A list { ulCnt; aElem[capacity] } or a fixed array (count = elements) of `st`.
#define RRC_LIST(form, type, name, st, count, elements, element_type, dump)                      \
  ::qn::ethergram::rrc::ListRow<RRC_MEMBER_TYPE(st, elements)>(                                  \
      ::qn::ethergram::rrc::Form::form, type, name, offsetof(st, count), offsetof(st, elements), \
      element_type, dump)
// A list { ulCnt; pElem } whose elements lie behind a pointer.
#define RRC_POINTED_LIST(type, name, st, count, elements, dump)                     \
  ::qn::ethergram::rrc::PointerRow<RRC_MEMBER_TYPE(st, elements)>(                  \
      ::qn::ethergram::rrc::Form::kPointedStructs, type, name, offsetof(st, count), \
      offsetof(st, elements), dump)
// A byte list { ulCnt; pElem } behind a pointer, as a hex leaf or as one "[i]" leaf per byte.
#define RRC_POINTED_HEX(type, name, st, count, elements, digits)                 \
  ::qn::ethergram::rrc::PointedByteRow<RRC_MEMBER_TYPE(st, elements),            \
                                       ::qn::ethergram::rrc::Form::kPointedHex>( \
      type, name, offsetof(st, count), offsetof(st, elements), ::qn::ethergram::HexDigits::digits)
#define RRC_POINTED_BYTES(type, name, st, count, elements)                         \
  ::qn::ethergram::rrc::PointedByteRow<RRC_MEMBER_TYPE(st, elements),              \
                                       ::qn::ethergram::rrc::Form::kPointedBytes>( \
      type, name, offsetof(st, count), offsetof(st, elements), ::qn::ethergram::HexDigits::kLower)
// A 16-bit list { ulCnt; pElem } behind a pointer as one hex leaf, each value with all its
// digits (at least two): 0x05 reads "05 ", 0x1234 "1234 ".
#define RRC_POINTED_HEX16(type, name, st, count, elements)                         \
  ::qn::ethergram::rrc::PointedByteRow<RRC_MEMBER_TYPE(st, elements),              \
                                       ::qn::ethergram::rrc::Form::kPointedHex16>( \
      type, name, offsetof(st, count), offsetof(st, elements), ::qn::ethergram::HexDigits::kLower)
