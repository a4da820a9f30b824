// The Connect toggle and the view's timers, through the frame with a scripted engine and port
// choice: the order of port choice, save offer, per-port lock and start; the state after a
// disconnect or a failed start; heartbeats; the throughput and store-size panes.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/ui/loglist/number_dialogs.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/status_bar.h"
#include "tracelens/shell/tests/serve_until.h"
#include "tracelens/shell/tests/shell_test_support.h"
#include "tracelens/ui/tools/device_log_filter_dialog.h"

namespace qn {
namespace {

using namespace std::chrono_literals;

// Builds a layout whose pane indices follow the order of `types`: all items are valid and
// EnableCount equals their number, so none goes without a pane. With {0, 8, 9, 10, 11, 12} the
// item of type 12 gets pane 5.
StatusBarPaneInfo PanesOfTypes(std::initializer_list<int> types) {
  StatusBarPaneInfo layout;
  layout.EnableCount = static_cast<int>(types.size());
  for (int type : types) {
    StatusBarPaneItem item;
    item.StatusBarType = type;
    item.StatusBarValid = 1;
    item.StatusPaneWidth = 120;
    layout.Items.push_back(item);
  }
  return layout;
}

// Owns the objects a MainFrame is given by reference. Frames are locals of the test bodies and so
// go before these members do.
class ConnectionTest : public ::testing::Test {
 protected:
  // Qt widgets need an application object before the first of them is made.
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  // Filled in before a test calls Make, because the frame takes its title and its panes from the
  // configuration.
  void SetUp() override {
    config_.m_strToolVer = "Tracelens V1.0";
    config_.StatusBarPane = PanesOfTypes({0, 8, 9, 10, 11, 12});
  }
  // A `port` of nullopt plays a cancelled port dialog. ble_link_ is read when the choice is asked
  // for, not here, so a test can change it between two connects.
  std::unique_ptr<MainFrame> Make(testing::ScriptedEngine& engine, std::optional<int> port = 5) {
    ShellContext context{app_, config_, prompt_, engine, dispatcher_};
    context.choose_port = [this, port](QWidget*) -> std::optional<ChosenPort> {
      ++port_dialogs_;
      if (!port) return std::nullopt;
      return ChosenPort{*port, ble_link_};
    };
    return std::make_unique<MainFrame>(context);
  }
  // A frame whose number questions are answered from answers_ and kept in requests_.
  std::unique_ptr<MainFrame> MakeAskingNumbers() {
    ShellContext context{app_, config_, prompt_, engine_, dispatcher_};
    context.ask_number = [this](QWidget*, const NumberRequest& request) {
      requests_.push_back(request);
      // Each question uses up one answer. A test has to queue as many as it will be asked, since
      // front() on an empty deque is undefined.
      const auto answer = answers_.front();
      answers_.pop_front();
      return answer;
    };
    return std::make_unique<MainFrame>(context);
  }
  // Pane() gives null for an index out of range, so `index` must lie within 0 to 5 for the layout
  // of SetUp.
  std::string Pane(MainFrame& frame, int index) {
    return frame.StatusBar()->Pane(index)->text().toStdString();
  }

