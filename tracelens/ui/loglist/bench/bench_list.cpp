// bench_list: the log list over a generated store, each figure beside plain SQLite doing the
// same work in the same run.
//   bench_list [rows] [filter rows] [samples]   (default 10,000,000, 1,000,000 and 2,000)
// open    RowPager::Open (count and key check) | sqlite3_open + SELECT COUNT(*)
// page    one uncached page of 64 rows at a random position | the same range query, prepared
//         once, its columns read into a row
// filter  FilterCopier over a store of [filter rows] by one word | one INSERT ... SELECT LIKE
// The store files are written to a temporary folder and removed at the end.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/loglist/log_search.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kPageRows = 64;
constexpr const char* kWords[] = {"attach", "detach", "paging", "rrc setup", "nas",
                                  "timer",  "power",  "cell",   "measure",   "tau"};

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool Generate(const std::string& path, std::int64_t rows) {
  qn::CppSQLite3DB db;
  if (!db.Open(path, true) ||
      db.ExecDML("PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF;") < 0 ||
      db.ExecDML(std::string(qn::schema::kCreateTracelens)) < 0) {
    return false;
  }
  qn::CppSQLite3Statement insert = db.Compile(std::string(qn::schema::kInsertRow));
  std::uint8_t payload[40];
  std::uint32_t seed = 99;
  db.BeginTransaction();
  for (std::int64_t i = 1; i <= rows; ++i) {
    seed = seed * 1664525u + 1013904223u;
    for (std::size_t b = 0; b < sizeof payload; ++b)
      payload[b] = static_cast<std::uint8_t>(seed >> (b % 24));
    const std::string content =
        "msg " + std::to_string(i) + " " + kWords[seed % std::size(kWords)] + " done";
    insert.BindInt(1, i);
    insert.BindInt(2, 1 + seed % 5);
    insert.BindInt(3, seed % 4000);
    insert.BindInt(4, i & 0xFFFF);
    insert.BindInt(5, i * 10);
    insert.BindInt(6, seed % 6);
    insert.BindInt(7, seed % 40);
    insert.BindInt(8, (seed >> 8) % 40);
    insert.BindInt(9, 2024u << 16 | 3u << 8 | 5u);
    insert.BindInt(10, i);
    insert.BindText(11, content);
    insert.BindBlob(12, payload);
    if (insert.ExecDML() < 0) return false;
    if (i % 500000 == 0) {
      db.CommitTransaction();
      db.BeginTransaction();
    }
  }
  return db.CommitTransaction();
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()));
  return values[at];
}

// The same page the pager reads, by the raw API: prepared once, every column read.
struct BaselinePage {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  explicit BaselinePage(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT IndexId, IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, "
                       "SrcId, DstId, PCDate, PCTime, Content FROM Tracelens WHERE IndexId >= ?1 "
                       "ORDER BY IndexId LIMIT ?2",
                       -1, &stmt, nullptr);
  }
  ~BaselinePage() {
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  std::size_t Read(std::int64_t first) {
    std::size_t bytes = 0;
    sqlite3_bind_int64(stmt, 1, first);
    sqlite3_bind_int(stmt, 2, kPageRows);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < 11; ++c)
        bytes += static_cast<std::size_t>(sqlite3_column_int64(stmt, c) & 1);
      const unsigned char* text = sqlite3_column_text(stmt, 11);
      bytes +=
          std::string(reinterpret_cast<const char*>(text ? text : (const unsigned char*)"")).size();
    }
    sqlite3_reset(stmt);
    return bytes;
  }
};

double BaselineOpen(const std::string& path) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_exec(db, "SELECT COUNT(*) FROM Tracelens", nullptr, nullptr, nullptr);
  const double ms = MsSince(start);
  sqlite3_close(db);
  return ms;
}

