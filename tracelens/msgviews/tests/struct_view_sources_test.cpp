/*
 * Covers the inputs of the structure view one by one and then together: alias lines, the enum
 * list, the renaming of enum leaves, Ethergram trees turned into rows, and StructViewSources,
 * which combines them. The fixture tests write a definitions file and an alias file into a
 * temporary folder, call Refresh with both paths and then query, so an answer reflects the files
 * as of the last Refresh. A lambda or a null parser stands in for Ethergram, which makes it
 * visible when that decoder is asked and under which name.
 */
#include "tracelens/msgviews/struct_view_sources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/msgviews/tests/struct_fixture.h"

namespace qn {
namespace {

using ethergram::AirStructNode;
using ethergram::AirStructRoot;
using ethergram::kBranch;
using ethergram::kLeaf;

// --- Aliases ------------------------------------------------------------------------------

TEST(StructAliases, AmpersandLinesMapKeysAndTheFirstLineOfAKeyWins) {
  // A line counts only if it starts with an ampersand, after optional blanks, and contains a
  // comma, so "P,Q" and "&NoComma;X" drop out. The first comma alone splits the line: "&Many,V,W"
  // gives the value "V,W". Both CR LF and bare LF end a line.
  const StructAliasMap aliases = ParseStructAliases(
      "$I:1 S:format line\r\n"
      "&A,B\r\n"
      "&A,C\n"
      "   &Blank,Spaced \t\n"
      "P,Q\n"
      "&NoComma;X\n"
      "&Empty,\n"
      "&Many,V,W\n"
      "\n"
      "&\xC4\xE3,Gbk");  // code page 936 text, last line without a newline
  // Keys are converted while parsing: the two bytes C4 E3 become the three UTF-8 bytes E4 BD A0.
  // An empty value is still stored here; it is DefinitionName that later ignores it.
  const StructAliasMap expected{
      {"A", "B"}, {"Blank", "Spaced"}, {"Empty", ""}, {"Many", "V,W"}, {"\xE4\xBD\xA0", "Gbk"}};
  EXPECT_EQ(aliases, expected);
}

TEST(StructAliases, AMissingFileGivesNoAliases) {
  const testing::TempDir dir;
  EXPECT_TRUE(LoadStructAliases(dir.Path() / "loginfo.info").empty());
}

// --- Enum list and renaming ---------------------------------------------------------------

const char* const kEnumList =
    "<e name=\"PS_STATE\"><v name=\"PS_IDLE\" value=\"3\"/><v name=\"PS_ON\" value=\"+4x\"/></e>"
    "<e name=\"PS_STATE\"><v name=\"SECOND\" value=\"5\"/></e>"
    "<e><v name=\"NAMELESS\"/></e>";

TEST(StructEnumList, ChildrenOfTheEnumListAreReadInDocumentOrder) {
  // The tag names do not matter to the reader: this list uses "e" and "v", while other definitions
  // use "enum" and "e" for the same two levels. The repeated PS_STATE is kept as its own entry,
  // hence three entries.
  const std::vector<StructEnumDef> enums = LoadEnumList(*ParseDefinitions("", "", kEnumList));
  ASSERT_EQ(enums.size(), 3u);
  EXPECT_EQ(enums[0].strName, "PS_STATE");
  ASSERT_EQ(enums[0].vecItems.size(), 2u);
  EXPECT_EQ(enums[0].vecItems[1].strName, "PS_ON");
  // "+4x" is read as 4: the sign is accepted and reading stops at the first character that is no
  // digit.
  EXPECT_EQ(enums[0].vecItems[1].nValue, 4);
  EXPECT_EQ(enums[2].strName, "");
  // An item without a value attribute counts as 0, and an enumeration without a name keeps its
  // place in the list.
  EXPECT_EQ(enums[2].vecItems[0].nValue, 0);
}

TEST(StructEnumList, TwoEnumListsOrNoneGiveNothing) {
  pugi::xml_document two;
  // The second list is empty, yet it spoils the first one: with more than one list the result is
  // empty, not the content of the first.
  ASSERT_TRUE(
      two.load_string("<xmlInfo><enumlist><e name=\"A\"/></enumlist><enumlist/></xmlInfo>"));
  EXPECT_TRUE(LoadEnumList(two).empty());
  pugi::xml_document none;
  ASSERT_TRUE(none.load_string("<xmlInfo/>"));
  EXPECT_TRUE(LoadEnumList(none).empty());
}

TEST(StructEnumRenaming, EnumLeavesShowTheirLabelAndNumber) {
  const std::vector<StructEnumDef> enums = LoadEnumList(*ParseDefinitions("", "", kEnumList));
  struct Case {
    const char* type;
    const char* value;
    const char* renamed;
  };
  // The result has the form label[number], and where no label is found the number takes its place,
  // as in "7[7]". The enumeration's name is whatever follows the first five characters of the
  // type: "ENUM_PS_STATE" gives "PS_STATE", but "U8 ENUM_PS_STATE" gives "UM_PS_STATE", which
  // matches nothing.
  const Case cases[] = {
      {"ENUM_PS_STATE", "3", "PS_IDLE[3]"},
      {"ENUM_PS_STATE", "3[0x03]", "PS_IDLE[3]"},  // the tree-list's decoration
      {"ENUM_PS_STATE", "7", "7[7]"},              // no such item
      {"ENUM_PS_STATE", "5", "5[5]"},              // only the first PS_STATE is searched
      {"ENUM_OTHER", "3", "3[3]"},                 // no such enumeration
      {"U8 ENUM_PS_STATE", "3", "3[3]"},           // the name starts five characters in
      {"ENUM_PS_STATE*", "3", "3"},                // a pointer keeps its value
      {"ENUM_PS_STATE", "", ""},
      {"UINT8", "3", "3"},
  };
  for (const Case& c : cases) {
    // The leaf lies two levels below the root, so the renaming has to descend through a branch to
    // reach it.
    StructRow root{"struct ", "X", {}, 0, {{"", "", {}, 0, {{c.type, "leaf", c.value, 0, {}}}}}};
    RenameEnumLeaves(root, enums);
    EXPECT_EQ(root.children[0].children[0].value, c.renamed) << c.type << " " << c.value;

    // The overload for Ethergram nodes must give the same text as the one for rows, so the same
    // cases run through both.
    std::vector<AirStructNode> nodes{AirStructNode("", "", "", kBranch)};
    nodes[0].children.emplace_back(c.type, "leaf", c.value, kLeaf);
    RenameEnumLeaves(nodes, enums);
    EXPECT_EQ(nodes[0].children[0].value, c.renamed) << c.type << " " << c.value;
  }
}

// --- Ethergram trees ----------------------------------------------------------------------

TEST(AirStructRows, TheTreeBecomesRowsWithoutByteRanges) {
  AirStructRoot root;
  root.name = "ST_PCCH_MSG_NB";
  AirStructNode branch("ST_PAGING", "paging", "", kBranch);
  branch.children.emplace_back("UINT8", "count", "2", kLeaf);
  // Kind 2 is neither branch nor leaf. The node sits between two leaves, so the test also shows
  // that dropping it keeps the order of its neighbours.
  AirStructNode hidden("X", "hidden", "", 2);
  hidden.children.emplace_back("UINT8", "below", "1", kLeaf);
  branch.children.push_back(hidden);
  branch.children.emplace_back("UINT8", "last", "9", kLeaf);
  root.items.push_back(branch);

  const StructRow rows = AirStructRows(root);
  EXPECT_EQ(rows.type, "ST_PCCH_MSG_NB");
  EXPECT_EQ(rows.name, "");
  ASSERT_EQ(rows.children.size(), 1u);
  const StructRow& paging = rows.children[0];
  EXPECT_EQ(paging.type, "ST_PAGING");
  EXPECT_EQ(paging.name, "paging");
  ASSERT_EQ(paging.children.size(), 2u);  // the node of kind 2 is left out with its child
  EXPECT_EQ(paging.children[1].name, "last");
  EXPECT_EQ(paging.children[1].value, "9");
  // Zero means that a row has no byte range, since Ethergram's nodes do not say where their values
  // came from.
  for (const StructRow* row : {&rows, &paging, &paging.children[0], &paging.children[1]}) {
    EXPECT_EQ(row->item_data, 0u);
  }
}

// --- Sources of one view ------------------------------------------------------------------

const std::string kDefinitions =
    "<xmlInfo><structList>" +
    Struct("X", 2, Base("unsigned char", "a", 0, 8) + Base("unsigned char", "b", 8, 8)) +
    Struct("Y", 1, Base("unsigned char", "y", 0, 8)) + "</structList><redefinelist/><enumlist>" +
    kEnumList + "</enumlist></xmlInfo>";

class StructViewSourcesTest : public ::testing::Test {
 protected:
  std::filesystem::path AllTmp() const { return dir_.Path() / "all.tmp"; }
  std::filesystem::path LogInfo() const { return dir_.Path() / "loginfo.info"; }
  // Moves the file's time by `seconds`, as a later write would.
  void Touch(const std::filesystem::path& path, int seconds) {
    // The time is set explicitly because two writes in quick succession could end up with the same
    // file time, and Refresh would then see no change.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
  }

