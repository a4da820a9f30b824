/*
 * Times two ways of storing the same records and reports each run's elapsed seconds and rows kept.
 * Interleaved calls the runs by turns and puts a processor-time reading around each; a run reads
 * the shared Workload, writes its own file and removes it before returning. RunStore passes the
 * records through a queue to CLogStore's writer thread, while RunBaseline drives BaselineWriter on
 * one thread: construct, Insert per record, Finish. The Workload must be complete before a run
 * starts, since a later Add may move the buffer its spans point into.
 */
#include "tracelens/capture/store/bench_support.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/store/log_store.h"
#include "tracelens/capture/store/store_schema.h"

namespace qn::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time of the whole process so far.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // tv_usec counts microseconds: 2 s and 500000 us give 2.5.
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// There are no views to refresh here; only an unavailable store is printed, which explains a short
// row count afterwards.
class SilentHost : public StoreHost {
 public:
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override {
    std::fprintf(stderr, "store unavailable %s: %s\n", path.c_str(), reason.c_str());
  }
};

void RemoveAll(const fs::path& path) {
  // The error_code overload does not throw, which matters because a destructor calls this; a
  // failed removal is ignored.
  std::error_code ec;
  fs::remove_all(path, ec);
}

// The baseline's statements: one connection, one insert, one TotalCount update.
class BaselineWriter {
 public:
  explicit BaselineWriter(const fs::path& file) {
    // Opened as the store opens its files: one thread uses it, so without SQLite's mutex.
    ok_ = sqlite3_open_v2(file.c_str(), &db_,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr) == SQLITE_OK &&
          Exec(schema::kPragmaSynchronousOff) && Exec(schema::kCreateTracelens) &&
          Exec(schema::kCreateTotalCount) && Exec(schema::kInsertTotalCountRows) &&
          Prepare(schema::kInsertRow, insert_) &&
          Prepare(schema::kUpdateTotalCount, update_total_) && Exec("BEGIN;");
  }
  // The statements go first, as sqlite3_close refuses a connection that still has some. A
  // transaction not committed by Finish is rolled back here.
  ~BaselineWriter() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(update_total_);
    sqlite3_close(db_);
  }

  // Stores one record as a row numbered `index_id`; false when it is malformed or refused.
  bool Insert(std::span<const std::uint8_t> record, int index_id) {
    DiagItem item;
    if (ParseDiagItem(record, item) != RecordStatus::kOk) return false;
    const DeviceMessage& m = item.message;
    sqlite3_bind_int(insert_, 1, index_id);
    sqlite3_bind_int(insert_, 2, m.RecordClass());
    sqlite3_bind_int(insert_, 3, static_cast<int>(m.TraceId()));
    sqlite3_bind_int(insert_, 4, m.SqeNum);
    // Bound as 64 bits so that a stamp with bit 31 set stays positive: 0x80000000 is stored as
    // 2147483648.
    sqlite3_bind_int64(insert_, 5, m.TimeInfo);
    sqlite3_bind_int(insert_, 6, -1);
    sqlite3_bind_int(insert_, 7, -1);
    sqlite3_bind_int(insert_, 8, -1);
    sqlite3_bind_int64(insert_, 9, item.header.PCDate);
    sqlite3_bind_int64(insert_, 10, item.header.PCTime);
    sqlite3_bind_text(insert_, 11, "", 0, SQLITE_STATIC);
    if (m.payload.empty()) {
      sqlite3_bind_null(insert_, 12);
    } else {
      // SQLITE_STATIC makes SQLite read the payload in place, so its bytes must stay put until the
      // step below has run.
      sqlite3_bind_blob(insert_, 12, m.payload.data(), static_cast<int>(m.payload.size()),
                        SQLITE_STATIC);
    }
    const bool done = sqlite3_step(insert_) == SQLITE_DONE;
    // Needed after a failed step too: SQLite refuses new bindings on a statement that was stepped
    // and not reset.
    sqlite3_reset(insert_);
    return done;
  }

  // After five rows, id 1 gets 1 and id 2 gets 5. Once ok_ is false the remaining steps and the
  // COMMIT are skipped.
  bool Finish(int first_index_id, int last_index_id) {
    const int values[][2] = {{first_index_id, 1}, {last_index_id, 2}};
    for (const auto& [count, id] : values) {
      sqlite3_bind_int(update_total_, 1, count);
      sqlite3_bind_int(update_total_, 2, id);
      ok_ = ok_ && sqlite3_step(update_total_) == SQLITE_DONE;
      sqlite3_reset(update_total_);
    }
    return ok_ && Exec("COMMIT;");
  }

  bool ok() const { return ok_; }

 private:
  bool Exec(std::string_view sql) {
    // The copy supplies the terminating zero that a string_view does not promise.
    return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  bool Prepare(std::string_view sql, sqlite3_stmt*& stmt) {
    return sqlite3_prepare_v2(db_, std::string(sql).c_str(), -1, &stmt, nullptr) == SQLITE_OK;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_total_ = nullptr;
  bool ok_ = false;
};

}  // namespace

