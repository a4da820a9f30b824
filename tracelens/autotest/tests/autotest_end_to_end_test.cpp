// AutoTest end to end: the simulated modem's trace reaches the viewer through the trace server
// `portmux --headless`; the viewer's AutoTest panel runs a case file against it. The modem's AT
// side is a pseudo-terminal this test plays (it answers the command with "OK"), while the
// expected primitive comes as a class-4 record over the real trace path. The run's report and
// AT log are exported as files, and the store holds the pass with the primitive's log row.
// A log recorded elsewhere, opened in the viewer, brings AutoTest the cases recorded with it:
// the boxes after an edit of them, and after a copy AutoTest does not read, are checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "testkit/child_program.h"
#include "testkit/modem_frames.h"
#include "testkit/sim_modem.h"
#include "tracelens/app/viewer_engine.h"
#include "tracelens/autotest/autotest_main_ctrl.h"
#include "tracelens/autotest/autotest_panel.h"
#include "tracelens/autotest/case_file.h"
#include "tracelens/autotest/result_panes.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/decode/decode_library_file.h"
#include "tracelens/capture/devices/tests/pty_pair.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/connect/port_choice.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/tests/serve_until.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ServeUntil;

// The awaited primitive: module 0x12, primitive 0x34.
constexpr std::uint32_t kModule = 0x12;
constexpr std::uint32_t kPrimitive = 0x34;
constexpr std::int32_t kMsgId = 0x41234;

// A class-4 record from the modem: payload words module (+4) and primitive (+8).
Bytes PrimitiveMessage(std::uint16_t sqe) {
  Bytes payload;
  PutU32(payload, 0);
  PutU32(payload, kModule);
  PutU32(payload, kPrimitive);
  PutU32(payload, 0);
  return testkit::ModemMessage(sqe, (0x4321u << 4) | 4u, 1000u, payload);
}

autotest::CaseBook AttachBook() {
  autotest::ItemCaseInfo item;
  item.CaseId = 1;
  item.CaseName = "attach";
  item.SendCmd = "AT+CGATT=1";
  item.RevCmdItems = {{"OK", 8000}};
  item.RevMsgItems = {{kMsgId, "ATTACH_CNF", 15000}};
  autotest::CaseInfo top;
  top.caseInfoId = 1;
  top.caseInfoName = "attach";
  top.casesInfo = {item};
  autotest::CaseBook book;
  book.caseInfos = {top};
  book.lastCaseInfoId = book.lastCaseId = 1;
  return book;
}

class AutoTestEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::qn::testing::WriteFile(home_.Path() / "qnDownLoadCfg.ini", "[DownInfo]\nReleaseVer3GPP=1\n");
    const std::string xml = "<full/>";
    const std::vector<std::uint8_t> full(xml.begin(), xml.end());
    fs::create_directories(home_.Path() / "DecodeLibrary/R14");
    ::qn::testing::WriteBytes(home_.Path() / "DecodeLibrary/R14/qnDecode",
                              PackDecodeLibrary(full, std::nullopt, kDefaultDecodeScrambleKey));
    fs::create_directories(xdg_.Path() / "run");
    fs::permissions(xdg_.Path() / "run", fs::perms::owner_all);
  }

  ::qn::testing::TempDir home_, xdg_;
  ::qn::testing::ScopedEnv qn_home_{"QN_HOME", home_.Dir()};
  ::qn::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", xdg_.Dir() + "run"};
  ::qn::testing::ScopedEnv config_{"XDG_CONFIG_HOME", xdg_.Dir() + "config"};
  ::qn::testing::ScopedEnv documents_{"XDG_DOCUMENTS_DIR", xdg_.Dir() + "Documents"};
};

