#include "ethergram/core/struct_rows.h"

#include <cstdio>
#include <string>

namespace qn::ethergram::struct_rows {
namespace {

std::uint32_t PresenceWord(const std::uint8_t* base) { return ReadMember<std::uint32_t>(base, 0); }

bool Shown(const Row& row, const std::uint8_t* base) {
  switch (row.when) {
    case When::kAlways:
      return true;
    case When::kFlagSet:
      return IsPresent(PresenceWord(base), row.guard);
    case When::kChoiceIs:
      return base[0] == row.guard;
  }
  return false;
}

template <typename T>
void AddScalar(Nodes& out, const std::uint8_t* base, const Row& row) {
  AddDecimal(out, row.type, row.name, ReadMember<T>(base, row.offset));
}

const std::uint8_t* PointerAt(const std::uint8_t* base, std::size_t offset) {
  return ReadMember<const std::uint8_t*>(base, offset);
}

// The count at the row's offset, with its leaf when the row names one.
std::uint32_t AddCount(Nodes& out, const std::uint8_t* base, const Row& row) {
  const std::uint32_t count = ReadMember<std::uint32_t>(base, row.offset);
  if (!row.count_name.empty()) AddDecimal(out, "UINT32", row.count_name, count);
  return count;
}

// Octets behind a pointer: the count leaf, then the hex leaf. A null pointer shows the empty text
// whatever the count says.
void AddOctets(Nodes& out, const std::uint8_t* base, const Row& row, bool count_in_bits) {
  const std::uint32_t count = AddCount(out, base, row);
  const std::size_t bytes = count_in_bits ? (std::size_t{count} + 7) / 8 : count;
  AddHex(out, row.type, row.name, PointerAt(base, row.elements), bytes, row.digits);
}

// "%02x " of every 16-bit value, all its digits kept: 0x05 reads "05 ", 0x1234 "1234 ". A null
// pointer gives the empty text.
void AddHex16(Nodes& out, const Row& row, const std::uint8_t* first, std::uint32_t count) {
  std::string text;
  for (std::uint32_t i = 0; first && i < count; ++i) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02x ",
                  static_cast<unsigned>(ReadMember<std::uint16_t>(first, 2 * std::size_t{i})));
    text += digits;
  }
  out.emplace_back(row.type, row.name, text, kLeaf);
}

// The branch of `count` byte leaves "[i]".
void AddByteLeaves(Nodes& out, const Row& row, const std::uint8_t* bytes, std::size_t count) {
  AddArray(out, row.type, row.name, count, [&](std::size_t i, Nodes& children) {
    AddDecimal(children, row.element_type, ElementName(i), bytes[i]);
  });
}

// The list branch of `count` elements `stride` bytes apart from `first`: one-byte leaves for
// kCountedBytesAsElements, else branches filled by `dump`, typed by the row's element type when
// it names one, else by the row's type.
void AddElements(Nodes& out, const Row& row, const std::uint8_t* first, std::size_t count,
                 const DumpContext& context) {
  AddArray(out, row.type, row.name, count, [&](std::size_t i, Nodes& children) {
    const std::uint8_t* element = first + i * row.stride;
    if (row.form == Form::kCountedBytesAsElements) {
      AddDecimal(children, row.type, ElementName(i), element[0]);
      return;
    }
    AddBranch(children, row.element_type.empty() ? row.type : row.element_type, ElementName(i),
              [&](Nodes& members) { row.dump(element, members, context); });
  });
}

// A counted list inside the structure: the count, then the list branch with at most `capacity`
// elements; with drop_above_capacity, a count past the capacity shows nothing at all.
void AddCountedList(Nodes& out, const std::uint8_t* base, const Row& row,
                    const DumpContext& context) {
  const std::uint32_t count = ReadMember<std::uint32_t>(base, row.offset);
  if (row.drop_above_capacity && count > row.capacity) return;
  AddCount(out, base, row);
  AddElements(out, row, base + row.elements, ClampCount(count, row.capacity), context);
}

// A list behind a pointer: the count is its bound; a null pointer shows no element.
void AddPointedList(Nodes& out, const std::uint8_t* base, const Row& row,
                    const DumpContext& context) {
  const std::uint32_t count = AddCount(out, base, row);
  const std::uint8_t* first = PointerAt(base, row.elements);
  AddElements(out, row, first, PointedCount(first, count), context);
}

// A character string inside the structure or behind a pointer, shown only while its length is
// below the capacity (the limit); a null pointer shows the empty text.
void AddText(Nodes& out, const std::uint8_t* base, const Row& row, bool pointed) {
  const std::uint32_t length = ReadMember<std::uint32_t>(base, row.offset);
  if (length >= row.capacity) return;
  AddCount(out, base, row);
  const std::uint8_t* chars = pointed ? PointerAt(base, row.elements) : base + row.elements;
  AddLatin1Text(out, row.type, row.name, chars, length);
}

void AddPointedBranch(Nodes& out, const std::uint8_t* base, const Row& row,
                      const DumpContext& context) {
  const std::uint8_t* target = PointerAt(base, row.offset);
  if (!target && row.form == Form::kPointerBranchIfSet) return;
  AddBranch(out, row.type, row.name, [&](Nodes& children) {
    if (target) row.dump(target, children, context);
  });
}

void AddRow(Nodes& out, const std::uint8_t* base, const Row& row, const DumpContext& context) {
  switch (row.form) {
    case Form::kFlag: {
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
                       [&](Nodes& children) { row.dump(base + row.offset, children, context); });
    case Form::kPointerBranch:
    case Form::kPointerBranchIfSet:
      return AddPointedBranch(out, base, row, context);
    case Form::kOctets:
      return AddOctets(out, base, row, false);
    case Form::kBitOctets:
      return AddOctets(out, base, row, true);
    case Form::kCountedHex: {
      const std::uint32_t count = AddCount(out, base, row);
      return AddHex(out, row.type, row.name, base + row.elements, ClampCount(count, row.capacity),
                    row.digits);
    }
    case Form::kByteArray:
      return AddByteLeaves(out, row, base + row.elements, row.capacity);
    case Form::kCountedBytes: {
      const std::uint32_t count = AddCount(out, base, row);
      return AddByteLeaves(out, row, base + row.elements, ClampCount(count, row.capacity));
    }
    case Form::kCountedStructs:
    case Form::kCountedBytesAsElements:
      return AddCountedList(out, base, row, context);
    case Form::kPointedStructs:
      return AddPointedList(out, base, row, context);
    case Form::kPointedBytes: {
      const std::uint32_t count = AddCount(out, base, row);
      const std::uint8_t* first = PointerAt(base, row.elements);
      return AddByteLeaves(out, row, first, PointedCount(first, count));
    }
    case Form::kPointedHex16: {
      const std::uint32_t count = AddCount(out, base, row);
      return AddHex16(out, row, PointerAt(base, row.elements), count);
    }
    case Form::kText:
      return AddText(out, base, row, false);
    case Form::kPointedText:
      return AddText(out, base, row, true);
  }
}

}  // namespace

void AddRows(Nodes& out, const std::uint8_t* base, std::span<const Row> rows,
             const DumpContext& context) {
  for (const Row& row : rows)
    if (Shown(row, base)) AddRow(out, base, row, context);
}

}  // namespace qn::ethergram::struct_rows
