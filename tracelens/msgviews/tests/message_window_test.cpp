// Message windows over a fixture store: the load, the decoded row, search, user columns,
// locate in the owner list, and closing a window while it loads.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <thread>

#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/msgviews/message_dlg.h"
#include "tracelens/msgviews/tests/message_store_fixture.h"
#include "tracelens/ui/details/tests/view_test_app.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/tests/dyn_splitter_probe.h"

namespace qn {
namespace {

using test::StoreRow;

// The definition of the primitive the fixture's rows carry: a state byte and a 16-bit count.
constexpr char kAllTmp[] =
    "<xmlInfo><structList><struct name=\"ST_SC_MCCH_MSG_NB\" size=\"4\">"
    "<m typeName=\"unsigned char\" varName=\"ucState\" offset=\"0\" baseType=\"0\" "
    "orignalType=\"unsigned char\" size=\"8\"/>"
    "<m typeName=\"unsigned short\" varName=\"usCount\" offset=\"16\" baseType=\"0\" "
    "orignalType=\"unsigned short\" size=\"16\"/>"
    "</struct></structList><redefinelist/><enumlist/></xmlInfo>";

// Structure view that records what it is sent.
class RecordingStructView final : public IStructView {
 public:
  // Holds one string per call in the order received, so a test can compare the sequence of calls
  // as well as their content in a single check.
  std::vector<std::string> calls;
  void ShowMessageData(const StructViewRequest& request, const void* data) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The data is turned into text during the call, so the record keeps no pointer to the row's
    // bytes. With a size of 0 the data is not read and the entry ends in "first -1".
    calls.push_back("show " + request.strStructName + " " + std::to_string(request.nDataSize) +
                    " decoder " + std::to_string(request.nDecoder) + " first " +
                    std::to_string(request.nDataSize > 0 ? bytes[0] : -1));
  }
  void ClearStructView() override { calls.push_back("clear"); }
};

// Gives each test a store of four rows and a window that is shown but has loaded nothing; a test
// calls Load() itself when it wants rows.
class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    // The store numbers rows from 1 in this order, so the three primitives (class 4) get IndexId
    // 1, 3 and 4. The gap at 2 lets tests tell a row's position from its IndexId.
    store_.Add({
        {4, "ST_SC_MCCH_MSG_NB", {7, 0xAA, 0x34, 0x12}, PackPcTime(10, 11, 12, 13)},
        {1, "a string log", {1}},
        {4, "ST_OTHER", {0x55, 2}},
        {4, "ST_SC_MCCH_MSG_NB", {9, 0, 0x78, 0x56}},
    });
    ::qn::testing::WriteFile(store_.dir.Dir() + "all.tmp", kAllTmp);
    // Texts the window has for the user are collected in told_, where a test can check them.
    window_ = std::make_unique<MessageDlg>(
        nullptr, [this](QWidget*, const QString& text) { told_.push_back(text.toStdString()); });
    // The window asks for its definition files through this callback. Only all.tmp is written
    // above; loginfo.info is just a path here.
    window_->StructView()->SetPlacesSource([this] {
      return StructViewPlaces{store_.dir.Dir() + "all.tmp", store_.dir.Dir() + "loginfo.info", 1};
    });
    window_->resize(1000, 400);
    window_->show();
  }
  // Runs a load to its end. The spy is made before the load starts so that it cannot miss the
  // signal, whose first argument is the load's status. A failed ASSERT leaves only this helper,
  // not the test that called it.
  void Load(LogListView* owner = nullptr) {
    QSignalSpy finished(List(), &MessageListView::LoadFinished);
    window_->LoadMessages(store_.db, "Tracelens", owner);
    // No events have run since LoadMessages returned, so the result cannot have been taken yet and
    // both buttons must still be off. The wait below runs the event loop that delivers it.
    EXPECT_FALSE(List()->SearchButton()->isEnabled());  // until the rows are in
    EXPECT_FALSE(List()->ResetButton()->isEnabled());
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(finished[0][0].toInt(), static_cast<int>(MessageLoadStatus::kLoaded));
  }
  MessageListView* List() const { return window_->ListView(); }
  QAbstractItemModel* Model() const { return List()->Table()->model(); }
  QString Cell(int row, int column) const { return Model()->index(row, column).data().toString(); }
  QString Header(int column) const {
    return Model()->headerData(column, Qt::Horizontal).toString();
  }
  // The point is in viewport coordinates, which is why the tests send their clicks to the table's
  // viewport and not to the table.
  QPoint RowCentre(int row) const {
    return List()->Table()->visualRect(Model()->index(row, 1)).center();
  }
  // Stands in for the user picking a member in the structure tree. The offset and the length 2 are
  // in bytes, so the default offset 2 is the place of usCount, which the definition gives as bit
  // 16.
  void AddColumn(const std::string& structure, const std::string& member, int offset = 2) {
    emit window_->StructView()->UserColumnRequested(
        {structure, member, "unsigned short", offset, 2});
  }

  // Members are destroyed in reverse order, so the window goes first, while the store its loader
  // reads and the list its callback fills still exist. Keep window_ last.
  test::MessageStore store_;
  std::vector<std::string> told_;
  std::unique_ptr<MessageDlg> window_;
};