TEST_F(AutoTestEndToEndTest, ViewerRunsACaseFileAgainstTheModemAndWritesItsReport) {
  testing::EnsureApplication();
  testkit::SimModem modem;
  ASSERT_TRUE(modem.Ok());
  ::qn::testing::PtyPair at_side;
  ASSERT_TRUE(at_side.Ok());
  // Port numbers of this process's own (slots 3 and 4).
  const int com = testing::OwnServerCom(3);
  const int at_com = testing::OwnServerCom(4);
  const IniFile ini(SharedIniPath());
  ASSERT_FALSE(ini.WriteString("PortMap", "Com" + std::to_string(com), modem.DevicePath()));
  ASSERT_FALSE(ini.WriteString("PortMap", "Com" + std::to_string(at_com), at_side.slave_path()));
  const PortChoice choice{com, "921600", 0};
  ASSERT_FALSE(WritePortChoice(ini, choice));
  ASSERT_TRUE(autotest::WriteCaseFile(home_.Dir() + "AutoTest.xml", AttachBook()).ok());
  testkit::ChildProgram server(QN_PORTMUX_EXE, {"--headless"}, home_.Path() / "portmux.out");
  ASSERT_TRUE(server.Started());
  auto server_output = [this] { return ::qn::testing::ReadFile(home_.Path() / "portmux.out"); };

  testing::ScriptedPrompt prompt;
  RecordDispatcher dispatcher;
  CAppConfig& config = *CAppConfig::GetInstance();
  config.m_strToolVer = "Tracelens AutoTest";
  AppValues app;
  const std::string report = home_.Dir() + "AutoTestLog.CSV";
  const std::string at_log = home_.Dir() + "AutoTestAT.txt";
  std::string store;
  std::uint16_t primitive_sqe = 0;
  {
    ViewerEngine engine(prompt, dispatcher, config);
    ASSERT_TRUE(engine.LoadDecodeLibrary());
    engine.StartEngine(xdg_.Dir() + "Documents", "");
    ShellContext context{app, config, prompt, engine, dispatcher};
    context.choose_port = [&](QWidget*) -> std::optional<ChosenPort> {
      return ChosenPort{com, false};
    };
    MainFrame frame(context);
    engine.SetView(frame.View());
    ASSERT_TRUE(ServeUntil(
        [&] {
          if (!config.m_bConnected.load()) frame.ExecuteCommand(cmd::kConnect);
          return config.m_bConnected.load() == 1;
        },
        20s))
        << server_output();
    // The server takes the client a moment after its hello: messages are played until one
    // arrives.
    std::uint16_t sqe = 1;
    ASSERT_TRUE(ServeUntil(
        [&] {
          EXPECT_TRUE(modem.Play(testkit::ModemFrame(testkit::SizedModemMessage(200, sqe++))));
          return ServeUntil([&] { return engine.GetStats().records_received > 0; }, 200ms);
        },
        20s));

    // The user opens AutoTest, picks the AT port in its dialog and runs every top case.
    ASSERT_TRUE(frame.ExecuteCommand(cmd::kAutoTest));
    CAutoTestPanel* panel = frame.View()->AutoTestPanel();
    ASSERT_NE(panel, nullptr);
    AutoTestMainCtrl& form = *panel->Form();
    ASSERT_EQ(form.Book().caseInfos.size(), 1u);
    QTimer::singleShot(0, [at_com] {
      auto* dialog = qobject_cast<AtPortDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      const int row =
          dialog->PortCombo()->findText(QStringLiteral("COM%1").arg(at_com), Qt::MatchStartsWith);
      ASSERT_GE(row, 0);
      dialog->PortCombo()->setCurrentIndex(row);
      dialog->accept();
    });
    form.Button("Open AT Port")->click();
    ASSERT_TRUE(form.AtPortOpen()) << (prompt.told.empty() ? "" : prompt.told.front());
    form.Button("run")->click();
    ASSERT_TRUE(form.Running()) << (prompt.told.empty() ? "" : prompt.told.front());

    // The modem's AT side: the command comes, "OK" goes back; the primitive follows on the
    // trace link.
    std::string command;
    ASSERT_TRUE(ServeUntil(
        [&] {
          const auto bytes = at_side.ReadMaster(64, 10);
          command.append(bytes.begin(), bytes.end());
          return command.find("\r\n") != std::string::npos;
        },
        10s));
    EXPECT_EQ(command, "AT+CGATT=1\r\n");
    ASSERT_TRUE(at_side.WriteMaster({'\r', '\n', 'O', 'K', '\r', '\n'}));
    primitive_sqe = sqe++;
    ASSERT_TRUE(modem.Play(testkit::ModemFrame(PrimitiveMessage(primitive_sqe))));
    ASSERT_TRUE(ServeUntil([&] { return !form.Running(); }, 30s));
    EXPECT_EQ(form.TopCasePane()->Table()->item(0, 2)->text(), "Success");
    EXPECT_EQ(form.CasePane()->Table()->item(0, 3)->text(), "Success");

    prompt.files = {report, at_log};
    form.Button("Export Log")->click();
    form.Button("Export AT")->click();
    EXPECT_TRUE(prompt.told.empty()) << prompt.told.front();
    store = engine.StorePath();
    frame.QuitNow();
  }
  ReleaseLogDb();
  EXPECT_EQ(server.WaitExit(10s), 0) << server_output();

  // The report: the overall section counts one test, one success; the detailed section has
  // the case's command, its reply and its primitive. Every line ends CR LF.
  const std::string text = ::qn::testing::ReadFile(report);
  EXPECT_EQ(text.rfind("总测试结果\r\ncase名称,测试次数,成功次数,失败次数\r\nattach,1,1,0\r\n", 0),
            0u)
      << text;
  EXPECT_NE(text.find("\r\nattach,"), std::string::npos);
  EXPECT_NE(text.find(",success\r\n测试Log\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(",AT+CGATT=1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(",AT:  OK\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(",Message: ATTACH_CNF\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\r\r"), std::string::npos);
  const std::string at_text = ::qn::testing::ReadFile(at_log);
  EXPECT_NE(at_text.find(" AT+CGATT=1\r\n"), std::string::npos) << at_text;
  EXPECT_NE(at_text.find(" OK\r\n"), std::string::npos) << at_text;

  // The store holds the pass, and the primitive's log record names the row of the record that
  // came over the trace link.
  ASSERT_FALSE(store.empty());
  CppSQLite3DB db;
  ASSERT_TRUE(db.Open(store, true));
  EXPECT_EQ(db.ExecScalar("select count(*) from AutoTestCaseCnt"), 1);
  EXPECT_EQ(db.ExecScalar("select atRet * 10 + msgRet from CaseTableResult"), 22);
  EXPECT_EQ(db.ExecScalar("select count(*) from AutoExportLogTable"), 1);
  const int index_id =
      db.ExecScalar("select indexId from CaseTableLog where logInfo = 'Message: ATTACH_CNF'");
  ASSERT_GT(index_id, 0);
  EXPECT_EQ(
      db.ExecScalar("select SqeNum from Tracelens where IndexId = " + std::to_string(index_id)),
      primitive_sqe);
}

// A log recorded elsewhere, holding one row and `case_text` as the case file it was recorded
// with.
void MakePlayedLog(const std::string& path, const std::string& case_text) {
  CppSQLite3DB db;
  ASSERT_TRUE(db.Open(path, true));
  db.ExecDML(std::string(schema::kCreateTracelens));
  db.ExecDML(std::string(schema::kCreateAutoTestTable));
  ASSERT_EQ(db.ExecDML("insert into Tracelens(IndexId, TRaceId, ClassId, SqeNum, TimeInfo, "
                       "LogLev, SrcId, DstId, PCDate, PCTime, Content) "
                       "values(1, 4, 1, 1, 0, 1, 2, 3, 0, 0, 'row 1')"),
            1);
  CppSQLite3Statement insert = db.Compile("insert into AutoTestTable(Payload) values(?1)");
  ASSERT_TRUE(insert.BindBlob(1, std::vector<std::uint8_t>(case_text.begin(), case_text.end())));
  ASSERT_EQ(insert.ExecDML(), 1);
}

// The viewer as the program builds it, not connected, with AutoTest open; the user opens the
// log `log` as a played file.
class PlayedLogViewer {
 public:
  PlayedLogViewer(const std::string& documents, const std::string& log)
      : engine_(prompt, dispatcher_, *CAppConfig::GetInstance()) {
    EXPECT_TRUE(engine_.LoadDecodeLibrary());
    engine_.StartEngine(documents, "");
    frame_ = std::make_unique<MainFrame>(
        ShellContext{app_, *CAppConfig::GetInstance(), prompt, engine_, dispatcher_});
    engine_.SetView(frame_->View());
    EXPECT_TRUE(frame_->ExecuteCommand(cmd::kAutoTest));
    prompt.files = {log};
    EXPECT_TRUE(frame_->ExecuteCommand(cmd::kOpenFile));
    EXPECT_TRUE(prompt.errors.empty()) << prompt.errors.front();
  }
  ~PlayedLogViewer() { frame_->QuitNow(); }
  AutoTestMainCtrl& Form() { return *frame_->View()->AutoTestPanel()->Form(); }

  testing::ScriptedPrompt prompt;

 private:
  RecordDispatcher dispatcher_;
  AppValues app_;
  ViewerEngine engine_;
  std::unique_ptr<MainFrame> frame_;
};

// A user views a log recorded elsewhere: AutoTest shows the cases recorded with it, and an edit
// of them saved over the case file tells what became of the save (written; the played log left
// as it was), not the refusal to record that belongs to a run.
TEST_F(AutoTestEndToEndTest, ASaveWhileViewingAPlayedLogTellsTheSave) {
  testing::EnsureApplication();
  const std::string log = home_.Dir() + "received.qnl";
  autotest::CaseBook recorded = AttachBook();
  recorded.caseInfos[0].caseInfoName = "recorded";
  MakePlayedLog(log, autotest::CaseFileText(recorded));
  const std::string log_bytes = ::qn::testing::ReadFile(log);
  const std::string proper = home_.Dir() + "AutoTest.xml";
  ASSERT_TRUE(autotest::WriteCaseFile(proper, AttachBook()).ok());
  {
    PlayedLogViewer viewer(xdg_.Dir() + "Documents", log);
    AutoTestMainCtrl& form = viewer.Form();
    ASSERT_EQ(form.TopCasePane()->Table()->rowCount(), 1);
    EXPECT_EQ(form.TopCasePane()->Table()->item(0, 1)->text(), "recorded");

    form.SetTopCaseEditorRunner([](CEditorTopCase& editor) {
      editor.CaseName()->setText("edited");
      editor.accept();
      return true;
    });
    form.TopCasePane()->Table()->selectRow(0);
    viewer.prompt.answers = {PromptAnswer::kYes};
    form.Button("modify select")->click();
    EXPECT_EQ(viewer.prompt.questions,
              std::vector<std::string>{"replace AutoTest.xml with the cases of the opened log?"});
    EXPECT_EQ(viewer.prompt.told, std::vector<std::string>{"case file saved to " + proper +
                                                           "; the played log is left as it was"});
  }
  ReleaseLogDb();
  autotest::CaseBook saved;
  ASSERT_TRUE(autotest::ReadCaseFile(proper, saved).ok());
  EXPECT_EQ(saved.caseInfos.at(0).caseInfoName, "edited");
  EXPECT_EQ(::qn::testing::ReadFile(log), log_bytes);
}

// A played log whose case file holds a part AutoTest does not read: the window says which part
// of which file, shows no cases, and an edit is not saved over the case file.
TEST_F(AutoTestEndToEndTest, APlayedLogsCaseFileThatIsNotTakenIsToldAndNotSaved) {
  testing::EnsureApplication();
  const std::string log = home_.Dir() + "received.qnl";
  std::string text = autotest::CaseFileText(AttachBook());
  text.replace(text.find("<casesInfo "), 11, "<CasesInfo ");
  text.replace(text.find("</casesInfo>"), 12, "</CasesInfo>");
  MakePlayedLog(log, text);
  const std::string proper = home_.Dir() + "AutoTest.xml";
  ASSERT_TRUE(autotest::WriteCaseFile(proper, AttachBook()).ok());
  const std::string proper_bytes = ::qn::testing::ReadFile(proper);
  {
    PlayedLogViewer viewer(xdg_.Dir() + "Documents", log);
    AutoTestMainCtrl& form = viewer.Form();
    const std::string copy = home_.Dir() + "tmpXml/AutoTest.xml";
    EXPECT_EQ(viewer.prompt.told,
              std::vector<std::string>{"load case file failed: " + copy +
                                       R"(: <caseInfo caseInfoId="1"> holds <CasesInfo>, )"
                                       "which AutoTest does not read"});
    EXPECT_EQ(form.TopCasePane()->Table()->rowCount(), 0);
    EXPECT_EQ(::qn::testing::ReadFile(copy), text);

    form.SetTopCaseEditorRunner([](CEditorTopCase& editor) {
      editor.CaseName()->setText("added");
      editor.accept();
      return true;
    });
    form.Button("add case")->click();
    ASSERT_EQ(viewer.prompt.told.size(), 2u);
    EXPECT_EQ(viewer.prompt.told[1], "case file not saved: the cases of " + copy + " did not load");
  }
  ReleaseLogDb();
  EXPECT_EQ(::qn::testing::ReadFile(proper), proper_bytes);
}

}  // namespace
}  // namespace qn