  ::qn::testing::TempDir dir_;
  ::qn::testing::ScopedEnv home_{"QN_HOME", dir_.Dir()};
  ::qn::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.Path().string()};
  AppValues app_;
  CAppConfig config_;
  testing::ScriptedPrompt prompt_;
  testing::ScriptedEngine engine_;
  RecordDispatcher dispatcher_;
  int port_dialogs_ = 0;
  bool ble_link_ = false;  // what the port choice reports
  std::vector<NumberRequest> requests_;
  std::deque<std::optional<int>> answers_;
};

// One action toggles: the first click connects, the second disconnects, the third tries to connect
// again and runs into the save offer left by the finished capture.
TEST_F(ConnectionTest, ConnectStartsWorkUnderThePortNameAndDisconnectMakesItSaveable) {
  auto frame = Make(engine_);
  ASSERT_TRUE(frame->Action(cmd::kConnect)->isEnabled());
  frame->Action(cmd::kConnect)->trigger();
  // The work name joins the tool version and the port with an underscore; the window title and
  // pane 0 show the same text.
  EXPECT_EQ(engine_.starts, std::vector<std::string>{"Tracelens V1.0_5"});
  EXPECT_EQ(config_.m_bConnected.load(), 1);
  EXPECT_EQ(config_.m_bSaveable.load(), 0);
  EXPECT_EQ(frame->windowTitle(), "Tracelens V1.0_5");
  EXPECT_EQ(Pane(*frame, 0), "Tracelens V1.0_5");
  EXPECT_TRUE(frame->Connection().TimerActive(kHeartbeatTimer));
  EXPECT_EQ(frame->Connection().TimerPeriod(kHeartbeatTimer), 5000ms);
  // No capture had ended before this first connect, so there was nothing to offer for saving.
  EXPECT_EQ(engine_.save_prompts, 0);

  frame->Action(cmd::kConnect)->trigger();
  EXPECT_EQ(engine_.stops, 1);
  // Still 1, as the disconnect does not ask for a port.
  EXPECT_EQ(port_dialogs_, 1);
  EXPECT_EQ(config_.m_bConnected.load(), 0);
  EXPECT_EQ(config_.m_bSaveable.load(), 1);
  EXPECT_FALSE(frame->Connection().TimerActive(kHeartbeatTimer));
  EXPECT_EQ(frame->windowTitle(), "Tracelens V1.0");

  // The next connect offers to save first; cancelling it ends the connect.
  engine_.save_answer = false;
  frame->Action(cmd::kConnect)->trigger();
  EXPECT_EQ(engine_.save_prompts, 1);
  // Still the one start of the first click: the cancelled save ended the connect before the engine
  // was asked.
  EXPECT_EQ(engine_.starts.size(), 1u);
  EXPECT_EQ(config_.m_bConnected.load(), 0);
}

// A cancel is not a failure: the connect ends before the engine starts, no heartbeat runs and no
// error is told.
TEST_F(ConnectionTest, CancelledPortChoiceChangesNothing) {
  auto frame = Make(engine_, std::nullopt);
  app_.m_strOpenedStore = "/tmp/viewed.qnl";
  frame->ExecuteCommand(cmd::kConnect);
  EXPECT_TRUE(engine_.starts.empty());
  EXPECT_EQ(config_.m_bConnected.load(), 0);
  EXPECT_FALSE(frame->Connection().TimerActive(kHeartbeatTimer));
  EXPECT_TRUE(prompt_.errors.empty());
}

TEST_F(ConnectionTest, SecondViewerOnTheSamePortIsRefusedWithTheLockName) {
  auto first = Make(engine_, 5);
  first->ExecuteCommand(cmd::kConnect);
  ASSERT_EQ(config_.m_bConnected.load(), 1);

  // The second viewer has an engine and a configuration of its own, so only the lock on the port
  // can stop it.
  testing::ScriptedEngine other;
  CAppConfig other_config;
  other_config.m_strToolVer = "Tracelens V2.0";  // another version: the same port still
  ShellContext context{app_, other_config, prompt_, other, dispatcher_};
  context.choose_port = [](QWidget*) { return std::optional<ChosenPort>({5, false}); };
  MainFrame second(context);
  second.ExecuteCommand(cmd::kConnect);
  EXPECT_TRUE(other.starts.empty());
  // The text carries the port but not the tool version, which is why viewers of different versions
  // shut each other out.
  EXPECT_EQ(prompt_.errors, std::vector<std::string>{"the client have connected_5"});

  // The port is free once the first viewer disconnects.
  first->ExecuteCommand(cmd::kConnect);
  second.ExecuteCommand(cmd::kConnect);
  EXPECT_EQ(other.starts, std::vector<std::string>{"Tracelens V2.0_5"});
}

// No trace server on the port: the failure is told, and the window is as before the click.
TEST_F(ConnectionTest, FailedStartIsToldReleasesTheLockAndKeepsTheViewIdle) {
  engine_.start_result = false;
  auto frame = Make(engine_, 7);
  frame->ExecuteCommand(cmd::kConnect);
  // The frame passes on the engine's own reason from StartFailure.
  EXPECT_EQ(prompt_.errors, std::vector<std::string>{engine_.start_failure});
  EXPECT_EQ(config_.m_bConnected.load(), 0);
  EXPECT_FALSE(frame->Connection().TimerActive(kHeartbeatTimer));
  EXPECT_EQ(frame->windowTitle(), "Tracelens V1.0");
  EXPECT_EQ(frame->Action(cmd::kConnect)->toolTip(), "Connect");
  // The lock can be held here only if the failed connect let go of it. This temporary is gone at
  // the end of the statement, before the next click wants the port.
  EXPECT_TRUE(InstanceLock(PortLockName(7)).Held());
  frame->ExecuteCommand(cmd::kConnect);
  EXPECT_EQ(port_dialogs_, 2);  // a second click opens the port choice again
}

TEST_F(ConnectionTest, HeartbeatsGoOutUnlessSwitchedOffOrOnABleLink) {
  auto frame = Make(engine_);
  frame->Connection().SetTimerScale(100);  // 5000 ms runs as 50 ms
  frame->ExecuteCommand(cmd::kConnect);
  // The count is read when a heartbeat goes out, not at the connect: set to 2 only now, it is
  // still the sqe_num of the first command.
  engine_.version_reports = 2;
  ASSERT_TRUE(QTest::qWaitFor([this] { return engine_.commands.size() >= 2; }, 2000));
  EXPECT_EQ(engine_.commands[0].trace_id, 0x50008u);
  EXPECT_TRUE(engine_.commands[0].payload.empty());
  EXPECT_EQ(engine_.commands[0].sqe_num, 2);

  // The member pointers choose one reason for silence per round: first m_bHeartbeat false with
  // m_bBleLink false, then both true. Each reason has to stop the sends by itself.
  for (auto off : {&AppValues::m_bHeartbeat, &AppValues::m_bBleLink}) {
    app_.m_bHeartbeat = off != &AppValues::m_bHeartbeat;
    app_.m_bBleLink = off == &AppValues::m_bBleLink;
    engine_.commands.clear();
    // Four periods of 50 ms, time enough for a heartbeat to show up if the flag were ignored. The
    // timer itself need not stop.
    QTest::qWait(200);
    EXPECT_TRUE(engine_.commands.empty());
  }
}

TEST_F(ConnectionTest, PortChosenThroughTheBleScanLeavesTheHeartbeatOffUntilASerialChoice) {
  auto frame = Make(engine_);
  frame->Connection().SetTimerScale(100);
  ble_link_ = true;
  frame->ExecuteCommand(cmd::kConnect);
  EXPECT_TRUE(app_.m_bBleLink);
  frame->ExecuteCommand(cmd::kDumpMemory);  // the other commands still go out
  QTest::qWait(200);                        // four heartbeat periods
  // Just the memory dump: a heartbeat sent over the BLE link would have been counted as well.
  ASSERT_EQ(engine_.commands.size(), 1u);
  EXPECT_EQ(engine_.commands[0].trace_id, 0x50004u);

  frame->ExecuteCommand(cmd::kConnect);  // disconnect
  ble_link_ = false;
  frame->ExecuteCommand(cmd::kConnect);
  EXPECT_FALSE(app_.m_bBleLink);
  // Index 0 still holds the dump, so the first heartbeat after the serial choice is at index 1.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return engine_.commands.size() >= 2 && engine_.commands[1].trace_id == 0x50008u; },
      2000));
}

