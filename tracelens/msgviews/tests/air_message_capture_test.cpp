// The viewer as a user meets the air messages: a live capture from the simulated modem through
// the trace server, the "Air Message" pane naming the RRC and NAS messages, and a click on a
// pane row showing that message's bytes in the hex view and its decoded tree in the structure
// view. The window is kept as a PNG beside the test's build files (kCapturePng), and again at its
// default size with a deep dedicated RRC message in the structure view (kDeepRrcPng).
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "testkit/child_program.h"
#include "testkit/modem_frames.h"
#include "testkit/sim_modem.h"
#include "tracelens/app/viewer_engine.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/decode/decode_library_file.h"
#include "tracelens/capture/decode/sigunpack_binding.h"
#include "tracelens/msgviews/air_dlg.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/ui/connect/port_choice.h"
#include "tracelens/ui/details/hex_view.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/shell/app_values.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kCapturePng[] = QN_MSGVIEWS_TEST_OUTPUT_DIR "/air_message_click.png";

class AirMessageCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApplication();
    ::qn::testing::WriteFile(home_.Path() / "qnDownLoadCfg.ini", "[DownInfo]\nReleaseVer3GPP=1\n");
    const std::string xml = "<xmlInfo><structList/><redefinelist/><enumlist/></xmlInfo>";
    const std::vector<std::uint8_t> definitions(xml.begin(), xml.end());
    fs::create_directories(home_.Path() / "DecodeLibrary/R14");
    ::qn::testing::WriteBytes(
        home_.Path() / "DecodeLibrary/R14/qnDecode",
        PackDecodeLibrary(definitions, std::nullopt, kDefaultDecodeScrambleKey));
    fs::create_directories(xdg_.Path() / "run");
    fs::permissions(xdg_.Path() / "run", fs::perms::owner_all);
    // The program's own binding, as the viewer loads it at start from its folder.
    ASSERT_EQ(CSigunpackBinding::GetInstance()->Load(
                  SigunpackLibraryPath(fs::path(QN_TRACELENS_EXE).parent_path())),
              1);
  }
  void TearDown() override {
    CSigunpackBinding::ReleaseInstance();
    ReleaseLogDb();
  }

  ::qn::testing::TempDir home_, xdg_;
  ::qn::testing::ScopedEnv qn_home_{"QN_HOME", home_.Dir()};
  ::qn::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", xdg_.Dir() + "run"};
  ::qn::testing::ScopedEnv config_{"XDG_CONFIG_HOME", xdg_.Dir() + "config"};
  ::qn::testing::ScopedEnv data_{"XDG_DATA_HOME", xdg_.Dir() + "data"};
  ::qn::testing::ScopedEnv documents_{"XDG_DOCUMENTS_DIR", xdg_.Dir() + "Documents"};
};

void ClickPaneRow(CAirDlg& pane, int row) {
  QTableView* table = pane.Table();
  const QModelIndex cell = table->model()->index(row, 1);
  table->scrollTo(cell);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
}

constexpr std::uint8_t kNasAttach[] = {0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10,
                                       0x32, 0x54, 0x76, 0x98, 0x10, 0x02, 0xE0,
                                       0xE0, 0x00, 0x04, 0x02, 0x01, 0xD0, 0x11};
constexpr std::uint8_t kRrcRequest[] = {0x20, 0x12, 0x98, 0x76, 0x54, 0x36, 0x40, 0x00, 0x00};
// A DL-CCCH RRCConnectionReestablishment-NB with dedicated radio resources and their release
// 13/14 groups, as ethergram/rrc/tests/data/rrc_encodings.txt holds it ("reestablishment").
constexpr std::uint8_t kRrcReestablishment[] = {
    0x0C, 0x53, 0xF1, 0x6C, 0xC2, 0x02, 0x03, 0xA0, 0xF2, 0xB4, 0xA9, 0x91, 0x0F, 0x40,
    0xB8, 0x0B, 0x80, 0x0E, 0x00, 0x0C, 0x07, 0xFC, 0x07, 0x08, 0x50, 0x10, 0x20, 0x30,
    0x40, 0x59, 0x78, 0x04, 0x02, 0x03, 0x60, 0xC4, 0x65, 0x05, 0x1A, 0x98, 0x00, 0xE0,
    0x30, 0x00, 0x30, 0x19, 0x7B, 0x10, 0x10, 0x1C, 0x0B, 0x5F, 0x77, 0x80};
