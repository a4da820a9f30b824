// bench_list: the log list over a generated store, each figure beside plain SQLite doing the
// same work in the same round, and the resident memory of a shown list.
//   bench_list [rows] [rounds]   (default 10,000,000 rows, 7 rounds)
// The store has [rows] rows; 1 in 100 of them are rows the viewer replays into its panes: every
// 1,000th row a cell measurement (class 9), the other 100th rows air messages (class 5, RRC and
// NAS in turn). The filter runs over a second, smaller store of the same rows (1,000,000, or
// [rows] when fewer), so that a round stays short: a filter reads every row.
// Each round runs every pair below once, in turn; each ratio is our time over the baseline's
// (below 1: faster), printed as the median of the rounds' ratios with their spread.
// open/baseline         RowPager::Open | SELECT MAX(IndexId), each on a connection just opened
// open-viewer/baseline  a played store opened as the viewer opens it (CTraceWork::OpenLogFile,
//                       then LogListView::ShowTable until its first rows are shown) | opening
//                       the file and SELECT MAX(IndexId)
// page/baseline         one uncached page of 64 rows at random positions, median (and p99) of
//                       the round's reads | the same range query, prepared once, columns read
// filter/baseline       FilterCopier by one word | one INSERT ... SELECT ... LIKE
// rss/10M-rows          peak resident growth, in MB per 10,000,000 rows, of a LogListView over
//                       the store, shown (offscreen), scrolled to the middle and to the end
// rss/10M-rows air      the same while the store is open as the viewer opens it: the replay
//                       runs to its end through the work object's control thread, the record
//                       dispatcher, the Air Message pane and the cell-measurement view
// "... at the end": the resident growth once done, beside the peak.
// The rss figures hold the fixed cost of a shown list too (2-3 MB: the rounds' "rss MB" of
// bench_list 10000), which only weighs at small row counts.
// The memory figures and open-viewer are taken in a child process of this program (started
// with --measure), so that each round starts from a fresh heap; Qt runs with the offscreen
// platform unless QT_QPA_PLATFORM says otherwise. The store files are written to a temporary
// folder, removed at the end.
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_folder.h"
#include "testkit/bench_memory.h"
#include "testkit/bench_rounds.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/core/pc_time.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/decode/sigunpack_binding.h"
#include "tracelens/capture/link/log_capture_store.h"
#include "tracelens/capture/link/record_dispatcher.h"
#include "tracelens/capture/link/trace_work.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/msgviews/air_dlg.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/log_search.h"
#include "tracelens/ui/loglist/row_pager.h"
#include "tracelens/ui/tools/cell_measure_view.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::int64_t kDefaultRows = 10000000;
constexpr std::int64_t kFilterRows = 1000000;
constexpr int kPageRows = 64;
constexpr int kPageSamples = 500;  // per round and reader
constexpr std::int64_t kReplayedEvery = 100;
constexpr std::int64_t kCellMeasEvery = 1000;
constexpr const char* kWords[] = {"attach", "detach", "paging", "rrc setup", "nas",
                                  "timer",  "power",  "cell",   "measure",   "tau"};
constexpr const char* kUsage =
    "usage: bench_list [rows] [rounds]   (rows at least 64, default 10000000; 7 rounds)";

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- the store ----------------------------------------------------------------------------

struct ReplayedRows {
  std::int64_t air = 0;
  std::int64_t cell_meas = 0;
};

ReplayedRows ReplayedIn(std::int64_t rows) {
  return {rows / kReplayedEvery - rows / kCellMeasEvery, rows / kCellMeasEvery};
}

// What row `i` carries: TRaceId (the record class), ClassId (the trace id), payload, Content.
struct RowKind {
  int trace_class = 0;
  std::int64_t trace_id = 0;
  const qn::Bytes* payload = nullptr;
  const char* content = nullptr;
};

