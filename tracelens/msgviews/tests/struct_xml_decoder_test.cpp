/*
 * Pins down how StructXmlDecoder turns a definitions document and a run of bytes into a tree of
 * StructRow. A test builds a small document from the fixture's string helpers, decodes one
 * structure by name and compares the names, values and byte ranges of the rows. The kind number of
 * a member selects how it is read: 0 base type, 1 structure, 2 array, 3 union, 4 bit field, 5
 * pointer, 6 enumeration. Two things pass from one member to later ones within a request, the
 * union choice and the dump count, and tests that decode twice with one decoder check that neither
 * outlives its request.
 */
#include "tracelens/msgviews/struct_xml_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tracelens/msgviews/tests/struct_fixture.h"

namespace qn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs a range the way rows store it: Range(4, 2) is 0x00040002. Both parts have to fit into 16
// bits. A value of 0 stands for no range.
constexpr std::uint32_t Range(std::uint32_t offset, std::uint32_t length) {
  return offset << 16 | length;
}

// Looks at direct children only, so it shows whether a member got a row of its own or was merged
// into its parent.
std::vector<std::string> Names(const StructRow& row) {
  std::vector<std::string> names;
  for (const StructRow& child : row.children) names.push_back(child.name);
  return names;
}

// The one member row of a structure "X" holding `member`, decoded over `bytes`.
StructRow DecodeOneMember(const std::string& member, const Bytes& bytes,
                          std::string_view redefines = {}, std::string_view enums = {}) {
  // The structure always declares 8 bytes, whatever the length of the data, so a test can also
  // pass less data than declared.
  const StructXmlDecoder decoder(ParseDefinitions(Struct("X", 8, member), redefines, enums));
  const auto root = decoder.DecodeStruct("X", bytes);
  EXPECT_TRUE(root);
  // The ASSERT macros need a function that returns void. The failure is recorded by hand instead,
  // and an empty row keeps the caller from touching a missing one.
  if (!root || root->children.size() != 1) {
    ADD_FAILURE() << "expected one member row";
    return {};
  }
  return root->children.front();
}

// --- Unions ------------------------------------------------------------------------------

const std::string kChoiceThenUnion =
    Base("unsigned char", "ucChoice", 0, 8) +
    Member("union", "", 32, 3, "", 32,
           "<union fieldsCount=\"2\">" + Base("unsigned short", "a", 0, 16) +
               Base("unsigned char", "b", 8, 8) + "</union>");

TEST(StructXmlDecoderUnion, UcChoiceSelectsTheAlternativeOfAnAnonymousUnion) {
  // The union is anonymous because its name is empty; its alternatives then appear directly among
  // the rows of X.
  const StructXmlDecoder decoder(ParseDefinitions(Struct("X", 8, kChoiceThenUnion)));
  struct Case {
    std::uint8_t choice;
    std::vector<std::string> rows;
  };
  // The choice is the position of the alternative, counted from 0. With 255 there is no such
  // alternative, so the union adds no row at all.
  for (const Case& c :
       {Case{0, {"ucChoice", "a"}}, Case{1, {"ucChoice", "b"}}, Case{255, {"ucChoice"}}}) {
    const auto root = decoder.DecodeStruct("X", Bytes{c.choice, 0, 0, 0, 0x34, 0x12, 0, 0});
    ASSERT_TRUE(root);
    EXPECT_EQ(Names(*root), c.rows) << int(c.choice);
  }
  const auto root = decoder.DecodeStruct("X", Bytes{0, 0, 0, 0, 0x34, 0x12, 0, 0});
  EXPECT_EQ(root->type, "struct ");
  EXPECT_EQ(root->name, "X");
  // The root's range starts at 0 and spans the 8 bytes of the structure.
  EXPECT_EQ(root->item_data, Range(0, 8));
  EXPECT_EQ(root->children[0].item_data, Range(0, 1));
  // The union has no row, so its alternative's range counts from X: the union starts at byte 4.
  EXPECT_EQ(root->children[1].value, "4660");
  EXPECT_EQ(root->children[1].item_data, Range(4, 2));
}

