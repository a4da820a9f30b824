/*
 * Drives CAutoParseStructView the way a window would: a message goes in through ShowMessageData,
 * and the tests read the tree back as text, click rows, press keys or trigger menu actions. The
 * fixture writes the definitions and aliases to a temporary folder and tells the view where they
 * are; since the view looks at these files again on a request, a test can replace them between two
 * messages. Decoder 1 tries the real Ethergram first and decoder 0 uses the definitions only.
 * Clicks on rows with a byte range end up in a recording hex view.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <cstring>
#include <filesystem>

#include "platform/tests/test_support.h"
#include "sigunpack/generated/per_structs.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/ui/details/tests/view_test_app.h"

namespace qn {
namespace {

// The definitions: one structure Ethergram does not know, and the enumerations the RRC tree's
// leaves are named by.
constexpr char kAllTmp[] = R"(<xmlInfo>
  <structList>
    <struct name="ST_SC_MCCH_MSG_NB" size="4">
      <m typeName="unsigned char" varName="ucCount" offset="0" baseType="0"
         orignalType="unsigned char" size="8"/>
      <m typeName="unsigned short" varName="usId" offset="16" baseType="0"
         orignalType="unsigned short" size="16"/>
    </struct>
  </structList>
  <redefinelist/>
  <enumlist>
    <enum name="INBAND_DIFF_PCI_NB_R13_ENUM1"><e name="n2" value="0"/><e name="n4" value="1"/></enum>
    <enum name="PS_STATE"><e name="PS_IDLE" value="3"/></enum>
  </enumlist>
</xmlInfo>)";

// Hex view that records the ranges it is asked to select.
class RecordingHex final : public IHexView {
 public:
  // Pairs of offset and length in the order of the clicks. Comparing the whole list also reveals
  // calls that should not have happened.
  std::vector<std::pair<int, int>> highlights;
  void ShowMessageData(std::span<const std::uint8_t>) override {}
  void HighlightBytes(std::uint16_t offset, std::uint16_t length) override {
    highlights.emplace_back(offset, length);
  }
  void ClearHexView() override {}
};

// The rows as indented lines "type name = value" ("type name" for an empty value).
std::string TreeText(const CTreeListView& view) {
  std::string text;
  const QStandardItemModel& model = *view.Model();
  // A std::function rather than auto, because the lambda calls itself through the captured name.
  const std::function<void(const QModelIndex&, int)> add = [&](const QModelIndex& row, int depth) {
    // The space between type and name is written even if the name is empty, so an Ethergram root
    // line ends in a blank. A root from the definitions has the type "struct " with its own
    // trailing blank, which gives two blanks before the name.
    text += std::string(2 * depth, ' ') + view.GetItemText(row, 0) + " " + view.GetItemText(row, 1);
    if (const std::string value = view.GetItemText(row, 2); !value.empty()) text += " = " + value;
    text += "\n";
    for (int i = 0; i < model.rowCount(row); ++i) add(model.index(i, 0, row), depth + 1);
  };
  for (int i = 0; i < model.rowCount(); ++i) add(model.index(i, 0), 0);
  return text;
}

// The first row named `name` at any depth (invalid when none).
QModelIndex RowNamed(const CTreeListView& view, const std::string& name,
                     const QModelIndex& parent = {}) {
  const QStandardItemModel& model = *view.Model();
  for (int i = 0; i < model.rowCount(parent); ++i) {
    const QModelIndex row = model.index(i, 0, parent);
    if (view.GetItemText(row, 1) == name) return row;
    // The search goes depth first: a row is tested before its children, and those before its next
    // sibling. If a name occurs twice, the one displayed higher up is returned.
    if (const QModelIndex below = RowNamed(view, name, row); below.isValid()) return below;
  }
  return {};
}

class StructViewTest : public ::testing::Test {
 protected:
  StructViewTest() {
    testing::WriteFile(dir.Dir() + "all.tmp", kAllTmp);
    // The alias line has blanks on both sides and is followed by a second line for the same key,
    // so every alias lookup in these tests also depends on trimming and on the first line winning.
    testing::WriteFile(dir.Dir() + "loginfo.info",
                       "softVer:1\n  &MCCH_ALIAS,ST_SC_MCCH_MSG_NB  \n&MCCH_ALIAS,OTHER\n");
    // The view asks this callback for the paths, so a test can redirect it later by setting
    // another one.
    view.SetPlacesSource([this] {
      return StructViewPlaces{dir.Dir() + "all.tmp", dir.Dir() + "loginfo.info", 1};
    });
    view.SetLinkedView(&hex);
    view.resize(700, 400);
  }

  void Show() {
    view.show();
    // Clicks need a window that is laid out and on screen. A failed ASSERT leaves only this
    // helper, not the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  // A left click on the label of `row`.
  void Click(const QModelIndex& row) {
    QTreeView* tree = view.GetTreeCtrl();
    // Scrolling comes first because visualRect is in viewport coordinates, and a row out of sight
    // would put the click outside the viewport.
    tree->scrollTo(row);
    const QRect label = tree->visualRect(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label.center());
  }

  void ShowMcch(const std::string& name, int decoder) {
    // The size of 4 matches both kMcch and the size declared for ST_SC_MCCH_MSG_NB.
    view.ShowMessageData({.strStructName = name, .nDataSize = 4, .nDecoder = decoder}, kMcch);
  }

  // Byte 0 is ucCount, 7. Byte 1 belongs to no member, so 0xAA must not show up anywhere. Bytes 2
  // and 3 are usId, low byte first: 0x1234, which is 4660.
  static constexpr std::uint8_t kMcch[4] = {7, 0xAA, 0x34, 0x12};
  // Qt needs an application object before the first widget is constructed. As a member declared
  // above the view, this one is initialised earlier; moving it below would break that.
  struct ApplicationFirst {
    ApplicationFirst() { test::EnsureApplication(); }
  } application_first;
  testing::TempDir dir;
  CEnumXmlParser parser;
  CAutoParseStructView view{nullptr, parser};
  RecordingHex hex;
};

TEST_F(StructViewTest, StartsEmptyWithItsThreeColumns) {
  Show();
  const QStandardItemModel& model = *view.Model();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Type");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Name");
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Value");
  EXPECT_EQ(view.GetTreeCtrl()->columnWidth(0), 250);
  EXPECT_EQ(view.GetTreeCtrl()->columnWidth(1), 150);
  EXPECT_EQ(view.GetTreeCtrl()->columnWidth(2), 250);
  view.ClearStructView();  // on an empty view: nothing
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(StructViewTest, RrcMessageShowsEthergramsTreeExpandedWithEnumLeavesNamed) {
  Show();
  // Value-initialised, so the fields not set below appear as 0 in the expected text, spare fields
  // included.
  ST_BCCH_BCH_MESSAGE_NB mib{};
  ST_MASTERINFORMATIONBLOCK_NB& block = mib.message;
  block.systemFrameNumber_MSB_r13 = 15;
  block.hyperSFN_LSB_r13 = 3;
  block.schedulingInfoSIB1_r13 = 0;
  block.systemInfoValueTag_r13 = 31;
  // The choice and the union member written below belong together: 1 makes the tree show the
  // InbandDiffPciR13 branch.
  block.operationModeInfo_r13.ucChoice = 1;
  // Value 1 is called n4 in the enum list of kAllTmp, so the leaf reads "n4[1]".
  block.operationModeInfo_r13.u.inband_DifferentPCI_r13.eutra_NumCRS_Ports_r13 = 1;
  // The enumeration of this field is not in kAllTmp, so the number replaces the label and the leaf
  // reads "3[3][0x03]".
  block.operationModeInfo_r13.u.inband_DifferentPCI_r13.rasterOffset_r13 = 3;
  view.ShowMessageData({.strStructName = "ST_BCCH_BCH_MSG_NB", .nDataSize = 68, .nDecoder = 1},
                       &mib);
  // Numbers carry their hex suffix; ENUM1 is named by the enum list, ENUM2 is not in it.
  EXPECT_EQ(TreeText(view),
            "ST_BCCH_BCH_MSG_NB \n"
            "  ST_MASTER_INFO_BLOCK_NB Msg\n"
            "    UINT8 ucSysFrameNumMsbR13 = 15[0x0F]\n"
            "    UINT8 ucHyperSfnLsbR13 = 3[0x03]\n"
            "    UINT8 ucSchedulInfoSib1R13 = 0\n"
            "    UINT8 ucSysInfoValTagR13 = 31[0x1F]\n"
            "    UINT8 bAbEnabledR13 = 0\n"
            "    ST_MASTER_INFO_BLOCK_NB_CHO3 OperationModeInfoR13\n"
            "      UINT8 ucChoice = 1[0x01]\n"
            "      ST_INBAND_DIFF_PCI_NB_R13 InbandDiffPciR13\n"
            "        ENUM_INBAND_DIFF_PCI_NB_R13_ENUM1 enEutraNumCrsPortsR13 = n4[1]\n"
            "        ENUM_INBAND_DIFF_PCI_NB_R13_ENUM2 enRasterOffsetR13 = 3[3][0x03]\n"
            "        UINT8 ucSpare = 0\n"
            "    UINT16 usSpare = 0\n");
  const QModelIndex root = view.Model()->index(0, 0);
  // Showing a message selects its root row, without any click.
  EXPECT_EQ(view.SelectedItem(), root);
  const QModelIndex leaf = RowNamed(view, "enRasterOffsetR13");
  EXPECT_TRUE(view.GetTreeCtrl()->isExpanded(leaf.parent()));  // fully expanded
  EXPECT_TRUE(view.GetTreeCtrl()->isExpanded(root));

  // Ethergram's rows carry no byte range: a click highlights nothing.
  Click(leaf);
  Click(root);
  EXPECT_TRUE(hex.highlights.empty());
  EXPECT_EQ(view.SelectedItem(), root);
}

TEST_F(StructViewTest, NasMessageShowsEthergramsTree) {
  // ESM INFORMATION REQUEST: protocol discriminator 2 and bearer 5 in the first octet (low
  // nibble first), transaction 1, message type 0xD9 (TS 24.301 9.8).
  std::vector<std::uint8_t> message(2048, 0);
  message[0] = 0x52;
  message[1] = 1;
  message[2] = 0xD9;
  // The window is not shown in this test: the text is read from the model, which is filled without
  // it. The buffer really holds the 2048 bytes announced here.
  view.ShowMessageData({.strStructName = "ST_LTE_ESM_INFO_REQ", .nDataSize = 2048, .nDecoder = 1},
                       message.data());
  EXPECT_EQ(TreeText(view),
            "ST_LTE_ESM_INFO_REQ \n"
            "  ST_LTE_BEARER_MSG_HEADER MsgHeader\n"
            "    UINT8 b4ProtDiscriminator = 2[0x02]\n"
            "    UINT8 b4EpsBearerIdentity = 5[0x05]\n"
            "    UINT8 ucProcedureTransactionIdentity = 1[0x01]\n"
            "    UINT8 ucMsgType = 217[0xD9]\n");
}

TEST_F(StructViewTest, UnknownToEthergramFallsBackToTheDefinitionsAndHighlightsRanges) {
  Show();
  // Decoder 1 asks Ethergram, which does not know the name, and falls back; decoder 0 never asks.
  // Both ways must end in the same tree.
  for (int decoder : {1, 0}) {
    SCOPED_TRACE(decoder);
    ShowMcch("ST_SC_MCCH_MSG_NB", decoder);
    EXPECT_EQ(TreeText(view),
              "struct  ST_SC_MCCH_MSG_NB\n"
              "  unsigned char ucCount = 7[0x07]\n"
              "  unsigned short usId = 4660[0x1234]\n");
  }
  EXPECT_TRUE(view.GetTreeCtrl()->isExpanded(view.Model()->index(0, 0)));
  Click(RowNamed(view, "usId"));
  Click(RowNamed(view, "ucCount"));
  Click(view.Model()->index(0, 0));
  // The ranges follow from the definitions: usId at bit 16 with 16 bits is {2, 2}, ucCount is {0,
  // 1}, and the root covers the declared size of 4 bytes.
  EXPECT_EQ(hex.highlights, (std::vector<std::pair<int, int>>{{2, 2}, {0, 1}, {0, 4}}));

  // Without a linked hex view (message windows) a click sends nothing anywhere.
  view.SetLinkedView(nullptr);
  Click(RowNamed(view, "usId"));
  // The click on usId would have added another {2, 2}; the count stays at the three from before.
  EXPECT_EQ(hex.highlights.size(), 3u);
}

TEST_F(StructViewTest, NamesGoThroughTheAliasesAndUnknownNamesLeaveTheViewEmpty) {
  ShowMcch("MCCH_ALIAS", 0);  // the first alias line wins, blanks around it allowed
  // StructName gives the name as requested, not the structure the alias leads to.
  EXPECT_EQ(view.StructName(), "MCCH_ALIAS");
  EXPECT_EQ(view.GetItemText(RowNamed(view, "usId"), 2), "4660[0x1234]");

  ShowMcch("NO_SUCH_STRUCT", 1);
  EXPECT_EQ(view.Model()->rowCount(), 0);
  // An unknown name is still remembered although nothing could be shown, unlike a request with
  // null data.
  EXPECT_EQ(view.StructName(), "NO_SUCH_STRUCT");
  // Null data empties the view and keeps the last name.
  ShowMcch("ST_SC_MCCH_MSG_NB", 0);
  view.ShowMessageData({.strStructName = "X", .nDataSize = 4}, nullptr);
  EXPECT_EQ(view.Model()->rowCount(), 0);
  EXPECT_EQ(view.StructName(), "ST_SC_MCCH_MSG_NB");

  // A replaced loginfo.info reaches the view at its next request.
  const std::filesystem::path loginfo = dir.Dir() + "loginfo.info";
  testing::WriteFile(loginfo, "&MCCH_ALIAS,NOTHING_KNOWN\n");
  // The time is moved because a rewrite within the same clock tick would look like an unchanged
  // file.
  std::filesystem::last_write_time(
      loginfo, std::filesystem::last_write_time(loginfo) + std::chrono::seconds(2));
  ShowMcch("MCCH_ALIAS", 0);
  EXPECT_EQ(view.Model()->rowCount(), 0);
  // The structure itself is still defined; the tree is empty only because the alias now points to
  // a name nobody knows.
  EXPECT_EQ(view.Sources().DefinitionName("MCCH_ALIAS"), "NOTHING_KNOWN");
}

TEST_F(StructViewTest, MissingDefinitionsStillShowEthergramTreesWithBareEnumNumbers) {
  // none.tmp does not exist and the parser holds nothing, so there are no definitions.
  // loginfo.info is present but goes unread for that reason.
  view.SetPlacesSource([this] {
    return StructViewPlaces{dir.Dir() + "none.tmp", dir.Dir() + "loginfo.info", 1};
  });
  ST_BCCH_BCH_MESSAGE_NB mib{};
  mib.message.operationModeInfo_r13.ucChoice = 1;
  mib.message.operationModeInfo_r13.u.inband_DifferentPCI_r13.eutra_NumCRS_Ports_r13 = 1;
  view.ShowMessageData({.strStructName = "ST_BCCH_BCH_MSG_NB", .nDataSize = 68, .nDecoder = 1},
                       &mib);
  // Without an enum list the number takes the label's place, "1[1]", and the hex suffix comes
  // after it.
  EXPECT_EQ(view.GetItemText(RowNamed(view, "enEutraNumCrsPortsR13"), 2), "1[1][0x01]");
  ShowMcch("ST_SC_MCCH_MSG_NB", 0);
  EXPECT_EQ(view.Model()->rowCount(), 0);
  EXPECT_TRUE(view.Sources().Aliases().empty());
}

TEST_F(StructViewTest, AddColumnSendsLeavesOnlyWithTheRequestedName) {
  Show();
  view.EnableAddColumn();
  QSignalSpy requested(&view, &CAutoParseStructView::UserColumnRequested);
  ShowMcch("MCCH_ALIAS", 0);
  // The menu belongs to the caller, so it is deleted here after each use. An ASSERT in the lambda
  // returns from the lambda only.
  const auto add_column = [this] {
    QMenu* menu = view.BuildContextMenu();
    ASSERT_EQ(menu->actions().size(), 5);
    ASSERT_EQ(menu->actions().at(4)->text(), "Add Column");
    menu->actions().at(4)->trigger();
    delete menu;
  };
  add_column();  // nothing selected
  Click(view.Model()->index(0, 0));
  add_column();  // a branch
  EXPECT_EQ(requested.count(), 0);
  Click(RowNamed(view, "usId"));
  add_column();
  ASSERT_EQ(requested.count(), 1);
  // The request carries the alias under which the message was shown, not the resolved structure
  // name, along with the byte range of the clicked row.
  EXPECT_EQ(requested.at(0).at(0).value<UserColumnRequest>(),
            (UserColumnRequest{.strStructName = "MCCH_ALIAS",
                               .strMemberName = "usId",
                               .strTypeName = "unsigned short",
                               .nByteOffset = 2,
                               .nByteLength = 2}));
}

TEST_F(StructViewTest, CtrlKeysCopyTheTreeAndShowValuesInHex) {
  Show();
  std::vector<std::string> copied;
  // Copied text goes to this sink, so the test can collect it without reading the system
  // clipboard.
  view.SetClipboardSink([&](const QString& text) { copied.push_back(text.toStdString()); });
  ShowMcch("ST_SC_MCCH_MSG_NB", 0);
  QTreeView* tree = view.GetTreeCtrl();
  Click(RowNamed(view, "usId"));
  QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
  // The order of the keys matters: the text copied before the switch to hex still has its values,
  // while the row copied afterwards ends with an empty value.
  QTest::keyClick(tree, Qt::Key_H, Qt::ControlModifier);
  QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(copied, (std::vector<std::string>{"struct   ST_SC_MCCH_MSG_NB  \r\n"
                                              "    unsigned char  ucCount  7[0x07]\r\n"
                                              "    unsigned short  usId  4660[0x1234]\r\n",
                                              "unsigned short  usId  "}));
  // A decorated number ("7[0x07]") is no number piece: the hex display leaves its cell empty.
  EXPECT_EQ(view.Model()->data(RowNamed(view, "ucCount").siblingAtColumn(2)).toString(), "");
}

TEST_F(StructViewTest, ClearingEmptiesTheTree) {
  ShowMcch("ST_SC_MCCH_MSG_NB", 0);
  view.ClearStructView();
  EXPECT_EQ(view.Model()->rowCount(), 0);
  // The tree is filled again so that ClearTree has something to remove; otherwise its check would
  // pass without it doing anything.
  ShowMcch("ST_SC_MCCH_MSG_NB", 0);
  view.ClearTree();
  EXPECT_EQ(view.Model()->rowCount(), 0);
}

}  // namespace
}  // namespace qn