class RowKinds {
 public:
  RowKinds() {
    const qn::Bytes rrc = {0x20, 0x12, 0x98, 0x76, 0x54, 0x36, 0x40, 0x00, 0x00};
    const qn::Bytes nas = {0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98,
                           0x10, 0x02, 0xE0, 0xE0, 0x00, 0x04, 0x02, 0x01, 0xD0, 0x11};
    rrc_ = qn::BuildAirMsgPayload(0, 5, rrc);
    nas_ = qn::BuildAirMsgPayload(1, 0, nas);
    const std::vector<qn::CellMeasCell> cells = {{0, 3500, 101, -80, -10},
                                                 {1, 3500, 102, -95, -14}};
    cell_meas_ = qn::BuildCellMeasPayload(cells);
  }
  // Null for a plain row.
  const RowKind* Of(std::int64_t i) const {
    if (i % kCellMeasEvery == 0) return &kinds_[0];
    if (i % kReplayedEvery != 0) return nullptr;
    return &kinds_[i / kReplayedEvery % 2 ? 1 : 2];
  }

 private:
  qn::Bytes rrc_, nas_, cell_meas_;
  const RowKind kinds_[3] = {{9, qn::UE_RPT_CELL_MEAS, &cell_meas_, "cell measurement"},
                             {5, 0x50000, &rrc_, "RRCConnectionRequest"},
                             {5, 0x50001, &nas_, "Attach request"}};
};

bool Generate(const std::string& path, std::int64_t rows) {
  qn::CppSQLite3DB db;
  if (!db.Open(path, true) ||
      db.ExecDML("PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF;") < 0 ||
      db.ExecDML(std::string(qn::schema::kCreateTracelens)) < 0) {
    return false;
  }
  qn::CppSQLite3Statement insert = db.Compile(std::string(qn::schema::kInsertRow));
  const RowKinds kinds;
  std::uint8_t payload[40];
  std::uint32_t seed = 99;
  const std::uint32_t date = qn::PackPcDate(2026, 12, 17);
  db.BeginTransaction();
  for (std::int64_t i = 1; i <= rows; ++i) {
    seed = seed * 1664525u + 1013904223u;
    for (std::size_t b = 0; b < sizeof payload; ++b)
      payload[b] = static_cast<std::uint8_t>(seed >> (b % 24));
    const RowKind* kind = kinds.Of(i);
    const std::string content = "msg " + std::to_string(i) + " " +
                                (kind ? kind->content : kWords[seed % std::size(kWords)]) + " done";
    insert.BindInt(1, i);
    insert.BindInt(2, kind ? kind->trace_class : 1 + seed % 4);
    insert.BindInt(3, kind ? kind->trace_id : seed % 4000);
    insert.BindInt(4, i & 0xFFFF);
    insert.BindInt(5, i * 10);
    insert.BindInt(6, seed % 6);
    insert.BindInt(7, seed % 40);
    insert.BindInt(8, (seed >> 8) % 40);
    insert.BindInt(9, date);
    insert.BindInt(
        10, qn::PackPcTime(static_cast<int>(i / 3600000 % 24), static_cast<int>(i / 60000 % 60),
                           static_cast<int>(i / 1000 % 60), static_cast<int>(i % 1000)));
    insert.BindText(11, content);
    if (kind) {
      insert.BindBlob(12, *kind->payload);
    } else {
      insert.BindBlob(12, payload);
    }
    if (insert.ExecDML() < 0) return false;
    if (i % 500000 == 0) {
      db.CommitTransaction();
      db.BeginTransaction();
    }
  }
  return db.CommitTransaction();
}

// ---- plain SQLite -------------------------------------------------------------------------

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

// SELECT MAX(IndexId); with `open_file`, the file's opening is timed too.
double BaselineMax(const std::string& path, bool open_file) {
  auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (!open_file) {
    sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);  // the schema read
    start = Clock::now();
  }
  sqlite3_exec(db, "SELECT MAX(IndexId) FROM Tracelens", nullptr, nullptr, nullptr);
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

// ---- the list -----------------------------------------------------------------------------

