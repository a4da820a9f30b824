/*
 * Rebuilds a log store by replaying the raw records of a SQLite source through the store's queue.
 * RunStoreRebuild checks the source, has the host set the formats and start its writer, and lets
 * FeedRecords push the records batch by batch. After each batch WaitDrained holds the reader until
 * the queue is empty. Once the host has started, success, failure and cancellation all pass
 * through the same stop, clear and restore steps, and only a complete run is saved.
 */
#include "tracelens/capture/store/store_rebuild.h"

#include <array>
#include <chrono>
#include <thread>

#include "jotline/jotline.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

constexpr std::chrono::milliseconds kDrainPoll{10};
// The lower bound is excluded and the upper included, so neighbouring batches neither overlap nor
// leave out an id.
constexpr std::string_view kBatchSql =
    "select Payload from SourcePayLog where indexId > ?1 and indexId <= ?2";

// Keeps the counts gathered so far, so a failed rebuild still reports how many records were fed
// and skipped.
RebuildResult Fail(RebuildStatus status, RebuildResult so_far = {}, std::string detail = {}) {
  so_far.status = status;
  so_far.detail = std::move(detail);
  return so_far;
}

// Waits until the store took every queued record. False when the run flag cleared or the
// writer is gone with records still waiting.
RebuildStatus WaitDrained(const MsgQueue& queue, const RebuildHost& host,
                          const std::atomic<bool>& run) {
  // The queue is tested first: once it is empty the result is kOk, even if the run flag has just
  // cleared or the writer has ended.
  while (queue.Count() != 0) {
    if (!run) return RebuildStatus::kCancelled;
    if (!host.WriterAlive()) return RebuildStatus::kWriterStopped;
    std::this_thread::sleep_for(kDrainPoll);
  }
  return RebuildStatus::kOk;
}

// Feeds every batch of SourcePayLog into the queue.
RebuildResult FeedRecords(CppSQLite3DB& source, RebuildResult result, RebuildHost& host,
                          MsgQueue& queue, const RebuildProgress& progress,
                          const std::atomic<bool>& run) {
  // The loop runs over ids, not row numbers. Ids may have gaps, so the highest id can exceed the
  // row count and a batch may hold fewer than kRebuildBatch rows.
  const std::int64_t last_id = source.ExecScalar("select max(indexId) from SourcePayLog");
  std::array<std::uint8_t, kMaxDiagItemSize> record{};
  std::int64_t read = 0;
  for (std::int64_t start = 0; start < last_id; start += kRebuildBatch) {
    // A statement per batch: a query's statement takes new bounds only once reset.
    CppSQLite3Statement batch = source.Compile(std::string(kBatchSql));
    if (!batch.BindInt(1, start) || !batch.BindInt(2, start + kRebuildBatch)) {
      return Fail(RebuildStatus::kReadFailed, result, source.LastError().ErrorMessage());
    }
    CppSQLite3Query rows = batch.ExecQuery();
    for (; !rows.IsEof(); rows.NextRow()) {
      // Counted before the record is judged, so a skipped row is not counted again at the end.
      // With 1000 source rows, 990 read and 4 of those skipped, the 10 unread rows bring skipped
      // to 14.
      ++read;
      std::size_t length = 0;
      if (!rows.GetFieldBlob(0, record.data(), record.size(), &length) || length == 0 ||
          !queue.Push(std::span(record.data(), length), FullMode::kBlock)) {
        ++result.skipped;
        continue;
      }
      ++result.fed;
    }
    // The row loop also ends on an error, so the end of the rows alone does not prove that the
    // batch was complete.
    if (rows.Failed()) {
      return Fail(RebuildStatus::kReadFailed, result, rows.Error().ErrorMessage());
    }
    // Ends the read on the source before the wait, which may last as long as the writer needs.
    rows.Finalize();
    if (const RebuildStatus drained = WaitDrained(queue, host, run);
        drained != RebuildStatus::kOk) {
      return Fail(drained, result);
    }
    if (progress.position) progress.position(RebuildPosition(start, last_id));
  }
  // A query that ended early leaves rows unread: they count as skipped, never as done.
  if (read < result.source_rows) result.skipped += result.source_rows - read;
  return result;
}

}  // namespace