TEST_F(ConnectionTest, DumpMemoryStopsTheFilterSendsAndCommandsCarryNoPayload) {
  auto frame = Make(engine_);
  frame->ExecuteCommand(cmd::kConnect);
  engine_.version_reports = 3;  // periodic commands only carry it
  frame->Connection().SetViewTimer(kFilterSendTimer, 2000ms);
  // The timer request may take effect only when the event loop runs, and qWaitFor runs it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Connection().TimerActive(kFilterSendTimer); }));
  frame->Action(cmd::kDumpMemory)->trigger();
  // Checked without a wait: the command itself stops the timer before it returns.
  EXPECT_FALSE(frame->Connection().TimerActive(kFilterSendTimer));
  frame->Action(cmd::kUeAssert)->trigger();
  ASSERT_EQ(engine_.commands.size(), 2u);
  EXPECT_EQ(engine_.commands[0].trace_id, 0x50004u);
  EXPECT_EQ(engine_.commands[1].trace_id, 0x50005u);
  for (const auto& command : engine_.commands) {
    EXPECT_TRUE(command.payload.empty());
    // 0 although the engine reports 3 versions, since these two commands are sent by hand and not
    // by a timer.
    EXPECT_EQ(command.sqe_num, 0);
  }
}

// Heartbeats land in the same list, so filter sends are picked out by their trace id, in the order
// they were sent.
std::vector<std::vector<std::uint8_t>> FilterPayloads(const testing::ScriptedEngine& engine) {
  std::vector<std::vector<std::uint8_t>> payloads;
  for (const auto& command : engine.commands) {
    if (command.trace_id == 0x50006u) payloads.push_back(command.payload);
  }
  return payloads;
}

// Presses OK in the device log-filter dialog the command opens.
void AcceptFilterDialog(MainFrame& frame) {
  // The command blocks while its dialog is open, so the OK has to be queued before it. The shot
  // then fires in the dialog's own event loop, when the dialog can be found as a child of the
  // frame.
  QTimer::singleShot(0, [&frame] {
    auto* dialog = frame.findChild<DeviceLogFilterDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
  });
  frame.ExecuteCommand(cmd::kFilterSetting);
}

