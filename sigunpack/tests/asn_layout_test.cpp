// The C layout of decoded types: at pointer width 4 against known layouts of the NB-IoT RRC
// and LPP structures, at width 8 for the pointer forms, and at the native width against the
// compiler's own layout of the test modules.
#include "sigunpack/asn_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "sigunpack/tests/test_modules.h"

namespace sigunpack {
namespace {

using testing::TmMib;
using testing::TmPaging;

// Base builder for the helpers below. `sized` is kept apart from the bounds because 0 and 0 can
// mean two things: Bits(0, 0) is a string of exactly zero bits and takes 1 byte, while a plain
// Of(kAsnBitString) is unconstrained and takes 16 bytes at width 8.
LayoutType Of(AsnKind kind, std::int64_t lower = 0, std::int64_t upper = 0, bool sized = false) {
  LayoutType type;
  type.kind = kind;
  type.lower = lower;
  type.upper = upper;
  type.sized = sized;
  return type;
}
// The kind follows the sign of the lower bound alone, and it changes the width: (-127..128) is
// signed, so 128 does not fit one byte and the field takes 2, while (0..255) is unsigned and takes
// 1.
LayoutType Int(std::int64_t lower, std::int64_t upper) {
  return Of(lower < 0 ? kAsnInteger : kAsnUnsignedInteger, lower, upper);
}
LayoutType Bits(std::int64_t lower, std::int64_t upper) {
  return Of(kAsnBitString, lower, upper, true);
}
LayoutType Enum(bool extensible) {
  LayoutType type = Of(kAsnEnumerated);
  type.extensible = extensible;
  return type;
}
// Members refer to their types by address, so each type must outlive the sequence built from it.
LayoutType Sequence(std::vector<LayoutMember> members) {
  LayoutType type = Of(kAsnSequence);
  type.members = std::move(members);
  return type;
}
LayoutType Choice(std::vector<LayoutMember> members) {
  LayoutType type = Of(kAsnChoice);
  type.members = std::move(members);
  return type;
}
// The bounds count elements, not bytes. Equal bounds above zero make a fixed list without a count,
// as the mcc list shows.
LayoutType List(std::int64_t lower, std::int64_t upper, const LayoutType* element) {
  LayoutType type = Of(kAsnSequenceOf, lower, upper, true);
  type.element = element;
  return type;
}

constexpr AsnRole M = kRoleMandatory;
constexpr AsnRole O = kRoleOptional;

// MasterInformationBlock-NB (TS 36.331, Release 14) and its pieces.
struct MibTypes {
  // The composite fields below store addresses of sibling fields, so a copy of this struct would
  // still point into the original. The tests build it in place and do not copy it.
  LayoutType boolean = Of(kAsnBoolean);
  LayoutType bits2 = Bits(2, 2), bits3 = Bits(3, 3), bits4 = Bits(4, 4), bits5 = Bits(5, 5);
  LayoutType bits11 = Bits(11, 11);
  LayoutType int15 = Int(0, 15), int31 = Int(0, 31);
  LayoutType ports = Enum(false), raster = Enum(false);
  LayoutType different = Sequence({{&ports, M}, {&raster, M}, {&bits2, M}});
  LayoutType guardband = Sequence({{&raster, M}, {&bits3, M}});
  LayoutType standalone = Sequence({{&bits5, M}});
  // One ordinal byte plus the largest alternative, the 3-byte `different`, makes 4 bytes. The
  // alternatives all align to 1, so the union starts at offset 1.
  LayoutType mode = Choice({{&int31, M}, {&different, M}, {&guardband, M}, {&standalone, M}});
  // No member is optional, so there is no presence word and the first member sits at offset 0. The
  // mode ends at 9, and the 2-byte alignment of the 11-bit string moves it to 10.
  LayoutType mib = Sequence({{&bits4, M},
                             {&bits2, M},
                             {&int15, M},
                             {&int31, M},
                             {&boolean, M},
                             {&mode, M},
                             {&bits11, M}});
};

// Paging-NB: a list of up to 16 paging records, each a CHOICE of S-TMSI and IMSI.
struct PagingTypes {
  LayoutType bits8 = Bits(8, 8), bits32 = Bits(32, 32);
  LayoutType s_tmsi = Sequence({{&bits8, M}, {&bits32, M}});
  LayoutType digit = Int(0, 9);
  // In the static form a 4-byte count plus 21 digits is 25, rounded up to 28, so this alternative
  // and not the 8-byte s_tmsi sets the size of the identity.
  LayoutType imsi = List(6, 21, &digit);
  LayoutType identity = Choice({{&s_tmsi, M}, {&imsi, M}});
  LayoutType record = Sequence({{&identity, M}});
  LayoutType records = List(1, 16, &record);
  LayoutType true_enum = Enum(false);
  LayoutType empty = Sequence({});
  // Static form: the presence word at 0, the 516-byte list at 4, then single bytes at 520, 521 and
  // 522. The empty SEQUENCE still takes one byte, and 523 is rounded up to 524.
  LayoutType paging = Sequence({{&records, O}, {&true_enum, O}, {&true_enum, O}, {&empty, O}});
};

// LPP-Message (TS 36.355) with its body reduced to a CHOICE of the body's size.
struct LppTypes {
  LayoutType boolean = Of(kAsnBoolean);
  LayoutType initiator = Enum(true);
  LayoutType number = Int(0, 255);
  LayoutType transaction_id = Sequence({{&initiator, M}, {&number, M}});
  LayoutType acknowledgement = Sequence({{&boolean, M}, {&number, O}});
  // 847 octets bring the inner body to 852; the two CHOICE levels around it add 4 each, which
  // gives the 860 that the LPP test asserts first.
  LayoutType filler = Of(kAsnOctetString, 847, 847, true);
  LayoutType inner_body = Sequence({{&number, O}, {&filler, M}});  // 4 + 1 + 847 bytes
  LayoutType c1 = Choice({{&inner_body, M}});
  LayoutType empty = Sequence({});
  LayoutType body = Choice({{&c1, M}, {&empty, M}});
  // Optional structures stand beside an optional one-byte number because the dynamic form treats
  // them differently: the structures become pointers, the number stays in place.
  LayoutType message = Sequence(
      {{&transaction_id, O}, {&boolean, M}, {&number, O}, {&acknowledgement, O}, {&body, O}});
};

TEST(AsnLayout, MasterInformationBlockAtWidthFour) {
  const MibTypes t;
  const TypeLayout mib = ComputeLayout(t.mib, LayoutForm::kStatic, 4);
  EXPECT_EQ(mib.size, 12u);
  EXPECT_EQ(mib.align, 2u);
  EXPECT_EQ(mib.presence_words, 0u);
  EXPECT_EQ(mib.member_offsets, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 10}));
  const TypeLayout mode = ComputeLayout(t.mode, LayoutForm::kStatic, 4);
  EXPECT_EQ(mode.size, 4u);
  EXPECT_EQ(mode.member_offsets, (std::vector<std::uint32_t>{1, 1, 1, 1}));
  EXPECT_EQ(ComputeLayout(t.different, LayoutForm::kStatic, 4).size, 3u);
  EXPECT_EQ(ComputeLayout(t.guardband, LayoutForm::kStatic, 4).size, 2u);
}

