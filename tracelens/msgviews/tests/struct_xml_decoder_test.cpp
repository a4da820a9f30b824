#include "tracelens/msgviews/struct_xml_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "tracelens/msgviews/tests/struct_fixture.h"

namespace qn {
namespace {

TEST(StructXmlDecoder, UnionShowsTheAlternativeThatUcChoiceNames) {
  const StructXmlDecoder decoder(ParseDefinitions(R"(
    <struct name="X" size="8">
      <m typeName="unsigned char" varName="ucChoice" offset="0" baseType="0"
         orignalType="unsigned char" size="8"/>
      <m typeName="union" varName="u" offset="32" baseType="3" orignalType="" size="32">
        <union fieldsCount="2">
          <m typeName="unsigned short" varName="a" offset="0" baseType="0"
             orignalType="unsigned short" size="16"/>
          <m typeName="unsigned char" varName="b" offset="8" baseType="0"
             orignalType="unsigned char" size="8"/>
        </union>
      </m>
    </struct>)"));
  const std::vector<std::uint8_t> bytes{1, 0, 0, 0, 0x34, 0x12, 0, 0};
  const auto root = decoder.DecodeStruct("X", bytes);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->type, "struct ");
  EXPECT_EQ(root->name, "X");
  EXPECT_EQ(root->item_data, 8u);
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->children[0].name, "ucChoice");
  EXPECT_EQ(root->children[0].value, "1");
  EXPECT_EQ(root->children[0].item_data, (0u << 16) | 1u);
  // Anonymous union: the alternative sits directly under the root; its offset is relative to
  // the union's start (byte 4), so b is byte 5.
  EXPECT_EQ(root->children[1].name, "b");
  EXPECT_EQ(root->children[1].value, "18");
  EXPECT_EQ(root->children[1].item_data, (1u << 16) | 1u);
}

}  // namespace
}  // namespace qn