TEST_F(ConnectionTest, FilterOkSendsTheFileSixTimesThenStops) {
  // A 258-byte file (Release14 layout): level masks 0x1f, protocol byte 0x07, primitives 0xa5.
  std::string image(17, '\x1f');
  // 17 + 1 + 240 bytes make the 258 that this release setting wants.
  image += '\x07';
  image += std::string(240, '\xa5');
  ::qn::testing::WriteFile(dir_.Path() / "filter.cfg", image);
  app_.m_nReleaseVer3GPP = 1;
  auto frame = Make(engine_);
  frame->Connection().SetTimerScale(100);  // 2000 ms runs as 20 ms
  frame->ExecuteCommand(cmd::kConnect);
  engine_.version_reports = 4;
  AcceptFilterDialog(*frame);
  ASSERT_TRUE(frame->Connection().TimerActive(kFilterSendTimer));
  EXPECT_TRUE(FilterPayloads(engine_).empty());  // the first send comes a period later
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !frame->Connection().TimerActive(kFilterSendTimer); }, 5000));
  QTest::qWait(100);  // five more periods: nothing follows
  const auto payloads = FilterPayloads(engine_);
  ASSERT_EQ(payloads.size(), 6u);
  // Read again after the OK, so the payloads are compared with what the file holds now. Bytes 0
  // and 257 show that the dialog kept the content at both ends.
  const auto file = ::qn::testing::ReadFile(dir_.Path() / "filter.cfg");
  ASSERT_EQ(file.size(), 258u);
  EXPECT_EQ(static_cast<std::uint8_t>(file[0]), 0x1f);
  EXPECT_EQ(static_cast<std::uint8_t>(file[257]), 0xa5);
  for (const auto& payload : payloads) {
    EXPECT_EQ(payload, std::vector<std::uint8_t>(file.begin(), file.end()));
  }
  for (const auto& command : engine_.commands) {
    if (command.trace_id == 0x50006u) {
      // Filter sends are periodic commands and carry the version report count, set to 4 above.
      EXPECT_EQ(command.sqe_num, 4);
    }
  }

  // A device version report restarts them with six more; DumpMemory stops them early.
  engine_.commands.clear();
  engine_.timers->SetViewTimer(kFilterSendTimer, 2000ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FilterPayloads(engine_).size() >= 2; }, 5000));
  frame->ExecuteCommand(cmd::kDumpMemory);
  // Counted after the stop. At least two sends were out by then, and the 100 ms that follow would
  // hold five more periods of 20 ms.
  const std::size_t sent = FilterPayloads(engine_).size();
  QTest::qWait(100);
  EXPECT_EQ(FilterPayloads(engine_).size(), sent);
  // Fewer than six shows that the command ended the series and not its own limit.
  EXPECT_LT(sent, 6u);
}

TEST_F(ConnectionTest, FilterFileMissingOrOfTheWrongSizeSendsNothingAndStillStops) {
  auto frame = Make(engine_);
  frame->Connection().SetTimerScale(100);
  frame->ExecuteCommand(cmd::kConnect);
  // The first round leaves the file out, the second writes 257 bytes, one short of the size
  // wanted. `content` only tells the rounds apart and labels a failure.
  for (const char* content : {"", "257 bytes"}) {
    if (*content) ::qn::testing::WriteFile(dir_.Path() / "filter.cfg", std::string(257, '\xff'));
    app_.m_nReleaseVer3GPP = 1;  // wants 258 bytes
    engine_.timers->SetViewTimer(kFilterSendTimer, 2000ms);
    // Seen active first: otherwise the wait for its end could succeed before the timer had even
    // started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Connection().TimerActive(kFilterSendTimer); }));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !frame->Connection().TimerActive(kFilterSendTimer); }, 5000));
    EXPECT_TRUE(FilterPayloads(engine_).empty()) << content;
  }
}

TEST_F(ConnectionTest, EngineTimerRequestsFromAnotherThreadReachTheUiThread) {
  auto frame = Make(engine_);
  frame->ExecuteCommand(cmd::kConnect);
  // The engine knows the view's timers only through this pointer, which the frame sets to its
  // connection object.
  ASSERT_EQ(engine_.timers, &frame->Connection());
  std::thread control([this] {
    engine_.timers->SetViewTimer(kHeartbeatTimer, 10000ms);
    engine_.timers->KillViewTimer(kFilterSendTimer);
  });
  // join() runs no event loop, so the request cannot have been carried out yet and the 5000 ms of
  // the connect must still stand.
  control.join();
  EXPECT_EQ(frame->Connection().TimerPeriod(kHeartbeatTimer), 5000ms);  // not yet: queued
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return frame->Connection().TimerPeriod(kHeartbeatTimer) == 10000ms; }, 2000));
  EXPECT_TRUE(frame->Connection().TimerActive(kHeartbeatTimer));
  frame.reset();
  // A frame that goes must take its pointer back, or a later request from the engine would reach a
  // destroyed object.
  EXPECT_EQ(engine_.timers, nullptr);
}