TEST(StructXmlDecoderUnion, ASecondUnionWithoutItsOwnChoiceShowsAllAlternatives) {
  const std::string second = Member(
      "union", "", 48, 3, "", 16,
      "<union>" + Base("unsigned char", "c", 0, 8) + Base("unsigned char", "d", 8, 8) + "</union>");
  const StructXmlDecoder decoder(ParseDefinitions(Struct("X", 8, kChoiceThenUnion + second)));
  // The first union uses up the choice of 1 and shows only b. No other ucChoice precedes the
  // second union, so nothing selects there and both c and d appear.
  const auto root = decoder.DecodeStruct("X", Bytes{1, 0, 0, 0, 0x34, 0x12, 5, 6});
  ASSERT_TRUE(root);
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"ucChoice", "b", "c", "d"}));
  EXPECT_EQ(root->children[1].item_data, Range(5, 1));  // b: union at byte 4, b at its byte 1
  EXPECT_EQ(root->children[3].item_data, Range(7, 1));  // d: union at byte 6, d at its byte 1
}

TEST(StructXmlDecoderUnion, ANamedUnionHasItsOwnRowAndRange) {
  // Having a name gives the union a row: bit 16 and 16 bits make bytes 2 and 3. With no ucChoice
  // before it, its alternatives are all shown, here just the one, reading the 9 at byte 2.
  const StructRow row =
      DecodeOneMember(Member("U_T", "u", 16, 3, "U_T", 16,
                             "<union>" + Base("unsigned char", "a", 0, 8) + "</union>"),
                      Bytes{0, 0, 9, 0});
  EXPECT_EQ(row.name, "u");
  EXPECT_EQ(row.item_data, Range(2, 2));
  ASSERT_EQ(row.children.size(), 1u);
  EXPECT_EQ(row.children[0].value, "9");
}

TEST(StructXmlDecoderUnion, TheChoiceOfOneRequestDoesNotReachTheNext) {
  const StructXmlDecoder decoder(
      ParseDefinitions(Struct("P", 1, Base("unsigned char", "ucChoice", 0, 8)) +
                       Struct("Q", 2,
                              Member("union", "", 0, 3, "", 16,
                                     "<union>" + Base("unsigned char", "a", 0, 8) +
                                         Base("unsigned char", "b", 8, 8) + "</union>"))));
  // P ends with a choice of 1 on record. Had it survived, Q would show only b.
  ASSERT_TRUE(decoder.DecodeStruct("P", Bytes{1}));
  const auto root = decoder.DecodeStruct("Q", Bytes{7, 8});
  ASSERT_TRUE(root);
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"a", "b"}));
}

// --- Arrays ------------------------------------------------------------------------------

std::string ArrayOf(std::string_view element_type, int kind, int count, int bit_offset, int bits) {
  // The size in bits is that of the whole array, and the arrayitems child adds the count, kind and
  // type of an element. The size of one element is derived from them: 64 bits for 4 elements is 2
  // bytes each.
  return Member(std::string(element_type) + "[]", "arr", bit_offset, 2, element_type, bits,
                "<arrayitems size=\"" + std::to_string(count) + "\" baseType=\"" +
                    std::to_string(kind) + "\" orignalType=\"" + std::string(element_type) +
                    "\"/>");
}

TEST(StructXmlDecoderArray, ElementsAreRowsOfTheirShareOfTheBits) {
  const StructRow row =
      DecodeOneMember(ArrayOf("unsigned short", 0, 4, 0, 64), Bytes{1, 0, 2, 0, 3, 0, 4, 0});
  EXPECT_EQ(row.item_data, Range(0, 8));
  ASSERT_EQ(Names(row), (std::vector<std::string>{"[0]", "[1]", "[2]", "[3]"}));
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(row.children[i].type, "unsigned short");
    EXPECT_EQ(row.children[i].value, std::to_string(i + 1));
    // The share of element i starts at 2 * i, so element 3 lies at byte 6, which holds 4.
    EXPECT_EQ(row.children[i].item_data, Range(2 * i, 2));
  }
}

