// The structure view in a log tab as the viewer plugs it in: a click on a log row shows its tree
// above the hex view, and a click on a row of the tree selects that row's bytes in the hex view.
#include <gtest/gtest.h>

#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "platform/tests/test_support.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/ui/details/hex_view.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/details/tests/record_views_fake.h"
#include "tracelens/ui/details/tests/view_test_app.h"
#include "tracelens/ui/loglist/log_list_view.h"

namespace qn {
namespace {

TEST(LogTabStructView, ClickedRowShowsItsTreeAndATreeRowSelectsItsBytes) {
  test::EnsureApplication();
  testing::TempDir dir;
  // A measurement report (class 9) whose body 0A 0B 0C is the structure MEAS.
  CppSQLite3DB db;
  ASSERT_TRUE(db.Open(dir.Dir() + "tab.qnl", true));
  db.ExecDML(std::string(schema::kCreateTracelens));
  CppSQLite3Statement insert = db.Compile(
      "insert into Tracelens(IndexId, TRaceId, ClassId, Content, Payload) "
      "values(1, 9, 5, 'MEAS', ?1)");
  const std::vector<std::uint8_t> payload = {0x01, 0x00, 0x03, 0x00, 0x0A, 0x0B, 0x0C};
  insert.BindBlob(1, payload);
  ASSERT_EQ(insert.ExecDML(), 1);
  testing::WriteFile(dir.Dir() + "all.tmp", R"(<xmlInfo><structList>
    <struct name="MEAS" size="3">
      <m typeName="unsigned char" varName="ucKind" offset="0" baseType="0"
         orignalType="unsigned char" size="8"/>
      <m typeName="unsigned short" varName="usLevel" offset="8" baseType="0"
         orignalType="unsigned short" size="16"/>
    </struct></structList><redefinelist/><enumlist/></xmlInfo>)");

  test::FakeDecoders decoders;
  LogTab tab(true, &decoders);
  CEnumXmlParser parser;
  auto* view = new CAutoParseStructView(nullptr, parser);
  view->SetPlacesSource([&] {
    return StructViewPlaces{dir.Dir() + "all.tmp", dir.Dir() + "loginfo.info", 1};
  });
  view->SetLinkedView(tab.Hex());
  tab.SetStructView(view, view);
  tab.resize(1000, 600);
  tab.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  EXPECT_EQ(tab.InnerSplitter()->widget(0), view);
  EXPECT_TRUE(view->isVisible());
  ASSERT_EQ(tab.List()->ShowTable(db, ListTable::Main()), "");

  QTableView* table = tab.List()->Table();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualRect(tab.List()->Model()->index(0, 9)).center());
  EXPECT_EQ(tab.Hex()->Model().HexText(0), "0A 0B 0C");
  const QModelIndex root = view->Model()->index(0, 0);
  ASSERT_EQ(view->Model()->rowCount(root), 2);
  const QModelIndex level = view->Model()->index(1, 0, root);
  EXPECT_EQ(view->GetItemText(level, 1), "usLevel");
  EXPECT_EQ(view->GetItemText(level, 2), "3083[0xC0B]");

  QTreeView* tree = view->GetTreeCtrl();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(level).center());
  ASSERT_TRUE(tab.Hex()->Model().HasSelection());
  EXPECT_EQ(tab.Hex()->Model().SelStart(), 1u);
  EXPECT_EQ(tab.Hex()->Model().SelEnd(), 2u);

  // A new store empties both panes.
  tab.ResetPanes();
  EXPECT_EQ(view->Model()->rowCount(), 0);
  EXPECT_EQ(tab.Hex()->Model().Length(), 0u);
}

}  // namespace
}  // namespace qn