TEST_F(MessageWindowTest, ListsThePrimitivesAndAClickDecodesTheRowsPayload) {
  EXPECT_EQ(Model()->rowCount(), 0);  // shown before anything loads: an empty list
  // The list gets about 70 percent of the width. The sizes leave out the split bar, so the share
  // is taken of their sum.
  const QList<int> sizes = window_->Splitter()->sizes();
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_NEAR(sizes[0] / double(sizes[0] + sizes[1]), 0.7, 0.02);

  Load();
  ASSERT_EQ(Model()->rowCount(), 3);
  ASSERT_EQ(Model()->columnCount(), 3);
  EXPECT_EQ(Header(0), "IndexId");
  EXPECT_EQ(Header(1), "Time");
  EXPECT_EQ(Header(2), "Message");
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "10:11:12.013");
  EXPECT_EQ(Cell(0, 2), "ST_SC_MCCH_MSG_NB");
  EXPECT_EQ(Cell(1, 0), "3");
  EXPECT_EQ(Cell(2, 0), "4");
  EXPECT_TRUE(List()->SearchButton()->isEnabled());

  QTest::mouseClick(List()->Table()->viewport(), Qt::LeftButton, {}, RowCentre(0));
  CAutoParseStructView& view = *window_->StructView();
  EXPECT_EQ(view.StructName(), "ST_SC_MCCH_MSG_NB");
  // Joins the members below the root row as "name=value;", so a failed check can print the whole
  // tree.
  const std::string tree = [&] {
    std::string text;
    const auto& model = *view.Model();
    const QModelIndex root = model.index(0, 0);
    for (int i = 0; i < model.rowCount(root); ++i) {
      const QModelIndex row = model.index(i, 0, root);
      text += view.GetItemText(row, 1) + "=" + view.GetItemText(row, 2) + ";";
    }
    return text;
  }();
  EXPECT_NE(tree.find("ucState=7"), std::string::npos) << tree;
  // Bit offset 16 is byte 2 of the payload, where 34 12 is read low byte first.
  EXPECT_NE(tree.find("usCount=4660"), std::string::npos) << tree;  // 0x1234
}

TEST_F(MessageWindowTest, SplitBarIsFlatAndTheActivePaneIsTheClickedOne) {
  // Showing a window is asynchronous; the probe has to wait until it is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  testing::ExpectDynSplitter(window_->Splitter(),
                             {List()->SearchBox(), window_->StructView()->GetTreeCtrl()});
}

TEST_F(MessageWindowTest, SearchUserColumnsAndReset) {
  Load();
  // Lower case on purpose: it must match the upper-case MCCH in rows 1 and 4, which leaves IndexId
  // 4 in the second place.
  List()->SearchBox()->setText("mcch");
  QTest::mouseClick(List()->SearchButton(), Qt::LeftButton);
  ASSERT_EQ(Model()->rowCount(), 2);
  EXPECT_EQ(Cell(1, 0), "4");
  List()->SearchBox()->clear();
  List()->OnSearch();  // an empty box leaves the rows as they are
  EXPECT_EQ(Model()->rowCount(), 2);

  // Brings the ST_OTHER row back, so the new column is also checked on a row of another message.
  List()->OnResetFilter();
  AddColumn("ST_SC_MCCH_MSG_NB", "usId");
  AddColumn("ST_SC_MCCH_MSG_NB", "usId");  // the same member again: still one column
  ASSERT_EQ(Model()->columnCount(), 4);
  EXPECT_EQ(Header(3), "usId");
  EXPECT_EQ(Cell(0, 3), "4660");
  EXPECT_EQ(Cell(1, 3), "");  // a row of another message
  EXPECT_EQ(Cell(2, 3), "22136");
  EXPECT_EQ(List()->Table()->columnWidth(3), 80);

  // With usId these make five user columns, the most that are taken, so nothing is told yet.
  for (const char* member : {"b", "c", "d", "e"}) AddColumn("ST_SC_MCCH_MSG_NB", member, 0);
  EXPECT_TRUE(told_.empty());
  // The refused column changes nothing: 3 fixed and 5 user columns stay, with "e" the last.
  AddColumn("ST_OTHER", "f", 0);  // the sixth
  EXPECT_EQ(told_, std::vector<std::string>{"user column more than 5"});
  EXPECT_EQ(Model()->columnCount(), 8);
  EXPECT_EQ(Header(7), "e");

  // Narrows the rows while user columns exist, so the click on "X" has to undo both at once.
  List()->SearchBox()->setText("OTHER");
  List()->OnSearch();
  EXPECT_EQ(Model()->rowCount(), 1);
  QTest::mouseClick(List()->ResetButton(), Qt::LeftButton);  // "X"
  EXPECT_EQ(Model()->rowCount(), 3);
  EXPECT_EQ(Model()->columnCount(), 3);
  EXPECT_TRUE(List()->UserColumns().empty());
}

