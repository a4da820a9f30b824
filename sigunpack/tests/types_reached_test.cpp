// The count of type definitions reached from each PDU root: on a small module by hand, and on
// the 3GPP modules, where it must give the catalogue's column.
#include <gtest/gtest.h>

#include <filesystem>

#include "sigunpack/generator/asn1_schema.h"

namespace sigunpack::gen {
namespace {

TEST(TypesReached, CountingRules) {
  // Root(1) + Body(1) + a: named primitive (1) + b: the same again (1) + c: alias of Body (0,
  // already reached) + d: inline SEQUENCE OF (1) whose named primitive element counts once (1) +
  // e: a second list of the same element (1 + 0) + group (1) with an inline BOOLEAN (1).
  ParseResult r = ParseModule(R"(NBIOT-RRC-Definitions DEFINITIONS ::= BEGIN
    BCCH-BCH-Message-NB ::= SEQUENCE { body Body }
    Body ::= SEQUENCE {
      a Small, b Small, c Same,
      d SEQUENCE (SIZE (1..4)) OF Small,
      e SEQUENCE (SIZE (1..2)) OF Small,
      ...,
      [[ f BOOLEAN ]] }
    Same ::= Body
    Small ::= INTEGER (0..3)
    END)");
  ASSERT_TRUE(r.module) << r.error;
  Schema schema;
  schema.Add(std::move(*r.module));
  EXPECT_EQ(CountTypesReached(schema, LibraryPdus()[0]), 9u);
}

TEST(TypesReached, LibraryModulesGiveTheCatalogueColumn) {
  if (!std::filesystem::exists(SIGUNPACK_ASN1_DIR "/nbiot-rrc-r14.asn"))
    GTEST_SKIP() << "no 3GPP ASN.1 at " SIGUNPACK_ASN1_DIR;
  Schema schema;
  std::string error;
  ASSERT_TRUE(LoadLibrarySchema(SIGUNPACK_ASN1_DIR, schema, error)) << error;
  constexpr std::size_t kReached[] = {20, 312, 16, 173, 208, 51, 125, 75, 16, 122, 402};
  for (const PduSpec& pdu : LibraryPdus())
    EXPECT_EQ(CountTypesReached(schema, pdu), kReached[pdu.number]) << "PDU " << pdu.number;
}

}  // namespace
}  // namespace sigunpack::gen
