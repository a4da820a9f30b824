// The rules every structure dumper follows, as one set of helpers. A dumper appends one node
// per shown member to its parent's children (or to the root's items), in member order:
//   - scalars as decimal leaves: unsigned members with "%u", signed ones with "%d";
//   - bit fields of a byte, numbered from the least significant bit;
//   - octet strings as one hex leaf ("%02x " per byte), a null pointer giving the empty text;
//   - presence leaves OP_<member> first, then the members, optional ones only when present;
//   - ASN.1 choices: the ordinal leaf "ucChoice", then the alternative it names, if any;
//   - arrays with one element node per index ("[%d]"), counts clamped at the capacity, dynamic
//     arrays read only through a set pointer;
//   - pointers to sub-structures followed only when not null;
//   - empty sequences and NULL members as "NULL_SEQ" / "NULL_TYPE" leaves;
//   - byte texts (names, APNs) read as Latin-1 and shown as UTF-8.
// Structure members are read from the structure's bytes with memcpy, so no member read
// depends on the alignment of the address a caller hands in.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ethergram/core/air_struct_tree.h"

namespace qn::ethergram {

using Nodes = std::vector<AirStructNode>;

// The member of type T at `offset` bytes into a structure.
template <typename T>
T ReadMember(const std::uint8_t* base, std::size_t offset) {
  T value;
  std::memcpy(&value, base + offset, sizeof value);
  return value;
}

// Decimal leaf: 8-, 16- and 32-bit members widened to 32 bits, zero-extended when unsigned,
// sign-extended when signed.
template <std::integral T>
requires(sizeof(T) <= 4) void AddDecimal(Nodes& out, std::string_view type, std::string_view name,
                                         T value) {
  if constexpr (std::is_signed_v<T>) {
    const std::int32_t widened = value;
    out.emplace_back(type, name, &widened, kLeaf);
  } else {
    const std::uint32_t widened = value;
    out.emplace_back(type, name, &widened, kLeaf);
  }
}

// Bits first_bit .. first_bit + width - 1 of `byte`.
constexpr std::uint8_t BitField(std::uint8_t byte, unsigned first_bit, unsigned width) {
  return static_cast<std::uint8_t>((byte >> first_bit) & ((1u << width) - 1u));
}

// Every byte as two hex digits and a blank: 0A 1B FF give "0a 1b ff ". Null bytes or a zero
// count give the empty text.
enum class HexDigits { kLower, kUpper };
std::string HexText(const std::uint8_t* bytes, std::size_t count,
                    HexDigits digits = HexDigits::kLower);
void AddHex(Nodes& out, std::string_view type, std::string_view name, const std::uint8_t* bytes,
            std::size_t count, HexDigits digits = HexDigits::kLower);

// Latin-1 bytes as UTF-8 text; stops at the first zero byte.
std::string Latin1Text(const std::uint8_t* bytes, std::size_t count);
void AddLatin1Text(Nodes& out, std::string_view type, std::string_view name,
                   const std::uint8_t* bytes, std::size_t count);

// Bit `bit` of a presence mask.
constexpr bool IsPresent(std::uint32_t mask, unsigned bit) { return (mask >> bit) & 1u; }
// One leaf per presence bit, in bit order: type "UINT32", name "OP_" + member, value 0 or 1.
// `members[i]` names the member of bit i.
void AddPresenceLeaves(Nodes& out, std::uint32_t mask, std::span<const std::string_view> members);

// A branch filled by `fill(children)` and appended once it is complete.
template <typename Fill>
void AddBranch(Nodes& out, std::string_view type, std::string_view name, Fill&& fill) {
  AirStructNode branch(type, name, std::string_view(), kBranch);
  fill(branch.children);
  out.push_back(std::move(branch));
}

// A branch for a pointer member: filled from the pointed structure only when it is not null.
template <typename T, typename Fill>
void AddPointerBranch(Nodes& out, std::string_view type, std::string_view name, const T* pointer,
                      Fill&& fill) {
  AddBranch(out, type, name, [&](Nodes& children) {
    if (pointer) fill(*pointer, children);
  });
}

// "[3]" for index 3; with a prefix, "aDigit[3]".
std::string ElementName(std::size_t index, std::string_view prefix = {});

// A count as far as the storage holds: a damaged count never reads past the array.
constexpr std::size_t ClampCount(std::uint64_t count, std::size_t capacity) {
  return count < capacity ? static_cast<std::size_t>(count) : capacity;
}

// The elements a dynamic array shows: its count when the pointer to the elements is set, none
// when it is null.
constexpr std::size_t PointedCount(const void* elements, std::uint32_t count) {
  return elements ? count : 0;
}

// An array branch with element nodes for the indexes 0 .. count - 1; `add(index, children)`
// appends element `index`, usually under the name ElementName(index).
template <typename AddElement>
void AddArray(Nodes& out, std::string_view type, std::string_view name, std::size_t count,
              AddElement&& add) {
  AddBranch(out, type, name, [&](Nodes& children) {
    for (std::size_t i = 0; i < count; ++i) add(i, children);
  });
}

// The ordinal leaf of an ASN.1 choice ("UINT8", "ucChoice"). True when the ordinal names one of
// the `alternatives`, whose node the caller appends next; 255 (an unknown extension) and any
// other ordinal past the list add nothing more.
bool AddChoiceOrdinal(Nodes& out, std::uint8_t ordinal, std::size_t alternatives);

// An empty SEQUENCE member and an ASN.1 NULL member: a leaf showing the byte stored in its place.
void AddNullSeq(Nodes& out, std::string_view name, std::uint8_t stored);
void AddNullType(Nodes& out, std::string_view name, std::uint8_t stored);

// A structure whose members are all scalars at fixed offsets, shown by one table: a dumper of
// such a structure is a constexpr array of these rows.
enum class Storage : std::uint8_t { kU8, kU16, kU32, kS8, kS16, kS32, kBits };
struct ScalarMember {
  std::string_view type;  // as shown
  std::string_view name;  // as shown
  std::size_t offset;     // of the member (of its byte, for a bit field)
  Storage storage;
  std::uint8_t first_bit = 0;  // bit fields only
  std::uint8_t width = 0;      // bit fields only
};
void AddScalarMembers(Nodes& out, const std::uint8_t* base, std::span<const ScalarMember> members);

}  // namespace qn::ethergram
