// Record dispatch: who gets which record, and the hand-over from the control thread to a busy
// user-interface thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tracelens/autotest/autotest_panel.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/msgviews/air_dlg.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/capture/link/record_dispatcher.h"
#include "tracelens/shell/tests/serve_until.h"
#include "tracelens/shell/tests/shell_test_support.h"
#include "tracelens/ui/tools/at_console.h"

namespace qn {
namespace {

using namespace std::chrono_literals;

// Checks that a RecordDispatcher hands each record to the right receivers, and that it can be
// called from a control thread while the user-interface thread is busy or destroying a pane. The
// routing tests stay on one thread and use a subscriber that notes the trace words it gets. The
// threaded tests use the real view or Air Message pane and serve Qt events on the test's own
// thread. In those tests the control thread is joined before the dispatcher goes out of scope.
class CountingSubscriber final : public RecordSubscriber {
 public:
  // A plain vector without a lock, so this subscriber suits tests that dispatch and read on the
  // same thread.
  std::vector<std::uint32_t> words;
  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t>) override {
    words.push_back(trace_word);
  }
};

// The low 16 bits of n, low byte first, then a fixed byte: n = 1 gives 01 00 A5.
std::vector<std::uint8_t> Record(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0xA5};
}

void Dispatch(RecordDispatcher& dispatcher, std::uint32_t trace_word, std::uint32_t n = 0) {
  // Kept in a named local because the dispatcher receives a view of these bytes, which must live
  // until the call returns.
  const auto record = Record(n);
  dispatcher.DispatchTraceRecord(trace_word, record);
}

