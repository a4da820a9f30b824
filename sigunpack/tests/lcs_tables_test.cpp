// The LCS tables against the layout calculator: each type is described to the calculator from
// the table's kinds, constraint records and member lists alone; at pointer width 4 it must give
// the sizes and offsets that the LCS structures are known to have on a 32-bit target, and at
// this build's width the sizes and offsets that the table records.
#include "sigunpack/lcs_tables.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "sigunpack/asn_layout.h"
#include "sigunpack/lcs_structures.h"

namespace sigunpack {
namespace {

// Builds the calculator's description of each entry's type from the table.
class TableTypes {
 public:
  // Keeps a reference to the module, which must outlive this object.
  explicit TableTypes(const AsnBerModuleTables& module) : m_(module) {}

  // Gives the description of the type behind an entry. A member that is not self-contained stands
  // for the definition named by its usSubIndex, so all such members share one description; a
  // definition or a self-contained member is described from its own row.
  const LayoutType& Of(std::uint32_t index) {
    const AsnBerElement& e = m_.elements[index];
    if (!e.ucSelfContained && e.ucRole != kRoleType) index = e.usSubIndex;
    if (auto it = built_.find(index); it != built_.end()) return *it->second;
    // A deque keeps references to its elements valid while it grows. Describe adds further types
    // before it returns, and a vector could move this one away.
    LayoutType& type = store_.emplace_back();
    // Entered before Describe runs, so that a type which reaches itself finds this entry instead
    // of recursing without end.
    built_[index] = &type;
    Describe(index, type);
    return type;
  }

 private:
  // Fills in what the layout depends on. Which record array usSubIndex points into is decided by
  // the kind, so it may be read only inside the matching case.
  void Describe(std::uint32_t index, LayoutType& type) {
    const AsnBerElement& e = m_.elements[index];
    type.kind = static_cast<AsnKind>(e.ucKind);
    switch (e.ucKind) {
      case kAsnUnsignedInteger:
      case kAsnInteger: {
        const AsnIntRange& r = e.ucKind == kAsnInteger ? m_.signed_ranges[e.usSubIndex]
                                                       : m_.unsigned_ranges[e.usSubIndex];
        type.lower = r.lower;
        type.upper = r.upper;
        break;
      }
      case kAsnEnumerated:
        type.extensible = m_.enums[e.usSubIndex].extensible;
        break;
      case kAsnOctetString:
      case kAsnBitString: {
        const AsnStringInfo& s =
            e.ucKind == kAsnOctetString ? m_.strings[e.usSubIndex] : m_.bit_strings[e.usSubIndex];
        type.lower = s.lower;
        type.upper = s.upper;
        // Without a size constraint the bounds alone say nothing about the storage, so the flag is
        // passed on separately.
        type.sized = s.flags & kSizeConstrained;
        break;
      }
      case kAsnSequenceOf: {
        const AsnSizeInfo& s = m_.sequence_ofs[e.usSubIndex];
        type.lower = s.lower;
        type.upper = s.upper;
        type.sized = true;
        // Recurses into the element's type. The address stays valid because the deque owns the
        // description.
        type.element = &Of(s.element);
        break;
      }
      case kAsnSequence:
        // The members of a SEQUENCE are the rows directly after its definition, up to the end row.
        for (std::uint32_t i = index + 1; m_.elements[i].ucRole != kRoleEnd; ++i) {
          // An extension marker has a row but no storage, so it must not become a member.
          // Calculate skips it in the same way.
          if (m_.elements[i].ucRole == kRoleMarker) continue;
          type.members.push_back({&Of(i), static_cast<AsnRole>(m_.elements[i].ucRole)});
        }
        break;
      // The remaining kinds need nothing beyond the kind itself.
      default:
        break;
    }
  }