int RebuildPosition(std::int64_t start, std::int64_t count) {
  // A percentage taken from the start of the batch: 2000 of 8000 gives 25 + 1 = 26, and the first
  // batch gives 1. A count of zero or less gives 100 and avoids the division.
  return count > 0 ? int(double(start) / double(count) * 100 + 1) : 100;
}

std::string RebuildMessage(const RebuildRequest& request, const RebuildResult& result) {
  switch (result.status) {
    case RebuildStatus::kOk:
      return result.skipped == 0
                 ? "save ok"
                 : "save ok, " + std::to_string(result.skipped) + " records skipped";
    case RebuildStatus::kOpenFailed:
      return request.source + " open file" + (result.detail.empty() ? "" : ": " + result.detail);
    case RebuildStatus::kNoSource:
      return " source data is not exist";
    case RebuildStatus::kEmptySource:
      return " source data is empty";
    case RebuildStatus::kFormatFailed:
      return request.format_file + " cannot be loaded";
    case RebuildStatus::kStartFailed:
      return "the log store cannot start the rebuild";
    case RebuildStatus::kReadFailed:
      return "reading the source failed: " + result.detail;
    case RebuildStatus::kWriterStopped:
      return "the log store stopped during the rebuild";
    case RebuildStatus::kCancelled:
      return "rebuild cancelled";
    case RebuildStatus::kSaveFailed:
      return "the rebuilt log store could not be saved to " + request.target;
  }
  return {};
}

RebuildResult RunStoreRebuild(const RebuildRequest& request, RebuildHost& host, MsgQueue& queue,
                              const RebuildProgress& progress, const std::atomic<bool>& run) {
  CppSQLite3DB source;
  // The source was received: read-only, defensive, its schema checked; never created.
  if (!source.OpenReceived(request.source))
    return Fail(RebuildStatus::kOpenFailed, {}, source.LastError().ErrorMessage());
  if (!source.OpenNotice().empty()) WriteJotline("rebuild: %s", source.OpenNotice().c_str());
  if (!source.TableExists("SourcePayLog")) return Fail(RebuildStatus::kNoSource);
  RebuildResult result;
  result.source_rows = source.GetRowCount("SourcePayLog");
  if (result.source_rows <= 0) return Fail(RebuildStatus::kEmptySource);

  // The source has passed its checks by now, so a bad source never touches the host's formats.
  // RestoreFormatFile is called even when UseFormatFile fails, and again on each later way out
  // unless the current formats are used.
  if (!request.use_current_formats && !host.UseFormatFile(request.format_file)) {
    host.RestoreFormatFile();
    return Fail(RebuildStatus::kFormatFailed);
  }
  if (!host.StartRebuild(queue)) {
    if (!request.use_current_formats) host.RestoreFormatFile();
    return Fail(RebuildStatus::kStartFailed);
  }
  if (progress.range) progress.range(result.source_rows);
  result = FeedRecords(source, result, host, queue, progress, run);
  source.Close();
  if (result) {
    if (const RebuildStatus drained = WaitDrained(queue, host, run);
        drained != RebuildStatus::kOk) {
      result.status = drained;
    }
  }
  // The rebuild is stopped before the queue is cleared, so records left by a failed or cancelled
  // run are dropped after the host was told to stop.
  host.StopRebuild();
  queue.Clear();
  if (!request.use_current_formats) host.RestoreFormatFile();
  if (!result) return result;
  // Skipped records do not prevent the save; RebuildMessage reports their number. A failed save
  // keeps the counts.
  if (!host.SaveAs(request.target)) return Fail(RebuildStatus::kSaveFailed, result);
  if (progress.position) progress.position(100);
  return result;
}

}  // namespace qn