TEST_F(ConnectionTest, CommandLineStoreOpensOnceHalfASecondAfterTheStart) {
  // Set before Make, which already starts the timer for this file.
  app_.m_strCmdLineFile = dir_.Dir() + "given.qnz";
  auto frame = Make(engine_);
  EXPECT_TRUE(engine_.opened.empty());  // not while the frame is being made
  EXPECT_TRUE(frame->Connection().TimerActive(kCmdLineFileTimer));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !engine_.opened.empty(); }, 5000));
  // Longer than the half second of the timer: one that repeated would open the store a second time
  // and fail the next line.
  QTest::qWait(600);
  EXPECT_EQ(engine_.opened, std::vector<std::string>{dir_.Dir() + "given.qnz"});
  EXPECT_EQ(app_.m_strOpenedStore, dir_.Dir() + "given.qnz");
  EXPECT_FALSE(frame->Connection().TimerActive(kCmdLineFileTimer));

  // A failed open is told; without a file nothing is opened.
  engine_.open_failure = "File Error";
  auto failing = Make(engine_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt_.errors.empty(); }, 5000));
  EXPECT_EQ(prompt_.errors, std::vector<std::string>{"File Error"});
  app_.m_strCmdLineFile.clear();
  engine_.opened.clear();
  auto without = Make(engine_);
  // An empty list says something only once the timer is no longer running.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !without->Connection().TimerActive(kCmdLineFileTimer); }, 5000));
  EXPECT_TRUE(engine_.opened.empty());
}

// "LogMaxSize" as a user drives it: the number dialog opened at 600, OK pressed untouched.
TEST_F(ConnectionTest, LogMaxSizeDialogOkSendsTheValueLittleEndianAndTellsTheAck) {
  auto frame = Make(engine_);
  frame->ExecuteCommand(cmd::kConnect);
  QTimer::singleShot(0, [&] {
    auto* dialog = frame->findChild<CInputNum*>();
    ASSERT_NE(dialog, nullptr);
    // With the dialog as context object the shot lapses when the dialog is destroyed, so it cannot
    // fire into a closed one.
    QTimer::singleShot(5000, dialog, &QDialog::reject);  // never hang on a dialog left open
    EXPECT_EQ(dialog->windowTitle(), "UE Log Max Size");
    EXPECT_EQ(dialog->Edit()->text(), "600");
    EXPECT_EQ(dialog->Note()->text(), "Byte");
    dialog->OkButton()->click();
  });
  frame->ExecuteCommand(cmd::kLogMaxSize);
  // The message arrives after the command has returned, so events have to be served until it is
  // there.
  ASSERT_TRUE(testing::ServeUntil([&] { return !prompt_.told.empty(); }, 5s));
  ASSERT_EQ(engine_.commands.size(), 1u);
  EXPECT_EQ(engine_.commands[0].trace_id, 0x50007u);
  // 600 is 0x0258, so the low byte 0x58 goes first and 0x02 second.
  EXPECT_EQ(engine_.commands[0].payload, (std::vector<std::uint8_t>{0x58, 0x02}));  // 600
  EXPECT_EQ(prompt_.told, std::vector<std::string>{"Send Success"});
}

// The acknowledgement takes up to three waits of 1.5 s: the window goes on meanwhile.
TEST_F(ConnectionTest, LogMaxSizeWaitsForTheAcknowledgementOffTheWindowThread) {
  std::promise<void> ack;
  // The gate holds back the scripted acknowledgement until set_value below, so the order of events
  // does not depend on timing.
  engine_.acked_gate = ack.get_future().share();
  answers_ = {700};
  auto frame = MakeAskingNumbers();
  frame->ExecuteCommand(cmd::kLogMaxSize);
  EXPECT_TRUE(prompt_.told.empty());  // returned before the modem answered
  ack.set_value();
  ASSERT_TRUE(testing::ServeUntil([&] { return !prompt_.told.empty(); }, 10s));
  EXPECT_EQ(prompt_.told, std::vector<std::string>{"Send Success"});
  EXPECT_FALSE(engine_.acked_gate_timed_out);
}

// A second "LogMaxSize" while the first still waits for the modem: the window does not wait
// for that acknowledgement, and the second value goes out once the first is answered.
TEST_F(ConnectionTest, ASecondLogMaxSizeDoesNotWaitForTheFirstAcknowledgement) {
  std::promise<void> ack;
  // share() lets more than one send wait on the same gate; a single set_value opens it for both.
  engine_.acked_gate = ack.get_future().share();
  answers_ = {700, 800};
  auto frame = MakeAskingNumbers();
  frame->ExecuteCommand(cmd::kLogMaxSize);
  frame->ExecuteCommand(cmd::kLogMaxSize);
  EXPECT_FALSE(engine_.acked_gate_timed_out);  // the first send still waits
  ack.set_value();
  ASSERT_TRUE(testing::ServeUntil([&] { return prompt_.told.size() == 2; }, 10s));
  EXPECT_EQ(prompt_.told, (std::vector<std::string>{"Send Success", "Send Success"}));
  EXPECT_FALSE(engine_.acked_gate_timed_out);
  ASSERT_EQ(engine_.commands.size(), 2u);
  // 700 is 0x02BC and 800 is 0x0320, low byte first. The sends keep the order of the clicks.
  EXPECT_EQ(engine_.commands[0].payload, (std::vector<std::uint8_t>{0xBC, 0x02}));  // 700
  EXPECT_EQ(engine_.commands[1].payload, (std::vector<std::uint8_t>{0x20, 0x03}));  // 800
}