TEST(StructXmlDecoderArray, ACountOfZeroGivesNoRowsAndNoRange) {
  // The 64 declared bits cannot be shared among 0 elements, so the decoder has to stop before
  // dividing. The array keeps its row, but without a range.
  const StructRow row = DecodeOneMember(ArrayOf("unsigned short", 0, 0, 0, 64), Bytes(8));
  EXPECT_TRUE(row.children.empty());
  EXPECT_EQ(row.item_data, 0u);
}

TEST(StructXmlDecoderArray, RowsStopAtTheEndOfTheData) {
  // 65535 bytes declared, 10 present: the array at byte 4 has rows for bytes 4..9 only.
  const StructRow row = DecodeOneMember(ArrayOf("unsigned char", 0, 65535, 32, 65535 * 8),
                                        Bytes{0, 0, 0, 0, 10, 11, 12, 13, 14, 15});
  // The data ends 6 bytes after the start of the array, so the declared count never becomes a row
  // count.
  ASSERT_EQ(row.children.size(), 6u);
  EXPECT_EQ(row.children.back().name, "[5]");
  EXPECT_EQ(row.children.back().value, "15");
}

TEST(StructXmlDecoderArray, StructureElementsHaveMemberRowsRelativeToTheElement) {
  // E takes 4 bytes with x at byte 0 and y at byte 2. In H the array starts at byte 4, so the
  // second E occupies bytes 8 to 11 of the data: 12, 0, 13, 0.
  const StructXmlDecoder decoder(ParseDefinitions(
      Struct("E", 4, Base("unsigned short", "x", 0, 16) + Base("unsigned char", "y", 16, 8)) +
      Struct("H", 12, Base("unsigned int", "n", 0, 32) + ArrayOf("struct E", 1, 2, 32, 64))));
  const auto root = decoder.DecodeStruct("H", Bytes{2, 0, 0, 0, 10, 0, 11, 0, 12, 0, 13, 0});
  ASSERT_TRUE(root);
  ASSERT_EQ(root->children.size(), 2u);
  const StructRow& array = root->children[1];
  EXPECT_EQ(array.item_data, Range(4, 8));
  ASSERT_EQ(array.children.size(), 2u);
  const StructRow& second = array.children[1];
  EXPECT_EQ(second.type, "struct E");
  // The offset counts from the array, not from H, where it would be 8. Each row's range is
  // relative to its parent row, so y is at 2 within its element, while the value is still read at
  // the absolute position.
  EXPECT_EQ(second.item_data, Range(4, 4));
  ASSERT_EQ(Names(second), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(second.children[0].value, "12");
  EXPECT_EQ(second.children[1].value, "13");
  EXPECT_EQ(second.children[1].item_data, Range(2, 1));
}

// --- Base types and redefinitions ---------------------------------------------------------

TEST(StructXmlDecoderBase, TypesReadTheirWidthLittleEndian) {
  // The first four bytes are all ones and the fifth is 1, so the value reveals the width: four
  // bytes give 4294967295 and eight give 0x1FFFFFFFF, 8589934591.
  const Bytes ones{0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00};
  struct Case {
    const char* type;
    Bytes bytes;
    const char* value;
  };
  // The expected text depends on the type alone: each member below declares 8 bits, yet int reads
  // four bytes. "long long" is not among the types read and stays empty. The double bytes form
  // 0x3FF8000000000000, 1.5; the float bytes form 0x3F000000, shown with six decimals.
  const Case cases[] = {
      {"unsigned char", ones, "255"},
      {"signed char", ones, "-1"},
      {"char", ones, "-1"},
      {"short", ones, "-1"},
      {"unsigned short", ones, "65535"},
      {"int", ones, "-1"},
      {"unsigned int", ones, "4294967295"},
      {"long", ones, "-1"},  // 4 bytes, as the device's compiler lays it out
      {"unsigned long", ones, "4294967295"},
      {"unsigned long long", ones, "8589934591"},
      {"long long", ones, ""},
      {"double", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1.5"},
      {"float", {0, 0, 0, 0x3F, 0, 0, 0, 0}, "0.500000"},
      {"UINT8", ones, "255"},  // redefined to unsigned char
      {"U8", ones, ""},        // redefined to UINT8: one level only is followed
  };
  // For a base type one redefinition is followed and no more: U8 leads to UINT8, which is no C
  // type the decoder reads. Structure names behave differently and follow a whole chain.
  const std::string redefines = Redefine("UINT8", "unsigned char") + Redefine("U8", "UINT8");
  for (const Case& c : cases) {
    const StructRow row = DecodeOneMember(Base(c.type, "v", 0, 8), c.bytes, redefines);
    EXPECT_EQ(row.value, c.value) << c.type;
  }
}

TEST(StructXmlDecoderBase, MembersOutsideTheDataShowNothing) {
  // 3 bytes of an 8-byte structure.
  const StructXmlDecoder decoder(ParseDefinitions(Struct(
      "X", 8,
      Base("int", "i", 0, 32) + Base("unsigned char", "c", 16, 8) +
          Base("unsigned char", "tail", 24, 8) + Member("enum E", "e", 0, 6, "enum E", 32) +
          Member("unsigned int", "bf", 8, 4, "unsigned int", 32, "<bitfield bitwidth=\"24\"/>") +
          Member("void *", "p", 0, 5, "void *", 32) + Base("int", "narrow", 8, 8) +
          Base("unsigned char", "before", -8, 8) + Base("unsigned char", "far", 2147483647, 8))));
  // Only c, byte 2, fits. i, e and p need four bytes, tail starts at byte 3, and bf needs bits 8
  // to 31 where 24 exist. "before" starts ahead of the data. "far" has the largest int as its bit
  // offset, so an end computed in int would overflow.
  const auto root = decoder.DecodeStruct("X", Bytes{1, 2, 3});
  ASSERT_TRUE(root);
  // A member that cannot be read keeps its row; just its value and range are left out.
  ASSERT_EQ(root->children.size(), 9u);
  for (const StructRow& row : root->children) {
    if (row.name == "c") {
      EXPECT_EQ(row.value, "3");
      EXPECT_EQ(row.item_data, Range(2, 1));
    } else {
      // "narrow" declares 1 byte but its type reads 4.
      EXPECT_EQ(row.value, "") << row.name;
      EXPECT_EQ(row.item_data, 0u) << row.name;
    }
  }
}

TEST(StructXmlDecoderBase, AStructureAtANegativeOffsetReadsNothing) {
  const StructXmlDecoder decoder(
      ParseDefinitions(Struct("In", 1, Base("unsigned char", "v", 0, 8)) +
                       Struct("X", 4, Member("struct In", "in", -16, 1, "struct In", 8))));
  // The inner v is at offset 0 of a structure placed at byte -2. Its own offset looks valid, so
  // the position has to be checked after adding the parent's; the row is still made, with no
  // value.
  const auto root = decoder.DecodeStruct("X", Bytes{1, 2, 3, 4});
  ASSERT_TRUE(root);
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_EQ(root->children[0].item_data, 0u);
  ASSERT_EQ(root->children[0].children.size(), 1u);
  EXPECT_EQ(root->children[0].children[0].value, "");
}

// --- Lookups by name ----------------------------------------------------------------------

TEST(StructXmlDecoderLookup, ANameOnlyARedefinitionKnowsShowsTheStructureItStandsFor) {
  const StructXmlDecoder decoder(
      ParseDefinitions(Struct("X", 1, Base("unsigned char", "v", 0, 8)),
                       Redefine("T_X", "struct X") + Redefine("T_T_X", "T_X")));
  // T_T_X leads to T_X, and that to "struct X", whose keyword is removed before the lookup. The
  // root row carries the requested name, not X.
  for (const char* name : {"T_X", "T_T_X"}) {
    const auto root = decoder.DecodeStruct(name, Bytes{7});
    ASSERT_TRUE(root) << name;
    EXPECT_EQ(root->name, name);
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0].value, "7");
  }
}