TEST(AsnLayout, PagingAtWidthFourAndEight) {
  const PagingTypes t;
  for (std::uint32_t width : {4u, 8u}) {  // the static form holds no pointer
    SCOPED_TRACE(width);
    const TypeLayout paging = ComputeLayout(t.paging, LayoutForm::kStatic, width);
    EXPECT_EQ(paging.size, 524u);
    EXPECT_EQ(paging.presence_words, 1u);
    EXPECT_EQ(paging.member_offsets, (std::vector<std::uint32_t>{4, 520, 521, 522}));
    const TypeLayout records = ComputeLayout(t.records, LayoutForm::kStatic, width);
    // A 4-byte count plus 16 records of 32 bytes. A record is the ordinal, padded to 4, and the
    // 28-byte imsi.
    EXPECT_EQ(records.size, 516u);
    EXPECT_EQ(records.data_offset, 4u);
    EXPECT_EQ(ComputeLayout(t.record, LayoutForm::kStatic, width).size, 32u);
  }
  const TypeLayout records8 = ComputeLayout(t.records, LayoutForm::kDynamic, 8);
  EXPECT_EQ(records8.data_offset, 8u);
  // The elements are not part of this size: the count is padded to 8 and an 8-byte pointer
  // follows.
  EXPECT_EQ(records8.size, 16u);
  const TypeLayout identity8 = ComputeLayout(t.identity, LayoutForm::kDynamic, 8);
  EXPECT_EQ(identity8.member_offsets, (std::vector<std::uint32_t>{8, 8}));
  // Only 8 bytes are left for the union after the padded ordinal, so the alternatives are held by
  // pointer; a count and pointer in place would need 16.
  EXPECT_EQ(identity8.size, 16u);
}

