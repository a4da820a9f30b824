// bench_store: rows per second from the receive queue into a fresh store file, against a
// minimal prepared-statement loop straight into SQLite under the same pragmas (one
// transaction, synchronous OFF) with the same rows.
//   bench_store [records]   (default 1,000,000)
// Records carry 20 to 300 payload bytes and the classes that make rows.
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_writer.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/store/log_store.h"
#include "tracelens/capture/store/store_schema.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kRowClasses[] = {1, 2, 4, 5, 7, 9};

// All records back to back, so both runs read the same bytes and neither pays for making them.
struct Workload {
  qn::Bytes bytes;
  std::vector<std::size_t> offsets;  // start of each record, plus the end
  std::span<const std::uint8_t> RecordAt(std::size_t i) const {
    return {bytes.data() + offsets[i], offsets[i + 1] - offsets[i]};
  }
};

Workload MakeWorkload(std::size_t count) {
  Workload w;
  w.bytes.reserve(count * 200);
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t payload_len = 20 + next() % 281;
    qn::Bytes payload(payload_len);
    for (auto& b : payload) b = static_cast<std::uint8_t>(next() >> 24);
    const std::uint8_t cls = kRowClasses[next() % std::size(kRowClasses)];
    const qn::Bytes record = qn::BuildDiagItem(
        // TimeInfo never 0x0000FFFF: with SqeNum 0xFFFF that would make a marker without row.
        qn::BuildDeviceMessage({0xEFFEA55A, static_cast<std::uint16_t>(i),
                                qn::MakeTraceWord(cls, 7), static_cast<std::uint32_t>(i) << 4},
                               payload),
        2024u << 16 | 3u << 8 | 5u, static_cast<std::uint32_t>(i));
    w.offsets.push_back(w.bytes.size());
    qn::PutBytes(w.bytes, record);
  }
  w.offsets.push_back(w.bytes.size());
  return w;
}

class SilentHost : public qn::StoreHost {
 public:
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override {
    std::fprintf(stderr, "store unavailable %s: %s\n", path.c_str(), reason.c_str());
  }
};

double StoreRun(const Workload& w, const fs::path& root, std::size_t& stored) {
  SilentHost host;
  qn::CppSQLite3DB db;
  qn::MsgQueue recv;
  qn::CLogStore store(host, db);
  store.SetStoreRoot(root.string());
  const std::size_t count = w.offsets.size() - 1;

  const auto start = Clock::now();
  store.Start(&recv, "bench");

  // The link's receive thread never waits inside the queue; a producer parked in a full
  // queue would be woken by every pop. This one keeps the queue just short of full instead,
  // as a link faster than the writer does, and still loses nothing.
  const std::size_t high_water = recv.limits().capacity - 1024;
  std::thread producer([&] {
    for (std::size_t i = 0; i < count; ++i) {
      while (recv.Count() >= high_water) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      recv.Push(w.RecordAt(i), qn::FullMode::kBlock);
    }
  });
  producer.join();
  store.Stop();  // lets the writer drain the queue, then commits
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stored = static_cast<std::size_t>(store.LastIndexId());
  return seconds;
}

double BaselineRun(const Workload& w, const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, std::string(qn::schema::kPragmaSynchronousOff).c_str(), nullptr, nullptr,
               nullptr);
  sqlite3_exec(db, std::string(qn::schema::kCreateTracelens).c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, std::string(qn::schema::kInsertRow).c_str(), -1, &insert, nullptr);
  const std::size_t count = w.offsets.size() - 1;

  const auto start = Clock::now();
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    qn::DiagItem item;
    qn::ParseDiagItem(w.RecordAt(i), item);
    const qn::DeviceMessage& m = item.message;
    sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
    sqlite3_bind_int(insert, 2, m.RecordClass());
    sqlite3_bind_int(insert, 3, static_cast<int>(m.TraceId()));
    sqlite3_bind_int(insert, 4, m.SqeNum);
    sqlite3_bind_int64(insert, 5, m.TimeInfo);
    sqlite3_bind_int(insert, 6, -1);
    sqlite3_bind_int(insert, 7, -1);
    sqlite3_bind_int(insert, 8, -1);
    sqlite3_bind_int64(insert, 9, item.header.PCDate);
    sqlite3_bind_int64(insert, 10, item.header.PCTime);
    sqlite3_bind_text(insert, 11, "", 0, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 12, m.payload.data(), static_cast<int>(m.payload.size()),
                      SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
  const fs::path folder = fs::temp_directory_path() / ("bench_store_" + std::to_string(getpid()));
  fs::create_directories(folder);
  ::setenv("QN_HOME", folder.c_str(), 1);  // the writer's ini reads and logs stay in here

  std::printf("making %zu records...\n", count);
  const Workload w = MakeWorkload(count);
  std::printf("payload bytes: %zu in %zu records\n", w.bytes.size() - count * 32, count);

  std::size_t stored = 0;
  const double store_s = StoreRun(w, folder / "root", stored);
  const double base_s = BaselineRun(w, folder / "baseline.qnl");
  fs::remove_all(folder);
  if (stored != count) {
    std::printf("store kept %zu of %zu rows\n", stored, count);
    return 1;
  }
  const double store_rate = count / store_s;
  const double base_rate = count / base_s;
  std::printf("store rows/s: %.0f\n", store_rate);
  std::printf("sqlite baseline rows/s: %.0f\n", base_rate);
  std::printf("store/baseline: %.2f\n", store_rate / base_rate);
  return 0;
}
