/*
 * Works out how a decoded ASN.1 value lies in C memory by recursion over its type description.
 * ComputeLayout picks a helper by kind; lists, sequences and choices call it again for their
 * elements and members, then place the results. A member is laid out in full before SlotOf decides
 * whether a pointer takes its place, so a type must not contain itself, even through an optional
 * member. Nothing is shared between calls.
 */
#include "sigunpack/asn_layout.h"

#include <algorithm>

namespace sigunpack {
namespace {

// The division drops the remainder: RoundUp(5, 4) is 8 / 4 * 4 = 8, and RoundUp(4, 4) stays 4. A
// `unit` of 0 would divide by zero, so no layout may have alignment 0.
std::uint32_t RoundUp(std::uint32_t value, std::uint32_t unit) {
  return (value + unit - 1) / unit * unit;
}

// Leaves by_pointer false, which keeps such a value in its slot in the dynamic form too, even when
// it is optional.
TypeLayout Scalar(std::uint32_t bytes) {
  TypeLayout layout;
  layout.size = bytes;
  layout.align = bytes;
  return layout;
}

TypeLayout ByteArray(std::uint32_t bytes) {
  TypeLayout layout;
  layout.size = std::max<std::uint32_t>(bytes, 1);  // an empty array keeps one byte
  layout.by_pointer = true;
  return layout;
}

// A UINT32 count, then the data: in place (`data` bytes aligned to `data_align`) or a pointer.
TypeLayout CountThenData(bool in_place, std::uint32_t data, std::uint32_t data_align,
                         std::uint32_t pointer_width) {
  TypeLayout layout;
  layout.by_pointer = true;
  layout.count_width = 4;
  if (!in_place) {
    data = pointer_width;
    data_align = pointer_width;
  }
  layout.align = std::max<std::uint32_t>(4, data_align);
  // Five bytes in place give offset 4 and size 9, rounded up to 12. A pointer of width 8 gives
  // offset 8 and size 16.
  layout.data_offset = RoundUp(4, data_align);
  layout.size = RoundUp(layout.data_offset + data, layout.align);
  return layout;
}

// `sized` has to be tested as well: without a SIZE constraint both bounds keep their default 0 and
// would pass for SIZE(0).
bool Fixed(const LayoutType& type) { return type.sized && type.lower == type.upper; }

std::uint32_t Upper(const LayoutType& type) { return static_cast<std::uint32_t>(type.upper); }

TypeLayout IntegerLayout(const LayoutType& type) {
  if (type.kind == kAsnInteger64 || type.kind == kAsnUnsignedInteger64) return Scalar(8);
  if (type.kind == kAsnUnsignedInteger) {
    // The width follows the largest value, not the number of values: 250..260 takes 2 bytes
    // although it has only 11 values.
    return Scalar(type.upper <= 0xFF ? 1 : type.upper <= 0xFFFF ? 2 : 4);
  }
  if (type.lower >= -128 && type.upper <= 127) return Scalar(1);
  if (type.lower >= -32768 && type.upper <= 32767) return Scalar(2);
  return Scalar(4);
}

TypeLayout BitStringLayout(const LayoutType& type, LayoutForm form, std::uint32_t pointer) {
  TypeLayout layout;
  if (Fixed(type) && type.upper <= 32) {
    // ValueBytes(0) is 0, which would also become the alignment and make RoundUp divide by zero;
    // SIZE(0) therefore takes one byte.
    layout = Scalar(type.upper == 0 ? 1 : ValueBytes(Upper(type)));
    layout.bit_form = 0;
    return layout;
  }
  if (Fixed(type)) {
    layout = ByteArray((Upper(type) + 7) / 8);
    layout.bit_form = 1;
    return layout;
  }
  if (type.sized && type.upper <= 32) {
    // Short enough to stay in place in both forms. SIZE(1..20) needs 3 bytes, widened to 4, so the
    // value sits at offset 4 and the size is 8.
    const std::uint32_t bytes = ValueBytes(Upper(type));
    layout = CountThenData(true, bytes, bytes, pointer);
    layout.bit_form = 2;
    return layout;
  }
  // Without a SIZE constraint there is no upper bound to reserve room for, so even the static form
  // holds a pointer.
  const bool in_place = form == LayoutForm::kStatic && type.sized;
  layout = CountThenData(in_place, in_place ? (Upper(type) + 7) / 8 : 0, 1, pointer);
  layout.bit_form = 3;
  return layout;
}

TypeLayout StringLayout(const LayoutType& type, LayoutForm form, std::uint32_t pointer) {
  if (Fixed(type)) return ByteArray(Upper(type));
  const bool in_place = form == LayoutForm::kStatic && type.sized;
  return CountThenData(in_place, in_place ? Upper(type) : 0, 1, pointer);
}

TypeLayout SequenceOfLayout(const LayoutType& type, LayoutForm form, std::uint32_t pointer) {
  const TypeLayout element = ComputeLayout(*type.element, form, pointer);
  TypeLayout layout;
  if (Fixed(type) && type.upper == 0) {
    layout = Scalar(1);  // SIZE(0): a placeholder byte
    layout.count_width = 1;
  } else if (Fixed(type)) {
    // No padding is needed between elements, because each element's size is already a multiple of
    // its alignment.
    layout.size = Upper(type) * element.size;
    layout.align = element.align;
  } else {
    const bool in_place = form == LayoutForm::kStatic && type.sized;
    layout =
        CountThenData(in_place, in_place ? Upper(type) * element.size : 0, element.align, pointer);
  }
  // Set last because Scalar and the fixed-size branch leave it false; an optional SIZE(0) list
  // thus becomes a pointer in the dynamic form as well.
  layout.by_pointer = true;
  return layout;
}

// The slot a member takes: a pointer in the dynamic form for optional members, additions and
// CHOICE alternatives whose type goes into a block of its own, else the type itself.
TypeLayout SlotOf(const LayoutMember& member, LayoutForm form, std::uint32_t pointer,
                  bool in_choice) {
  TypeLayout layout = ComputeLayout(*member.type, form, pointer);
  // Extension alternatives are covered by `in_choice`, not by their role. Mandatory sequence
  // members stay in place in both forms.
  const bool may_move = in_choice || member.role == kRoleOptional || member.role == kRoleDefault ||
                        member.role == kRoleExtensionAddition;
  if (form == LayoutForm::kDynamic && may_move && layout.by_pointer) return Scalar(pointer);
  return layout;
}

TypeLayout SequenceLayout(const LayoutType& type, LayoutForm form, std::uint32_t pointer) {
  if (type.members.empty()) return Scalar(1);  // SEQUENCE {} and SEQUENCE { ... }
  TypeLayout layout;
  layout.by_pointer = true;
  const auto flagged = std::count_if(type.members.begin(), type.members.end(), [](auto& m) {
    return m.role == kRoleOptional || m.role == kRoleDefault || m.role == kRoleExtensionAddition;
  });
  layout.presence_words = static_cast<std::uint32_t>((flagged + 31) / 32);
  // The presence words come first, so members start behind them: 32 flagged members take one word,
  // 33 take two, none takes no space.
  std::uint32_t offset = 4 * layout.presence_words;
  layout.align = layout.presence_words ? 4 : 1;
  for (const LayoutMember& member : type.members) {
    const TypeLayout slot = SlotOf(member, form, pointer, false);
    // With an optional one-byte member and then a mandatory four-byte one, the offsets are 4 and 8
    // and the size is 12.
    offset = RoundUp(offset, slot.align);
    layout.member_offsets.push_back(offset);
    offset += slot.size;
    layout.align = std::max(layout.align, slot.align);
  }
  layout.size = RoundUp(offset, layout.align);
  return layout;
}

TypeLayout ChoiceLayout(const LayoutType& type, LayoutForm form, std::uint32_t pointer) {
  TypeLayout layout;
  layout.by_pointer = true;
  std::uint32_t largest = 0;
  for (const LayoutMember& alternative : type.members) {
    const TypeLayout slot = SlotOf(alternative, form, pointer, true);
    layout.align = std::max(layout.align, slot.align);
    largest = std::max(largest, slot.size);
  }
  // The alternatives share one offset, so it can be set only once the strictest alignment is
  // known. Alternatives of 1 and 4 bytes both start at 4, and the size is 8.
  const std::uint32_t union_offset = RoundUp(1, layout.align);  // after the UINT8 ucChoice
  layout.member_offsets.assign(type.members.size(), union_offset);
  layout.size = RoundUp(union_offset + largest, layout.align);
  return layout;
}

}  // namespace

std::uint32_t ValueBytes(std::uint32_t bits) {
  const std::uint32_t bytes = (bits + 7) / 8;
  return bytes == 3 ? 4 : bytes;
}

TypeLayout ComputeLayout(const LayoutType& type, LayoutForm form, std::uint32_t pointer_width) {
  switch (type.kind) {
    case kAsnInteger:
    case kAsnUnsignedInteger:
    case kAsnInteger64:
    case kAsnUnsignedInteger64:
      return IntegerLayout(type);
    case kAsnEnumerated:
      // These widths have to agree with AsnEnumInfo::width, which is 1 or 4 by the same rule.
      return Scalar(type.extensible ? 4 : 1);
    case kAsnBitString:
      return BitStringLayout(type, form, pointer_width);
    case kAsnOctetString:
    case kAsnUtcTime:
    case kAsnVisibleString:
      return StringLayout(type, form, pointer_width);
    case kAsnSequenceOf:
    case kAsnSequenceOfAlt:
      return SequenceOfLayout(type, form, pointer_width);
    case kAsnSequence:
    case kAsnSequenceAlt:
      return SequenceLayout(type, form, pointer_width);
    case kAsnChoice:
      return ChoiceLayout(type, form, pointer_width);
    default:  // BOOLEAN, NULL and the kinds without storage of their own take one byte
      return Scalar(1);
  }
}

}  // namespace sigunpack
