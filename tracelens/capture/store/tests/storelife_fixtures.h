// Shared pieces of the store-life tests: a private program folder, an injectable clock, a
// decoder that stores each record's own numbers and counts what it took, and record builders.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_writer.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/store/log_store.h"
#include "tracelens/capture/store/store_clock.h"

namespace qn::testing {

namespace fs = std::filesystem;

class StoreHostStub final : public StoreHost {
 public:
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string&, const std::string&) override {}
};

class FakeClock final : public StoreClock {
 public:
  std::chrono::steady_clock::time_point Now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  std::time_t WallNow() const override {
    std::lock_guard lock(mutex_);
    return wall_;
  }
  void Set(std::chrono::milliseconds since_start) {
    std::lock_guard lock(mutex_);
    now_ = std::chrono::steady_clock::time_point(since_start);
  }
  void Advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  void SetWall(std::time_t wall) {
    std::lock_guard lock(mutex_);
    wall_ = wall;
  }

 private:
  mutable std::mutex mutex_;  // guards now_ and wall_
  std::chrono::steady_clock::time_point now_{};
  std::time_t wall_ = 1552385730;  // 2019-03-12 10:15:30 UTC
};

// Stores every record as one row: TimeInfo carries the feed's sequence number and PCTime the
// simulated second, so a test can tell which record each row came from.
class FeedDecoder final : public RecordDecoder {
 public:
  DecodeVerdict DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) override;
  void OnNewCapture() override {}
  void OnStoreCreated(RowSink&) override {}
  // Waits until `count` records were decoded in all and the last row numbered is in
  // `store`'s file (the writer inserts a batch's rows at its end); false after 60 s.
  bool WaitStored(const CLogStore& store, std::uint64_t count);

 private:
  std::mutex mutex_;  // guards decoded_ and last_numbered_
  std::condition_variable changed_;
  std::uint64_t decoded_ = 0;
  int last_numbered_ = 0;  // the number of the last row the store took
};

// A class-1 record: sequence number `seq` in TimeInfo, `second` in PCTime, `payload_bytes`
// bytes of payload.
Bytes FeedRecord(std::uint32_t seq, std::uint32_t second, std::size_t payload_bytes);

struct FeedRow {
  std::int64_t index_id;
  std::int64_t seq;
  std::int64_t second;
};
// Rows of a store file read through a connection of their own; empty when it does not open.
std::vector<FeedRow> ReadFeedRows(const std::string& path);
// "ok" for a sound SQLite file.
std::string IntegrityCheck(const std::string& path);
// Regular files directly in `folder`, sorted.
std::vector<std::string> FilesIn(const fs::path& folder);

// Sets QN_HOME to a fresh folder for the test and removes it afterwards.
class StoreLifeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void WriteSharedIni(const std::string& text);

  TempDir temp_;
  fs::path home_ = temp_.Path();
  fs::path root_ = home_ / "root";

 private:
  ScopedEnv home_env_{"QN_HOME", home_.string()};
  // Reset in TearDown so the local time zone is read again once TZ is back.
  std::optional<ScopedEnv> tz_env_;
};

}  // namespace qn::testing