// A trace word is the TraceId shifted left by four bits plus the class: 0x500015 is TraceId
// 0x50001, class 5. Air receivers are matched on the whole word, AutoTest on class 4 with whatever
// TraceId, and the AT console on class 7 with TraceId 101 or 150.
TEST(RecordDispatch, RoutesByTraceWordClassAndTraceId) {
  RecordDispatcher dispatcher;
  CountingSubscriber air, other, autotest, at_console;
  dispatcher.Subscribe(0x500005, &air);
  dispatcher.Subscribe(0x500015, &air);
  dispatcher.Subscribe(0x500015, &other);
  dispatcher.SetAutoTest(&autotest);
  dispatcher.SetAtConsole(&at_console);

  struct Case {
    const char* name;
    std::uint32_t trace_word;
    int air, other, autotest, at_console;
  };
  const Case cases[] = {
      {"uplink air message", 0x500005, 1, 0, 0, 0},
      {"downlink air message, two subscribers", 0x500015, 1, 1, 0, 0},
      {"other air TraceWord", 0x500025, 0, 0, 0, 0},
      {"primitive", (77u << 4) | 4, 0, 0, 1, 0},
      {"AT text 101", (101u << 4) | 7, 0, 0, 0, 1},
      {"AT text 150", (150u << 4) | 7, 0, 0, 0, 1},
      {"other class-7 report", (102u << 4) | 7, 0, 0, 0, 0},
      {"TraceId 101 of another class", (101u << 4) | 5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The receivers are shared by all cases, so their lists are emptied to make each count belong
    // to one dispatch.
    for (auto* s : {&air, &other, &autotest, &at_console}) s->words.clear();
    Dispatch(dispatcher, c.trace_word);
    EXPECT_EQ(static_cast<int>(air.words.size()), c.air);
    EXPECT_EQ(static_cast<int>(other.words.size()), c.other);
    EXPECT_EQ(static_cast<int>(autotest.words.size()), c.autotest);
    EXPECT_EQ(static_cast<int>(at_console.words.size()), c.at_console);
  }
}

TEST(RecordDispatch, RemovedReceiversGetNothing) {
  RecordDispatcher dispatcher;
  CountingSubscriber air, autotest;
  dispatcher.Subscribe(0x500005, &air);
  dispatcher.SetAutoTest(&autotest);
  // Unsubscribe names only the receiver, not a trace word; the AutoTest slot is cleared with null
  // instead.
  dispatcher.Unsubscribe(&air);
  dispatcher.SetAutoTest(nullptr);
  Dispatch(dispatcher, 0x500005);
  Dispatch(dispatcher, 0x44);
  EXPECT_TRUE(air.words.empty());
  EXPECT_TRUE(autotest.words.empty());
  EXPECT_EQ(dispatcher.SubscriptionCount(), 0u);
}

// A whole record as the control thread dispatches it: record header stamped with `index_id`,
// then the device message.
std::vector<std::uint8_t> TraceRecord(std::uint8_t record_class, std::uint32_t trace_id,
                                      std::span<const std::uint8_t> payload,
                                      std::uint32_t index_id) {
  // The header must agree with the word passed to the dispatcher: class 5 and TraceId 0x50001 make
  // 0x500015.
  const DeviceMessageFields fields{.TraceWord = MakeTraceWord(record_class, trace_id)};
  return BuildDiagItem(BuildDeviceMessage(fields, payload), 0, 0, index_id);
}

// The AT text record of the console: u16 TextLen, 2 bytes, the text.
std::vector<std::uint8_t> AtTextPayload(const std::string& text) {
  // Only the low length byte is filled in, so the text must stay under 256 bytes; the longest
  // here, "+REPLY:500", has 10.
  std::vector<std::uint8_t> payload = {static_cast<std::uint8_t>(text.size()), 0, 0, 0};
  payload.insert(payload.end(), text.begin(), text.end());
  return payload;
}

// The control thread dispatches while the user-interface thread is busy: every dispatch
// returns without the UI thread, and every record reaches the view's own receivers (the Air
// Message pane, the AT console, the AutoTest panel), in order, once the UI thread runs again.
TEST(RecordDispatch, BusyUiThreadNeitherBlocksNorLosesRecords) {
  testing::EnsureApplication();
  RecordDispatcher dispatcher;
  QMainWindow frame;
  auto* view = new TracelensView(frame, dispatcher);
  frame.setCentralWidget(view);
  view->ShowAtConsole();
  view->ShowAutoTestPanel();
  // A hidden console drops AT text, so the control thread may start only once the console is
  // visible.
  ASSERT_TRUE(testing::ServeUntil([&] { return view->AtConsole()->isVisible(); }, 5s));
  constexpr std::uint32_t kRecords = 500;
  const std::uint8_t nas_attach[] = {0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10, 0x32, 0x54};
  const std::vector<std::uint8_t> air = BuildAirMsgPayload(1, 0, nas_attach);
  const std::uint8_t primitive[] = {0x21, 0x05, 0, 0, 1, 2, 3, 4};

  std::promise<void> all_dispatched;
  std::thread control([&] {
    for (std::uint32_t n = 1; n <= kRecords; ++n) {
      // Index ids tell the records apart: for n = 2 the air record gets 6 and the primitive 7,
      // while the AT record carries 0.
      const auto air_record = TraceRecord(5, 0x50001, air, 3 * n);
      dispatcher.DispatchTraceRecord(0x500015, air_record);
      const auto at_record = TraceRecord(7, 101, AtTextPayload("+REPLY:" + std::to_string(n)), 0);
      dispatcher.DispatchTraceRecord(MakeTraceWord(7, 101), at_record);
      const auto primitive_record = TraceRecord(4, 0x42105, primitive, 3 * n + 1);
      dispatcher.DispatchTraceRecord(MakeTraceWord(4, 0x42105), primitive_record);
    }
    all_dispatched.set_value();
  });
  // The UI thread stays busy (it runs no events) until the control thread is through.
  const auto status = all_dispatched.get_future().wait_for(20s);
  // Joined before the assertion, because a failed ASSERT returns at once and the thread uses
  // locals of this function by reference.
  control.join();
  ASSERT_EQ(status, std::future_status::ready) << "dispatch waited for the UI thread";

  const AirDecodeQueue& rows = view->AirWindow()->Queue();
  // Air rows and console text are completed separately, so both are awaited: the full row count,
  // and the last reply.
  ASSERT_TRUE(testing::ServeUntil(
      [&] {
        return rows.RowCount() == kRecords &&
               view->AtConsole()->LogText().contains(QString("+REPLY:%1").arg(kRecords));
      },
      20s));
  for (std::uint32_t n = 1; n <= kRecords; ++n) {
    // Row n - 1 must hold id 3n, so the ids run from 3 in row 0 to 1500 in row 499; a lost or
    // swapped record breaks the sequence.
    ASSERT_EQ(rows.IndexIdAt(n - 1), static_cast<int>(3 * n)) << n;
  }
  EXPECT_EQ(rows.Text(0, 4), "NAS_UL_AIR_MSG") << "the Air Message pane names the row";
  const QString console = view->AtConsole()->LogText();
  qsizetype at = 0;
  for (std::uint32_t n = 1; n <= kRecords; ++n) {
    // The closing \r keeps "+REPLY:1" from matching "+REPLY:10". Each search starts at the
    // previous hit, so a reply that came too early isn't found and gives -1.
    const qsizetype next = console.indexOf(QString("+REPLY:%1\r").arg(n), at);
    ASSERT_GT(next, at - 1) << "the AT console lost or reordered reply " << n;
    at = next;
  }
  EXPECT_EQ(view->AutoTestPanel()->PrimitiveRecords(), kRecords);
}

// An Air Message pane destroyed while the control thread keeps dispatching: it unsubscribes
// first, so no call reaches freed memory (AddressSanitizer watches).
TEST(RecordDispatch, PaneDestroyedDuringDispatch) {
  testing::EnsureApplication();
  RecordDispatcher dispatcher;
  std::atomic<bool> run{true};
  std::atomic<int> dispatched{0};
  // Dispatches without pause through all 50 rounds, so every pane is created, registered and
  // destroyed while calls are under way.
  std::thread control([&] {
    while (run.load()) {
      Dispatch(dispatcher, 0x500005, 1);
      ++dispatched;
    }
  });
  for (int round = 0; round < 50; ++round) {
    auto pane = std::make_unique<CAirDlg>();
    pane->RegisterRecordTypes(dispatcher);
    // Waiting for 20 more completed dispatches ensures the registered pane has been receiving
    // records before it is destroyed.
    const int before = dispatched.load();
    while (dispatched.load() < before + 20) std::this_thread::yield();
    pane.reset();
    // Handles events still pending once the pane no longer exists.
    QCoreApplication::processEvents();
  }
  // The flag must be cleared before the join, or the thread's loop would never end.
  run = false;
  control.join();
  EXPECT_EQ(dispatcher.SubscriptionCount(), 0u);
}

}  // namespace
}  // namespace qn
