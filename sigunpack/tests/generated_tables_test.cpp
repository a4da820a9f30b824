// The committed generator output is what the generator makes from the 3GPP ASN.1, and the
// layouts it computes give the catalogue's root sizes at pointer width 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sigunpack/asn_tables.h"
#include "sigunpack/generator/table_emitter.h"

namespace sigunpack::gen {
namespace {

bool HaveAsn1() { return std::filesystem::exists(SIGUNPACK_ASN1_DIR "/nbiot-rrc-r14.asn"); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

GeneratedSources Generate(std::uint32_t pointer_width) {
  Schema schema;
  std::string error;
  GeneratedSources out;
  EXPECT_TRUE(LoadLibrarySchema(SIGUNPACK_ASN1_DIR, schema, error)) << error;
  EXPECT_TRUE(GenerateSources(schema, pointer_width, out, error)) << error;
  return out;
}

TEST(GeneratedTables, CommittedFilesAreTheGeneratorOutput) {
  if (!HaveAsn1()) GTEST_SKIP() << "no 3GPP ASN.1 at " SIGUNPACK_ASN1_DIR;
  GeneratedSources out = Generate(8);
  EXPECT_TRUE(out.tables == Slurp(SIGUNPACK_GENERATED_DIR "/per_tables.cpp"))
      << "generated/per_tables.cpp differs: run sigunpack_gen";
  EXPECT_TRUE(out.structs == Slurp(SIGUNPACK_GENERATED_DIR "/per_structs.h"))
      << "generated/per_structs.h differs: run sigunpack_gen";
  EXPECT_EQ(out.tables.rfind(GeneratedBanner(), 0), 0u);
}

TEST(GeneratedTables, RootSizesAtPointerWidthFour) {
  if (!HaveAsn1()) GTEST_SKIP() << "no 3GPP ASN.1 at " SIGUNPACK_ASN1_DIR;
  constexpr std::uint32_t kRootSize[] = {12, 8, 532, 436, 452, 40, 620, 8, 60, 884, 20};
  GeneratedSources out = Generate(4);
  ASSERT_EQ(out.roots.size(), 11u);
  for (const RootLayout& r : out.roots) EXPECT_EQ(r.size, kRootSize[r.pdu]) << "PDU " << r.pdu;
}

// The content figures of the library's tables that the ASN.1 reproduces (the full types behind
// pruned LPP members, decoded and discarded, are not part of them). The figures that it does
// not reproduce (definitions, mandatory members, markers and the per-kind record counts) are
// explained in the closing note, not asserted.
TEST(GeneratedTables, ContentFiguresAtPointerWidthFour) {
  if (!HaveAsn1()) GTEST_SKIP() << "no 3GPP ASN.1 at " SIGUNPACK_ASN1_DIR;
  const TableFigures f = Generate(4).figures;
  EXPECT_EQ(f.by_role[kRoleOptional], 466u);
  EXPECT_EQ(f.by_role[kRoleDefault], 6u);
  EXPECT_EQ(f.by_role[kRoleExtensionAlternative], 9u);
  EXPECT_EQ(f.by_role[kRoleExtensionAddition], 76u);
  EXPECT_EQ(f.sequences_with_additions, 39u);
  EXPECT_EQ(f.choices_extensible, 10u);
  EXPECT_EQ(f.bit_strings_by_form[3], 2u);
  EXPECT_EQ(f.strings_constrained, 4u);
  EXPECT_EQ(f.integer_defaults, 1u);
  EXPECT_EQ(f.enum_defaults, 5u);
  EXPECT_EQ(f.ranges64, 0u);
  EXPECT_EQ(f.by_kind[kAsnUtcTime], 1u);
  EXPECT_EQ(f.by_kind[kAsnVisibleString], 2u);
  for (AsnKind absent :
       {kAsnUnused, kAsnInteger64, kAsnUnsignedInteger64, kAsnSequenceAlt, kAsnSequenceOfAlt})
    EXPECT_EQ(f.by_kind[absent], 0u) << "kind " << absent;
  // Bounds.
  EXPECT_EQ(f.largest_size, 884u);  // the static LPP-Message root
  EXPECT_EQ(f.max_presence_members, 18u);
  EXPECT_EQ(f.max_sequence_members, 19u);
  EXPECT_EQ(f.max_alternatives, 16u);
  EXPECT_EQ(f.max_enum_root, 32u);
  EXPECT_EQ(f.max_list_upper, 72);
  EXPECT_EQ(f.max_unsigned_upper, 8388607);
  EXPECT_EQ(f.min_signed_lower, -8388608);
  EXPECT_EQ(f.max_signed_upper, 8388607);
  ASSERT_EQ(f.nesting.size(), 11u);
  EXPECT_EQ(f.nesting[1], 15u);   // BCCH-DL-SCH-Message-NB
  EXPECT_EQ(f.nesting[10], 18u);  // dynamic LPP-Message
  EXPECT_EQ(*std::max_element(f.nesting.begin(), f.nesting.end()), 18u);
}

}  // namespace
}  // namespace sigunpack::gen
