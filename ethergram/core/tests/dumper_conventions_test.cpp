/*
 * Pins down the rules by which raw structure members become display nodes: number formats, bit
 * fields, hex and Latin-1 text, presence masks, choices, arrays and pointers. Helpers append to a
 * node list passed in by the caller, so a test starts with an empty list, calls them in display
 * order and then checks single nodes or the whole list as golden text. Nested content comes from
 * callbacks that fill the child list they are handed. Several cases feed damaged input, such as
 * null pointers and oversized counts, and expect a shortened or empty display.
 */
#include "ethergram/core/dumper_conventions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/tests/air_struct_tree_text.h"

namespace qn::ethergram {
namespace {

using testing::TreeText;

// The nodes as the text of a root named "R".
std::string NodesText(const Nodes& nodes) {
  AirStructRoot root;
  root.name = "R";
  root.items = nodes;
  return TreeText(root);
}

// The values sit at the edges where a wrong widening shows: sign-extending the byte 255 would
// print -1, and zero-extending the 16-bit -2 would print 65534.
TEST(DumperConventions, DecimalLeavesWidenBySignedness) {
  Nodes out;
  AddDecimal(out, "UINT8", "ucByte", std::uint8_t{255});
  AddDecimal(out, "UINT16", "usWord", std::uint16_t{65535});
  AddDecimal(out, "UINT32", "ulLong", std::uint32_t{0xFFFFFFFF});
  AddDecimal(out, "INT8", "cSigned", std::int8_t{-128});
  AddDecimal(out, "INT16", "sSigned", std::int16_t{-2});
  AddDecimal(out, "INT32", "lSigned", std::int32_t{-1});
  EXPECT_EQ(NodesText(out),
            "R\n"
            "  UINT8 ucByte = \"255\"\n"
            "  UINT16 usWord = \"65535\"\n"
            "  UINT32 ulLong = \"4294967295\"\n"
            "  INT8 cSigned = \"-128\"\n"
            "  INT16 sSigned = \"-2\"\n"
            "  INT32 lSigned = \"-1\"\n");
}

TEST(DumperConventions, BitFieldsCountFromTheLeastSignificantBit) {
  struct Case {
    std::uint8_t byte;
    unsigned first_bit, width;
    unsigned expected;
  };
  const Case cases[] = {
      {0x07, 0, 4, 7}, {0x07, 4, 4, 0},    {0x41, 4, 4, 4}, {0xFF, 7, 1, 1},
      {0x7F, 7, 1, 0}, {0xA5, 0, 8, 0xA5}, {0xA5, 1, 3, 2}, {0x80, 5, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << unsigned(c.byte) << " bits " << c.first_bit << "+" << c.width);
    // The field is the byte shifted right by first_bit and cut to width bits. For 0xA5 (1010
    // 0101), first bit 1 and width 3, the shift gives 101 0010 and the low three bits are 010, so
    // 2.
    EXPECT_EQ(BitField(c.byte, c.first_bit, c.width), c.expected);
  }
}

// The NAS header 07 41 (TS 24.301, 9.2 and 9.3.1): protocol discriminator 7, security header
// type 0, message type 0x41 (attach request).
TEST(DumperConventions, ScalarTableShowsTheNasHeader) {
  // A row gives type, name, byte offset and storage; bit rows add first bit and width. The first
  // two rows share offset 0 and split 0x07 into its low half, 7, and its high half, 0. The message
  // type 0x41 appears in decimal, as 65.
  constexpr ScalarMember kHeader[] = {
      {"UINT8", "b4ProtDiscriminator", 0, Storage::kBits, 0, 4},
      {"UINT8", "b4SecurHeadType", 0, Storage::kBits, 4, 4},
      {"UINT8", "ucMsgType", 1, Storage::kU8},
  };
  const std::uint8_t bytes[] = {0x07, 0x41};
  Nodes out;
  AddScalarMembers(out, bytes, kHeader);
  EXPECT_EQ(NodesText(out),
            "R\n"
            "  UINT8 b4ProtDiscriminator = \"7\"\n"
            "  UINT8 b4SecurHeadType = \"0\"\n"
            "  UINT8 ucMsgType = \"65\"\n");
}

TEST(DumperConventions, ScalarTableReadsEveryStorageWidth) {
  struct Layout {
    std::uint16_t us;
    std::int16_t s;
    std::uint32_t ul;
    std::int32_t l;
    std::uint8_t uc;
    std::int8_t c;
  };
  // The all-ones values tell the signed and unsigned readings apart at each width, and -32768 has
  // only its sign bit set.
  const Layout layout{0xFFFF, -32768, 0xFFFFFFFF, -7, 200, -1};
  constexpr ScalarMember kMembers[] = {
      {"UINT16", "us", offsetof(Layout, us), Storage::kU16},
      {"INT16", "s", offsetof(Layout, s), Storage::kS16},
      {"UINT32", "ul", offsetof(Layout, ul), Storage::kU32},
      {"INT32", "l", offsetof(Layout, l), Storage::kS32},
      {"UINT8", "uc", offsetof(Layout, uc), Storage::kU8},
      {"INT8", "c", offsetof(Layout, c), Storage::kS8},
  };
  Nodes out;
  AddScalarMembers(out, reinterpret_cast<const std::uint8_t*>(&layout), kMembers);
  EXPECT_EQ(NodesText(out),
            "R\n"
            "  UINT16 us = \"65535\"\n"
            "  INT16 s = \"-32768\"\n"
            "  UINT32 ul = \"4294967295\"\n"
            "  INT32 l = \"-7\"\n"
            "  UINT8 uc = \"200\"\n"
            "  INT8 c = \"-1\"\n");
}

TEST(DumperConventions, HexTexts) {
  const std::uint8_t three[] = {0x0A, 0x1B, 0xFF};
  const std::uint8_t five[] = {0x05};
  struct Case {
    const std::uint8_t* bytes;
    std::size_t count;
    HexDigits digits;
    const char* expected;
  };
  // Each byte becomes two digits and a blank, the last one included, so three bytes give nine
  // characters. A zero count and a null pointer both give an empty text, but the leaf is still
  // added.
  const Case cases[] = {
      {three, 3, HexDigits::kLower, "0a 1b ff "}, {three, 3, HexDigits::kUpper, "0A 1B FF "},
      {five, 1, HexDigits::kLower, "05 "},        {five, 0, HexDigits::kLower, ""},
      {nullptr, 3, HexDigits::kLower, ""},  // a null pointer behind a non-zero length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Nodes out;
    AddHex(out, "UINT8*", "*pucContents", c.bytes, c.count, c.digits);
    // A fatal check, because the lines below index the first node and must not run on an empty
    // list.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].value, c.expected);
    EXPECT_EQ(out[0].kind, kLeaf);
    EXPECT_EQ(out[0].name, "*pucContents");
  }
}

// Bytes below 0x80 stay single; higher ones become two UTF-8 bytes. 0xE9 gives 0xC0 + 3 = 0xC3
// from its top two bits and 0x80 + 0x29 = 0xA9 from its low six.
TEST(DumperConventions, Latin1BytesShowAsUtf8) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string expected;
  };
  const Case cases[] = {
      {{'a', 'p', 'n', '.', 'x'}, "apn.x"},
      {{'C', 0xE9}, "C\xC3\xA9"},          // e acute, U+00E9
      {{0x80, 0xFF}, "\xC2\x80\xC3\xBF"},  // the ends of the upper half
      {{'a', 0x00, 'b'}, "a"},             // a zero byte ends the text
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Nodes out;
    AddLatin1Text(out, "UINT8[5]", "aucApn", c.bytes.data(), c.bytes.size());
    EXPECT_EQ(out[0].value, c.expected);
  }
  // A null pointer gives an empty text even with a non-zero length, like the hex case.
  EXPECT_EQ(Latin1Text(nullptr, 4), "");
}