double BaselineFilter(const std::string& path, const char* word) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const auto start = Clock::now();
  sqlite3_exec(db,
               "CREATE TEMPORARY TABLE b(Id INTEGER PRIMARY KEY AUTOINCREMENT, IndexId INTEGER, "
               "TRaceId INTEGER, ClassId INTEGER, SqeNum INTEGER, TimeInfo INTEGER, LogLev "
               "INTEGER, SrcId INTEGER, DstId INTEGER, PCDate INTEGER, PCTime INTEGER, Content "
               "varchar(256))",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO b(IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, "
                     "DstId, PCDate, PCTime, Content) SELECT IndexId, TRaceId, ClassId, SqeNum, "
                     "TimeInfo, LogLev, SrcId, DstId, PCDate, PCTime, Content FROM Tracelens "
                     "WHERE Content LIKE ?1 ORDER BY IndexId",
                     -1, &stmt, nullptr);
  const std::string pattern = std::string("%") + word + "%";
  sqlite3_bind_text(stmt, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  const double ms = MsSince(start);
  sqlite3_close(db);
  return ms;
}

double ListFilter(const std::string& path, const char* word, int* copied) {
  qn::CppSQLite3DB db;
  db.Open(path, false);
  qn::FilterSpec spec;
  spec.words = {word};
  const auto start = Clock::now();
  qn::FilterCopier copier(db, qn::ListTable::Main(), spec);
  std::atomic<bool> cancel{false};
  const qn::CopyStatus status = copier.Copy(cancel);
  const double ms = MsSince(start);
  *copied = status == qn::CopyStatus::kCopied ? db.GetRowCount(copier.TableName()) : -1;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("usage: bench_list [rows] [filter rows] [samples]\n");
    return 0;
  }
  const std::int64_t rows = argc > 1 ? std::stoll(argv[1]) : 10000000;
  const std::int64_t filter_rows = argc > 2 ? std::stoll(argv[2]) : 1000000;
  const int samples = argc > 3 ? std::stoi(argv[3]) : 2000;
  if (rows < kPageRows || filter_rows < 1 || samples < 1) {
    std::fprintf(stderr, "bench_list: rows >= %d, filter rows >= 1, samples >= 1\n", kPageRows);
    return 2;
  }
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path() / ("bench-list-" + std::to_string(getpid()));
  fs::create_directories(dir, ec);
  const std::string store = (dir / "list.qnl").string();
  const std::string filter_store = (dir / "filter.qnl").string();

  auto start = Clock::now();
  if (!Generate(store, rows) || !Generate(filter_store, filter_rows)) {
    std::fprintf(stderr, "bench_list: cannot write the stores in %s\n", dir.c_str());
    fs::remove_all(dir, ec);
    return 1;
  }
  std::printf("generated %lld + %lld rows in %.1f s (%s)\n", static_cast<long long>(rows),
              static_cast<long long>(filter_rows), MsSince(start) / 1000, dir.c_str());

  // Open: both cold from the file system cache's point of view is not controllable here; the
  // baseline runs first, so the list opens with the pages the baseline already read.
  const double open_base = BaselineOpen(store);
  qn::CppSQLite3DB db;
  db.Open(store, false);
  qn::RowPager pager(db, qn::ListTable::Main(), kPageRows);
  start = Clock::now();
  if (!pager.Open()) {
    std::fprintf(stderr, "bench_list: %s\n", pager.Error().c_str());
    return 1;
  }
  const double open_list = MsSince(start);
  std::printf("open    list %8.2f ms  baseline %8.2f ms  open/baseline %.2f  (%lld rows)\n",
              open_list, open_base, open_list / open_base,
              static_cast<long long>(pager.RowCount()));

  // Pages at random positions, the two readers alternating on the same positions.
  BaselinePage baseline(store);
  std::mt19937_64 random(2024);
  std::vector<double> list_ms, base_ms;
  std::size_t sink = 0;
  for (int i = 0; i < samples; ++i) {
    const std::int64_t position = static_cast<std::int64_t>(random() % rows);
    const std::int64_t first = position / kPageRows * kPageRows;
    pager.Clear();  // an uncached page each time
    start = Clock::now();
    const qn::ListRow* row = pager.RowAt(first);
    list_ms.push_back(MsSince(start));
    if (!row || row->Key != first + 1) {
      std::fprintf(stderr, "bench_list: wrong row at %lld\n", static_cast<long long>(first));
      return 1;
    }
    start = Clock::now();
    sink += baseline.Read(first + 1);
    base_ms.push_back(MsSince(start));
  }
  const double p50 = Percentile(list_ms, 0.5), p99 = Percentile(list_ms, 0.99);
  const double b50 = Percentile(base_ms, 0.5), b99 = Percentile(base_ms, 0.99);
  std::printf(
      "page    list median %.3f ms p99 %.3f ms  baseline median %.3f ms p99 %.3f ms  "
      "page/baseline %.2f (p99 %.2f)  cached pages %zu of %d rows\n",
      p50, p99, b50, b99, p50 / b50, p99 / b99, pager.CachedPages(), kPageRows);

  // Filter by one word, best of two for each.
  const char* word = "paging";
  int copied = 0;
  double filter_list = 1e300, filter_base = 1e300;
  for (int round = 0; round < 2; ++round) {
    filter_base = std::min(filter_base, BaselineFilter(filter_store, word));
    filter_list = std::min(filter_list, ListFilter(filter_store, word, &copied));
  }
  std::printf("filter  list %8.1f ms  baseline %8.1f ms  filter/baseline %.2f  (%d of %lld rows)\n",
              filter_list, filter_base, filter_list / filter_base, copied,
              static_cast<long long>(filter_rows));
  fs::remove_all(dir, ec);
  return sink == 0 ? 1 : 0;
}