TEST(StructXmlDecoderLookup, UnknownDuplicateAndCyclicNamesDecodeNothing) {
  std::string chain;  // L0 -> L1 -> ... -> L40 -> struct X: longer than the depth limit
  for (int i = 0; i < 40; ++i) {
    chain += Redefine(NumberedName("L", i), NumberedName("L", i + 1));
  }
  chain += Redefine("L40", "struct X");
  // D and Two exist twice and are refused as ambiguous rather than resolved to the first. "unknown
  // message" is refused in spite of being defined. A and B point at each other, so following them
  // would not end without a limit.
  const StructXmlDecoder decoder(
      ParseDefinitions(Struct("X", 1, Base("unsigned char", "v", 0, 8)) + Struct("D", 1, "") +
                           Struct("D", 1, "") + Struct("unknown message", 1, ""),
                       Redefine("A", "struct B") + Redefine("B", "A") +
                           Redefine("Two", "struct X") + Redefine("Two", "struct X") + chain));
  for (const char* name : {"Nope", "D", "unknown message", "A", "B", "Two", "L0", "L9"}) {
    EXPECT_FALSE(decoder.DecodeStruct(name, Bytes{1})) << name;
  }
  // From L10, X is the 32nd name looked at; from L9 it would be the 33rd.
  EXPECT_TRUE(decoder.DecodeStruct("L10", Bytes{1}));
}

