// The AutoTest form as a user drives it: the messages of its commands, run and stop enabling
// through a run's life, the status text, the panes' split, the AT port choice that leaves the
// trace connection's keys alone, and the top-case commands with ids that are never reused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "tracelens/autotest/autotest_main_ctrl.h"
#include "tracelens/autotest/result_panes.h"
#include "tracelens/autotest/tests/autotest_view_test_support.h"
#include "tracelens/autotest/tests/store_fixture.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/devices/port_catalogue.h"
#include "tracelens/capture/devices/tests/pty_pair.h"
#include "tracelens/ui/loglist/colorref.h"
#include "tracelens/ui/loglist/tests/dyn_splitter_probe.h"

namespace qn {
namespace {

using autotest::CaseBook;
using autotest::CaseInfo;
using autotest::ItemCaseInfo;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// One top case with one case: "AT" awaiting "OK" for `reply_ms`.
CaseBook OneCaseBook(int reply_ms) {
  CaseBook book;
  CaseInfo top;
  top.caseInfoId = 1;
  top.caseInfoName = "basic";
  ItemCaseInfo item;
  item.CaseId = 1;
  item.CaseName = "at";
  item.SendCmd = "AT";
  item.RevCmdItems = {{"OK", reply_ms}};
  top.casesInfo = {item};
  book.caseInfos = {top};
  book.lastCaseInfoId = book.lastCaseId = 1;
  return book;
}

class AutoTestFormTest : public testing::AutoTestUiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.Ok()); }

  AutoTestSetup FormSetup() {
    AutoTestSetup setup;
    setup.program_dir = home_.Dir();
    setup.prompts = prompts_.Prompts();
    setup.connected = [this] { return connected_; };
    setup.primitives = [] { return PrimitiveList{{0x40101, "ATTACH_REQ"}}; };
    setup.choose_at_port = [](QWidget*) -> std::optional<int> { return 77; };
    setup.port_path = [this](int com) -> std::optional<std::string> {
      if (com == 77) return pty_.slave_path();
      return std::nullopt;
    };
    return setup;
  }
  void WriteBook(const CaseBook& book) {
    ASSERT_TRUE(autotest::WriteCaseFile(home_.Dir() + "AutoTest.xml", book).ok());
  }
  // The copy of the case file an opened store leaves, its top case named `name`.
  void WriteStoreCopy(const char* name) {
    CaseBook copy = OneCaseBook(1000);
    copy.caseInfos[0].caseInfoName = name;
    fs::create_directories(home_.Path() / "tmpXml");
    ASSERT_TRUE(autotest::WriteCaseFile(home_.Dir() + "tmpXml/AutoTest.xml", copy).ok());
  }
  static void Press(AutoTestMainCtrl& form, const char* caption) {
    QPushButton* button = form.Button(caption);
    ASSERT_NE(button, nullptr) << caption;
    ASSERT_TRUE(button->isEnabled()) << caption;
    button->click();
  }
  // The command the modem's AT side received, read until its line end.
  std::string ReadCommand() {
    std::string got;
    for (int i = 0; i < 50 && got.find("\r\n") == std::string::npos; ++i) {
      got += Text(pty_.ReadMaster(64, 100));
      QCoreApplication::processEvents();
    }
    return got;
  }

  testing::TempDir home_;
  testing::ScopedEnv qn_home_{"QN_HOME", home_.Dir()};
  testing::ScriptedAutoTestPrompts prompts_;
  testing::PtyPair pty_;
  bool connected_ = true;
};

TEST_F(AutoTestFormTest, CommandsTellWhatTheyNeed) {
  connected_ = false;
  AutoTestMainCtrl form(FormSetup());
  form.show();
  Press(form, "run");
  Press(form, "Open AT Port");
  Press(form, "modify select");  // the list is empty: no row is selected
  Press(form, "delete select");
  Press(form, "Scan Case Log");  // no store: nothing stored
  connected_ = true;
  Press(form, "run");
  Press(form, "Scan Case Log");
  EXPECT_EQ(prompts_.told, (Strings{"please connect UE", "please connect UE", "please select case",
                                    "please select case", "no case result",
                                    "please connect AT serialport", "please disconnect UE"}));
  EXPECT_FALSE(form.Running());
}