// RowPager::Open on a connection just opened; 0 when it failed.
double ListOpen(const std::string& path, std::int64_t rows) {
  qn::CppSQLite3DB db;
  if (!db.Open(path, false)) return 0;
  qn::RowPager pager(db, qn::ListTable::Main(), kPageRows);
  const auto start = Clock::now();
  const bool opened = pager.Open();
  const double ms = MsSince(start);
  if (!opened || pager.RowCount() != rows) {
    std::fprintf(stderr, "bench_list: the pager opened %lld rows: %s\n",
                 static_cast<long long>(pager.RowCount()), pager.Error().c_str());
    return 0;
  }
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

struct PageTimes {
  double median = 0, p99 = 0, base_median = 0, base_p99 = 0;
};

// Pages at random positions, the two readers on the same positions, the first of each pair
// alternating (the first may find the page outside the system's cache, the second never does);
// false when the pager read a wrong row.
bool ReadPages(const std::string& path, std::int64_t rows, std::mt19937_64& random,
               PageTimes& out) {
  qn::CppSQLite3DB db;
  db.Open(path, false);
  qn::RowPager pager(db, qn::ListTable::Main(), kPageRows);
  if (!pager.Open()) return false;
  BaselinePage baseline(path);
  std::vector<double> list_ms, base_ms;
  std::size_t sink = 0;
  for (int i = 0; i < kPageSamples; ++i) {
    const std::int64_t first = static_cast<std::int64_t>(random() % rows) / kPageRows * kPageRows;
    pager.Clear();  // an uncached page each time
    const auto read_baseline = [&] {
      const auto start = Clock::now();
      sink += baseline.Read(first + 1);
      base_ms.push_back(MsSince(start));
    };
    if (i % 2 == 1) read_baseline();
    const auto start = Clock::now();
    const qn::ListRow* row = pager.RowAt(first);
    list_ms.push_back(MsSince(start));
    if (!row || row->Key != first + 1) {
      std::fprintf(stderr, "bench_list: wrong row at %lld\n", static_cast<long long>(first));
      return false;
    }
    if (i % 2 == 0) read_baseline();
  }
  out = {Percentile(list_ms, 0.5), Percentile(list_ms, 0.99), Percentile(base_ms, 0.5),
         Percentile(base_ms, 0.99)};
  return sink > 0;
}

// ---- the child: a shown list, and the viewer's open -----------------------------------------

// Runs the window thread's events for `ms`.
void Settle(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Shows `db`'s rows in `list` (as the view's ShowOpenedStore does) and runs events until the
// list has rows and painted them; "" or why not.
std::string ShowList(qn::LogListView& list, qn::CppSQLite3DB& db) {
  {
    qn::DbLock lock(db);
    if (std::string error = list.ShowTable(db, qn::ListTable::Main()); !error.empty()) return error;
  }
  const auto give_up = Clock::now() + std::chrono::minutes(10);
  while (list.Model()->rowCount() == 0) {
    if (Clock::now() > give_up) return "the list showed no rows";
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QApplication::processEvents();
  return {};
}

void ScrollMiddleAndEnd(qn::LogListView& list, std::int64_t rows) {
  list.GoToRow(rows / 2);
  Settle(200);
  list.GoToRow(rows - 1);
  Settle(200);
}

// What the viewer's engine does with a dispatched record (ViewerEngine::OnTraceRecord).
class DispatchingHost final : public qn::TraceWorkHost, public qn::StoreHost {
 public:
  explicit DispatchingHost(qn::RecordDispatcher& dispatcher) : dispatcher_(dispatcher) {}
  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) override {
    dispatcher_.DispatchTraceRecord(trace_word, record);
  }
  void OnLinkLost(const std::string&) override {}
  void SetViewTimer(int, std::chrono::milliseconds) override {}
  void KillViewTimer(int) override {}
  void OnUeVersionReport(const std::string&, const std::string&) override {}
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override {
    std::fprintf(stderr, "store unavailable %s: %s\n", path.c_str(), reason.c_str());
  }

 private:
  qn::RecordDispatcher& dispatcher_;
};

// What a child measured, as it prints it.
struct Measured {
  double open_ms = 0;
  double max_ms = 0;
  long long peak_growth_kb = 0;
  long long end_growth_kb = 0;
  long long air_rows = 0;
  long long cell_meas = 0;
};

void Show(QWidget& widget) {
  widget.resize(1200, 600);
  widget.show();
}

// The peak and the resident size now, over the resident size when `start` was taken.
void TakeGrowth(const qn::bench::ResidentKb& start, Measured& out) {
  const qn::bench::ResidentKb now = qn::bench::ReadResident();
  out.peak_growth_kb = now.peak - start.current;
  out.end_growth_kb = now.current - start.current;
}

qn::bench::ResidentKb StartGrowth() {
  Settle(300);
  if (!qn::bench::ResetResidentPeak()) {
    std::fprintf(stderr, "bench_list: the peak resident size cannot be reset\n");
  }
  return qn::bench::ReadResident();
}

// The list alone, on a connection opened as the viewer opens a played store.
std::string MeasureList(const std::string& store, std::int64_t rows, Measured& out) {
  qn::LogListView list;
  Show(list);
  const qn::bench::ResidentKb start = StartGrowth();
  qn::CppSQLite3DB db;
  if (!db.OpenForPlayback(store)) return db.LastError().ErrorMessage();
  if (std::string error = ShowList(list, db); !error.empty()) return error;
  ScrollMiddleAndEnd(list, rows);
  TakeGrowth(start, out);
  list.Clear();
  return {};
}

// The viewer: a played store opened by the work object, whose replay runs through its control
// thread into the record dispatcher and the measurement store, read by the panes. The panes
// are new, so nothing clears them after the open (the view's ResetForNewStore does).
std::string MeasureViewer(const std::string& store, std::int64_t rows, Measured& out) {
  const fs::path folder = fs::path(store).parent_path();
  qn::CSigunpackBinding::GetInstance()->Load(qn::SuiteSigunpackPath());
  std::ofstream(folder / "loginfo.info") << "softVer:BENCH\n";
  qn::RecordDispatcher dispatcher;
  qn::CAirDlg air;
  air.RegisterRecordTypes(dispatcher);
  qn::CellMeasureView measure(qn::GetMeasurementStore());
  qn::LogListView list;
  for (QWidget* widget : {static_cast<QWidget*>(&air), static_cast<QWidget*>(&measure),
                          static_cast<QWidget*>(&list)}) {
    Show(*widget);
  }
  qn::CEnumXmlParser parser;
  qn::CDecodeDict dict(parser);
  qn::DecodeDictSources sources;
  sources.program_dir = folder;
  dict.Init(sources);
  qn::CAppConfig config;
  qn::CNasNames nas;
  DispatchingHost host(dispatcher);
  qn::LogCaptureStore capture(
      host, {*qn::GetLogDb(), config, dict, *qn::CSigunpackBinding::GetInstance(), nas});
  qn::CTraceWork work(capture, host, dict, folder);
  out.max_ms = BaselineMax(store, true);
  const qn::bench::ResidentKb start = StartGrowth();

  const auto open_start = Clock::now();
  const qn::OpenLogResult opened = work.OpenLogFile(store);
  if (!opened) return "the work object did not open the store: " + opened.reason;
  if (std::string error = ShowList(list, *qn::GetLogDb()); !error.empty()) return error;
  out.open_ms = MsSince(open_start);
  ScrollMiddleAndEnd(list, rows);

  const ReplayedRows expected = ReplayedIn(rows);
  const auto give_up =
      Clock::now() + std::chrono::seconds(120) + std::chrono::milliseconds(rows / 1000);
  auto done = [&] {
    return work.Replay().WaitFinished(std::chrono::milliseconds(0)) &&
           air.ShownCount() == expected.air &&
           qn::GetMeasurementStore().CellMeasCount() == std::size_t(expected.cell_meas);
  };
  while (!done() && Clock::now() < give_up) Settle(50);
  out.air_rows = air.ShownCount();
  out.cell_meas = static_cast<long long>(qn::GetMeasurementStore().CellMeasCount());
  TakeGrowth(start, out);
  list.Clear();
  if (done()) return {};
  return "in time the panes showed " + std::to_string(out.air_rows) + " of " +
         std::to_string(expected.air) + " air messages and " + std::to_string(out.cell_meas) +
         " of " + std::to_string(expected.cell_meas) + " cell measurements; the replay " +
         std::to_string(work.Replay().RowsDispatched()) + " rows";
}

// Qt's messages, but for the two notes of every offscreen run.
void QuietOffscreenNotes(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (text.contains("XDG_RUNTIME_DIR") || text.contains("propagateSizeHints")) return;
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The child's part: prints "measured <open ms> <max ms> <peak kB> <end kB> <air> <cell>".
int RunMeasure(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[2] : "";
  const std::int64_t rows = qn::bench::CountArgument(argc > 4 ? argv[4] : "", 0, kPageRows);
  if (argc != 5 || (mode != "list" && mode != "viewer") || rows == 0) {
    std::fprintf(stderr, "usage: bench_list --measure list|viewer <store> <rows>\n");
    return 2;
  }
  qInstallMessageHandler(QuietOffscreenNotes);
  QApplication app(argc, argv);
  Measured out;
  const std::string error =
      mode == "list" ? MeasureList(argv[3], rows, out) : MeasureViewer(argv[3], rows, out);
  if (!error.empty()) {
    std::fprintf(stderr, "bench_list: %s: %s\n", mode.c_str(), error.c_str());
    return 1;
  }
  std::printf("measured %.3f %.3f %lld %lld %lld %lld\n", out.open_ms, out.max_ms,
              out.peak_growth_kb, out.end_growth_kb, out.air_rows, out.cell_meas);
  return 0;
}

// Runs this program with --measure `mode`; false when it failed (it said why).
bool Measure(const char* mode, const std::string& store, std::int64_t rows, Measured& out) {
  // The running program's file, even when a build replaced it since.
  const char* self = "/proc/self/exe";
  std::vector<std::string> args = {"bench_list", "--measure", mode, store, std::to_string(rows)};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_list: the %s measurement failed\n", mode);
    return false;
  }
  if (std::sscanf(text.c_str(), "measured %lf %lf %lld %lld %lld %lld", &out.open_ms, &out.max_ms,
                  &out.peak_growth_kb, &out.end_growth_kb, &out.air_rows, &out.cell_meas) != 6) {
    std::fprintf(stderr, "bench_list: the %s measurement said: %s\n", mode, text.c_str());
    return false;
  }
  return true;
}

// ---- the rounds ---------------------------------------------------------------------------

struct Figures {
  std::vector<double> open, max, viewer_open, viewer_max;
  std::vector<double> page, page_p99, base_page, base_page_p99, filter, base_filter;
  std::vector<double> rss, rss_end, rss_air, rss_air_end;
};

bool RunRound(int round, const std::string& store, const std::string& filter_store,
              std::int64_t rows, std::int64_t filter_rows, std::mt19937_64& random, Figures& f) {
  // Which of a pair goes first alternates, so neither always finds the other's pages cached.
  const bool baseline_first = round % 2 == 1;
  double max_ms = baseline_first ? BaselineMax(store, false) : 0;
  const double open_ms = ListOpen(store, rows);
  if (!baseline_first) max_ms = BaselineMax(store, false);
  PageTimes pages;
  if (open_ms <= 0 || !ReadPages(store, rows, random, pages)) return false;
  const char* word = "paging";
  int copied = 0;
  double base_filter = baseline_first ? BaselineFilter(filter_store, word) : 0;
  const double filter = ListFilter(filter_store, word, &copied);
  if (!baseline_first) base_filter = BaselineFilter(filter_store, word);
  Measured list, viewer;
  if (!Measure("list", store, rows, list) || !Measure("viewer", store, rows, viewer)) return false;
  f.open.push_back(open_ms);
  f.max.push_back(max_ms);
  f.viewer_open.push_back(viewer.open_ms);
  f.viewer_max.push_back(viewer.max_ms);
  f.page.push_back(pages.median);
  f.page_p99.push_back(pages.p99);
  f.base_page.push_back(pages.base_median);
  f.base_page_p99.push_back(pages.base_p99);
  f.filter.push_back(filter);
  f.base_filter.push_back(base_filter);
  f.rss.push_back(qn::bench::MbPer10MRows(list.peak_growth_kb, rows));
  f.rss_end.push_back(qn::bench::MbPer10MRows(list.end_growth_kb, rows));
  f.rss_air.push_back(qn::bench::MbPer10MRows(viewer.peak_growth_kb, rows));
  f.rss_air_end.push_back(qn::bench::MbPer10MRows(viewer.end_growth_kb, rows));
  std::printf(
      "round %d ms: open %.2f | %.3f  viewer open %.1f | %.3f  page %.3f p99 %.3f | %.3f p99 %.3f"
      "  filter %.0f | %.0f (%d of %lld rows)  rss MB: list %.1f, viewer %.1f (%lld air rows, "
      "%lld cell measurements shown)\n",
      round, open_ms, max_ms, viewer.open_ms, viewer.max_ms, pages.median, pages.p99,
      pages.base_median, pages.base_p99, filter, base_filter, copied,
      static_cast<long long>(filter_rows), list.peak_growth_kb / 1024.0,
      viewer.peak_growth_kb / 1024.0, viewer.air_rows, viewer.cell_meas);
  std::fflush(stdout);
  return true;
}

void PrintFigures(const Figures& f) {
  using qn::bench::PrintMedian;
  using qn::bench::RoundRatios;
  PrintMedian("open/baseline", RoundRatios(f.open, f.max));
  PrintMedian("open ms", f.open, 2);
  PrintMedian("open-viewer/baseline", RoundRatios(f.viewer_open, f.viewer_max));
  PrintMedian("open-viewer ms", f.viewer_open, 1);
  PrintMedian("page/baseline", RoundRatios(f.page, f.base_page));
  PrintMedian("page p99/baseline p99", RoundRatios(f.page_p99, f.base_page_p99));
  PrintMedian("page p99 ms", f.page_p99, 3);
  PrintMedian("filter/baseline", RoundRatios(f.filter, f.base_filter));
  PrintMedian("rss/10M-rows", f.rss, 1);
  PrintMedian("rss/10M-rows at the end", f.rss_end, 1);
  PrintMedian("rss/10M-rows air", f.rss_air, 1);
  PrintMedian("rss/10M-rows air at the end", f.rss_air_end, 1);
}

// Removes the folder of the stores however the run ends.
struct TempFolder {
  fs::path path;
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc > 1 && std::string(argv[1]) == "--measure") return RunMeasure(argc, argv);
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("%s\n", kUsage);
    return 0;
  }
  const std::int64_t rows =
      qn::bench::CountArgument(argc > 1 ? argv[1] : nullptr, kDefaultRows, kPageRows);
  const int rounds = qn::bench::RoundsArgument(argc > 2 ? argv[2] : nullptr);
  if (argc > 3 || rows == 0 || rounds == 0) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  const std::int64_t filter_rows = std::min(rows, kFilterRows);
  char pattern[] = "/tmp/qn-bench-list-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::fprintf(stderr, "bench_list: cannot make a folder in /tmp\n");
    return 1;
  }
  const TempFolder dir{pattern};
  const std::string store = (dir.path / "list.qnl").string();
  const std::string filter_store = (dir.path / "filter.qnl").string();
  const auto start = Clock::now();
  if (!Generate(store, rows) || !Generate(filter_store, filter_rows)) {
    std::fprintf(stderr, "bench_list: cannot write the stores in %s\n", dir.path.c_str());
    return 1;
  }
  const ReplayedRows replayed = ReplayedIn(rows);
  std::printf(
      "generated %lld + %lld rows in %.1f s; replayed rows 1 in %lld: %lld air messages, %lld "
      "cell measurements; %d rounds\n",
      static_cast<long long>(rows), static_cast<long long>(filter_rows), MsSince(start) / 1000,
      static_cast<long long>(kReplayedEvery), static_cast<long long>(replayed.air),
      static_cast<long long>(replayed.cell_meas), rounds);
  std::printf("air messages named by RRC type: %s (libsigunpack.so beside the program)\n",
              fs::exists(qn::SuiteSigunpackPath()) ? "yes" : "no");
  std::fflush(stdout);
  std::mt19937_64 random(2024);
  Figures figures;
  for (int round = 1; round <= rounds; ++round) {
    if (!RunRound(round, store, filter_store, rows, filter_rows, random, figures)) return 1;
  }
  PrintFigures(figures);
  return 0;
}
