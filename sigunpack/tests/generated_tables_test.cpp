// The committed generator output is what the generator makes from the 3GPP ASN.1, and the
// layouts it computes give the catalogue's root sizes at pointer width 4.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
}  // namespace sigunpack::gen