// A store opened for viewing came from elsewhere: a run would record into it, so it is refused
// and the store stays as it came.
TEST_F(AutoTestFormTest, RunIsNotRecordedIntoAPlayedFile) {
  WriteBook(OneCaseBook(20000));
  autotest::testing::TempStore store;
  const std::string path = store.path();
  store.db().Close();
  ASSERT_TRUE(store.db().OpenForPlayback(path)) << store.db().LastError().ErrorMessage();
  AutoTestSetup setup = FormSetup();
  setup.store = &store.db();
  AutoTestMainCtrl form(setup);
  form.show();
  Press(form, "Open AT Port");
  ASSERT_TRUE(form.AtPortOpen());
  Press(form, "run");
  EXPECT_FALSE(form.Running());
  EXPECT_EQ(prompts_.told, Strings{kPlayedStoreMessage});
  EXPECT_FALSE(store.db().TableExists("AutoTestCaseCnt"));
}

TEST_F(AutoTestFormTest, AtPortThatDoesNotOpenIsTold) {
  AutoTestSetup setup = FormSetup();
  setup.choose_at_port = [](QWidget*) -> std::optional<int> { return 78; };  // no device
  AutoTestMainCtrl form(std::move(setup));
  Press(form, "Open AT Port");
  EXPECT_EQ(prompts_.told, Strings{"open fail"});
  EXPECT_FALSE(form.AtPortOpen());
  EXPECT_NE(form.Button("Open AT Port"), nullptr);
}

TEST_F(AutoTestFormTest, LostAtPortIsToldAndCanBeOpenedAgain) {
  AutoTestMainCtrl form(FormSetup());
  Press(form, "Open AT Port");
  ASSERT_TRUE(form.AtPortOpen());
  pty_.CloseMaster();  // the modem is unplugged
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts_.told.empty(); }, 5000));
  EXPECT_EQ(prompts_.told.front().rfind("the AT port was lost: ", 0), 0u) << prompts_.told.front();
  EXPECT_FALSE(form.AtPortOpen());
  EXPECT_NE(form.Button("Open SerialPort"), nullptr);
}

TEST_F(AutoTestFormTest, RunAndStopEnableAndDisableThroughARun) {
  WriteBook(OneCaseBook(20000));
  AutoTestMainCtrl form(FormSetup());
  form.resize(1000, 700);
  form.show();
  const auto enabled = [&](const char* caption) { return form.Button(caption)->isEnabled(); };
  EXPECT_TRUE(enabled("run"));
  EXPECT_TRUE(enabled("run select"));
  EXPECT_FALSE(enabled("stop"));
  EXPECT_EQ(form.StatusText(), "status: Idle");

  Press(form, "Open AT Port");
  ASSERT_TRUE(form.AtPortOpen());
  ASSERT_NE(form.Button("Close SerialPort"), nullptr);
  Press(form, "run");
  EXPECT_TRUE(form.Running());
  EXPECT_EQ(ReadCommand(), "AT\r\n");
  for (const char* caption : {"run", "run select", "add case", "modify select", "delete select",
                              "Import Case", "Export Case", "Export Log", "Export AT"}) {
    EXPECT_FALSE(enabled(caption)) << caption;
  }
  EXPECT_FALSE(form.CycleBox()->isEnabled());
  EXPECT_TRUE(enabled("stop"));
  EXPECT_TRUE(enabled("Close SerialPort"));
  EXPECT_TRUE(enabled("Scan Case Log"));
  // The case waits for its reply: Waiting in both panes.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form.TopCasePane()->Table()->item(0, 2)->text() == "Waiting"; }, 5000));
  EXPECT_EQ(form.CasePane()->Table()->item(0, 2)->text(), "Waiting");

  Press(form, "stop");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Running(); }, 5000));
  EXPECT_TRUE(enabled("run"));
  EXPECT_TRUE(enabled("add case"));
  EXPECT_FALSE(enabled("stop"));
  EXPECT_EQ(form.StatusText(), "status: Idle");
  EXPECT_TRUE(prompts_.told.empty()) << prompts_.told.front();
}

// Whether the read-only line edit showing `text` shows all of it: the text's width against the
// room the style leaves for text inside the frame.
bool ShowsWhole(const AutoTestMainCtrl& form, const QString& text) {
  for (const QLineEdit* field : form.findChildren<QLineEdit*>()) {
    if (field->text() != text) continue;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QRect room = field->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                           .marginsRemoved(field->textMargins());
    return field->fontMetrics().horizontalAdvance(text) <= room.width() - 4;  // 2 px each side
  }
  return false;
}

