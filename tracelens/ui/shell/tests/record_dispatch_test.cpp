// Record dispatch: who gets which record, and the hand-over from the control thread to a busy
// user-interface thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "tracelens/ui/shell/record_dispatcher.h"
#include "tracelens/ui/shell/record_pane.h"
#include "tracelens/ui/shell/tests/shell_test_support.h"

namespace qn {
namespace {

using namespace std::chrono_literals;

class CountingSubscriber final : public RecordSubscriber {
 public:
  std::vector<std::uint32_t> words;
  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t>) override {
    words.push_back(trace_word);
  }
};

std::vector<std::uint8_t> Record(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0xA5};
}

void Dispatch(RecordDispatcher& dispatcher, std::uint32_t trace_word, std::uint32_t n = 0) {
  const auto record = Record(n);
  dispatcher.DispatchTraceRecord(trace_word, record);
}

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
  dispatcher.Unsubscribe(&air);
  dispatcher.SetAutoTest(nullptr);
  Dispatch(dispatcher, 0x500005);
  Dispatch(dispatcher, 0x44);
  EXPECT_TRUE(air.words.empty());
  EXPECT_TRUE(autotest.words.empty());
  EXPECT_EQ(dispatcher.SubscriptionCount(), 0u);
}

// The control thread dispatches while the user-interface thread is busy: every dispatch
// returns without the UI thread, and every record arrives, in order, once it runs again.
TEST(RecordDispatch, BusyUiThreadNeitherBlocksNorLosesRecords) {
  testing::EnsureApplication();
  RecordDispatcher dispatcher;
  RecordPane pane(dispatcher, "Air Message");
  dispatcher.Subscribe(0x500005, &pane);
  constexpr std::uint32_t kRecords = 2000;

  std::promise<void> all_dispatched;
  std::thread control([&] {
    for (std::uint32_t n = 0; n < kRecords; ++n) Dispatch(dispatcher, 0x500005, n);
    all_dispatched.set_value();
  });
  // The UI thread stays busy (it runs no events) until the control thread is through.
  const auto status = all_dispatched.get_future().wait_for(10s);
  control.join();
  ASSERT_EQ(status, std::future_status::ready) << "dispatch waited for the UI thread";
  EXPECT_TRUE(pane.Received().empty());

  QElapsedTimer timer;
  timer.start();
  while (pane.Received().size() < kRecords && timer.elapsed() < 10000) {
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(pane.Received().size(), kRecords);
  for (std::uint32_t n = 0; n < kRecords; ++n) {
    ASSERT_EQ(pane.Received()[n].bytes, Record(n)) << n;
  }
}

// A pane destroyed while the control thread keeps dispatching: it unsubscribes first, so no
// call reaches freed memory (AddressSanitizer watches), and its posted records go with it.
TEST(RecordDispatch, PaneDestroyedDuringDispatch) {
  testing::EnsureApplication();
  RecordDispatcher dispatcher;
  std::atomic<bool> run{true};
  std::atomic<int> dispatched{0};
  std::thread control([&] {
    while (run.load()) {
      Dispatch(dispatcher, 0x500005, 1);
      ++dispatched;
    }
  });
  for (int round = 0; round < 50; ++round) {
    auto pane = std::make_unique<RecordPane>(dispatcher, "Air Message");
    dispatcher.Subscribe(0x500005, pane.get());
    const int before = dispatched.load();
    while (dispatched.load() < before + 20) std::this_thread::yield();
    pane.reset();
    QCoreApplication::processEvents();
  }
  run = false;
  control.join();
  EXPECT_EQ(dispatcher.SubscriptionCount(), 0u);
}

}  // namespace
}  // namespace qn
