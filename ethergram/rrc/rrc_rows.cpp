/*
 * Walks tables of rows over decoded structures in memory and appends one tree of nodes. AddRows
 * takes the rows in table order, IsShown tests a row's guard against the start of the structure,
 * and AddRow reads the member by its form. Branch and struct-list rows hand the nested structure's
 * address to a dumper, which may walk a table of its own, so offsets, flags and choices restart
 * from that address. No state is kept between calls.
 */
#include "ethergram/rrc/rrc_rows.h"

#include <cstdio>
#include <string>

namespace qn::ethergram::rrc {
namespace {

const std::uint8_t* ReadPointer(const std::uint8_t* base, std::size_t offset) {
  return ReadMember<const std::uint8_t*>(base, offset);
}

// Flags are read from the 32-bit word at offset 0 and a choice ordinal from the byte at offset 0,
// so `base` must be the start of the structure that owns the row, not the member's address.
bool IsShown(const std::uint8_t* base, const Row& row) {
  switch (row.when) {
    case When::kAlways:
      return true;
    case When::kFlagSet:
      return IsPresent(ReadMember<std::uint32_t>(base, 0), row.guard);
    case When::kChoiceIs:
      return base[0] == row.guard;
  }
  return false;
}

void AddCountLeaf(Nodes& out, std::string_view name, std::uint32_t count) {
  AddDecimal(out, "UINT32", name, count);
}

// The "[i]" branches of `count` structures `stride` bytes apart.
void AddStructElements(Nodes& out, const Row& row, const std::uint8_t* first, std::size_t count,
                       const DumpContext& context) {
  // A null `first` asks for zero elements, so the callback never computes an address from it. An
  // empty element_type makes the elements reuse the list's own type text.
  AddArray(out, row.type, row.name, first ? count : 0, [&](std::size_t i, Nodes& elements) {
    AddBranch(elements, row.element_type.empty() ? row.type : row.element_type, ElementName(i),
              [&](Nodes& children) { row.dump(first + i * row.stride, children, context); });
  });
}

// Does not test `first`: a caller with a possibly null pointer must pass a count of 0, as
// kPointedBytes does.
void AddByteElements(Nodes& out, const Row& row, const std::uint8_t* first, std::size_t count) {
  AddArray(out, row.type, row.name, count, [&](std::size_t i, Nodes& elements) {
    AddDecimal(elements, row.element_type, ElementName(i), first[i]);
  });
}

// "%02x " of every 16-bit value, all its digits kept; a null pointer gives the empty text.
void AddHex16(Nodes& out, const Row& row, const std::uint8_t* first, std::uint32_t count) {
  std::string text;
  for (std::uint32_t i = 0; first && i < count; ++i) {
    // The longest text is four digits, a space and the terminator: 0xABCD gives "abcd ", six bytes
    // of the eight.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02x ",
                  static_cast<unsigned>(ReadMember<std::uint16_t>(first, 2 * std::size_t{i})));
    text += digits;
  }
  out.emplace_back(row.type, row.name, text, kLeaf);
}

void AddRow(Nodes& out, const std::uint8_t* base, const Row& row, const DumpContext& context) {
  const std::uint8_t* member = base + row.offset;
  switch (row.form) {
    case Form::kFlag: {
      // `selector` picks the flag this row displays, whereas `guard` in IsShown decides whether a
      // row appears.
      const std::uint32_t present = IsPresent(ReadMember<std::uint32_t>(base, 0), row.selector);
      return AddDecimal(out, row.type, row.name, present);
    }
    case Form::kU8:
      return AddDecimal(out, row.type, row.name, member[0]);
    case Form::kU16:
      return AddDecimal(out, row.type, row.name, ReadMember<std::uint16_t>(member, 0));
    case Form::kU32:
      return AddDecimal(out, row.type, row.name, ReadMember<std::uint32_t>(member, 0));
    // The cast keeps the sign: byte 0xFE is passed on as -2, not 254.
    case Form::kS8:
      return AddDecimal(out, row.type, row.name, static_cast<std::int8_t>(member[0]));
    case Form::kS16:
      return AddDecimal(out, row.type, row.name, ReadMember<std::int16_t>(member, 0));
    case Form::kBranch:
      return AddBranch(out, row.type, row.name,
                       [&](Nodes& children) { row.dump(member, children, context); });
    case Form::kPointerBranch:
      if (const std::uint8_t* target = ReadPointer(base, row.offset))
        AddBranch(out, row.type, row.name,
                  [&](Nodes& children) { row.dump(target, children, context); });
      return;
    // `elements` is an offset from `base`, not from the count member. The "ulCnt" leaf keeps the
    // count as read, while the bytes follow the clamped one, so the two can differ.
    case Form::kCountedHex: {
      const std::uint32_t count = ReadMember<std::uint32_t>(member, 0);
      AddCountLeaf(out, "ulCnt", count);
      return AddHex(out, row.type, row.name, base + row.elements, ClampCount(count, row.capacity));
    }
    case Form::kByteArray:
      return AddByteElements(out, row, base + row.elements, row.capacity);
    case Form::kCountedBytes: {
      const std::uint32_t count = ReadMember<std::uint32_t>(member, 0);
      AddCountLeaf(out, "ulCnt", count);
      return AddByteElements(out, row, base + row.elements, ClampCount(count, row.capacity));
    }
    case Form::kCountedStructs: {
      const std::uint32_t count = ReadMember<std::uint32_t>(member, 0);
      AddCountLeaf(out, "ulCnt", count);
      return AddStructElements(out, row, base + row.elements, ClampCount(count, row.capacity),
                               context);
    }
    // The elements lie outside the structure, so the count is not held to `capacity` and must
    // match what the pointer addresses. With a null pointer "ulCnt" still shows the count read,
    // but no elements follow.
    case Form::kPointedStructs: {
      const std::uint32_t count = ReadMember<std::uint32_t>(member, 0);
      AddCountLeaf(out, "ulCnt", count);
      return AddStructElements(out, row, ReadPointer(base, row.elements), count, context);
    }
    case Form::kPointedHex: {
      const std::uint32_t count = ReadMember<std::uint32_t>(member, 0);
      AddCountLeaf(out, "ulCnt", count);
      return AddHex(out, row.type, row.name, ReadPointer(base, row.elements), count, row.digits);
    }
    case Form::kPointedHex16: {
      const std::uint32_t count = ReadMember<std::uint32_t>(member, 0);
      AddCountLeaf(out, "ulCnt", count);
      return AddHex16(out, row, ReadPointer(base, row.elements), count);
    }
    case Form::kPointedBytes: {
      const std::uint32_t count = ReadMember<std::uint32_t>(member, 0);
      AddCountLeaf(out, "ulCnt", count);
      const std::uint8_t* first = ReadPointer(base, row.elements);
      return AddByteElements(out, row, first, first ? count : 0);
    }
  }
}

}  // namespace

void AddRows(Nodes& out, const std::uint8_t* base, std::span<const Row> rows,
             const DumpContext& context) {
  // Hidden rows are skipped before their member is read, which matters for union members, whose
  // bytes may belong to another alternative.
  for (const Row& row : rows)
    if (IsShown(base, row)) AddRow(out, base, row, context);
}

void AddMessage(AirStructRoot& root, std::string_view type, const std::uint8_t* data,
                const DumpContext& context, Dumper dump) {
  AddBranch(root.items, type, "Msg", [&](Nodes& children) { dump(data, children, context); });
}

}  // namespace qn::ethergram::rrc