TEST_F(AutoTestFormTest, StatusCountsTheRunningSecondsAndTheRemainingPasses) {
  WriteBook(OneCaseBook(20000));
  AutoTestMainCtrl form(FormSetup());
  form.resize(1336, 700);  // a laptop's window: the buttons leave the status little room
  form.show();
  Press(form, "Open AT Port");
  form.CycleBox()->setValue(3);
  Press(form, "run");
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.StatusTimer()->isActive(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.StatusText() != "status: Idle"; }, 10000));
  EXPECT_EQ(form.StatusText(), "Remain: 3 Running Time: 0(s)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.StatusText().endsWith(" 1(s)"); }, 10000));
  EXPECT_EQ(form.StatusText(), "Remain: 3 Running Time: 1(s)");
  EXPECT_TRUE(ShowsWhole(form, "Remain: 3 Running Time: 1(s)"));
  EXPECT_EQ(form.width(), 1336);  // and the form keeps the window's width
  Press(form, "stop");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Running(); }, 5000));
  EXPECT_EQ(form.StatusText(), "status: Idle");
}

TEST_F(AutoTestFormTest, AnsweredCaseSucceedsAndTheRunEndsByItself) {
  WriteBook(OneCaseBook(5000));
  AutoTestMainCtrl form(FormSetup());
  form.show();
  Press(form, "Open AT Port");
  Press(form, "run select");
  ASSERT_EQ(ReadCommand(), "AT\r\n");
  ASSERT_TRUE(pty_.WriteMaster({'\r', '\n', 'O', 'K', '\r', '\n'}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Running(); }, 10000));
  EXPECT_EQ(form.TopCasePane()->Table()->item(0, 2)->text(), "Success");
  EXPECT_EQ(form.CasePane()->Table()->item(0, 2)->text(), "Success");
  EXPECT_EQ(form.CasePane()->Table()->item(0, 3)->text(), "Success");
  EXPECT_EQ(FromColorRef(form.CasePane()->Table()->ItemTextColor(0, 2)), QColor(0, 255, 0));
  EXPECT_FALSE(form.Button("stop")->isEnabled());
  EXPECT_TRUE(prompts_.told.empty());
}

TEST_F(AutoTestFormTest, StoreRenewedDuringARunStopsItAndSaysSo) {
  WriteBook(OneCaseBook(20000));
  AutoTestMainCtrl form(FormSetup());
  form.show();
  Press(form, "Open AT Port");
  Press(form, "run");
  ASSERT_EQ(ReadCommand(), "AT\r\n");
  form.OnStoreRenewed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Running(); }, 5000));
  EXPECT_EQ(prompts_.told, Strings{"log store renewed: test stopped"});
  EXPECT_EQ(form.TopCasePane()->Table()->item(0, 2)->text(), "Idle");
  EXPECT_TRUE(form.Button("run")->isEnabled());
  EXPECT_TRUE(form.AtPortOpen());  // the AT port stays open for the next run
}