TEST(AsnLayout, PlmnDigitLists) {
  const LayoutType digit = Int(0, 9);
  const LayoutType mcc = List(3, 3, &digit);
  const LayoutType mnc = List(2, 3, &digit);
  for (std::uint32_t width : {4u, 8u}) {
    EXPECT_EQ(ComputeLayout(mcc, LayoutForm::kStatic, width).size, 3u);
    const TypeLayout m = ComputeLayout(mnc, LayoutForm::kStatic, width);
    // The count takes 4 and the digits at most 3; 7 is rounded up to 8 by the alignment of the
    // count.
    EXPECT_EQ(m.size, 8u);
    EXPECT_EQ(m.count_width, 4u);
    EXPECT_EQ(ComputeLayout(mcc, LayoutForm::kDynamic, width).size, 3u);  // fixed: in place
  }
  // A list that can hold no element does not shrink to nothing: a one-byte count remains.
  const TypeLayout none = ComputeLayout(List(0, 0, &digit), LayoutForm::kDynamic, 8);
  EXPECT_EQ(none.size, 1u);
  EXPECT_EQ(none.count_width, 1u);
}

TEST(AsnLayout, LppMessageStaticAndDynamic) {
  const LppTypes t;
  const TypeLayout body = ComputeLayout(t.body, LayoutForm::kStatic, 4);
  // The figures for the static message rest on this size, so a mismatch stops the test here.
  ASSERT_EQ(body.size, 860u);
  const TypeLayout fixed = ComputeLayout(t.message, LayoutForm::kStatic, 4);
  EXPECT_EQ(fixed.size, 884u);
  // The transaction id takes 8 bytes from 4. The number ends at 14, the acknowledgement is aligned
  // to 16, and the body at 24 ends at 884.
  EXPECT_EQ(fixed.member_offsets, (std::vector<std::uint32_t>{4, 12, 13, 16, 24}));
  const TypeLayout dynamic4 = ComputeLayout(t.message, LayoutForm::kDynamic, 4);
  EXPECT_EQ(dynamic4.size, 20u);
  EXPECT_EQ(dynamic4.member_offsets, (std::vector<std::uint32_t>{4, 8, 9, 12, 16}));
  const TypeLayout dynamic8 = ComputeLayout(t.message, LayoutForm::kDynamic, 8);
  EXPECT_EQ(dynamic8.size, 40u);
  // The one presence word is padded from 4 to 8 before the first pointer. The boolean and number
  // at 16 and 17 are followed by padding up to the next pointer at 24.
  EXPECT_EQ(dynamic8.member_offsets, (std::vector<std::uint32_t>{8, 16, 17, 24, 32}));
}

TEST(AsnLayout, PresenceWordsCountOptionalsAndAdditions) {
  const LayoutType flag = Of(kAsnBoolean);
  // With 33 members, 32 optionals and one addition need 33 bits, so two words: 8 + 32 puts the
  // last member at 40. Were additions not counted, one word would do and it would land at 36.
  for (const auto& [members, words, last_offset] :
       {std::tuple{32u, 1u, 35u}, std::tuple{33u, 2u, 40u}}) {
    SCOPED_TRACE(members);
    LayoutType sequence = Of(kAsnSequence);
    for (unsigned i = 0; i + 1 < members; ++i) sequence.members.push_back({&flag, O});
    sequence.members.push_back({&flag, kRoleExtensionAddition});
    const TypeLayout layout = ComputeLayout(sequence, LayoutForm::kStatic, 4);
    EXPECT_EQ(layout.presence_words, words);
    EXPECT_EQ(layout.member_offsets.back(), last_offset);
  }
}

TEST(AsnLayout, ScalarWidths) {
  const struct {
    const char* name;
    LayoutType type;
    // Integers take 1, 2 or 4 bytes here, with no 3-byte step: the 24-bit range and the 24-bit
    // string both take 4. Strings of variable size add a 4-byte length, so (1..32) takes 36.
    std::uint32_t size;
  } cases[] = {
      {"extensible ENUMERATED", Enum(true), 4},
      {"ENUMERATED of 32 values", Enum(false), 1},
      {"INTEGER (-127..128)", Int(-127, 128), 2},
      {"INTEGER (0..255)", Int(0, 255), 1},
      {"INTEGER (0..256)", Int(0, 256), 2},
      {"INTEGER (0..65536)", Int(0, 65536), 4},
      {"INTEGER (-128..127)", Int(-128, 127), 1},
      {"INTEGER (-8388608..8388607)", Int(-8388608, 8388607), 4},
      {"BIT STRING (SIZE (24))", Bits(24, 24), 4},
      {"BIT STRING (SIZE (39))", Bits(39, 39), 5},
      {"BIT STRING (SIZE (0))", Bits(0, 0), 1},
      {"BIT STRING (SIZE (1..8))", Bits(1, 8), 8},
      {"OCTET STRING (SIZE (3))", Of(kAsnOctetString, 3, 3, true), 3},
      {"VisibleString (SIZE (1..32))", Of(kAsnVisibleString, 1, 32, true), 36},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(ComputeLayout(t.type, LayoutForm::kStatic, 4).size, t.size) << t.name;
  }
  // The form follows the size constraint: 1 for this fixed string of 39 bits, 2 for a bounded
  // variable one, 3 for one without a bound, which holds a pointer even in the static form.
  EXPECT_EQ(ComputeLayout(Bits(39, 39), LayoutForm::kStatic, 4).bit_form, 1);
  EXPECT_EQ(ComputeLayout(Bits(1, 8), LayoutForm::kStatic, 4).bit_form, 2);
  const LayoutType unconstrained = Of(kAsnBitString);
  EXPECT_EQ(ComputeLayout(unconstrained, LayoutForm::kStatic, 8).bit_form, 3);
  EXPECT_EQ(ComputeLayout(unconstrained, LayoutForm::kStatic, 8).size, 16u);
}

