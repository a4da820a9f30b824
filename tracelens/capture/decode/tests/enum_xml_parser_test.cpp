/*
 * Loads the fixture XML from a file into a CEnumXmlParser and checks what GetEnumMap adds to a
 * caller's map for a given enum name. The fixture's SetUp must load before a query can match, and
 * a later load replaces the document only when it succeeds. Documents handed out by GetDocument
 * are compared and queried across such reloads. A table at the end pins down LeadingDecimal, the
 * reading of value texts as int.
 */
#include "tracelens/capture/decode/enum_xml_parser.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/tests/test_support.h"
#include "tracelens/capture/decode/tests/enum_fixture.h"

namespace qn {
namespace {

using testing::TempDir;
using testing::WriteFile;
using NameMap = std::map<int, std::string>;

class EnumXmlParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder_.Path() / "all.tmp", kEnumFixtureXml);
    ASSERT_EQ(parser_.LoadFile(folder_.Path() / "all.tmp"), 1);
  }
  TempDir folder_;
  CEnumXmlParser parser_;
};

TEST_F(EnumXmlParserTest, ReadsMembersAtAnyDepth) {
  NameMap out;
  ASSERT_EQ(parser_.GetEnumMap(&out, "RRC_E"), 1);
  // The XML lists 52 before 1; the order of members in the file does not matter because std::map
  // sorts by value.
  EXPECT_EQ(out, (NameMap{{1, "RRC_CONN_REL"}, {52, "RRC_CONN_REQ"}}));
}

TEST_F(EnumXmlParserTest, AddsToTheCallersMap) {
  // Key 7 is also a value in NAS_E, so its old text gives way, while 100 has no counterpart there
  // and stays.
  NameMap out = {{100, "kept"}, {7, "replaced"}};
  ASSERT_EQ(parser_.GetEnumMap(&out, "NAS_E"), 1);
  EXPECT_EQ(out, (NameMap{{7, "NAS_ATTACH"}, {100, "kept"}}));
}

TEST_F(EnumXmlParserTest, ValueTextReadsLeadingDecimal) {
  NameMap out;
  ASSERT_EQ(parser_.GetEnumMap(&out, "ODD"), 1);
  // "0x10" stops at the x and reads 0, and a missing value reads 0 too, so NOVALUE replaces HEX.
  // FIRST and SECOND share 7 and the later one wins: six members leave four entries.
  EXPECT_EQ(out, (NameMap{{-3, "NEGATIVE"}, {0, "NOVALUE"}, {7, "SECOND"}, {42, "SPACED"}}));
}

TEST_F(EnumXmlParserTest, NeedsExactlyOneMatch) {
  const struct {
    const char* name;
    int result;
  } cases[] = {{"TWICE", 0}, {"ABSENT", 0}, {"OUTSIDE", 0}, {"EMPTY_E", 1}};
  // Two matches fail just as none does, and a failed lookup leaves the map as it was. EMPTY_E
  // succeeds because the enum itself was found, even though it adds nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NameMap out = {{1, "before"}};
    EXPECT_EQ(parser_.GetEnumMap(&out, c.name), c.result);
    EXPECT_EQ(out, (NameMap{{1, "before"}}));
  }
}

TEST_F(EnumXmlParserTest, NamesAreNeverQueryText) {
  NameMap out;
  EXPECT_EQ(parser_.GetEnumMap(&out, "it's"), 1);
  EXPECT_EQ(out, (NameMap{{1, "QUOTED"}}));
  // Pasted into the query this would select NAS_E alone; as a name it matches nothing.
  EXPECT_EQ(parser_.GetEnumMap(&out, "NAS_E' or @name='ZZZ"), 0);
  EXPECT_EQ(out, (NameMap{{1, "QUOTED"}}));
}

TEST_F(EnumXmlParserTest, FailedLoadKeepsTheOldDocument) {
  const auto before = parser_.GetDocument();
  EXPECT_EQ(parser_.LoadFile(folder_.Path() / "absent.tmp"), 0);
  WriteFile(folder_.Path() / "empty.tmp", "");
  EXPECT_EQ(parser_.LoadFile(folder_.Path() / "empty.tmp"), 0);
  // Both elements stay unclosed, so this text is not well-formed XML.
  WriteFile(folder_.Path() / "broken.tmp", "<xmlInfo><enumlist>");
  EXPECT_EQ(parser_.LoadFile(folder_.Path() / "broken.tmp"), 0);
  EXPECT_EQ(parser_.IsLoaded(), 1);
  EXPECT_EQ(parser_.GetDocument(), before);
  NameMap out;
  EXPECT_EQ(parser_.GetEnumMap(&out, "NAS_E"), 1);
}

TEST_F(EnumXmlParserTest, HandedOutDocumentSurvivesAReload) {
  const auto old_document = parser_.GetDocument();
  WriteFile(folder_.Path() / "other.tmp", "<xmlInfo><enumlist/></xmlInfo>");
  ASSERT_EQ(parser_.LoadFile(folder_.Path() / "other.tmp"), 1);
  EXPECT_NE(parser_.GetDocument(), old_document);
  // The copy of the handle taken before the reload still answers a query, while the parser itself
  // no longer finds NAS_E.
  EXPECT_TRUE(old_document->select_node("//enum[@name='NAS_E']"));
  NameMap out;
  EXPECT_EQ(parser_.GetEnumMap(&out, "NAS_E"), 0);
}

TEST(EnumXmlParser, QueriesBeforeAnyLoadFindNothing) {
  CEnumXmlParser parser;
  NameMap out;
  EXPECT_EQ(parser.GetEnumMap(&out, "NAS_E"), 0);
  EXPECT_EQ(parser.IsLoaded(), 0);
  EXPECT_EQ(parser.GetDocument(), nullptr);
}

// A file loaded through the process-wide parser on one thread is what every thread reads.
TEST_F(EnumXmlParserTest, ProcessWideInstanceIsOne) {
  CEnumXmlParser* shared = CEnumXmlParser::GetInstance();
  // Joining before the checks makes sure the load has finished when this thread reads the shared
  // parser.
  std::thread([&] {
    EXPECT_EQ(CEnumXmlParser::GetInstance()->LoadFile(folder_.Path() / "all.tmp"), 1);
  }).join();
  EXPECT_EQ(shared->IsLoaded(), 1);
  NameMap out;
  EXPECT_GT(CEnumXmlParser::GetInstance()->GetEnumMap(&out, "NAS_E"), 0);
  EXPECT_EQ(out[7], "NAS_ATTACH");
}

TEST(LeadingDecimal, ReadsLikeAtoi) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"12", 12},       {"0x10", 0},           {"", 0},      {"  -7z", -7},
               {"+5", 5},        {"abc", 0},            {"12 34", 12},
               {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  // Values beyond int are clamped to its limits. The lowest one is written as -2147483647 - 1
  // because 2147483648 does not fit an int before the minus is applied.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LeadingDecimal(c.text), c.value);
  }
}

}  // namespace
}  // namespace qn