// "Scan Case Log" while disconnected: the chosen stored pass comes back into the panes, and a
// click on a case shows its stored records, a primitive's with the log row it named.
TEST_F(AutoTestFormTest, ScanCaseLogShowsAStoredRun) {
  WriteBook(OneCaseBook(1000));
  autotest::testing::TempStore store;
  autotest::CAutoTestDb db(store.db());
  ASSERT_TRUE(db.AddRun("2026_12_17_09_00_00"));
  ASSERT_TRUE(db.AddRun("2026_12_17_09_30_00"));
  const autotest::CaseResult result{1, autotest::CaseState::kSuccess, autotest::CaseState::kFail,
                                    4200};
  ASSERT_TRUE(db.AddCaseResult(result, "2026_12_17_09_30_00"));
  CaseInfo top = OneCaseBook(1000).caseInfos[0];
  top.state = autotest::CaseState::kFail;
  top.run_time_ms = 5300;
  ASSERT_TRUE(db.AddTopCaseResult(top, "2026_12_17_09_30_00"));
  ASSERT_TRUE(db.AddCaseLog({1, 99, "Message: ATTACH_CNF", "2026-12-17 09:30:01:000"},
                            "2026_12_17_09_30_00"));
  connected_ = false;
  AutoTestSetup setup = FormSetup();
  setup.store = &store.db();
  AutoTestMainCtrl form(std::move(setup));
  form.resize(900, 700);
  form.show();
  std::vector<QString> shown;
  form.SetRunChooser([&](CCaseResultList& dialog) -> std::optional<int> {
    for (int i = 0; i < dialog.List()->count(); ++i)
      shown.push_back(dialog.List()->item(i)->text());
    return 1;
  });
  Press(form, "Scan Case Log");
  EXPECT_EQ(shown, (std::vector<QString>{"2026_12_17_09_00_00", "2026_12_17_09_30_00"}));
  EXPECT_EQ(form.TopCasePane()->Table()->item(0, 2)->text(), "Fail");
  EXPECT_EQ(form.TopCasePane()->Table()->item(0, 4)->text(), "0:0:5");
  EXPECT_EQ(form.CasePane()->Table()->item(0, 2)->text(), "Success");
  EXPECT_EQ(form.CasePane()->Table()->item(0, 3)->text(), "Fail");
  QTableWidget& cases = *form.CasePane()->Table();
  QTest::mouseClick(cases.viewport(), Qt::LeftButton, {},
                    cases.visualItemRect(cases.item(0, 1)).center());
  QTableWidget& log = *form.LogPane()->Table();
  ASSERT_EQ(log.rowCount(), 1);
  EXPECT_EQ(log.item(0, 1)->text(), "Message: ATTACH_CNF");
  QSignalSpy locates(&form, &AutoTestMainCtrl::LocateRequested);
  const QPoint cell = log.visualItemRect(log.item(0, 1)).center();
  QTest::mouseClick(log.viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(log.viewport(), Qt::LeftButton, {}, cell);
  ASSERT_EQ(locates.count(), 1);
  EXPECT_EQ(locates[0][0].toLongLong(), 99);
  EXPECT_TRUE(prompts_.told.empty());
}

// An opened store's copy of the case file is shown; saving an edit of it asks before it
// replaces the case file proper, also after the store was renewed.
TEST_F(AutoTestFormTest, StoreCopyIsShownAndReplacesTheCaseFileOnlyWhenAllowed) {
  WriteBook(OneCaseBook(1000));
  const std::string proper = testing::ReadFile(home_.Path() / "AutoTest.xml");
  AutoTestMainCtrl form(FormSetup());
  form.show();
  form.ReloadFromStore();  // no copy: the list stays
  ASSERT_EQ(form.Book().caseInfos.size(), 1u);
  WriteStoreCopy("from the store");
  form.ReloadFromStore();
  EXPECT_EQ(form.TopCasePane()->Table()->item(0, 1)->text(), "from the store");
  form.OnStoreRenewed();
  form.SetTopCaseEditorRunner([](CEditorTopCase& editor) {
    editor.CaseName()->setText("new");
    editor.accept();
    return true;
  });
  Press(form, "add case");  // the question is answered No
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(testing::ReadFile(home_.Path() / "AutoTest.xml"), proper);
  prompts_.answers = {true};
  Press(form, "add case");
  CaseBook saved;
  ASSERT_TRUE(autotest::ReadCaseFile(home_.Dir() + "AutoTest.xml", saved).ok());
  ASSERT_EQ(saved.caseInfos.size(), 3u);
  EXPECT_EQ(saved.caseInfos[0].caseInfoName, "from the store");
}

// "Import Case" puts the imported file into the open store as well, so reopening the store
// brings the imported cases back.
TEST_F(AutoTestFormTest, ImportCaseReachesTheOpenStoresCopy) {
  WriteBook(OneCaseBook(1000));
  autotest::testing::TempStore store;
  CaseBook imported = OneCaseBook(1000);
  imported.caseInfos[0].caseInfoName = "imported";
  const std::string chosen = home_.Dir() + "chosen.xml";
  ASSERT_TRUE(autotest::WriteCaseFile(chosen, imported).ok());
  AutoTestSetup setup = FormSetup();
  setup.store = &store.db();
  AutoTestMainCtrl form(std::move(setup));
  form.show();
  prompts_.files = {chosen};
  Press(form, "Import Case");
  EXPECT_EQ(form.TopCasePane()->Table()->item(0, 1)->text(), "imported");
  EXPECT_EQ(store.Rows("select Payload from AutoTestTable"),
            testing::ReadFile(chosen) + ";");
  EXPECT_TRUE(prompts_.told.empty());
}

// A save in a session whose store cannot take the case file's copy tells the outcome of the
// save (the case file was written) and what became of the store's copy; a played log is never
// written. "Import Case" the same.
TEST_F(AutoTestFormTest, ASaveTellsItsOwnOutcome) {
  const std::string proper = home_.Dir() + "AutoTest.xml";
  const std::string chosen = home_.Dir() + "chosen.xml";
  const struct {
    const char* name;
    bool played;
    std::string after;  // what the boxes say after the case file was written
  } stores[] = {
      {"played log", true, "; the played log is left as it was"},
      {"capture store without a case table", false,
       ", but the log store's copy of the cases was not updated"},
  };
  for (const auto& kind : stores) {
    SCOPED_TRACE(kind.name);
    prompts_ = {};
    WriteBook(OneCaseBook(1000));
    autotest::testing::TempStore store;
    ASSERT_GT(store.db().ExecDML("insert into AutoTestTable(Payload) values('recorded');"), 0);
    if (kind.played) {
      const std::string path = store.path();
      store.db().Close();
      ASSERT_TRUE(store.db().OpenForPlayback(path)) << store.db().LastError().ErrorMessage();
    } else {
      store.db().ExecDML("drop table AutoTestTable;");
    }
    // Opening a log puts its copy of the cases beside the program and reloads it.
    WriteStoreCopy("from the log");
    AutoTestSetup setup = FormSetup();
    setup.store = &store.db();
    AutoTestMainCtrl form(std::move(setup));
    form.show();
    form.ReloadFromStore();
    form.SetTopCaseEditorRunner([](CEditorTopCase& editor) {
      editor.CaseName()->setText("renamed");
      editor.accept();
      return true;
    });
    form.TopCasePane()->Table()->selectRow(0);
    prompts_.answers = {true};  // replace AutoTest.xml with the cases of the opened log
    Press(form, "modify select");
    EXPECT_EQ(prompts_.told, Strings{"case file saved to " + proper + kind.after});
    CaseBook saved;
    ASSERT_TRUE(autotest::ReadCaseFile(proper, saved).ok());
    EXPECT_EQ(saved.caseInfos.at(0).caseInfoName, "renamed");

    CaseBook imported = OneCaseBook(1000);
    imported.caseInfos[0].caseInfoName = "imported";
    ASSERT_TRUE(autotest::WriteCaseFile(chosen, imported).ok());
    prompts_.told.clear();
    prompts_.files = {chosen};
    Press(form, "Import Case");
    EXPECT_EQ(prompts_.told,
              Strings{"case file imported from " + chosen + " to " + proper + kind.after});
    EXPECT_EQ(testing::ReadFile(proper), testing::ReadFile(chosen));
    if (kind.played) {
      EXPECT_EQ(store.Rows("select Payload from AutoTestTable"), "recorded;");
    }
  }
}

// A hand-written case file holding a part the reader does not take one level down or deeper (a
// list that is not a "Vector" list, a misnamed or missing list, a value not of its type, text):
// the panel says which element holds it and shows nothing, an edit is not saved over the file,
// and "Import Case" and an opened log's copy refuse the same file; the file keeps every byte.
TEST_F(AutoTestFormTest, APartTheReaderCannotTakeKeepsTheFileAsItWas) {
  const std::string two_cases =
      R"(<itemCase CaseId="1" SendCmd="AT"/><itemCase CaseId="2" SendCmd="ATI"/>)";
  const struct {
    const char* name;
    std::string cases;  // the caseInfo's children
    std::string holder;
  } files[] = {
      {"casesInfo without ClassName",
       R"(<casesInfo Name="casesInfo">)" + two_cases + "</casesInfo>",
       R"(<caseInfo caseInfoId="1"> holds no casesInfo list with ClassName="Vector")"},
      {"RevCmdItems of another class",
       R"(<casesInfo ClassName="Vector"><itemCase CaseId="4"><RevCmdItems ClassName="vector">)"
       R"(<RevCmdItem CmdText="OK" SleepTime="9"/></RevCmdItems></itemCase></casesInfo>)",
       R"(<itemCase CaseId="4"> holds no RevCmdItems list with ClassName="Vector")"},
      {"RevMsgItems without ClassName",
       R"(<casesInfo ClassName="Vector"><itemCase CaseId="5"><RevMsgItems>)"
       R"(<RevMsgItem MsgId="7"/></RevMsgItems></itemCase></casesInfo>)",
       R"(<itemCase CaseId="5"> holds no RevMsgItems list with ClassName="Vector")"},
      {"a second casesInfo",
       R"(<casesInfo ClassName="Vector"/><casesInfo ClassName="Vector">)" + two_cases +
           "</casesInfo>",
       R"(<caseInfo caseInfoId="1"> holds more than one casesInfo list)"},
      {"misnamed casesInfo", "<CasesInfo ClassName=\"Vector\">" + two_cases + "</CasesInfo>",
       R"(<caseInfo caseInfoId="1"> holds <CasesInfo>, which AutoTest does not read)"},
      {"cases without their list", two_cases,
       R"(<caseInfo caseInfoId="1"> holds <itemCase>, which AutoTest does not read)"},
      {"casesInfo with a namespace prefix",
       "<x:casesInfo ClassName=\"Vector\">" + two_cases + "</x:casesInfo>",
       R"(<caseInfo caseInfoId="1"> holds <x:casesInfo>, which AutoTest does not read)"},
      {"RevCmdItem without RevCmdItems",
       R"(<casesInfo ClassName="Vector"><itemCase CaseId="4">)"
       R"(<RevCmdItem CmdText="OK" SleepTime="9"/></itemCase></casesInfo>)",
       R"(<itemCase CaseId="4"> holds <RevCmdItem>, which AutoTest does not read)"},
      {"fractional SleepTime",
       R"(<casesInfo ClassName="Vector"><itemCase CaseId="4"><RevCmdItems ClassName="Vector">)"
       R"(<RevCmdItem CmdText="OK" SleepTime="1.5"/></RevCmdItems></itemCase></casesInfo>)",
       R"(<RevCmdItem> in <itemCase CaseId="4"> has SleepTime="1.5", which is not a whole )"
       "number from 0 to 2147483647"},
      {"unknown attribute",
       R"(<casesInfo ClassName="Vector"><itemCase CaseId="4" Owner="me"/></casesInfo>)",
       R"(<itemCase CaseId="4"> has the attribute Owner, which AutoTest does not read)"},
      {"CDATA among the cases", R"(<casesInfo ClassName="Vector"><![CDATA[AT]]></casesInfo>)",
       R"(<casesInfo> in <caseInfo caseInfoId="1"> holds the CDATA section "AT", which )"
       "AutoTest does not read"},
      {"comment among the cases",
       R"(<casesInfo ClassName="Vector"><!-- later -->)" + two_cases + "</casesInfo>",
       R"(<casesInfo> in <caseInfo caseInfoId="1"> holds the comment " later ", which )"
       "AutoTest does not read"},
  };
  const std::string proper = home_.Dir() + "AutoTest.xml";
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string text =
        R"(<AutoTest ClassName="AutoTestInfo"><caseInfos ClassName="Vector" Name="caseInfos">)"
        R"(<caseInfo caseInfoId="1" caseInfoName="hand written">)" +
        f.cases + "</caseInfo></caseInfos></AutoTest>";
    testing::WriteFile(proper, text);
    prompts_.told.clear();
    AutoTestMainCtrl form(FormSetup());
    form.show();
    ASSERT_EQ(prompts_.told.size(), 1u);
    EXPECT_EQ(prompts_.told[0], "load case file failed: " + proper + ": " + f.holder);
    EXPECT_EQ(form.TopCasePane()->Table()->rowCount(), 0);

    form.SetTopCaseEditorRunner([](CEditorTopCase& editor) {
      editor.CaseName()->setText("added");
      editor.accept();
      return true;
    });
    Press(form, "add case");
    ASSERT_EQ(prompts_.told.size(), 2u);
    EXPECT_EQ(prompts_.told[1], "case file not saved: the cases of " + proper + " did not load");

    const std::string chosen = home_.Dir() + "chosen.xml";
    testing::WriteFile(chosen, text);
    prompts_.files = {chosen};
    Press(form, "Import Case");
    ASSERT_EQ(prompts_.told.size(), 3u);
    EXPECT_EQ(prompts_.told[2], "import case failed: " + chosen + ": " + f.holder);
    EXPECT_EQ(testing::ReadFile(proper), text);

    // The same file as an opened log's copy.
    const std::string copy = home_.Dir() + "tmpXml/AutoTest.xml";
    fs::create_directories(home_.Path() / "tmpXml");
    testing::WriteFile(copy, text);
    form.ReloadFromStore();
    ASSERT_EQ(prompts_.told.size(), 4u);
    EXPECT_EQ(prompts_.told[3], "load case file failed: " + copy + ": " + f.holder);
    EXPECT_EQ(form.TopCasePane()->Table()->rowCount(), 0);
    fs::remove(copy);
  }
}