TEST_F(ConnectionTest, LogMaxSizeAsksWithinItsBoundsFromTheLastValue) {
  // The upper bound, a cancel and the lower bound, one for each of the three commands below.
  answers_ = {4096, std::nullopt, 50};
  auto frame_owner = MakeAskingNumbers();
  MainFrame& frame = *frame_owner;
  // A value the modem did not acknowledge still becomes the next proposal, as the 4096 in the
  // later requests shows.
  engine_.acked_result = UeCommandResult::kNotAcknowledged;
  for (int i = 0; i < 3; ++i) frame.ExecuteCommand(cmd::kLogMaxSize);
  // Three commands but two messages: the cancelled one sends nothing and tells nothing.
  ASSERT_TRUE(testing::ServeUntil([&] { return prompt_.told.size() == 2; }, 5s));
  ASSERT_EQ(requests_.size(), 3u);
  EXPECT_EQ(requests_[0].title, "UE Log Max Size");
  EXPECT_EQ(requests_[0].lowest, 50);
  EXPECT_EQ(requests_[0].highest, 4096);
  EXPECT_EQ(requests_[0].initial, 600);
  EXPECT_EQ(requests_[1].initial, 4096);  // the last value sent
  EXPECT_EQ(requests_[2].initial, 4096);  // a cancel keeps it
  ASSERT_EQ(engine_.commands.size(), 2u);
  // 4096 is 0x1000 and gives 00 10; 50 is 0x0032 and gives 32 00. Small values still take two
  // bytes.
  EXPECT_EQ(engine_.commands[0].payload, (std::vector<std::uint8_t>{0x00, 0x10}));
  EXPECT_EQ(engine_.commands[1].payload, (std::vector<std::uint8_t>{0x32, 0x00}));
  EXPECT_EQ(prompt_.told,
            (std::vector<std::string>{"Please Check UE Status.", "Please Check UE Status."}));
}

TEST_F(ConnectionTest, SplitFileByTimeSetsAndSavesTheMinutes) {
  answers_ = {std::nullopt, 30};
  auto frame_owner = MakeAskingNumbers();
  MainFrame& frame = *frame_owner;
  frame.ExecuteCommand(cmd::kSplitByTime);  // cancelled
  // 1440 minutes are a day, both the starting value and the highest one allowed; the cancel leaves
  // it alone.
  EXPECT_EQ(config_.m_nLogMinute.load(), 1440);
  frame.ExecuteCommand(cmd::kSplitByTime);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0].title, "Split File By Time");
  EXPECT_EQ(requests_[0].lowest, 1);
  EXPECT_EQ(requests_[0].highest, 1440);
  EXPECT_EQ(requests_[0].initial, 1440);
  EXPECT_EQ(requests_[0].unit, "Minutes");
  EXPECT_EQ(config_.m_nLogMinute.load(), 30);
  // Looked up through a new IniFile, so the saved setting is checked and not just the value in
  // memory.
  EXPECT_EQ(IniFile(SharedIniPath()).GetString("LogInfo", "LogMinute", ""), "30");
  EXPECT_TRUE(prompt_.errors.empty());
  // The split time concerns the capture files on this side, so the device is told nothing.
  EXPECT_TRUE(engine_.commands.empty());
}

using Saves = std::vector<std::pair<std::string, bool>>;

TEST_F(ConnectionTest, SaveAsOnlyForAFinishedCaptureAndFailuresKeepItSaveable) {
  auto frame = Make(engine_);
  // An answer is ready on purpose: if the save dialog were opened too early, a save would reach
  // the engine and be noticed.
  prompt_.files = {dir_.Dir() + "early"};
  frame->ExecuteCommand(cmd::kSaveAs);  // no capture ended yet
  frame->ExecuteCommand(cmd::kConnect);
  config_.m_bSaveable = 1;  // even when marked: not while connected
  frame->ExecuteCommand(cmd::kSaveAs);
  EXPECT_TRUE(engine_.saves.empty());
  frame->ExecuteCommand(cmd::kConnect);  // disconnect

  prompt_.files = {std::nullopt};  // the save dialog cancelled
  frame->ExecuteCommand(cmd::kSaveAs);
  EXPECT_TRUE(engine_.saves.empty());
  EXPECT_EQ(config_.m_bSaveable.load(), 1);

  engine_.save_failure = "Saving the logs to x failed";
  prompt_.files = {dir_.Dir() + "x"};
  frame->ExecuteCommand(cmd::kSaveAs);
  EXPECT_EQ(prompt_.errors, std::vector<std::string>{"Saving the logs to x failed"});
  // The capture is still there after a failed save, so it must stay open to another try.
  EXPECT_EQ(config_.m_bSaveable.load(), 1);

  engine_.save_failure.clear();
  prompt_.files = {dir_.Dir() + "saved"};
  frame->ExecuteCommand(cmd::kSaveAs);
  // The failed try is listed too, because the engine was asked both times. `renew` is false:
  // saving a finished capture starts no new one.
  EXPECT_EQ(engine_.saves, (Saves{{dir_.Dir() + "x", false}, {dir_.Dir() + "saved", false}}));
  EXPECT_EQ(config_.m_bSaveable.load(), 0);
  EXPECT_FALSE(frame->Action(cmd::kSaveAs)->isEnabled());
}