TEST(StructXmlDecoderLookup, NamesAreComparedLiterally) {
  // The name contains both kinds of quote and a bracket, which would change the meaning of a query
  // if names were pasted into one. The parser turns each &quot; into a plain quote, so the lookup
  // below uses the plain form.
  const StructXmlDecoder decoder(
      ParseDefinitions(Struct("it's &quot;x&quot;] or 1=1", 1, Base("unsigned char", "v", 0, 8))));
  EXPECT_TRUE(decoder.DecodeStruct("it's \"x\"] or 1=1", Bytes{1}));
  // The start of a defined name is no match; the whole name has to be equal.
  EXPECT_FALSE(decoder.DecodeStruct("it's", Bytes{1}));
}

TEST(StructXmlDecoderLookup, WithoutADocumentNothingIsDefined) {
  // A null document is allowed and acts like one without structures: lookups give nothing instead
  // of dereferencing it.
  const StructXmlDecoder decoder(nullptr);
  EXPECT_FALSE(decoder.HasDocument());
  EXPECT_FALSE(decoder.DecodeStruct("X", Bytes{1}));
}

// --- Nesting limits -----------------------------------------------------------------------

TEST(StructXmlDecoderNesting, AStructureInsideItselfIsNotEnteredAgain) {
  const StructXmlDecoder decoder(ParseDefinitions(
      Struct("S", 2,
             Base("unsigned char", "v", 0, 8) + Member("struct T", "t", 8, 1, "struct T", 8)) +
      Struct("T", 1, Member("struct S", "s", 0, 1, "struct S", 8))));
  const auto root = decoder.DecodeStruct("S", Bytes{1, 2});
  ASSERT_TRUE(root);
  ASSERT_EQ(Names(*root), (std::vector<std::string>{"v", "t"}));
  ASSERT_EQ(Names(root->children[1]), (std::vector<std::string>{"s"}));
  // The row for s is there, but it has no children because S is still open further up. Entering it
  // again would repeat S and T down to the depth limit.
  EXPECT_TRUE(root->children[1].children[0].children.empty());
}

TEST(StructXmlDecoderNesting, NestingStopsAtThirtyTwoStructures) {
  std::string structs;  // S0 holds S1 holds ... S39
  for (int i = 0; i < 40; ++i) {
    const std::string next = NumberedName("struct S", i + 1);
    // S39 refers to S40, which is not defined. Without a limit the chain would therefore reach 40
    // levels.
    structs += Struct(NumberedName("S", i), 1, Member(next, "next", 0, 1, next, 8));
  }
  const StructXmlDecoder decoder(ParseDefinitions(structs));
  const auto root = decoder.DecodeStruct("S0", Bytes{0});
  ASSERT_TRUE(root);
  // S0 to S31 are open: the member row of S31 is 32 levels below the root.
  EXPECT_EQ(Depth(*root), 32);
}