  const AsnBerModuleTables& m_;
  // Owns the descriptions; built_ finds them by the row number that Of arrives at after following
  // usSubIndex.
  std::deque<LayoutType> store_;
  std::map<std::uint32_t, const LayoutType*> built_;
};

struct Figures {
  std::uint32_t size;
  std::uint32_t offset;
};

// Size and offset of every entry for a 32-bit target: a definition's size (a SEQUENCE OF's
// offset is that of its array), a member's size and slot offset; 0 for markers and end rows.
constexpr Figures kIlp32[168] = {
    {356, 0},   {4, 4},    {4, 8},    {40, 12},   {44, 52},  {16, 96},  {44, 112},  {0, 0},
    {8, 156},   {1, 164},  {2, 166},  {16, 168},  {1, 184},  {24, 188}, {24, 212},  {12, 236},
    {1, 248},   {8, 252},  {1, 260},  {4, 264},   {4, 268},  {1, 272},  {44, 276},  {28, 320},
    {8, 348},   {0, 0},    {516, 0},  {24, 4},    {15, 28},  {0, 0},    {96, 44},   {12, 140},
    {1, 152},   {24, 156}, {1, 180},  {332, 184}, {0, 0},    {256, 0},  {4, 4},     {16, 8},
    {44, 24},   {76, 68},  {0, 0},    {76, 144},  {24, 220}, {1, 244},  {8, 248},   {0, 0},
    {8, 0},     {4, 4},    {0, 0},    {0, 0},     {32, 0},   {1, 4},    {24, 8},    {0, 0},
    {0, 0},     {4492, 0}, {1, 4},    {24, 8},    {40, 32},  {332, 72}, {8, 404},   {4044, 412},
    {36, 4456}, {0, 0},    {0, 0},    {1, 0},     {0, 0},    {0, 0},    {28, 4},    {8, 0},
    {8, 0},     {8, 0},    {0, 0},    {0, 0},     {4044, 0}, {8, 4},    {4004, 12}, {4, 4016},
    {2, 4020},  {4, 4024}, {2, 4028}, {4, 4032},  {8, 4036}, {0, 0},    {0, 0},     {4004, 4},
    {16, 0},    {4, 0},    {12, 4},   {0, 0},     {0, 0},    {36, 0},   {2, 4},     {4, 8},
    {2, 12},    {4, 16},   {2, 20},   {4, 24},    {8, 28},   {0, 0},    {0, 0},     {16, 0},
    {4, 4},     {0, 0},    {8, 8},    {0, 0},     {76, 0},   {68, 4},   {0, 0},     {4, 72},
    {0, 0},     {76, 0},   {68, 4},   {0, 0},     {4, 72},   {0, 0},    {40, 0},    {1, 4},
    {1, 5},     {1, 6},    {4, 8},    {24, 12},   {0, 0},    {1, 36},   {0, 0},     {4, 0},
    {4, 0},     {0, 0},    {0, 0},    {24, 0},    {24, 0},   {0, 0},    {0, 0},     {8, 0},
    {4, 0},     {4, 4},    {0, 0},    {0, 0},     {332, 0},  {1, 4},    {324, 8},   {0, 0},
    {0, 0},     {324, 4},  {16, 0},   {3, 4},     {4, 8},    {1, 12},   {0, 0},     {0, 0},
    {44, 0},    {16, 4},   {24, 20},  {0, 0},     {0, 0},    {24, 0},   {16, 4},    {1, 20},
    {0, 0},     {0, 0},    {16, 4},   {1, 0},     {0, 0},    {1, 0},    {0, 0},     {0, 0},
};

// The calculator's figures for every entry at `pointer_width`, in the form of kIlp32.
std::vector<Figures> Calculate(std::uint32_t pointer_width) {
  // Goes through the definitions only and fills in each SEQUENCE's members from there, as a
  // member's offset is known only from the layout of the whole. Rows that are not reached, markers
  // and end rows, keep their initial zeros.
  const AsnBerModuleTables& m = LcsModule();
  TableTypes types(m);
  std::vector<Figures> figures(m.element_count, Figures{0, 0});
  for (std::uint32_t i = 0; i < m.element_count; ++i) {
    const AsnBerElement& e = m.elements[i];
    if (e.ucRole != kRoleType) continue;
    const TypeLayout layout = ComputeLayout(types.Of(i), LayoutForm::kStatic, pointer_width);
    figures[i] = {layout.size, e.ucKind == kAsnSequenceOf ? layout.data_offset : 0};
    if (e.ucKind != kAsnSequence) continue;
    // Counts members without markers, so it falls behind the row number. In entry 0 the marker is
    // row 7, and row 8 therefore takes slot 6.
    std::size_t slot = 0;
    for (std::uint32_t j = i + 1; m.elements[j].ucRole != kRoleEnd; ++j) {
      if (m.elements[j].ucRole == kRoleMarker) continue;
      const TypeLayout member = ComputeLayout(types.Of(j), LayoutForm::kStatic, pointer_width);
      figures[j] = {member.size, layout.member_offsets[slot++]};
    }
  }
  return figures;
}

TEST(LcsTables, CalculatorGivesTheThirtyTwoBitLayout) {
  // The width is an argument and not that of the build, so the 32-bit figures can be checked on
  // any host.
  const std::vector<Figures> figures = Calculate(4);
  ASSERT_EQ(figures.size(), 168u);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    EXPECT_EQ(figures[i].size, kIlp32[i].size) << "entry " << i;
    EXPECT_EQ(figures[i].offset, kIlp32[i].offset) << "entry " << i;
  }
}

// The comparison is not circular: the descriptions are built without reading ulSize, ulOffset or a
// data_offset from the table.
TEST(LcsTables, TableHoldsTheNativeLayout) {
  const std::vector<Figures> figures = Calculate(sizeof(void*));
  const AsnBerModuleTables& m = LcsModule();
  for (std::uint32_t i = 0; i < m.element_count; ++i) {
    EXPECT_EQ(m.elements[i].ulSize, figures[i].size) << "entry " << i;
    EXPECT_EQ(m.elements[i].ulOffset, figures[i].offset) << "entry " << i;
  }
  // The one pointer moves everything after it in the MO-LR argument on a 64-bit target.
  if (sizeof(void*) == 8) {
    EXPECT_EQ(figures[70].size, 56u);  // count, then 3 of (length, pointer) from offset 8
    EXPECT_EQ(figures[70].offset, 8u);
    // Entry 70 grows from 4 + 3 * 8 = 28 bytes to 8 + 3 * 16 = 56, that is by 28. The member
    // behind it moves from 348 to 376, and with its 8 bytes the whole ends at 384.
    EXPECT_EQ(figures[24].offset, 376u);
    EXPECT_EQ(figures[0].size, 384u);
  }
  // Calculate gives a definition that is not a SEQUENCE OF the offset 0, so the data offset of
  // this string is checked on its own. Of refers into the temporary, which lives until the end of
  // the statement; the layout is a copy.
  const TypeLayout pdu = ComputeLayout(TableTypes(m).Of(71), LayoutForm::kStatic, sizeof(void*));
  EXPECT_EQ(m.strings[m.elements[71].usSubIndex].data_offset,
            static_cast<std::int32_t>(pdu.data_offset));
}

TEST(LcsTables, OperationsAndTheirRoots) {
  const AsnBerPduEntry* table = LcsPduTable();
  const std::uint16_t roots[] = {0, 26, 37, 48, 52, 57, 67};
  // The sizes come from the compiler's view of the structures. With the test above, this ties
  // table, calculator and C++ declarations together.
  const std::uint32_t sizes[] = {sizeof(STB_LCS_MOLR_ARG),
                                 sizeof(STB_LCS_MOLR_RES),
                                 sizeof(STB_LOCAT_NOTIFICATION_ARG),
                                 sizeof(STB_LOCAT_NOTIFICATION_RES),
                                 sizeof(STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG),
                                 sizeof(STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG),
                                 sizeof(STB_LCS_PERIOD_TRIGGERED_INVOKE_RES)};
  for (std::uint16_t op = 0; op < 7; ++op) {
    // The position in the table is the operation number, which the indexing below relies on.
    ASSERT_EQ(table[op].number, op);
    EXPECT_EQ(table[op].root, roots[op]);
    EXPECT_EQ(table[op].layout, 0);
    EXPECT_EQ(table[op].ber_layout, kLayoutStatic);
    EXPECT_EQ(table[op].module->elements[roots[op]].ulSize, sizes[op]);
  }
  // The end row carries the end value in both fields.
  EXPECT_EQ(table[7].number, kPduTableEnd);
  EXPECT_EQ(table[7].ber_layout, kPduTableEnd);
}

TEST(LcsTables, EntryCountsByKindAndRole) {
  const AsnBerModuleTables& m = LcsModule();
  std::map<int, int> kinds, roles;
  int untagged_members = 0;
  for (std::uint32_t i = 0; i < m.element_count; ++i) {
    const AsnBerElement& e = m.elements[i];
    ++kinds[e.ucKind];
    ++roles[e.ucRole];
    // Uses the numeric order of the roles: a new role placed between these two would count as a
    // member here.
    const bool member =
        e.ucRole >= kRoleMandatory && e.ucRole <= kRoleExtensionAddition && e.ucRole != kRoleMarker;
    if (member && e.ucTagNumber == kUntagged) ++untagged_members;
    if (member) {
      // Class 2 is context-specific in BER. Untagged members hold 0 there, so the class alone does
      // not tell them from others.
      EXPECT_EQ(e.ucTagClass, e.ucTagNumber == kUntagged ? 0 : 2) << i;
    }
    EXPECT_EQ(e.usDefaultIndex, kNoIndex) << i;
  }
  // Each row is counted once by kind and once by role, so both maps add up to the 168 rows. A row
  // added to the table changes one figure in each.
  EXPECT_EQ(kinds, (std::map<int, int>{
                       {2, 26}, {3, 13}, {4, 8}, {6, 7}, {9, 15}, {11, 68}, {12, 8}, {15, 23}}));
  EXPECT_EQ(roles, (std::map<int, int>{{0, 29}, {1, 21}, {2, 40}, {4, 23}, {6, 31}, {8, 24}}));
  EXPECT_EQ(untagged_members, 3);
}

}  // namespace
}  // namespace sigunpack