TEST(DumperConventions, PresenceLeavesComeInBitOrder) {
  constexpr std::array<std::string_view, 3> kMembers = {"First", "Second", "NonCrtclExten"};
  struct Case {
    std::uint32_t mask;
    const char* expected;
  };
  const Case cases[] = {
      {0,
       "R\n  UINT32 OP_First = \"0\"\n  UINT32 OP_Second = \"0\"\n"
       "  UINT32 OP_NonCrtclExten = \"0\"\n"},
      {0b101,
       "R\n  UINT32 OP_First = \"1\"\n  UINT32 OP_Second = \"0\"\n"
       "  UINT32 OP_NonCrtclExten = \"1\"\n"},
      {0xFFFFFFF8,
       "R\n  UINT32 OP_First = \"0\"\n  UINT32 OP_Second = \"0\"\n"
       "  UINT32 OP_NonCrtclExten = \"0\"\n"},  // bits past the members unused
  };
  for (const Case& c : cases) {
    Nodes out;
    // Member i answers to bit i of the mask, counted from the lowest. The mask 101 in binary sets
    // bits 0 and 2, so First and NonCrtclExten show 1 and Second shows 0. A leaf appears for
    // absent members too.
    AddPresenceLeaves(out, c.mask, kMembers);
    EXPECT_EQ(NodesText(out), c.expected);
  }
  EXPECT_TRUE(IsPresent(0x80000000u, 31));
  // This mask has all bits set but the top one, so a true result here would mean that a
  // neighbouring bit was read.
  EXPECT_FALSE(IsPresent(0x7FFFFFFFu, 31));
}