TEST(StructXmlDecoderNesting, RowsOfOneRequestAreBounded) {
  std::string structs;  // 20 members of the next structure on each of 6 levels: 20^6 rows
  for (int i = 0; i < 6; ++i) {
    const std::string next = NumberedName("struct S", i + 1);
    std::string members;
    // The nesting is only seven structures deep, so the depth limit does not help here. Width does
    // the damage: the lowest level alone would have 64 million structures, each with a member row.
    for (int m = 0; m < 20; ++m) members += Member(next, "m", 0, 1, next, 8);
    structs += Struct(NumberedName("S", i), 1, members);
  }
  structs += Struct("S6", 1, Base("unsigned char", "v", 0, 8));
  const StructXmlDecoder decoder(ParseDefinitions(structs));
  const auto root = decoder.DecodeStruct("S0", Bytes{0});
  ASSERT_TRUE(root);
  // The count is exactly the limit: the decoder stops adding rows there and returns the partial
  // tree rather than failing. CountRows leaves out the root.
  EXPECT_EQ(CountRows(*root), kMaxStructRows);
}

// --- Bit fields ---------------------------------------------------------------------------

TEST(StructXmlDecoderBitfield, FieldsAreReadUnsignedFromTheirBits) {
  struct Case {
    Bytes bytes;
    int bit_offset;
    int width;
    const char* value;
    std::uint32_t item_data;
  };
  // In the first case 0x60 shifted right by 5 is 3. In the fifth, the top two bits of byte 3 and
  // the low six of byte 4 make eight ones, 255. The range starts at the byte of the first bit, 30
  // / 8 = 3, and its length is the width rounded up to bytes, so it stays 1 although the field
  // touches two bytes.
  const Case cases[] = {
      {{0x60}, 5, 3, "3", Range(0, 1)},
      {{0xC8}, 0, 8, "200", Range(0, 1)},                            // never -56
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 32, "4294967295", Range(0, 4)},  // keeps the top bit
      {{0x21, 0x43}, 4, 12, "1074", Range(0, 2)},                    // 0x4321 >> 4
      {{0, 0, 0, 0xC0, 0x3F}, 30, 8, "255", Range(3, 1)},            // across bytes 3 and 4
      {{0x60}, 5, 33, "", 0},                                        // wider than any field
      {{0x60}, 6, 3, "", 0},                                         // bit 8 is past the end
      {{0x60}, 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    // The declared size of 32 bits does not limit the reading: a field needs only the bytes its
    // own bits lie in, so one byte of data is enough for three bits.
    const StructRow row =
        DecodeOneMember(Member("unsigned int", "f", c.bit_offset, 4, "unsigned int", 32,
                               "<bitfield bitwidth=\"" + std::to_string(c.width) + "\"/>"),
                        c.bytes);
    EXPECT_EQ(row.value, c.value) << c.bit_offset << "/" << c.width;
    EXPECT_EQ(row.item_data, c.item_data) << c.bit_offset << "/" << c.width;
  }
}

// --- Enumerations -------------------------------------------------------------------------