TEST_F(ConnectionTest, ResetAsksYesNoCancelAndRestartsTheHeartbeat) {
  auto frame = Make(engine_);
  frame->ExecuteCommand(cmd::kReset);  // not connected: no question
  EXPECT_TRUE(prompt_.questions.empty());
  frame->ExecuteCommand(cmd::kConnect);
  // Moves the heartbeat to 10000 ms as a marker. A reset that goes through puts 5000 ms back; one
  // that was cancelled leaves the 10000 ms.
  auto heartbeat_after_version = [&] {
    engine_.timers->SetViewTimer(kHeartbeatTimer, 10000ms);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame->Connection().TimerPeriod(kHeartbeatTimer) == 10000ms; }, 2000));
  };
  struct Case {
    const char* name;
    PromptAnswer answer;
    std::optional<std::string> folder;
    Saves saves;
    int resets;
    std::chrono::milliseconds heartbeat;
  };
  const std::string folder = dir_.Dir() + "kept";
  const Case cases[] = {
      {"Cancel", PromptAnswer::kCancel, std::nullopt, {}, 0, 10000ms},
      {"Yes, save dialog cancelled", PromptAnswer::kYes, std::nullopt, {}, 0, 10000ms},
      {"Yes", PromptAnswer::kYes, folder, {{folder, true}}, 0, 5000ms},
      {"No", PromptAnswer::kNo, std::nullopt, {}, 1, 5000ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heartbeat_after_version();
    engine_.saves.clear();
    engine_.resets = 0;
    prompt_.questions.clear();
    prompt_.answers = {c.answer};
    // Filled for "Cancel" and "No" as well, where no folder is asked for; the next round replaces
    // what is left over.
    prompt_.files = {c.folder};
    frame->ExecuteCommand(cmd::kReset);
    EXPECT_EQ(prompt_.questions, std::vector<std::string>{"Do you want to save logs"});
    // "Yes" saves with `renew` true, which already starts a new capture, so ResetStore is called
    // for "No" alone.
    EXPECT_EQ(engine_.saves, c.saves);
    EXPECT_EQ(engine_.resets, c.resets);
    EXPECT_EQ(frame->Connection().TimerPeriod(kHeartbeatTimer), c.heartbeat);
    EXPECT_TRUE(frame->Connection().TimerActive(kHeartbeatTimer));
  }
  // None of the four answers drops the connection: a reset exchanges the store under a running
  // capture.
  EXPECT_EQ(config_.m_bConnected.load(), 1);
  EXPECT_TRUE(prompt_.errors.empty());
}

TEST_F(ConnectionTest, OpenFileIsRefusedWhileConnectedAndMarksPlaybackAfter) {
  auto frame = Make(engine_);
  frame->ExecuteCommand(cmd::kConnect);
  prompt_.files = {dir_.Dir() + "a.qnz"};
  frame->ExecuteCommand(cmd::kOpenFile);
  EXPECT_TRUE(engine_.opened.empty());
  EXPECT_EQ(prompt_.files.size(), 1u);  // no dialog either
  frame->ExecuteCommand(cmd::kConnect);
  // Takes the file name still queued from the refused attempt.
  frame->ExecuteCommand(cmd::kOpenFile);
  EXPECT_EQ(engine_.opened, std::vector<std::string>{dir_.Dir() + "a.qnz"});
  EXPECT_EQ(config_.m_bPlayback.load(), 1);
  EXPECT_EQ(app_.m_strOpenedStore, dir_.Dir() + "a.qnz");
}