TEST(DumperConventions, ChoiceOrdinalNamesAnAlternativeOrNothing) {
  struct Case {
    std::uint8_t ordinal;
    bool follows;
  };
  // With three alternatives the valid ordinals are 0 to 2, so 3 is the first that names none. The
  // result tells the caller whether an alternative follows; the ordinal's leaf is added either
  // way.
  const Case cases[] = {{0, true}, {2, true}, {3, false}, {255, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(unsigned(c.ordinal));
    Nodes out;
    EXPECT_EQ(AddChoiceOrdinal(out, c.ordinal, 3), c.follows);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, "UINT8");
    EXPECT_EQ(out[0].name, "ucChoice");
    EXPECT_EQ(out[0].value, std::to_string(c.ordinal));
  }
}

TEST(DumperConventions, CountsAreClampedAtTheCapacity) {
  struct Case {
    std::uint64_t count;
    std::size_t capacity, expected;
  };
  // The result is the smaller of count and capacity. The rows 8 and 9 against 8 straddle the
  // limit, and a zero capacity gives zero for any count.
  const Case cases[] = {
      {0, 8, 0}, {3, 8, 3}, {8, 8, 8}, {9, 8, 8}, {200, 8, 8}, {0xFFFFFFFF, 16, 16}, {5, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClampCount(c.count, c.capacity), c.expected);
}

// A list of up to 8 bytes with a count byte that a damaged structure sets to 200.
TEST(DumperConventions, CountedArrayShowsTheCountAndAtMostTheDeclaredElements) {
  struct List {
    std::uint8_t ucNum;
    std::uint8_t aucItem[8];
  };
  const List list{200, {10, 11, 12, 13, 14, 15, 16, 17}};
  Nodes out;
  AddDecimal(out, "UINT8", "ucNum", list.ucNum);
  // The count leaf keeps the raw 200 so that the damage stays visible, while the clamp limits the
  // callback to indexes 0 to 7. Unclamped, it would read far past the eight bytes of aucItem.
  AddArray(out, "UINT8", "aucItem[8]", ClampCount(list.ucNum, 8), [&](std::size_t i, Nodes& e) {
    AddDecimal(e, "UINT8", ElementName(i), list.aucItem[i]);
  });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].value, "200");
  EXPECT_EQ(out[1].kind, kBranch);
  EXPECT_EQ(out[1].value, "");
  ASSERT_EQ(out[1].children.size(), 8u);
  EXPECT_EQ(out[1].children[0].name, "[0]");
  EXPECT_EQ(out[1].children[7].name, "[7]");
  EXPECT_EQ(out[1].children[7].value, "17");
}

