/*
 * Turns a table of rows into viewer nodes. AddRows walks the table in order, Shown decides from
 * the structure's own bytes whether a row applies, and AddRow picks the helper for the row's form,
 * which reads the value and appends its nodes. Offsets are relative to one base address; branch
 * and list rows hand the nested structure's address to row.dump, so a nested table works from its
 * own base. Arrays inside the structure are bounded by the row's capacity, while data behind a
 * pointer is bounded by its stored count, or by the text limit.
 */
#include "ethergram/positioning/positioning_rows.h"

#include <string>

namespace qn::ethergram::positioning {
namespace {

// The flags are one 32-bit word at offset 0, so a table with flag rows fits only a structure that
// begins with that word.
std::uint32_t PresenceWord(const std::uint8_t* base) { return ReadMember<std::uint32_t>(base, 0); }

bool Shown(const Row& row, const std::uint8_t* base) {
  switch (row.when) {
    case When::kAlways:
      return true;
    case When::kFlagSet:
      return IsPresent(PresenceWord(base), row.guard);
    // The choice is the first byte of the structure, compared as a whole value and not as a bit
    // number.
    case When::kChoiceIs:
      return base[0] == row.guard;
  }
  return false;
}

// T sets the width and the signedness of the read: the byte 0xFF is 255 for kU8 and -1 for kS8.
template <typename T>
void AddScalar(Nodes& out, const std::uint8_t* base, const Row& row) {
  AddDecimal(out, row.type, row.name, ReadMember<T>(base, row.offset));
}

// Yields the address stored in the member, not the address of the member itself.
const std::uint8_t* PointerAt(const std::uint8_t* base, std::size_t offset) {
  return ReadMember<const std::uint8_t*>(base, offset);
}

// Octets behind a pointer: the count leaf when the row names one, then the hex leaf. A null
// pointer shows the empty text whatever the count says.
void AddOctets(Nodes& out, const std::uint8_t* base, const Row& row, bool count_in_bits) {
  const std::uint32_t count = ReadMember<std::uint32_t>(base, row.offset);
  if (!row.count_name.empty()) AddDecimal(out, "UINT32", row.count_name, count);
  // A bit count rounds up to whole octets: 8 bits give 1, 9 bits give 2. Widening before the
  // addition keeps a count near 0xFFFFFFFF from wrapping where size_t is 64 bits.
  const std::size_t bytes = count_in_bits ? (std::size_t{count} + 7) / 8 : count;
  AddHex(out, row.type, row.name, PointerAt(base, row.elements), bytes);
}

void AddByteLeaves(Nodes& out, const std::uint8_t* bytes, std::size_t count,
                   std::string_view element_type) {
  for (std::size_t i = 0; i < count; ++i) AddDecimal(out, element_type, ElementName(i), bytes[i]);
}

// A counted list inside the structure: "ulCnt", then the list branch with at most `capacity`
// elements; with drop_above_capacity, a count past the capacity shows nothing at all.
void AddCountedList(Nodes& out, const std::uint8_t* base, const Row& row) {
  const std::uint32_t count = ReadMember<std::uint32_t>(base, row.offset);
  if (row.drop_above_capacity && count > row.capacity) return;
  // The stored count is shown unclamped, so 251 with a capacity of 250 reads "251" above 250
  // elements.
  AddDecimal(out, "UINT32", "ulCnt", count);
  const std::uint8_t* first = base + row.elements;
  AddArray(out, row.type, row.name, ClampCount(count, row.capacity),
           [&](std::size_t i, Nodes& children) {
             const std::uint8_t* element = first + i * row.stride;
             // In this form each element is a single leaf holding its first byte, and row.dump is
             // not used.
             if (row.form == Form::kCountedBytesAsElements) {
               AddDecimal(children, row.type, ElementName(i), element[0]);
               return;
             }
             AddBranch(children, row.type, ElementName(i),
                       [&](Nodes& members) { row.dump(element, members); });
           });
}

// A list behind a pointer: the count is its bound; a null pointer shows no element.
void AddPointedList(Nodes& out, const std::uint8_t* base, const Row& row) {
  const std::uint32_t count = ReadMember<std::uint32_t>(base, row.offset);
  AddDecimal(out, "UINT32", "ulCnt", count);
  // The capacity plays no part here, so the count must match what the pointer really refers to.
  const std::uint8_t* first = PointerAt(base, row.elements);
  AddArray(out, row.type, row.name, PointedCount(first, count),
           [&](std::size_t i, Nodes& children) {
             AddBranch(children, row.type, ElementName(i),
                       [&](Nodes& members) { row.dump(first + i * row.stride, members); });
           });
}

// A character string inside the structure or behind a pointer, shown only while its length is
// below the capacity (the limit); a null pointer shows the empty text.
void AddText(Nodes& out, const std::uint8_t* base, const Row& row, bool pointed) {
  const std::uint32_t length = ReadMember<std::uint32_t>(base, row.offset);
  // The test is strict and comes before the count leaf: with a capacity of 32, length 31 is shown,
  // and length 32 leaves neither count nor text.
  if (length >= row.capacity) return;
  if (!row.count_name.empty()) AddDecimal(out, "UINT32", row.count_name, length);
  const std::uint8_t* chars = pointed ? PointerAt(base, row.elements) : base + row.elements;
  AddLatin1Text(out, row.type, row.name, chars, length);
}

void AddRow(Nodes& out, const std::uint8_t* base, const Row& row) {
  switch (row.form) {
    case Form::kFlag: {
      // The bit shown is row.selector, whereas Shown tests row.guard, so an unconditional flag row
      // can display a "0".
      const std::uint32_t set = IsPresent(PresenceWord(base), row.selector) ? 1 : 0;
      return AddDecimal(out, row.type, row.name, set);
    }
    case Form::kU8:
    case Form::kByteLeaf:
      return AddScalar<std::uint8_t>(out, base, row);
    case Form::kU16:
      return AddScalar<std::uint16_t>(out, base, row);
    case Form::kU32:
      return AddScalar<std::uint32_t>(out, base, row);
    case Form::kS8:
      return AddScalar<std::int8_t>(out, base, row);
    case Form::kS16:
      return AddScalar<std::int16_t>(out, base, row);
    case Form::kS32:
      return AddScalar<std::int32_t>(out, base, row);
    case Form::kBranch:
      return AddBranch(out, row.type, row.name,
                       [&](Nodes& children) { row.dump(base + row.offset, children); });
    case Form::kPointerBranch: {
      const std::uint8_t* target = PointerAt(base, row.offset);
      return AddBranch(out, row.type, row.name, [&](Nodes& children) {
        // The branch is added in either case; a null target only leaves it without children.
        if (target) row.dump(target, children);
      });
    }
    case Form::kOctets:
      return AddOctets(out, base, row, false);
    case Form::kBitOctets:
      return AddOctets(out, base, row, true);
    case Form::kByteArray:
      return AddBranch(out, row.type, row.name, [&](Nodes& children) {
        // No count is read in this form: the capacity is the number of leaves.
        AddByteLeaves(children, base + row.elements, row.capacity, row.element_type);
      });
    case Form::kCountedBytes: {
      const std::uint32_t count = ReadMember<std::uint32_t>(base, row.offset);
      AddDecimal(out, "UINT32", "n", count);
      return AddBranch(out, row.type, row.name, [&](Nodes& children) {
        AddByteLeaves(children, base + row.elements, ClampCount(count, row.capacity),
                      row.element_type);
      });
    }
    case Form::kCountedStructs:
    case Form::kCountedBytesAsElements:
      return AddCountedList(out, base, row);
    case Form::kPointedStructs:
      return AddPointedList(out, base, row);
    case Form::kText:
      return AddText(out, base, row, false);
    case Form::kPointedText:
      return AddText(out, base, row, true);
  }
}

}  // namespace

// Table order is display order, and every row gets the same base.
void AddRows(Nodes& out, const std::uint8_t* base, std::span<const Row> rows) {
  for (const Row& row : rows)
    if (Shown(row, base)) AddRow(out, base, row);
}

}  // namespace qn::ethergram::positioning
