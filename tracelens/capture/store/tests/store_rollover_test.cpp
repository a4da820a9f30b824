// Two simulated hours of capture with a 1 MB size limit, a 20-minute age limit and 5 kept
// files: the first hour at 40 records a second (size roll-overs), the second at one record a
// second (age roll-overs). The clock is injected and the maintenance pass runs once per
// simulated second, after that second's records were written.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tracelens/capture/store/store_maintenance.h"
#include "tracelens/capture/store/tests/storelife_fixtures.h"

namespace qn::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kSeconds = 7200;
constexpr int kBusySeconds = 3600;
constexpr int kBusyRate = 40;
constexpr std::size_t kPayloadBytes = 200;
constexpr std::uint64_t kMiB = 1048576;
// One busy second adds about 40 x 250 bytes: a file is split within one pass of reaching 1 MiB.
constexpr std::uint64_t kOneSecondSlack = 64 * 1024;
constexpr int kAgeSeconds = 20 * 60;

struct KeptFile {
  std::string name;
  std::vector<FeedRow> rows;
  std::uint64_t size;
};

class StoreRolloverTest : public StoreLifeTest {};

TEST_F(StoreRolloverTest, TwoHoursKeepExactlyTheNewestFilesWithEveryRowOnce) {
  CAppConfig config;
  config.SetStoreOptions(
      {.LogSize = 1, .LogMinute = 20, .StoreFiles = 5, .CycDown = 1, .Compress = 0});
  FeedDecoder decoder;
  CppSQLite3DB db;
  MsgQueue recv;
  StoreHostStub host;
  CLogStore store(host, db, &decoder, &config);
  store.SetStoreRoot(root_.string());
  FakeClock clock;
  StoreMaintenance maintenance(store, config, clock);
  ASSERT_EQ(store.Start(&recv, "COM3"), 1);

  std::uint32_t seq = 0;
  for (int t = 0; t < kSeconds; ++t) {
    clock.Set(std::chrono::seconds(t));
    const int rate = t < kBusySeconds ? kBusyRate : 1;
    for (int i = 0; i < rate; ++i) {
      ASSERT_TRUE(recv.Push(FeedRecord(++seq, std::uint32_t(t), kPayloadBytes), FullMode::kBlock));
    }
    ASSERT_TRUE(decoder.WaitStored(store, seq));
    maintenance.RunPass();
  }
  store.Stop();
  const std::string capture = store.CaptureDir();
  const std::vector<std::string> finished = store.StoredFiles();
  const std::string current = store.StorePath();
  ASSERT_GT(finished.size(), 5u) << "the kept-file limit was never reached";

  // Exactly the five newest finished files and the current one, nothing else.
  std::set<std::string> expected{fs::path(current).filename().string()};
  for (std::size_t i = finished.size() - 5; i < finished.size(); ++i) {
    expected.insert(fs::path(finished[i]).filename().string());
  }
  const std::vector<std::string> present = FilesIn(capture);
  EXPECT_EQ(std::set<std::string>(present.begin(), present.end()), expected);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(capture)) ++entries;
  EXPECT_EQ(entries, 6u);

  std::vector<KeptFile> kept;
  for (const std::string& name : present) {
    const std::string path = capture + name;
    EXPECT_EQ(IntegrityCheck(path), "ok") << name;
    kept.push_back({name, ReadFeedRows(path), fs::file_size(path)});
    ASSERT_FALSE(kept.back().rows.empty()) << name;
  }
  std::sort(kept.begin(), kept.end(),
            [](const KeptFile& a, const KeptFile& b) { return a.rows[0].seq < b.rows[0].seq; });

  // Row numbers run 1, 2, 3 ... in every file, and the feed's records follow each other
  // across files without a gap or a repeat up to the last one fed.
  EXPECT_GT(kept.front().rows.front().seq, 1) << "older files were not deleted";
  std::int64_t next_seq = kept.front().rows.front().seq;
  for (const KeptFile& file : kept) {
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
      ASSERT_EQ(file.rows[i].index_id, std::int64_t(i) + 1) << file.name;
      ASSERT_EQ(file.rows[i].seq, next_seq++) << file.name;
    }
  }
  EXPECT_EQ(next_seq - 1, std::int64_t(seq));

  // Each finished file ended by one rule: it reached 1 MiB (and was split within one pass of
  // it), or it turned 20 minutes old. A file is created by the pass at the last second of the
  // file before it, so its age at second t is t minus that second.
  int quiet_files = 0;
  for (std::size_t i = 1; i + 1 < kept.size(); ++i) {
    const KeptFile& file = kept[i];
    const std::int64_t created = kept[i - 1].rows.back().second;
    const std::int64_t split = file.rows.back().second;
    SCOPED_TRACE(file.name);
    if (file.size >= kMiB) {
      EXPECT_LT(file.size, kMiB + kOneSecondSlack);
      EXPECT_LT(split - created, kAgeSeconds);
    } else {
      EXPECT_EQ(split - created, kAgeSeconds);
    }
    if (created >= kBusySeconds) {
      // One record a second for 20 minutes.
      EXPECT_EQ(file.rows.size(), std::size_t(kAgeSeconds));
      ++quiet_files;
    }
  }
  EXPECT_GE(quiet_files, 1);
  // The current file is younger than the age limit.
  EXPECT_LT(kSeconds - 1 - kept[kept.size() - 2].rows.back().second, kAgeSeconds);
}

}  // namespace
}  // namespace qn::testing