TEST_F(AutoTestFormTest, PanesShareTheHeightFourFiveOne) {
  AutoTestMainCtrl form(FormSetup());
  form.resize(900, 1050);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QList<int> sizes = form.Splitter()->sizes();
  ASSERT_EQ(sizes.size(), 3);
  const int h = form.Splitter()->height();
  const int slack = 2 * form.Splitter()->handleWidth() + 2;
  EXPECT_NEAR(sizes[0], h * 4 / 10, slack);
  EXPECT_NEAR(sizes[1], h * 5 / 10, slack);
  EXPECT_NEAR(sizes[2], h / 10, slack);
}

TEST_F(AutoTestFormTest, SplitBarsAreFlatAndTheActivePaneIsTheClickedOne) {
  WriteBook(OneCaseBook(100));
  AutoTestMainCtrl form(FormSetup());
  form.resize(900, 700);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  testing::ExpectDynSplitter(
      form.Splitter(), {form.TopCasePane()->Table()->viewport(),
                        form.CasePane()->Table()->viewport(), form.LogPane()->Table()->viewport()});
}

// The AT port is the modem's second port: choosing it must not move the viewer's next Connect,
// which reads DevInfo ComNo and serverInfor serverPort.
TEST_F(AutoTestFormTest, AtPortDialogWritesNoConnectionKey) {
  const IniFile ini(SharedIniPath());
  ASSERT_FALSE(ini.WriteString("DevInfo", "ComNo", "5"));
  ASSERT_FALSE(ini.WriteString("serverInfor", "serverPort", "23328"));
  ASSERT_FALSE(ini.WriteString("PortMap", "Com77", pty_.slave_path()));
  const std::string before = testing::ReadFile(SharedIniPath());
  AutoTestSetup setup = FormSetup();
  setup.choose_at_port = nullptr;  // the dialog
  setup.ports = [] { return std::vector<PortEntry>{{77, "COM77 pseudo"}, {78, "COM78"}}; };
  setup.port_path = [](int com) {
    return LoadPortCatalogue(IniFile(SharedIniPath())).PathFor(com);
  };
  AutoTestMainCtrl form(std::move(setup));
  form.show();
  // The dialog is shown, nothing touched, OK pressed: the first port.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<AtPortDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PortCombo()->count(), 2);
    dialog->accept();
  });
  Press(form, "Open AT Port");
  EXPECT_TRUE(form.AtPortOpen());
  EXPECT_EQ(testing::ReadFile(SharedIniPath()), before);
  Press(form, "Close SerialPort");
  EXPECT_FALSE(form.AtPortOpen());
  EXPECT_NE(form.Button("Open SerialPort"), nullptr);
}