TEST(StructXmlDecoderEnum, MembersShowTheNameOfTheirValue) {
  // One value is negative, to show that members are read as signed. One name contains an
  // apostrophe, so it has to be compared as plain text.
  const std::string enums =
      "<enum name=\"E\"><i name=\"ZERO\" value=\"0\"/><i name=\"MINUS_TWO\" value=\"-2\"/>"
      "</enum><enum name=\"it's\"><i name=\"ONE\" value=\"1\"/></enum><enum name=\"EMPTY\"/>";
  // E_ALIAS reaches its enumeration through a redefinition, whereas C1 and C2 lead only to each
  // other and must end without a name.
  const std::string redefines =
      Redefine("E_ALIAS", "enum E") + Redefine("C1", "enum C2") + Redefine("C2", "enum C1");
  struct Case {
    const char* type;
    int bits;
    Bytes bytes;
    const char* value;
  };
  // FE FF FF FF read as a signed number is -2. A value missing from a filled enumeration gives the
  // "Not Match" text, but an empty or undefined enumeration gives an empty value. In the last case
  // four bytes would read as 0xFFFFFF00 and match nothing, so "ZERO" proves that one byte was
  // read.
  const Case cases[] = {
      {"enum E", 32, {0, 0, 0, 0}, "ZERO"},
      {"enum E", 32, {0xFE, 0xFF, 0xFF, 0xFF}, "MINUS_TWO"},
      {"enum E", 32, {5, 0, 0, 0}, "Not Match in enum E"},
      {"E_ALIAS", 32, {0, 0, 0, 0}, "ZERO"},
      {"enum it's", 32, {1, 0, 0, 0}, "ONE"},
      {"enum EMPTY", 32, {0, 0, 0, 0}, ""},
      {"enum NONE", 32, {0, 0, 0, 0}, ""},
      {"C1", 32, {0, 0, 0, 0}, ""},                  // a cycle of redefinitions
      {"enum E", 8, {0, 0xFF, 0xFF, 0xFF}, "ZERO"},  // a one-byte member reads one byte
  };
  for (const Case& c : cases) {
    const StructRow row =
        DecodeOneMember(Member(c.type, "e", 0, 6, c.type, c.bits), c.bytes, redefines, enums);
    EXPECT_EQ(row.value, c.value) << c.type;
    // The range depends on the member's size alone, so it is present even where no name was found.
    EXPECT_EQ(row.item_data, Range(0, c.bits / 8)) << c.type;
  }
}

// --- Pointers -----------------------------------------------------------------------------

const std::string kPointsToBytes = "<pointer baseType=\"0\" orignalType=\"unsigned char\"/>";

TEST(StructXmlDecoderPointer, RawPointersShowTheirValueInHex) {
  // Without kLive the pointer is just a number from the message and is not followed, whatever its
  // pointer child says. It is padded to the declared width, 8 digits for 32 bits, and ends in a
  // blank.
  EXPECT_EQ(DecodeOneMember(Member("void *", "p", 0, 5, "void *", 32, kPointsToBytes),
                            Bytes{0xCD, 0xAB, 0, 0})
                .value,
            "0x0000abcd ");
  const StructRow wide = DecodeOneMember(Member("void *", "p", 0, 5, "void *", 64, kPointsToBytes),
                                         Bytes{1, 0, 0, 0, 0, 0, 0, 0x10});
  // Eight bytes, low byte first: the last one, 0x10, becomes the leading digits.
  EXPECT_EQ(wide.value, "0x1000000000000001 ");
  EXPECT_EQ(wide.item_data, 0u);
}

// A decoded structure in this process: a 32-bit count at 0, pointers at 8 and 24, a byte at 16.
struct LiveStruct {
  std::uint32_t count = 0;
  // Fills bytes 4 to 7 so that the pointer after it starts at byte 8, as the definition expects.
  std::uint32_t pad = 0;
  const std::uint8_t* first = nullptr;
  std::uint8_t flag = 0;
  const std::uint8_t* second = nullptr;

  // A view onto the object itself, not a copy: it must not be used after the object is gone.
  std::span<const std::uint8_t> Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(this), sizeof *this};
  }
};
// The definition below names fixed bit offsets: 64, 128 and 192 are bytes 8, 16 and 24. If the
// platform laid the structure out differently, the decoder would take other bytes for an address
// and follow it.
static_assert(sizeof(void*) == 8 && offsetof(LiveStruct, second) == 24);

const std::string kLiveDefinition =
    Struct("L", 32,
           Base("unsigned int", "ulCnt", 0, 32) +
               Member("unsigned char *", "first", 64, 5, "unsigned char *", 64, kPointsToBytes) +
               Base("unsigned char", "ucFlag", 128, 8) +
               Member("unsigned char *", "second", 192, 5, "unsigned char *", 64, kPointsToBytes));

