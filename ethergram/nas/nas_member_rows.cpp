/*
 * Turns a table of rows into tree nodes by reading a structure's raw bytes. AddMemberRows drops
 * the rows the release in view leaves out and hands the others to AddMemberRow, which picks the
 * reading and the node kind by shape. Branch rows call an element dumper that may walk a table of
 * its own, so nesting comes from recursion. AddChoiceForm serves alternatives, where a selecting
 * value decides which dumper runs.
 */
#include "ethergram/nas/nas_member_rows.h"

namespace qn::ethergram::nas {
namespace {

// Any width other than 1 or 2 is read as four bytes, so a Hex row must carry 1, 2 or 4.
std::uint32_t HexCount(const std::uint8_t* base, const MemberRow& row) {
  switch (row.width) {
    case 1:
      return base[row.count_offset];
    case 2:
      return ReadMember<std::uint16_t>(base, row.count_offset);
    default:
      return ReadMember<std::uint32_t>(base, row.count_offset);
  }
}

void AddMemberRow(Nodes& out, const std::uint8_t* base, const MemberRow& row,
                  const DumpContext& context) {
  switch (row.shape) {
    case Shape::kU8:
      return AddDecimal(out, row.type, row.name, base[row.offset]);
    case Shape::kU16:
      return AddDecimal(out, row.type, row.name, ReadMember<std::uint16_t>(base, row.offset));
    case Shape::kU32:
      return AddDecimal(out, row.type, row.name, ReadMember<std::uint32_t>(base, row.offset));
    case Shape::kHex: {
      const std::uint32_t count = HexCount(base, row);
      // The pointer member is read only for a nonzero count; otherwise the leaf gets null.
      const auto* bytes = count ? ReadMember<const std::uint8_t*>(base, row.offset) : nullptr;
      return AddHex(out, row.type, row.name, bytes, count);
    }
    case Shape::kBits:
      return AddDecimal(out, row.type, row.name,
                        BitField(base[row.offset], row.first_bit, row.width));
    case Shape::kByteArray:
      return AddArray(out, row.type, row.name, row.width, [&](std::size_t i, Nodes& elements) {
        AddDecimal(elements, "UINT8", ElementName(i, row.element_prefix), base[row.offset + i]);
      });
    case Shape::kBranchArray:
      return AddArray(out, row.type, row.name, row.width, [&](std::size_t i, Nodes& elements) {
        AddBranch(elements, row.type, ElementName(i, row.element_prefix), [&](Nodes& children) {
          // With a stride of 3, element 2 is dumped from 6 bytes past the row's offset.
          row.dump(base + row.offset + i * row.stride, children, context);
        });
      });
    case Shape::kBranch:
      return AddBranch(out, row.type, row.name,
                       [&](Nodes& children) { row.dump(base + row.offset, children, context); });
  }
}

}  // namespace

void AddChoiceForm(Nodes& out, const std::uint8_t* data, std::uint8_t selector,
                   std::span<const ChoiceForm> forms, const DumpContext& context) {
  // The first matching form wins. Its dumper gets `data` unchanged, so the caller must already
  // have moved it to the alternatives.
  for (const ChoiceForm& form : forms) {
    if (form.value != selector) continue;
    return AddBranch(out, form.type, form.name,
                     [&](Nodes& children) { form.dump(data, children, context); });
  }
}

void AddMemberRows(Nodes& out, const std::uint8_t* base, std::span<const MemberRow> rows,
                   const DumpContext& context) {
  for (const MemberRow& row : rows) {
    if (row.shown == Shown::kFromRelease14 && !context.ShowsIn({kRelease14, kReleaseMaster}))
      continue;
    if (row.shown == Shown::kInRelease13 && !context.ShowsIn({kRelease13})) continue;
    AddMemberRow(out, base, row, context);
  }
}

}  // namespace qn::ethergram::nas
