// bench_export: the text and Wireshark exports of a generated store, beside the sqlite3
// command-line program writing the same columns as CSV in the same run.
//   bench_export [rows] [rounds]   (default 1,000,000 rows, 7 rounds)
// export/text     ExportText of every row, all nine fields
// export/pcap     ExportPcap in IP-report mode (every row holds a 20-byte IPv4 packet)
// export/sqlite3  sqlite3 -csv: IndexId, TRaceId, SqeNum, TimeInfo, PCDate, PCTime, SrcId,
//                 DstId, LogLev, Content of every row into a file (process start included)
// Each round runs the three in turn; text/sqlite3 and pcap/sqlite3 (rows/s of the export over
// rows/s of sqlite3, above 1 when the export is faster) are the medians of the rounds' ratios,
// with their spread. The store and the files are written to a temporary folder and removed at
// the end.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/bench_rounds.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/pc_time.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/export/pcap_export.h"
#include "tracelens/ui/export/text_export.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Generate(const std::string& path, std::int64_t rows) {
  qn::CppSQLite3DB db;
  if (!db.Open(path, true) ||
      db.ExecDML("PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF;") < 0 ||
      db.ExecDML(std::string(qn::schema::kCreateTracelens)) < 0) {
    return false;
  }
  qn::CppSQLite3Statement insert = db.Compile(std::string(qn::schema::kInsertRow));
  // IP-packet report: direction 1 at 4, length 20 at 6, an IPv4 header at 8.
  const std::vector<std::uint8_t> payload = {
      0x05, 0x00, 0x18, 0x00, 0x01, 0x00, 0x14, 0x00, 0x45, 0x00, 0x00, 0x14, 0x00, 0x01,
      0x00, 0x00, 0x40, 0x11, 0x00, 0x00, 0xC0, 0x00, 0x02, 0x01, 0xC0, 0x00, 0x02, 0x02};
  const std::uint32_t date = qn::PackPcDate(2026, 12, 17);
  db.BeginTransaction();
  for (std::int64_t i = 1; i <= rows; ++i) {
    insert.BindInt(1, i);
    insert.BindInt(2, 7);
    insert.BindInt(3, qn::kIpPacketReportId);
    insert.BindInt(4, i & 0xFFFF);
    insert.BindInt(5, i * 10);
    insert.BindInt(6, 1);
    insert.BindInt(7, 2);
    insert.BindInt(8, 3);
    insert.BindInt(9, date);
    insert.BindInt(
        10, qn::PackPcTime(static_cast<int>(i / 3600000 % 24), static_cast<int>(i / 60000 % 60),
                           static_cast<int>(i / 1000 % 60), static_cast<int>(i % 1000)));
    insert.BindText(11, "UE_RPT_IP_PACKET " + std::to_string(i));
    insert.BindBlob(12, payload);
    if (insert.ExecDML() != 1) return false;
  }
  return db.CommitTransaction();
}

