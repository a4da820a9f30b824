/*
 * Feeds numbered records to the store tests and reads them back. FeedRecord puts the sequence
 * number into TimeInfo, FeedDecoder copies it into the row, and ReadFeedRows returns it as the
 * row's `seq`, so a test can find lost or repeated records. StoreLifeTest fixes the time zone and
 * removes the program folder afterwards.
 */
#include "tracelens/capture/store/tests/storelife_fixtures.h"

#include <time.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "tracelens/capture/core/trace_record.h"

namespace qn::testing {

DecodeVerdict FeedDecoder::DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) {
  DiagItem item;
  int numbered = -1;
  if (ParseDiagItem(record, item) == RecordStatus::kOk) {
    LogRowInfo row;
    row.RecordClass = item.message.RecordClass();
    row.TraceId = static_cast<int>(item.message.TraceId());
    row.SqeNum = item.message.SqeNum;
    row.TimeInfo = item.message.TimeInfo;
    row.PCDate = item.header.PCDate;
    row.PCTime = item.header.PCTime;
    row.Content = "feed";
    numbered = sink.InsertRow(row, item.message.payload);
  }
  // Every record counts as decoded, even one that did not parse, so WaitStored does not hang on
  // it. Only a row that got a number moves last_numbered_.
  std::lock_guard lock(mutex_);
  ++decoded_;
  if (numbered > 0) last_numbered_ = numbered;
  changed_.notify_all();
  return {};
}

// `count` is the total since the decoder was made, not since the last call. Decoding is awaited
// first, then the store's last index is polled until it reaches the last number given out; both
// waits share one limit of 60 seconds.
bool FeedDecoder::WaitStored(const CLogStore& store, std::uint64_t count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int last = 0;
  {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, until, [&] { return decoded_ >= count; })) return false;
    last = last_numbered_;
  }
  while (store.LastIndexId() < last) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

Bytes FeedRecord(std::uint32_t seq, std::uint32_t second, std::size_t payload_bytes) {
  Bytes payload(payload_bytes);
  // The bytes depend on the sequence number and wrap at 256: record 1 starts 31, 32, 33.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = std::uint8_t(seq * 31 + i);
  return BuildDiagItem(
      // SqeNum never reaches 0xFFFF: with TimeInfo 0xFFFF that pair marks a marker record.
      BuildDeviceMessage({0xEFFEA55A, std::uint16_t(seq % 0xFFFF), MakeTraceWord(1, 7), seq},
                         payload),
      2024u << 16 | 3u << 8 | 5u, second);
}

std::vector<FeedRow> ReadFeedRows(const std::string& path) {
  CppSQLite3DB db;
  std::vector<FeedRow> rows;
  if (!db.Open(path, true)) return rows;
  for (auto q = db.ExecQuery("select IndexId, TimeInfo, PCTime from Tracelens order by IndexId");
       !q.IsEof(); q.NextRow()) {
    rows.push_back({q.GetFieldInt64(0), q.GetFieldInt64(1), q.GetFieldInt64(2)});
  }
  return rows;
}

std::string IntegrityCheck(const std::string& path) {
  CppSQLite3DB db;
  if (!db.Open(path, true)) return "cannot open";
  auto q = db.ExecQuery("PRAGMA integrity_check");
  return q.IsEof() ? "no answer" : q.GetFieldText(0);
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code, a missing folder gives an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void StoreLifeTest::SetUp() {
  // Archive names carry the local time of the injected wall clock.
  tz_env_.emplace("TZ", "UTC");
  ::tzset();
}

void StoreLifeTest::TearDown() {
  tz_env_.reset();
  ::tzset();
  // The application log's writer thread may still be appending under the program folder.
  std::error_code ec;
  // Tries up to 50 times, 10 ms apart, then gives up without failing the test.
  for (int attempt = 0; attempt < 50 && fs::exists(home_); ++attempt) {
    fs::remove_all(home_, ec);
    if (ec) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void StoreLifeTest::WriteSharedIni(const std::string& text) {
  std::ofstream(home_ / "qnDownLoadCfg.ini") << text;
}

}  // namespace qn::testing