void Workload::Add(std::span<const std::uint8_t> record) {
  PutBytes(bytes_, record);
  ends_.push_back(bytes_.size());
}

// Needs i < Count(), which is not checked. With records of 40 and 60 bytes ends_ is 40, 100, so
// record 1 starts at 40 and has 60 bytes.
std::span<const std::uint8_t> Workload::RecordAt(std::size_t i) const {
  const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
  return {bytes_.data() + begin, ends_[i] - begin};
}

// The process id keeps benchmarks running at the same time apart. Construct this before starting
// threads, as setenv must not race with readers of the environment.
BenchFolder::BenchFolder(const std::string& name)
    : path_(fs::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
  fs::create_directories(path_);
  ::setenv("QN_HOME", path_.c_str(), 1);
}

BenchFolder::~BenchFolder() { RemoveAll(path_); }

RunResult RunStore(const Workload& workload, const fs::path& root, RecordDecoder* decoder) {
  RunResult result;
  {
    // The store refers to the objects declared above it, so it must be destroyed before them. The
    // block ends before the folder is removed.
    SilentHost host;
    CppSQLite3DB db;
    MsgQueue recv;
    CLogStore store(host, db, decoder);
    store.SetStoreRoot(root.string());

    const auto start = Clock::now();
    store.Start(&recv, "bench");
    std::thread producer([&] {
      for (std::size_t i = 0; i < workload.Count(); ++i) {
        recv.Push(workload.RecordAt(i), FullMode::kBlock);
      }
    });
    // Joined first, because an empty queue means the end only when nothing more will be pushed.
    producer.join();
    // Stop drains for a bounded time only; a loaded machine must not turn into lost rows.
    while (recv.Count() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The queue may be empty while the writer still holds its last batch; Stop joins the writer
    // and then commits.
    store.Stop();
    result.seconds = SecondsSince(start);
    // Rows are numbered from 1 in a file, so the last number is the count; zero or less counts as
    // no rows.
    result.rows = store.LastIndexId() > 0 ? static_cast<std::size_t>(store.LastIndexId()) : 0;
  }
  RemoveAll(root);
  return result;
}

RunResult RunBaseline(const Workload& workload, const fs::path& file) {
  RunResult result;
  // On a thread started for the run, as the store's writer is (rule 4).
  std::thread run([&] {
    const auto start = Clock::now();
    BaselineWriter writer(file);
    int stored = 0;
    for (std::size_t i = 0; writer.ok() && i < workload.Count(); ++i) {
      // The number advances only for a stored row: if the second of three records is refused, the
      // third becomes row 2.
      if (writer.Insert(workload.RecordAt(i), stored + 1)) ++stored;
    }
    // Without a successful COMMIT rows stays 0, so a failed run cannot pass for a full one.
    if (writer.Finish(stored > 0 ? 1 : 0, stored)) result.rows = static_cast<std::size_t>(stored);
    result.seconds = SecondsSince(start);
  });
  run.join();
  RemoveAll(file);
  return result;
}

std::vector<std::vector<RunResult>> Interleaved(int rounds, const std::vector<NamedRun>& runs) {
  std::vector<std::vector<RunResult>> results(runs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const double cpu_before = ProcessCpuSeconds();
      RunResult r = runs[i].run();
      // Covers the whole call, including removal of the files, and can exceed the elapsed time
      // when several threads are busy.
      r.cpu_seconds = ProcessCpuSeconds() - cpu_before;
      std::printf("round %d %s rows/s: %.0f (processor %.2f s in %.2f s)\n", round + 1,
                  runs[i].name.c_str(), r.RowsPerSecond(), r.cpu_seconds, r.seconds);
      std::fflush(stdout);
      results[i].push_back(r);
    }
  }
  return results;
}

// Keeps the order of rounds, so that two runs' values can be paired by index.
std::vector<double> Rates(const std::vector<RunResult>& rounds) {
  std::vector<double> rates;
  for (const RunResult& r : rounds) rates.push_back(r.RowsPerSecond());
  return rates;
}

std::vector<double> CpuSeconds(const std::vector<RunResult>& rounds) {
  std::vector<double> seconds;
  for (const RunResult& r : rounds) seconds.push_back(r.cpu_seconds);
  return seconds;
}

std::size_t FewestRows(const std::vector<RunResult>& rounds) {
  std::size_t fewest = rounds.empty() ? 0 : rounds.front().rows;
  for (const RunResult& r : rounds) fewest = std::min(fewest, r.rows);
  return fewest;
}

}  // namespace qn::bench