TEST_F(MessageWindowTest, AClickSendsClearThenTheRowAndADoubleClickLocatesInTheOwnerList) {
  LogListView owner;
  ASSERT_EQ(owner.ShowTable(store_.db, ListTable::Main()), "");
  Load(&owner);
  RecordingStructView recording;
  List()->SetStructView(&recording);
  QTest::mouseClick(List()->Table()->viewport(), Qt::LeftButton, {}, RowCentre(1));
  // The old tree is cleared before the new row is sent. 85 is 0x55, the first of the two payload
  // bytes of ST_OTHER.
  EXPECT_EQ(recording.calls,
            (std::vector<std::string>{"clear", "show ST_OTHER 2 decoder 0 first 85"}));
  // The rows are 0 to 2, so these are the nearest values outside either end.
  List()->OnRowClick(-1);
  List()->OnRowClick(3);
  EXPECT_EQ(recording.calls.size(), 2u);  // outside the rows: nothing

  // The spy stores signal arguments as QVariant, which needs this pointer type registered.
  qRegisterMetaType<LogListView*>();
  QSignalSpy activate(List(), &MessageListView::ActivateListTabRequested);
  // Row 2 here is IndexId 4, but the owner list also holds the string log, so there it is row 3.
  // The match has to go by IndexId, not by row number.
  emit List()->Table()->doubleClicked(Model()->index(2, 1));  // as the table reports it
  ASSERT_EQ(activate.size(), 1);
  EXPECT_EQ(activate[0][0].value<LogListView*>(), &owner);
  // IndexId 4 is the owner list's fourth row.
  EXPECT_EQ(owner.Table()->currentIndex().row(), 3);
  EXPECT_EQ(owner.Model()->LocatedIndexId(), 4);
}

TEST_F(MessageWindowTest, ClosingWhileRowsLoadStopsTheLoader) {
  std::vector<StoreRow> many(20000, StoreRow{4, "ST_MANY", std::vector<std::uint8_t>(64, 1)});
  // A single transaction spares 20000 separate commits.
  ASSERT_TRUE(store_.db.BeginTransaction());
  store_.Add(many);
  ASSERT_TRUE(store_.db.CommitTransaction());
  // The different waits let the close fall at different stages of the load, from right after its
  // start to 80 ms in.
  for (const int wait_ms : {0, 1, 5, 20, 80}) {
    SCOPED_TRACE(wait_ms);
    auto window = std::make_unique<MessageDlg>();
    window->LoadMessages(store_.db, "Tracelens", nullptr);
    QTest::qWait(wait_ms);
    const auto start = std::chrono::steady_clock::now();
    // Only the destructor is timed: it must stop the loader and return without reading the
    // remaining rows at leisure.
    window.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  // The rows read and posted, but the window gone before its thread takes them.
  auto window = std::make_unique<MessageDlg>();
  QSignalSpy finished(window->ListView(), &MessageListView::LoadFinished);
  // The name is of an accepted form, but the fixture has no such table, so the load ends early
  // with a failure.
  window->LoadMessages(store_.db, "FilterTable1", nullptr);  // refused at once: posts quickly
  // A plain sleep, not qWait: events must not run here, or the result would be delivered before
  // the window is destroyed.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  window.reset();
  // Gives a result still queued for the destroyed window its chance to arrive; the spy must see
  // none.
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.size(), 0);
  // The store is free again: a window loads it whole.
  window_->LoadMessages(store_.db, "Tracelens", nullptr);
  // Attaching the spy after the call is early enough, since the signal comes through the event
  // loop, which first runs in the wait.
  QSignalSpy done(List(), &MessageListView::LoadFinished);
  ASSERT_TRUE(done.wait(20000));
  // The 20000 added rows and the fixture's 3 primitives; the string log is not counted.
  EXPECT_EQ(List()->LoadedRowCount(), 20003u);
}

}  // namespace
}  // namespace qn