TEST(AsnLayout, UnionStartsAfterTheOrdinalAtTheLargestAlignment) {
  const LayoutType byte = Int(0, 255);
  const LayoutType word = Int(0, 70000);
  const LayoutType holder = Sequence({{&byte, M}, {&word, M}});
  EXPECT_EQ(ComputeLayout(Choice({{&byte, M}, {&byte, M}}), LayoutForm::kStatic, 4)
                .member_offsets.front(),
            1u);
  const TypeLayout aligned =
      ComputeLayout(Choice({{&byte, M}, {&holder, M}}), LayoutForm::kStatic, 4);
  // The holder aligns to 4 because of its 4-byte word, and that moves the union for both
  // alternatives: even the lone byte is at 4. The holder's 8 bytes then end at 12.
  EXPECT_EQ(aligned.member_offsets.front(), 4u);
  EXPECT_EQ(aligned.size, 12u);
}

TEST(AsnLayout, StringsAndListsInTheDynamicForm) {
  const LayoutType octets = Of(kAsnOctetString);
  const LayoutType sized = Of(kAsnOctetString, 1, 32, true);
  const LayoutType holder = Sequence({{&octets, O}, {&sized, M}});
  const TypeLayout at4 = ComputeLayout(holder, LayoutForm::kDynamic, 4);
  EXPECT_EQ(at4.member_offsets, (std::vector<std::uint32_t>{4, 8}));  // optional: a pointer
  // The mandatory string stays in place as a length and a pointer, 8 bytes from offset 8, while
  // the optional one before it is a single pointer.
  EXPECT_EQ(at4.size, 16u);
  const TypeLayout at8 = ComputeLayout(holder, LayoutForm::kDynamic, 8);
  EXPECT_EQ(at8.member_offsets, (std::vector<std::uint32_t>{8, 16}));
  EXPECT_EQ(at8.size, 32u);
  // Without a bound there is nothing to reserve, so the first string is a length and a pointer
  // here too, 8 bytes; the second holds its 32 octets in place after a 4-byte length.
  EXPECT_EQ(ComputeLayout(holder, LayoutForm::kStatic, 4).size, 4u + 8u + 36u);
}

// At the native width the calculator agrees with the compiler on the test modules' structures.
TEST(AsnLayout, NativeWidthMatchesTheCompiler) {
  const MibTypes mib;
  const TypeLayout m = ComputeLayout(mib.mib, LayoutForm::kStatic, sizeof(void*));
  EXPECT_EQ(m.size, sizeof(TmMib));
  // The indices follow the member order of MibTypes::mib, so reordering that list means changing
  // them here as well.
  EXPECT_EQ(m.member_offsets[5], offsetof(TmMib, operationMode));
  EXPECT_EQ(m.member_offsets[6], offsetof(TmMib, spare));
  const PagingTypes paging;
  const TypeLayout p = ComputeLayout(paging.paging, LayoutForm::kStatic, sizeof(void*));
  EXPECT_EQ(p.size, sizeof(TmPaging));
  EXPECT_EQ(p.member_offsets[1], offsetof(TmPaging, sim));
  // Only the dynamic form depends on the pointer width here, so this part checks different numbers
  // on 32-bit and 64-bit builds.
  const TypeLayout d = ComputeLayout(paging.paging, LayoutForm::kDynamic, sizeof(void*));
  EXPECT_EQ(d.size, sizeof(testing::TmPagingDyn));
  EXPECT_EQ(d.member_offsets[0], offsetof(testing::TmPagingDyn, recordList));
  EXPECT_EQ(d.member_offsets[3], offsetof(testing::TmPagingDyn, nonCriticalExtension));
  const TypeLayout identity = ComputeLayout(paging.identity, LayoutForm::kDynamic, sizeof(void*));
  EXPECT_EQ(identity.size, sizeof(testing::TmUeIdentityDyn));
  const TypeLayout imsi = ComputeLayout(paging.imsi, LayoutForm::kDynamic, sizeof(void*));
  EXPECT_EQ(imsi.size, sizeof(testing::TmImsiDyn));
  EXPECT_EQ(imsi.data_offset, offsetof(testing::TmImsiDyn, digits));
}

}  // namespace
}  // namespace sigunpack