TEST_F(AutoTestFormTest, AtPortDialogWithoutPortsWantsOne) {
  std::vector<PortEntry> ports;
  AtPortDialog dialog([&] { return ports; }, prompts_.Prompts().tell);
  dialog.show();
  dialog.accept();  // nothing to choose
  EXPECT_EQ(prompts_.told, Strings{"please select port"});
  EXPECT_TRUE(dialog.isVisible());
  ports = {{3, "COM3 modem"}};
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == "Fresh") button->click();
  }
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetComNo(), 3);
}

TEST_F(AutoTestFormTest, TopCaseCommandsSaveTheFileAndNeverReuseIds) {
  AutoTestMainCtrl form(FormSetup());
  form.show();
  std::vector<int> ids;
  form.SetTopCaseEditorRunner([&](CEditorTopCase& editor) {
    ids.push_back(editor.TopCase().caseInfoId);
    editor.CaseName()->setText(QStringLiteral("top %1").arg(ids.size()));
    editor.accept();
    return editor.result() == QDialog::Accepted;
  });
  Press(form, "add case");
  Press(form, "add case");
  ASSERT_EQ(form.Book().caseInfos.size(), 2u);
  EXPECT_EQ(form.TopCasePane()->Table()->rowCount(), 2);
  // Delete the last top case (asked first), then add: its id stays taken.
  form.TopCasePane()->Table()->selectRow(1);
  prompts_.answers = {true};
  Press(form, "delete select");
  EXPECT_EQ(prompts_.asked, Strings{"delete item ?"});
  ASSERT_EQ(form.Book().caseInfos.size(), 1u);
  Press(form, "add case");
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);

  // What the file holds is what a fresh form loads.
  CaseBook saved;
  ASSERT_TRUE(autotest::ReadCaseFile(home_.Dir() + "AutoTest.xml", saved).ok());
  EXPECT_EQ(saved.caseInfos.size(), 2u);
  EXPECT_EQ(saved.caseInfos[1].caseInfoId, ids[2]);
  EXPECT_EQ(saved.caseInfos[1].caseInfoName, "top 3");

  // "modify select" edits a copy: Cancel changes nothing.
  form.TopCasePane()->Table()->selectRow(0);
  form.SetTopCaseEditorRunner([](CEditorTopCase& editor) {
    editor.CaseName()->setText("changed");
    editor.reject();
    return false;
  });
  Press(form, "modify select");
  EXPECT_EQ(form.Book().caseInfos[0].caseInfoName, "top 1");
}