constexpr char kDeepRrcPng[] = QN_MSGVIEWS_TEST_OUTPUT_DIR "/air_message_deep_rrc.png";

// The deepest row below `row` and its depth.
std::pair<QModelIndex, int> DeepestRow(const QAbstractItemModel& model, const QModelIndex& row,
                                       int depth = 0) {
  std::pair<QModelIndex, int> deepest{row, depth};
  for (int i = 0; i < model.rowCount(row); ++i) {
    const auto below = DeepestRow(model, model.index(i, 0, row), depth + 1);
    if (below.second > deepest.second) deepest = below;
  }
  return deepest;
}

bool EndsWith(const std::vector<std::uint8_t>& bytes, std::span<const std::uint8_t> tail) {
  return bytes.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), bytes.end() - tail.size());
}

TEST_F(AirMessageCaptureTest, AClickOnAnAirMessageShowsItsBytesAndDecodedTree) {
  testkit::SimModem modem;
  ASSERT_TRUE(modem.Ok());
  const int com = testing::OwnServerCom(2);
  const PortChoice choice{com, "921600", 0};
  const IniFile ini(SharedIniPath());
  ASSERT_FALSE(ini.WriteString("PortMap", "Com" + std::to_string(com), modem.DevicePath()));
  ASSERT_FALSE(WritePortChoice(ini, choice));
  testkit::ChildProgram server(QN_PORTMUX_EXE, {"--headless"}, home_.Path() / "portmux.out");
  ASSERT_TRUE(server.Started());

  testing::ScriptedPrompt prompt;
  RecordDispatcher dispatcher;
  CAppConfig config;
  AppValues app;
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
    frame.resize(1400, 900);
    frame.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          if (!config.m_bConnected.load()) frame.ExecuteCommand(cmd::kConnect);
          return config.m_bConnected.load() == 1;
        },
        20000))
        << ::qn::testing::ReadFile(home_.Path() / "portmux.out");
    // Warm-up messages until the server passes them on, then the sample trace: string logs, a
    // primitive, a NAS Attach request and an UL-CCCH RRC connection request.
    std::uint16_t sqe = 1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          EXPECT_TRUE(modem.Play(testkit::ModemFrame(testkit::SizedModemMessage(100, sqe++))));
          return QTest::qWaitFor([&] { return engine.GetStats().records_received > 0; }, 200);
        },
        20000));
    for (const Bytes& message : testkit::SampleTraceMessages(sqe, "QN7300_V1.0.0")) {
      ASSERT_TRUE(modem.Play(testkit::ModemFrame(message)));
    }
    sqe += 6;
    // Whole messages that decode: a NAS Attach request (TS 24.301 8.2.4: KSI 7, EPS attach,
    // IMSI 001010123456789, UE network capability E0 E0, an ESM PDN connectivity request) and
    // an UL-CCCH RRCConnectionRequest-NB (random value, cause mo-Data).
    for (const auto& [trace_word, payload] :
         {std::pair{0x500015u, BuildAirMsgPayload(1, 0, kNasAttach)},
          std::pair{0x500005u, BuildAirMsgPayload(0, 5, kRrcRequest)},
          std::pair{0x500005u, BuildAirMsgPayload(0, 3, kRrcReestablishment)}}) {
      ASSERT_TRUE(
          modem.Play(testkit::ModemFrame(testkit::ModemMessage(sqe++, trace_word, 0, payload))));
    }

    TracelensView& view = *frame.View();
    CAirDlg& pane = *view.AirWindow();
    // The sample's two air messages and the two whole ones, in their order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.Table()->model()->rowCount() >= 5; }, 15000));
    EXPECT_TRUE(view.AirPane()->isVisible());
    const int nas_row = 2, rrc_row = 3, deep_row = 4;
    EXPECT_EQ(pane.Table()->model()->index(rrc_row, 0).data().toString(), "4");
    EXPECT_EQ(pane.Table()->model()->index(nas_row, 3).data().toString(), "UL");
    EXPECT_EQ(pane.Table()->model()->index(nas_row, 4).data().toString(), "NAS_UL_AIR_MSG");
    EXPECT_EQ(pane.Table()->model()->index(nas_row, 1).data().toString(), "Attach_Req");
    EXPECT_EQ(pane.Table()->model()->index(nas_row, 5).data().toString(), "ST_LTE_ATTACH_REQ");
    const QString rrc_struct = pane.Table()->model()->index(rrc_row, 5).data().toString();
    EXPECT_EQ(rrc_struct, "ST_UL_CCCH_MSG_NB");
    EXPECT_EQ(pane.Table()->model()->index(rrc_row, 1).data().toString(),
              "RRCConnectionRequest-NB");
    EXPECT_FALSE(pane.Table()->model()->index(rrc_row, 2).data().toString().isEmpty());
    // The main list polls the store once a second: both messages are rows there first.
    const int last_air_index = pane.Queue().IndexIdAt(deep_row);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.MainList()->Model()->rowCount() >= last_air_index; }, 10000));

    CAutoParseStructView& tree = *view.MainStructView();
    const HexView& hex = *view.MainLogTab()->Hex();
    ClickPaneRow(pane, rrc_row);
    EXPECT_TRUE(EndsWith(hex.Model().Data(), kRrcRequest));
    EXPECT_EQ(tree.StructName(), rrc_struct.toStdString());
    EXPECT_GT(tree.Model()->rowCount(), 0);
    EXPECT_EQ(pane.LocatedRow(), rrc_row);  // the log tab marked it back
    QTest::qWait(100);
    const QImage shot = frame.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(kCapturePng)) << kCapturePng;

    ClickPaneRow(pane, nas_row);
    EXPECT_TRUE(EndsWith(hex.Model().Data(), kNasAttach));
    EXPECT_EQ(tree.StructName(), "ST_LTE_ATTACH_REQ");
    EXPECT_GT(tree.Model()->rowCount(), 0);
    EXPECT_EQ(pane.LocatedRow(), nas_row);

    // A dedicated message 15 levels deep at the window's default size: the deepest row's value
    // is in sight in the structure view beside the log list.
    frame.resize(1280, 800);
    QTest::qWait(100);
    ClickPaneRow(pane, deep_row);
    EXPECT_EQ(tree.StructName(), "ST_DL_CCCH_MSG_NB");
    const auto [deepest, depth] = DeepestRow(*tree.Model(), tree.Model()->index(0, 0));
    EXPECT_GE(depth, 14);
    const QModelIndex value = deepest.siblingAtColumn(CTreeListView::kValueColumn);
    QTreeView* rows = tree.GetTreeCtrl();
    rows->scrollTo(deepest);
    const int value_left = rows->visualRect(value).left();
    const QString value_text = value.data().toString();
    EXPECT_FALSE(value_text.isEmpty());
    EXPECT_LE(value_left + QFontMetrics(rows->font()).horizontalAdvance(value_text),
              rows->viewport()->width())
        << tree.GetItemText(deepest, 1) << " = " << value_text.toStdString() << " at " << value_left
        << " in " << rows->viewport()->width();
    QTest::qWait(100);
    EXPECT_TRUE(frame.grab().toImage().save(kDeepRrcPng)) << kDeepRrcPng;

    frame.ExecuteCommand(cmd::kConnect);  // disconnect
    EXPECT_EQ(config.m_bConnected.load(), 0);
    engine.Shutdown();
  }
  EXPECT_EQ(server.WaitExit(10s), 0);
  EXPECT_TRUE(fs::exists(kCapturePng));
}

}  // namespace
}  // namespace qn