TEST(DumperConventions, DynamicArrayIsReadOnlyThroughASetPointer) {
  const std::uint32_t elements[] = {5, 6};
  const std::uint32_t* set = elements;
  const std::uint32_t* unset = nullptr;
  Nodes out;
  for (const std::uint32_t* pointer : {set, unset}) {
    // For the null pointer PointedCount must give 0, so the callback, which indexes the pointer
    // unchecked, never runs. The branch line still appears, without children.
    AddArray(out, "UINT32", "*pulItem", PointedCount(pointer, 2),
             [&](std::size_t i, Nodes& e) { AddDecimal(e, "UINT32", ElementName(i), pointer[i]); });
  }
  EXPECT_EQ(NodesText(out),
            "R\n"
            "  UINT32 *pulItem\n"
            "    UINT32 [0] = \"5\"\n"
            "    UINT32 [1] = \"6\"\n"
            "  UINT32 *pulItem\n");
}

TEST(DumperConventions, ElementNames) {
  EXPECT_EQ(ElementName(0), "[0]");
  EXPECT_EQ(ElementName(15), "[15]");
  EXPECT_EQ(ElementName(3, "aDigit"), "aDigit[3]");
}

TEST(DumperConventions, PointerBranchIsFilledOnlyFromAValidPointer) {
  const std::uint8_t pointed = 42;
  // The callback takes a reference, so the null test has to happen before it is called; the second
  // branch below relies on that and stays empty.
  auto fill = [](const std::uint8_t& value, Nodes& children) {
    AddDecimal(children, "UINT8", "ucValue", value);
  };
  Nodes out;
  AddPointerBranch(out, "ST_ITEM", "*pItem", &pointed, fill);
  // The cast gives the null a pointed-to type, which a bare nullptr lacks.
  AddPointerBranch(out, "ST_ITEM", "*pOther", static_cast<const std::uint8_t*>(nullptr), fill);
  EXPECT_EQ(NodesText(out),
            "R\n"
            "  ST_ITEM *pItem\n"
            "    UINT8 ucValue = \"42\"\n"
            "  ST_ITEM *pOther\n");
}

TEST(DumperConventions, BranchIsAppendedWithItsChildren) {
  Nodes out;
  // Each callback receives the child list of the branch being built, so nesting the calls nests
  // the nodes. Release is added after Inner at the same level and therefore comes out as its
  // sibling.
  AddBranch(out, "ST_LTE_MSG_HEADER", "MsgHeader", [](Nodes& children) {
    AddBranch(children, "ST_INNER", "Inner",
              [](Nodes& inner) { AddNullSeq(inner, "NonCrtclExten", 0); });
    AddNullType(children, "Release", 3);
  });
  EXPECT_EQ(NodesText(out),
            "R\n"
            "  ST_LTE_MSG_HEADER MsgHeader\n"
            "    ST_INNER Inner\n"
            "      NULL_SEQ NonCrtclExten = \"0\"\n"
            "    NULL_TYPE Release = \"3\"\n");
}

TEST(DumpContext, ReleaseDependentMembers) {
  struct Case {
    int release;
    bool r14_and_master, master_only;
  };
  // A member shows when the context's release is among those listed. Release 14 passes the first
  // list but not the second, and 7 stands for a number in neither, which shows nothing.
  const Case cases[] = {{kRelease13, false, false},
                        {kRelease14, true, false},
                        {kReleaseMaster, true, true},
                        {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    const DumpContext context{c.release};
    EXPECT_EQ(context.ShowsIn({kRelease14, kReleaseMaster}), c.r14_and_master);
    EXPECT_EQ(context.ShowsIn({kReleaseMaster}), c.master_only);
  }
}

}  // namespace
}  // namespace qn::ethergram