TEST(StructXmlDecoderPointer, LivePointersDumpAsManyBytesAsTheCountBeforeThem) {
  const std::uint8_t target[] = {1, 2, 3, 4};
  // Both pointers refer to the same four bytes, so a difference between their dumps can come only
  // from the count.
  const LiveStruct live{3, 0, target, 7, target};
  const StructXmlDecoder decoder(ParseDefinitions(kLiveDefinition));
  // kLive declares that the addresses are valid in this process, so the decoder may follow them.
  const auto root = decoder.DecodeStruct("L", live.Bytes(), StructDataKind::kLive);
  ASSERT_TRUE(root);
  ASSERT_EQ(Names(*root), (std::vector<std::string>{"ulCnt", "first", "ucFlag", "second"}));
  // ulCnt is 3, so three of the four target bytes are shown. The first pointer uses up that count,
  // and the second falls back to a single byte.
  EXPECT_EQ(root->children[1].value, "01 02 03 ");
  EXPECT_EQ(root->children[1].item_data, 0u);
  EXPECT_EQ(root->children[2].value, "7");
  EXPECT_EQ(root->children[3].value, "01 ");  // the count went back to one
}

TEST(StructXmlDecoderPointer, ALiveDumpNeverExceedsTheRestOfTheStructure) {
  // Larger than the 8 bytes that may be dumped, so a wrong limit shows up as extra text in the
  // row.
  std::uint8_t target[64];
  for (int i = 0; i < 64; ++i) target[i] = static_cast<std::uint8_t>(i);
  const LiveStruct live{1000, 0, target, 0, nullptr};
  const StructXmlDecoder decoder(ParseDefinitions(kLiveDefinition));
  // 16 bytes of the structure: 8 remain from the first pointer on.
  const auto root = decoder.DecodeStruct("L", live.Bytes().first(16), StructDataKind::kLive);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->children[1].value, "00 01 02 03 04 05 06 07 ");
  // The second pointer lies at byte 24, outside the 16 bytes given, so it is not even read.
  EXPECT_EQ(root->children[3].value, "");  // past the 16 bytes
}

TEST(StructXmlDecoderPointer, LivePointersOfAnotherWidthOrWithoutTargetShowNothing) {
  const std::uint8_t target[] = {9};
  const LiveStruct live{1, 0, target, 0, nullptr};
  // Each member fails one condition for a dump: "narrow" is 4 bytes where an address has 8, "bare"
  // has no child element, the child of "other" is no pointer element, "structs" points to a
  // structure instead of a base type, and "null" has no target.
  const StructXmlDecoder decoder(ParseDefinitions(Struct(
      "L", 32,
      Member("unsigned char *", "narrow", 64, 5, "unsigned char *", 32, kPointsToBytes) +
          Member("unsigned char *", "bare", 64, 5, "unsigned char *", 64) +
          Member("unsigned char *", "other", 64, 5, "unsigned char *", 64, "<bitfield/>") +
          Member("struct X *", "structs", 64, 5, "struct X *", 64,
                 "<pointer baseType=\"1\" orignalType=\"struct X\"/>") +
          Member("unsigned char *", "null", 192, 5, "unsigned char *", 64, kPointsToBytes))));
  const auto root = decoder.DecodeStruct("L", live.Bytes(), StructDataKind::kLive);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->children.size(), 5u);
  // The rows exist all the same, with empty values and not the address in hex.
  for (const StructRow& row : root->children) EXPECT_EQ(row.value, "") << row.name;
}

TEST(StructXmlDecoderPointer, TheDumpCountOfOneRequestDoesNotReachTheNext) {
  const std::uint8_t target[] = {1, 2, 3};
  const LiveStruct live{0, 0, target, 0, nullptr};
  // P has no count member, so the zero in the live structure is never read as one and the default
  // of one byte applies.
  const StructXmlDecoder decoder(ParseDefinitions(
      Struct("C", 4, Base("unsigned int", "ulCnt", 0, 32)) +
      Struct("P", 16,
             Member("unsigned char *", "p", 64, 5, "unsigned char *", 64, kPointsToBytes))));
  // Leaves a count of 3 behind that no pointer uses. If it carried over, the next request would
  // dump all three target bytes.
  ASSERT_TRUE(decoder.DecodeStruct("C", Bytes{3, 0, 0, 0}));
  const auto root = decoder.DecodeStruct("P", live.Bytes().first(16), StructDataKind::kLive);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->children[0].value, "01 ");
}

}  // namespace
}  // namespace qn
