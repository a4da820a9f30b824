// The work object as the program builds it, for tests: the real log store (record decoding,
// maintenance) in a private program folder, a fake trace server and a host that records what
// it is told.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/link/log_capture_store.h"
#include "tracelens/capture/link/tests/fake_trace_server.h"
#include "tracelens/capture/link/trace_work.h"

namespace qn::test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr auto kWait = 10000ms;  // only a fault makes a test wait this long

template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds timeout = kWait) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// One integer that `sql` reads from the store file at `path` (-1 when it does not open).
inline int QueryInt(const std::string& path, const std::string& sql) {
  CppSQLite3DB db;
  if (!db.Open(path, true)) return -1;
  return db.ExecScalar(sql);
}

class RecordingHost final : public TraceWorkHost, public StoreHost {
 public:
  void OnLinkLost(const std::string& reason) override {
    std::lock_guard lock(mutex_);
    lost.push_back(reason);
  }
  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t>) override {
    std::lock_guard lock(mutex_);
    trace_words.push_back(trace_word);
  }
  void SetViewTimer(int id, std::chrono::milliseconds period) override {
    std::lock_guard lock(mutex_);
    timers[id] = period;
  }
  void KillViewTimer(int id) override {
    std::lock_guard lock(mutex_);
    timers.erase(id);
    ++kills[id];
  }
  void OnUeVersionReport(const std::string& loaded, const std::string& reported) override {
    std::lock_guard lock(mutex_);
    version_boxes.push_back(loaded + "/" + reported);
  }
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override {
    std::lock_guard lock(mutex_);
    unavailable.push_back(path);
    reasons.push_back(reason);
  }
  template <typename T>
  T Get(T RecordingHost::*member) {
    std::lock_guard lock(mutex_);
    return this->*member;
  }

  std::vector<std::string> lost;
  std::vector<std::uint32_t> trace_words;
  std::map<int, std::chrono::milliseconds> timers;
  std::map<int, int> kills;
  std::vector<std::string> version_boxes;
  std::vector<std::string> unavailable;
  std::vector<std::string> reasons;

 private:
  std::mutex mutex_;
};

class TraceWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(program_dir_.empty());
    WriteLogInfo(program_dir_, "V100");
    DecodeDictSources sources;
    sources.program_dir = program_dir_;
    sources.active_log_info = program_dir_ / "data" / "loginfo.info";
    dict_.Init(sources);
    config_ = std::make_unique<CAppConfig>();
    store_ = std::make_unique<LogCaptureStore>(
        host_, CaptureStoreServices{*GetLogDb(), *config_, dict_, binding_, nas_});
    store_->SetStoreRoot((program_dir_ / "root").string());
    work_ = std::make_unique<CTraceWork>(*store_, host_, dict_, program_dir_);
    work_->SetServerPort(server_.Port());
  }
  void TearDown() override {
    work_.reset();
    store_.reset();
    ReleaseLogDb();
  }
  static void WriteLogInfo(const fs::path& folder, const std::string& version) {
    fs::create_directories(folder);
    std::ofstream(folder / "loginfo.info") << "softVer:" << version << "\n";
  }
  void StartConnected() {
    ASSERT_TRUE(work_->StartWork("Com3")) << "no connection";
    ASSERT_TRUE(server_.WaitForClient(kWait));
  }
  // A class-7 report with `body` from the server.
  void SendReport(std::uint32_t trace_id, const Bytes& body, std::uint32_t record_class = 7) {
    ASSERT_TRUE(server_.SendRecords(
        {MakeTraceRecord(trace_id << 4 | record_class, BuildReportPayload(0, body))}));
  }
  // Sends `count` class-9 reports (stored with their payload, so a replay dispatches them)
  // and waits until the store has numbered them.
  void CaptureReports(int count) {
    for (int i = 0; i < count; ++i) SendReport(0x80002, {std::uint8_t(i)}, 9);
    ASSERT_TRUE(WaitUntil([&] { return store_->LastIndexId() >= count; }));
  }
  std::size_t Dispatched() { return host_.Get(&RecordingHost::trace_words).size(); }

  // Made with each fixture: a death test's child reruns the test in a folder of its own.
  testing::TempDir temp_;
  fs::path program_dir_ = temp_.Path();
  testing::ScopedEnv home_env_{"QN_HOME", temp_.Dir()};
  FakeTraceServer server_;
  RecordingHost host_;
  CEnumXmlParser parser_;
  CDecodeDict dict_{parser_};
  CSigunpackBinding binding_;
  CNasNames nas_;
  std::unique_ptr<CAppConfig> config_;
  std::unique_ptr<LogCaptureStore> store_;
  std::unique_ptr<CTraceWork> work_;
};

}  // namespace qn::test
