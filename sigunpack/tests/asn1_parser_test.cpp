// The ASN.1 front end of the table generator: the constructs of the RRC and LPP modules, named
// bounds across imports, and the in-memory amendment of a module.
#include <gtest/gtest.h>

#include "sigunpack/generator/asn1_model.h"
#include "sigunpack/generator/asn1_schema.h"

namespace sigunpack::gen {
namespace {

// Wraps the body in a module header and END. A parse fault is recorded as a test failure with the
// parser's message, and an empty module is returned so that the caller does not dereference a
// missing one.
Module Parse(const std::string& body, const std::string& name = "M") {
  ParseResult r = ParseModule(name + " DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n" + body + "\nEND\n");
  EXPECT_TRUE(r.module.has_value()) << r.error;
  return r.module ? *r.module : Module{};
}

// One body covers value assignments, ranges, sizes, CONTAINING and defaults. It also places
// comments after definitions, one of them with the word DEFAULT in it, which must not be taken for
// syntax.
TEST(Asn1Parser, ConstraintsAndBounds) {
  Module m = Parse(R"(
    maxThing INTEGER ::= 16 -- a named bound
    Signed ::= INTEGER (-8388608..8388607)
    Fixed ::= BIT STRING { a(0), b(1) } (SIZE (11))
    Ranged ::= OCTET STRING (SIZE (1..maxThing, ...))
    Wrapped ::= OCTET STRING (CONTAINING Signed)
    Digits ::= SEQUENCE (SIZE (2..3)) OF INTEGER (0..9)
    Visible ::= VisibleString (SIZE (1..32))
    Mask ::= BIT STRING (SIZE (8)) -- DEFAULT '11111111'B in a member
    Holder ::= SEQUENCE { m Mask DEFAULT '11111111'B, n INTEGER (0..3) DEFAULT -1 })");
  EXPECT_EQ(m.values.at("maxThing"), 16);
  const AsnType& s = *m.types.at("Signed");
  EXPECT_EQ(s.cls, TypeClass::kInteger);
  EXPECT_EQ(*s.constraint.lower.number, -8388608);
  EXPECT_EQ(*s.constraint.upper.number, 8388607);
  const AsnType& f = *m.types.at("Fixed");
  EXPECT_EQ(f.cls, TypeClass::kBitString);
  // A single SIZE value sets both bounds. The 11 comes from SIZE and not from the two named bits.
  EXPECT_EQ(*f.constraint.size_lower.number, 11);
  EXPECT_EQ(*f.constraint.size_upper.number, 11);
  const AsnType& r = *m.types.at("Ranged");
  // The bound keeps its name although maxThing is defined in the same module; turning names into
  // numbers is left to Schema::Value.
  EXPECT_EQ(r.constraint.size_upper.name, "maxThing");
  EXPECT_TRUE(r.constraint.size_extensible);
  EXPECT_EQ(m.types.at("Wrapped")->constraint.containing, "Signed");
  const AsnType& d = *m.types.at("Digits");
  // Fatal on a mismatch, because the lines below follow d.element, which a type of another class
  // need not have.
  ASSERT_EQ(d.cls, TypeClass::kSequenceOf);
  EXPECT_EQ(*d.constraint.size_lower.number, 2);
  EXPECT_EQ(d.element->cls, TypeClass::kInteger);
  EXPECT_EQ(*d.element->constraint.upper.number, 9);
  EXPECT_EQ(m.types.at("Visible")->cls, TypeClass::kVisibleString);
  const AsnType& h = *m.types.at("Holder");
  // Defaults are kept as source text, quotes and suffix included. The -1 below lies outside 0..3
  // and is still accepted, so the parser does not check a default against its type.
  EXPECT_EQ(h.components[0].default_value, "'11111111'B");
  EXPECT_EQ(h.components[1].default_value, "-1");
}

TEST(Asn1Parser, ComponentsExtensionsAndGroups) {
  Module m = Parse(R"(
    S ::= SEQUENCE {
      a BOOLEAN,
      b ENUMERATED {x, y, ..., z} OPTIONAL, -- Need ON
      c INTEGER (1..16383) DEFAULT 15,
      ...,
      d NULL OPTIONAL,
      [[ e UTCTime OPTIONAL,
         f SEQUENCE {} OPTIONAL ]]
    }
    C ::= CHOICE { p NULL, q S, ..., r-v1430 OCTET STRING })");
  const AsnType& s = *m.types.at("S");
  // The seven named members give five components: a, b, c, d, and one for the whole [[ ]] group,
  // which holds e and f as components of its own type.
  ASSERT_EQ(s.components.size(), 5u);
  EXPECT_TRUE(s.extensible);
  EXPECT_EQ(s.components[1].presence, Component::kOptional);
  EXPECT_EQ(s.components[2].presence, Component::kDefault);
  EXPECT_EQ(s.components[2].default_value, "15");
  // The marker `...` divides the list: c stands before it and is a root member, while d and the
  // group come after it and are additions.
  EXPECT_FALSE(s.components[2].addition);
  EXPECT_TRUE(s.components[3].addition);
  EXPECT_FALSE(s.components[3].group);
  ASSERT_TRUE(s.components[4].group);
  EXPECT_EQ(s.components[4].type->components.size(), 2u);
  // The second member of the group, f, is SEQUENCE {}, which must parse to a type with no
  // components.
  EXPECT_EQ(s.components[4].type->components[1].type->components.size(), 0u);
  const AsnType& e = *s.components[1].type;
  // Names after the marker are counted apart: x and y form the root, while z is in the name list
  // but not in enum_root_count.
  EXPECT_EQ(e.enum_root_count, 2u);
  EXPECT_EQ(e.enum_names.size(), 3u);
  EXPECT_TRUE(e.extensible);
  const AsnType& c = *m.types.at("C");
  ASSERT_EQ(c.components.size(), 3u);
  // A use of a defined type stays a reference by name; the parser does not replace it with the
  // definition of S.
  EXPECT_EQ(c.components[1].type->reference, "S");
  EXPECT_TRUE(c.components[2].addition);
}

TEST(Asn1Parser, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } const kCases[] = {
      {"M DEFINITIONS ::= BEGIN\nA ::= INTEGER (0..\n", "line 3: expected a number"},
      {"M DEFINITIONS ::= BEGIN\nA ::= SEQUENCE { a # }\nEND", "line 2: unexpected '#'"},
      {"M DEFINITIONS ::= BEGIN\nA ::= SEQUENCE { a INTEGER (MIN..3) }\nEND",
       "line 2: MIN and MAX bounds are not supported"},
      {"M DEFINITIONS ::= BEGIN\nA ::= SEQUENCE { a, b }\nEND",
       "line 2: expected a name, found ','"},
  };
  for (const Case& c : kCases) {
    ParseResult r = ParseModule(c.text);
    EXPECT_FALSE(r.module.has_value()) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

// User imports Alias and maxRec but not Rec, so the test can tell a name that is visible in a
// module from one reached by following an alias into another module.
TEST(Asn1Parser, ImportsResolveTypesAndBoundsAcrossModules) {
  Schema schema;
  schema.Add(
      Parse("maxRec INTEGER ::= 16\nRec ::= SEQUENCE { a INTEGER (0..7) }\n"
            "Alias ::= Rec",
            "Base"));
  schema.Add(
      Parse("IMPORTS Alias, maxRec FROM Base;\n"
            "L ::= SEQUENCE (SIZE (1..maxRec)) OF Alias",
            "User"));
  const Module& user = *schema.FindModule("User");
  NamedType l = schema.Resolve(user, "L");
  ASSERT_NE(l.type, nullptr);
  std::int64_t upper = 0;
  ASSERT_TRUE(schema.Value(user, l.type->constraint.size_upper, upper));
  EXPECT_EQ(upper, 16);
  // Resolving goes from Alias in User through the import to Base and on to Rec. The result names
  // the module where the search ended, since further names inside Rec have to be looked up there.
  NamedType rec = schema.Resolve(user, l.type->element->reference);
  ASSERT_NE(rec.type, nullptr);
  EXPECT_EQ(rec.name, "Rec");
  EXPECT_EQ(rec.module->name, "Base");
  EXPECT_EQ(schema.Resolve(user, "Rec").type, nullptr);  // not imported
  // A bound whose name is neither defined nor imported gives false instead of a default number.
  EXPECT_FALSE(schema.Value(user, Bound{std::nullopt, "maxOther"}, upper));
}

TEST(Asn1Parser, UnifiedDiffAmendsInMemory) {
  const std::string text = "a\nb\nc\nd\n";
  const std::string diff = "--- f\n+++ f\n@@ -2,2 +2,3 @@\n b\n-c\n+x\n+y\n";
  std::string amended = text, error;
  ASSERT_TRUE(ApplyUnifiedDiff(amended, diff, error)) << error;
  EXPECT_EQ(amended, "a\nb\nx\ny\nd\n");
  std::string other = "a\nb\nz\nd\n";
  EXPECT_FALSE(ApplyUnifiedDiff(other, diff, error));
  EXPECT_EQ(error, "hunk does not match at line 3");
  // A failed hunk leaves the text as it was, even though its first line had matched.
  EXPECT_EQ(other, "a\nb\nz\nd\n");
}

}  // namespace
}  // namespace sigunpack::gen