// Runs `argv` (found on PATH, no shell) and waits; true when it exited with status 0.
bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HaveSqlite3() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    if (access((std::string(dir) + "/sqlite3").c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The sqlite3 command-line program writing the columns as CSV; seconds, or 0 when it failed.
double RunSqlite3(const std::string& store, const fs::path& csv) {
  const auto start = Clock::now();
  const bool ok = Run({"sqlite3", "-csv", store, ".output " + csv.string(),
                       "SELECT IndexId, TRaceId, SqeNum, TimeInfo, PCDate, PCTime, SrcId, "
                       "DstId, LogLev, Content FROM Tracelens ORDER BY IndexId;"});
  return ok ? SecondsSince(start) : 0;
}

// One export run: its seconds, or 0 when it did not finish.
template <typename Export>
double RunExport(const char* name, std::int64_t rows, Export&& run) {
  const auto start = Clock::now();
  const qn::ExportResult result = run();
  const double seconds = SecondsSince(start);
  if (result.status != qn::ExportStatus::kDone || result.rows != rows) {
    std::fprintf(stderr, "%s failed after %lld rows: %s\n", name,
                 static_cast<long long>(result.rows), result.detail.c_str());
    return 0;
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const int rounds = qn::bench::RoundsArgument(argc > 2 ? argv[2] : nullptr);
  if (rows <= 0 || rounds == 0) {
    std::fprintf(stderr, "usage: bench_export [rows] [rounds]\n");
    return 2;
  }
  char pattern[] = "/tmp/qn-bench-export-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  const std::string store = (dir / "bench.qnl").string();
  const auto start = Clock::now();
  if (!Generate(store, rows)) {
    std::fprintf(stderr, "bench_export: cannot generate the store\n");
    fs::remove_all(dir);
    return 1;
  }
  std::printf("generated %lld rows in %.1f s\n", static_cast<long long>(rows), SecondsSince(start));
  const bool sqlite3 = HaveSqlite3();
  if (!sqlite3) {
    std::printf(
        "export/sqlite3  MISSING: the sqlite3 command-line program is not installed "
        "(Debian package sqlite3, see scripts/install-deps); no baseline\n");
  }

  qn::CppSQLite3DB db;
  if (!db.Open(store, false)) return 1;
  qn::ExportCancel cancel{false};
  qn::TextExportSetting setting;
  setting.start = 1;
  setting.stop = rows;
  setting.fields.fill(true);
  setting.path = (dir / "rows.txt").string();
  qn::ListNames names;
  names.module_name = [](int id) { return id == 2 ? std::string("NAS") : std::string(); };
  names.level_name = [](int id) { return id == 1 ? std::string("INFO") : std::string(); };

  std::vector<double> sqlite_rates, text_rates, pcap_rates;
  bool ok = true;
  for (int round = 1; round <= rounds && ok; ++round) {
    if (sqlite3) {
      const double seconds = RunSqlite3(store, dir / "rows.csv");
      if (seconds <= 0) {
        std::printf("export/sqlite3  failed to run\n");
        ok = false;
        break;
      }
      sqlite_rates.push_back(rows / seconds);
    }
    const double text = RunExport("text export", rows, [&] {
      return qn::ExportText(db, qn::ListTable::Main(), setting, names, cancel, {});
    });
    const double pcap = RunExport("pcap export", rows, [&] {
      return qn::ExportPcap(db, qn::PcapSource::kIpReport, (dir / "rows.pcap").string(), cancel,
                            {});
    });
    ok = text > 0 && pcap > 0;
    if (!ok) break;
    text_rates.push_back(rows / text);
    pcap_rates.push_back(rows / pcap);
    std::printf("round %d rows/s: sqlite3 %.0f  text %.0f  pcap %.0f\n", round,
                sqlite3 ? sqlite_rates.back() : 0.0, text_rates.back(), pcap_rates.back());
    std::fflush(stdout);
  }
  if (ok) {
    if (sqlite3) qn::bench::PrintMedian("export/sqlite3 rows/s", sqlite_rates, 0);
    qn::bench::PrintMedian("export/text rows/s", text_rates, 0);
    qn::bench::PrintMedian("export/pcap rows/s", pcap_rates, 0);
    if (sqlite3) {
      qn::bench::PrintMedian("text/sqlite3", qn::bench::RoundRatios(text_rates, sqlite_rates));
      qn::bench::PrintMedian("pcap/sqlite3", qn::bench::RoundRatios(pcap_rates, sqlite_rates));
    }
    std::printf("files: csv %.1f MB, text %.1f MB, pcap %.1f MB\n",
                fs::exists(dir / "rows.csv") ? fs::file_size(dir / "rows.csv") / 1e6 : 0.0,
                fs::file_size(dir / "rows.txt") / 1e6, fs::file_size(dir / "rows.pcap") / 1e6);
  }
  db.Close();
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