TEST_F(ConnectionTest, LoadLogInfoCopiesOverTheActiveFormatFileAndRereadsIt) {
  auto frame = Make(engine_);
  const auto target = dir_.Path() / "data/tracelens/loginfo.info";  // its folder is made
  engine_.active_log_info = target.string();
  ::qn::testing::WriteFile(dir_.Path() / "loginfo.info", "shipped formats");
  ::qn::testing::WriteFile(dir_.Path() / "v2.info", "new formats");
  prompt_.files = {dir_.Dir() + "v2.info"};
  frame->ExecuteCommand(cmd::kLoadLogInf);
  EXPECT_EQ(::qn::testing::ReadFile(target), "new formats");
  // The shipped file bears the same name but lies in the other folder, and the copy must not touch
  // it.
  EXPECT_EQ(::qn::testing::ReadFile(dir_.Path() / "loginfo.info"), "shipped formats");
  EXPECT_EQ(engine_.log_info_reloads, 1);
  EXPECT_TRUE(prompt_.errors.empty());

  prompt_.files = {dir_.Dir() + "missing.info"};
  frame->ExecuteCommand(cmd::kLoadLogInf);
  EXPECT_EQ(prompt_.errors, std::vector<std::string>{"load loginfo fail"});
  EXPECT_EQ(::qn::testing::ReadFile(target), "new formats");
  // Still 1: when the copy fails, the formats in use are not read again.
  EXPECT_EQ(engine_.log_info_reloads, 1);

  engine_.log_info_result = false;  // copied, but the formats cannot be read
  frame->LoadLogInfoFile(dir_.Dir() + "v2.info");
  // One error for the missing file and one for the formats that could not be read after a good
  // copy.
  EXPECT_EQ(prompt_.errors.size(), 2u);
}

TEST_F(ConnectionTest, ThroughputPanesShowRatesAndTheStoreSize) {
  auto frame = Make(engine_);
  // The last figure is the store size: 1048576 bytes, shown as "1.00 MB" in pane 5.
  engine_.stats = {4096, 10, 2048, 4, 1048576};
  frame->Connection().UpdateThroughputPanes();
  for (int pane : {1, 2, 3, 4}) {
    const std::string text = Pane(*frame, pane);
    // Only the unit is compared, because the rate depends on the time that passed between two
    // updates.
    EXPECT_TRUE(text.ends_with(pane <= 2 ? " KB / s" : " P / s")) << text;
  }
  EXPECT_EQ(Pane(*frame, 5), "1.00 MB");
  engine_.store_problem = "The log store /full/x.qnl is not available: disk full";
  frame->Connection().UpdateThroughputPanes();
  // A store problem takes the place of the size, though the byte count is unchanged. The pane
  // shows a short text and not the engine's long one.
  EXPECT_EQ(Pane(*frame, 5), "Store unavailable");
}

TEST_F(ConnectionTest, StatusBarTellsTheCapturesLosses) {
  auto frame = Make(engine_);
  const QLabel* losses = frame->StatusBar()->LossLabel();
  // A child of a hidden window counts as not visible, so without this the first check would prove
  // nothing and the later one would fail.
  frame->show();
  frame->Connection().UpdateThroughputPanes();
  EXPECT_FALSE(losses->isVisible());
  engine_.stats.records_lost_queue_full = 700000;
  engine_.stats.rows_not_stored = 3;
  frame->Connection().UpdateThroughputPanes();
  EXPECT_TRUE(losses->isVisible());
  EXPECT_EQ(losses->text().toStdString(),
            "lost: 700000 records (receive queue full), 3 rows not stored");
  // What the trace server dropped and lost, and the gaps on the line.
  engine_.stats.server_records_dropped = 4000008;
  engine_.stats.server_ports_lost = 1;
  engine_.stats.records_missing_in_sequence = 479;
  frame->Connection().UpdateThroughputPanes();
  // Figures of 0 are left out, and the order is that of the text and not of the assignments: the
  // gaps on the line come before the trace server's losses.
  EXPECT_EQ(losses->text().toStdString(),
            "lost: 700000 records (receive queue full), 3 rows not stored, 479 records missing "
            "on the line (sequence gaps), 4000008 records (trace server queue full), the "
            "modem's port (once)");
}

TEST(StoreSizeText, TiersByBytes) {
  // The unit changes by the byte count and not by the rounded number: 1048575 bytes are just under
  // 1024 KB and print as "1024.00 KB", one byte more as "1.00 MB".
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {1073741823, "1024.00 MB"},
      {1073741824, "1.00 GB"},
      {5ull << 30, "5.00 GB"},  // past 32 bits
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatStoreSize(bytes), text) << bytes;
}

TEST(Throughput, RateDividesByTheMeasuredInterval) {
  // 4096 bytes in units of 1024 are 4, over 2 s that is 2.0. Without a unit the plain count is
  // divided, so 30 in 3 s give 10.0.
  EXPECT_DOUBLE_EQ(PerSecond(4096, 2s, 1024.0), 2.0);
  EXPECT_DOUBLE_EQ(PerSecond(4096, 4s, 1024.0), 1.0);
  EXPECT_DOUBLE_EQ(PerSecond(30, 3s), 10.0);
  // An interval of 0 gives a rate of 0.0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(PerSecond(30, 0s), 0.0);
}

}  // namespace
}  // namespace qn