// The editor may hand out the largest int as an id; the file it saves loads again with every top
// case shown, and the next add is refused saying why, before any file is written.
TEST_F(AutoTestFormTest, TheLastIdIsGivenOutAndItsFileLoads) {
  CaseBook book = OneCaseBook(1000);
  book.lastCaseInfoId = 2147483646;
  WriteBook(book);
  {
    AutoTestMainCtrl form(FormSetup());
    form.show();
    form.SetTopCaseEditorRunner([](CEditorTopCase& editor) {
      editor.CaseName()->setText("last");
      editor.accept();
      return editor.result() == QDialog::Accepted;
    });
    Press(form, "add case");
    ASSERT_EQ(form.Book().caseInfos.size(), 2u);
    EXPECT_EQ(form.Book().caseInfos[1].caseInfoId, 2147483647);
  }
  const std::string saved = testing::ReadFile(home_.Path() / "AutoTest.xml");
  AutoTestMainCtrl form(FormSetup());
  form.show();
  EXPECT_TRUE(prompts_.told.empty()) << prompts_.told.front();
  ASSERT_EQ(form.TopCasePane()->Table()->rowCount(), 2);
  EXPECT_EQ(form.TopCasePane()->Table()->item(1, 1)->text(), "last");
  bool editor_opened = false;
  form.SetTopCaseEditorRunner([&](CEditorTopCase&) { return editor_opened = true; });
  Press(form, "add case");
  EXPECT_FALSE(editor_opened);
  EXPECT_EQ(prompts_.told, Strings{autotest::kNoIdLeft});
  EXPECT_EQ(testing::ReadFile(home_.Path() / "AutoTest.xml"), saved);
}

