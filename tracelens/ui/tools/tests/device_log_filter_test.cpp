#include "tracelens/ui/tools/device_log_filter.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "platform/tests/test_support.h"
#include "tracelens/ui/tools/device_log_filter_dialog.h"
#include "tracelens/ui/tools/tests/tools_test_support.h"

namespace qn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two source modules with five levels, three primitive modules (the third with primitives 0,
// 95 and 96, the second without its enumeration).
FilterTreeSource Source() {
  FilterTreeSource source;
  source.string_modules = {"MOD_A", "MOD_B"};
  source.levels = {"ERR", "WARN", "INFO", "DBG", "TRACE"};
  source.primitive_modules = {{0, "RRC_M", {{1, "RRC_P1"}, {9, "RRC_P9"}}},
                              {1, "EMPTY_M", {}},
                              {2, "MAC_M", {{0, "MAC_P0"}, {95, "MAC_P95"}, {96, "MAC_P96"}}}};
  return source;
}

FilterNode& Child(FilterNode& node, const std::string& name) {
  for (auto& child : node.children) {
    if (child->name == name) return *child;
  }
  ADD_FAILURE() << "no " << name;
  return node;
}

TEST(DeviceLogFilter, OffsetsOfBothLayouts) {
  struct Case {
    int selector;
    std::size_t size;
    std::size_t protocol_byte;
    std::size_t p95_of_third_module;  // primitive block base + 24 + 11
  };
  const Case cases[] = {{1, 258, 17, 53}, {2, 258, 17, 53}, {0, 257, 16, 52}};
  for (const Case& c : cases) {
    FilterTree tree(Source());
    tree.ApplyImage(Bytes(c.size, 0xFF), FilterLayoutFor(c.selector));
    // Uncheck only NAS and MAC_P95, and level DBG (bit 3) of MOD_B (byte 1).
    tree.Toggle(Child(tree.Protocol(), "NAS"));
    tree.Toggle(Child(Child(tree.Primitive(), "MAC_M"), "MAC_P95"));
    tree.Toggle(Child(Child(tree.String(), "MOD_B"), "DBG"));
    Bytes image(c.size, 0xFF);
    tree.CollectImage(image, FilterLayoutFor(c.selector));
    Bytes expected(c.size, 0xFF);
    expected[c.protocol_byte] = 0xFD;
    expected[c.p95_of_third_module] = 0x7F;
    expected[1] = 0xF7;
    EXPECT_EQ(image, expected) << c.selector;

    // And back: the file's bits set the items; primitive 96 is beyond the mask: unchecked.
    FilterTree reread(Source());
    reread.ApplyImage(expected, FilterLayoutFor(c.selector));
    FilterNode& mac = Child(reread.Primitive(), "MAC_M");
    EXPECT_FALSE(Child(mac, "MAC_P95").checked);
    EXPECT_TRUE(Child(mac, "MAC_P0").checked);
    EXPECT_FALSE(Child(mac, "MAC_P96").checked);
    EXPECT_FALSE(Child(reread.Protocol(), "NAS").checked);
    EXPECT_TRUE(Child(reread.Primitive(), "EMPTY_M").checked);  // nothing to uncheck
    EXPECT_FALSE(Child(Child(reread.String(), "MOD_B"), "DBG").checked);
    EXPECT_TRUE(Child(reread.String(), "MOD_A").checked);
    EXPECT_FALSE(Child(reread.String(), "MOD_B").checked);
  }
}

TEST(DeviceLogFilter, CheckCascadeTable) {
  // Each row: clicks in order, then the states of MOD_A, its ERR and WARN levels, and "String".
  struct Case {
    std::vector<std::string> clicks;  // "MOD_A", "MOD_B" or a level name under MOD_A
    bool module, err, warn, root;
  };
  const Case cases[] = {
      // A module takes all its levels with it; "String" keeps its state while MOD_B has it.
      {{"MOD_A"}, false, false, false, true},
      {{"MOD_A", "MOD_A"}, true, true, true, true},
      {{"MOD_A", "MOD_B"}, false, false, false, false},  // the last module takes the root along
      {{"ERR"}, true, false, true, true},                // one level: the module stays checked
      {{"ERR", "WARN", "INFO", "DBG", "TRACE"}, false, false, false, true},  // the last one
      {{"MOD_A", "ERR"}, false, true, false, true},  // one level back leaves the module unchecked
  };
  for (const Case& c : cases) {
    FilterTree tree(Source());
    tree.ApplyImage(Bytes(258, 0xFF), FilterLayoutFor(1));
    FilterNode& module = Child(tree.String(), "MOD_A");
    for (const std::string& click : c.clicks)
      tree.Toggle(click == "MOD_A"   ? module
                  : click == "MOD_B" ? Child(tree.String(), "MOD_B")
                                     : Child(module, click));
    EXPECT_EQ(module.checked, c.module) << c.clicks.size();
    EXPECT_EQ(Child(module, "ERR").checked, c.err);
    EXPECT_EQ(Child(module, "WARN").checked, c.warn);
    EXPECT_EQ(tree.String().checked, c.root);
  }
}

TEST(DeviceLogFilter, WrongSizeCountsAsMissing) {
  qn::testing::TempDir dir;
  auto file = dir.Path() / kFilterFileName;
  EXPECT_FALSE(ReadFilterConfig(file, 1));
  EXPECT_EQ(LoadFilterImage(file, 1), Bytes(258, 0xFF));

  struct Case {
    std::size_t file_size;
    int selector;
    bool read;
  };
  const Case cases[] = {{258, 1, true},  {257, 0, true}, {258, 0, false}, {257, 1, false},
                        {100, 1, false}, {0, 0, false},  {300, 1, false}};
  for (const Case& c : cases) {
    qn::testing::WriteBytes(file, Bytes(c.file_size, 0x11));
    auto bytes = ReadFilterConfig(file, c.selector);
    ASSERT_EQ(bytes.has_value(), c.read) << c.file_size << " " << c.selector;
    std::size_t size = FilterLayoutFor(c.selector).size;
    EXPECT_EQ(LoadFilterImage(file, c.selector), Bytes(size, c.read ? 0x11 : 0xFF));
  }
}

using DeviceLogFilterDialogTest = qn::testing::ToolsUiTest;

TEST_F(DeviceLogFilterDialogTest, OkUntouchedWritesAllOnesAndClicksCascade) {
  qn::testing::TempDir dir;
  auto file = dir.Path() / kFilterFileName;
  {
    DeviceLogFilterDialog dialog(Source(), file, 1, Recorder());
    dialog.show();
    ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.Tree()->topLevelItem(0)->checkState(0), Qt::Checked);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(qn::testing::ReadBytes(file), Bytes(258, 0xFF));

  {
    DeviceLogFilterDialog dialog(Source(), file, 0, Recorder());  // 258 bytes with selector 0
    QTreeWidgetItem* protocol = dialog.Tree()->topLevelItem(2);
    QTreeWidgetItem* string = dialog.Tree()->topLevelItem(0);
    dialog.ClickCheckBox(string->child(0));  // MOD_A with its levels
    EXPECT_EQ(string->child(0)->child(4)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(string->checkState(0), Qt::Checked);  // MOD_B is still checked
    dialog.ClickCheckBox(protocol->child(1));       // NAS
    dialog.accept();
  }
  Bytes expected(257, 0xFF);
  expected[0] = 0xE0;   // MOD_A's five levels, bits 5-7 kept
  expected[16] = 0xFD;  // NAS
  EXPECT_EQ(qn::testing::ReadBytes(file), expected);
  EXPECT_TRUE(messages_.empty());

  DeviceLogFilterDialog unwritable(Source(), dir.Path() / "no" / kFilterFileName, 1, Recorder());
  unwritable.accept();
  EXPECT_EQ(unwritable.result(), QDialog::Rejected);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Cannot write"), std::string::npos);
}

}  // namespace
}  // namespace qn