  testing::TempDir dir_;
  CEnumXmlParser parser_;
  // Must stay below parser_: members are constructed in declaration order, and this one is built
  // on the parser and goes on looking at the document held there.
  StructViewSources sources_{parser_};
};

TEST_F(StructViewSourcesTest, WithoutTheDefinitionsNoAliasesAreRead) {
  testing::WriteFile(LogInfo(), "&Msg,X\n");
  // all.tmp was never written. The alias file does exist, but without a document its lines are not
  // used and a name stands for itself.
  sources_.Refresh(AllTmp(), LogInfo());
  EXPECT_FALSE(sources_.HasDocument());
  EXPECT_TRUE(sources_.Aliases().empty());
  EXPECT_EQ(sources_.DefinitionName("Msg"), "Msg");
  const std::uint8_t bytes[] = {1, 2};
  EXPECT_FALSE(sources_.BuildRows("X", bytes, 2, 0, nullptr));
}

TEST_F(StructViewSourcesTest, AChangedFileIsReadAgainAtTheNextRefresh) {
  testing::WriteFile(AllTmp(), kDefinitions);
  testing::WriteFile(LogInfo(), "&Msg,X\n&Empty,\n");
  sources_.Refresh(AllTmp(), LogInfo());
  ASSERT_TRUE(sources_.HasDocument());
  EXPECT_EQ(sources_.DefinitionName("Msg"), "X");
  // An alias with an empty value is treated like no alias, so the name itself is looked up.
  EXPECT_EQ(sources_.DefinitionName("Empty"), "Empty");
  EXPECT_EQ(sources_.Enums().size(), 3u);

  // Same path, same time: the new text is not looked at.
  const auto time = std::filesystem::last_write_time(LogInfo());
  testing::WriteFile(LogInfo(), "&Msg,Y\n");
  // Putting the old time back hides the rewrite, which proves that the file's time, not its
  // content, decides about reading again.
  std::filesystem::last_write_time(LogInfo(), time);
  sources_.Refresh(AllTmp(), LogInfo());
  EXPECT_EQ(sources_.DefinitionName("Msg"), "X");

  Touch(LogInfo(), 5);
  sources_.Refresh(AllTmp(), LogInfo());
  EXPECT_EQ(sources_.DefinitionName("Msg"), "Y");

  // Another decode library: the definitions are loaded again (into the parser as well).
  testing::WriteFile(AllTmp(), "<xmlInfo><structList>" + Struct("Z", 1, "") +
                                   "</structList><enumlist/></xmlInfo>");
  Touch(AllTmp(), 5);
  sources_.Refresh(AllTmp(), LogInfo());
  const std::uint8_t bytes[] = {1, 2};
  // Z has no members and still yields a root row. X is gone, so a reload replaces the old
  // definitions instead of adding to them, and the enumerations go with them.
  EXPECT_TRUE(sources_.BuildRows("Z", bytes, 2, 0, nullptr));
  EXPECT_FALSE(sources_.BuildRows("X", bytes, 2, 0, nullptr));
  EXPECT_TRUE(sources_.Enums().empty());
  EXPECT_EQ(parser_.GetDocument()
                ->child("xmlInfo")
                .child("structList")
                .first_child()
                .attribute("name")
                .as_string(),
            std::string("Z"));

  // Another loginfo.info path.
  testing::WriteFile(dir_.Path() / "other.info", "&Msg,Other\n");
  // No Touch is needed here: naming another file is enough for it to be read.
  sources_.Refresh(AllTmp(), dir_.Path() / "other.info");
  EXPECT_EQ(sources_.DefinitionName("Msg"), "Other");
}

TEST_F(StructViewSourcesTest, ADocumentTheParserHoldsAlreadyIsUsed) {
  testing::WriteFile(dir_.Path() / "loaded.xml", kDefinitions);
  // LoadFile answers 1 on success. The document comes from a different path than the one given to
  // Refresh, and a missing all.tmp must not discard it.
  ASSERT_EQ(parser_.LoadFile(dir_.Path() / "loaded.xml"), 1);
  sources_.Refresh(AllTmp(), LogInfo());  // all.tmp itself does not exist
  EXPECT_TRUE(sources_.HasDocument());
  const std::uint8_t bytes[] = {1, 2};
  EXPECT_TRUE(sources_.BuildRows("X", bytes, 2, 0, nullptr));
}

TEST_F(StructViewSourcesTest, RequestsTakeEthergramFirstForAirMessagesElseTheDefinitions) {
  testing::WriteFile(AllTmp(), kDefinitions);
  testing::WriteFile(LogInfo(), "&Msg,X\n&Air,ST_AIR\n");
  sources_.Refresh(AllTmp(), LogInfo());
  const std::uint8_t bytes[] = {5, 6};
  std::vector<std::string> asked;
  // Follows the parser's contract: 0 for a name it does not know, 1 after filling the root. The
  // data pointer must arrive unchanged.
  const AirStructParser ethergram = [&](const std::string& name, const void* data,
                                        AirStructRoot& root) {
    asked.push_back(name);
    if (name != "ST_AIR") return 0;
    EXPECT_EQ(data, bytes);
    root.name = name;
    root.items.emplace_back("ENUM_PS_STATE", "state", "3", kLeaf);
    return 1;
  };

  // The fourth argument chooses the decoder: 1 asks Ethergram first, 0 goes straight to the
  // definitions. The alias is resolved before either is asked, and the leaf "3" is then labelled
  // from the definitions' enum list.
  const auto air = sources_.BuildRows("Air", bytes, 2, 1, ethergram);
  ASSERT_TRUE(air);
  EXPECT_EQ(air->type, "ST_AIR");
  ASSERT_EQ(air->children.size(), 1u);
  EXPECT_EQ(air->children[0].value, "PS_IDLE[3]");

  // Ethergram does not know X: the definitions decode it, under the alias's name.
  const auto fallback = sources_.BuildRows("Msg", bytes, 2, 1, ethergram);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->name, "X");
  ASSERT_EQ(fallback->children.size(), 2u);
  EXPECT_EQ(fallback->children[1].value, "6");
  // The byte offset is in the upper 16 bits and the length in the lower 16: b lies at bit 8 with 8
  // bits, so offset 1 and length 1, where the data holds 6.
  EXPECT_EQ(fallback->children[1].item_data, (1u << 16) | 1u);
  EXPECT_EQ(asked, (std::vector<std::string>{"ST_AIR", "X"}));

  // Raw bytes never go to Ethergram.
  const auto raw = sources_.BuildRows("Y", bytes, 1, 0, ethergram);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->children[0].value, "5");
  EXPECT_EQ(asked.size(), 2u);

  // Null data gives no rows even for a known name, and a name unknown to both decoders gives none
  // either.
  EXPECT_FALSE(sources_.BuildRows("Msg", nullptr, 2, 0, ethergram));
  EXPECT_FALSE(sources_.BuildRows("Unknown", bytes, 2, 1, ethergram));
}

}  // namespace
}  // namespace qn