// After a store with a copy of the case file, a store without one shows the case file proper:
// the other store's list is not offered as this one's, and a save does not write it.
TEST_F(AutoTestFormTest, AStoreWithoutACopyShowsTheCaseFileProper) {
  WriteBook(OneCaseBook(1000));
  AutoTestMainCtrl form(FormSetup());
  form.show();
  WriteStoreCopy("from the store");
  form.ReloadFromStore();
  ASSERT_EQ(form.TopCasePane()->Table()->item(0, 1)->text(), "from the store");
  fs::remove(home_.Path() / "tmpXml/AutoTest.xml");  // the next store holds no copy
  form.ReloadFromStore();
  EXPECT_EQ(form.TopCasePane()->Table()->item(0, 1)->text(), "basic");
  form.SetTopCaseEditorRunner([](CEditorTopCase& editor) {
    editor.CaseName()->setText("new");
    editor.accept();
    return true;
  });
  Press(form, "add case");
  EXPECT_TRUE(prompts_.asked.empty());
  CaseBook saved;
  ASSERT_TRUE(autotest::ReadCaseFile(home_.Dir() + "AutoTest.xml", saved).ok());
  ASSERT_EQ(saved.caseInfos.size(), 2u);
  EXPECT_EQ(saved.caseInfos[0].caseInfoName, "basic");
}

}  // namespace
}  // namespace qn
