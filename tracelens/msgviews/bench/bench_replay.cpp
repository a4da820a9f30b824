// bench_replay: the memory a store's replay after open takes, with the air pane's rows.
//   bench_replay [rows] [air_every]   (default 2,000,000 rows, one air message per 50 rows)
// Writes a store of `rows` rows (list-like rows of another class, and an air message, class 5,
// every `air_every` rows), then replays it as the viewer does after open: CStoreReplay feeds
// the dispatch queue, a control thread hands the air records to the pane's decode queue,
// which names them. Prints the replay's time and the peak resident memory it added (VmHWM,
// reset before the replay), in total and per 10 million rows. The store is deleted at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/link/store_replay.h"
#include "tracelens/msgviews/air_decode_queue.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Fixed names as long as the real ones (longer than a short string's own room).
class BenchNames final : public qn::AirNameSource {
 public:
  std::string GetRRCMsgType(unsigned short, const unsigned char*, int) override {
    return "RRCConnectionReconfiguration-NB";
  }
  std::string GetPDUDir(unsigned short) override { return "DL"; }
  std::string GetPDUStr(unsigned short) override { return "DL_DCCH_MESSAGE_NB"; }
  std::string GetStructName(unsigned short) override { return "ST_RRC_CONN_RECFG_NB_MSG"; }
  unsigned char NasDecode(const unsigned char*, int, int*, unsigned char) override { return 0; }
  std::string NasMsgName(int, int) override { return {}; }
  std::string NasMsgStName(int, int) override { return {}; }
  std::string NasDirName(unsigned short) override { return {}; }
  std::string NasPduKindName(unsigned short) override { return {}; }
};

// VmHWM or VmRSS of this process in kB.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool WriteStore(const std::string& path, long rows, long air_every) {
  qn::CppSQLite3DB db;
  if (!db.Open(path, true)) return false;
  // An RRC message (kind 0, PDU 5, 9 bytes) as the AirMsgPayload of the air rows.
  const std::string sql =
      "pragma journal_mode = off; pragma synchronous = off;"
      "create table Tracelens(IndexId INTEGER PRIMARY KEY AUTOINCREMENT, TRaceId INTEGER, "
      "ClassId INTEGER, SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, SrcId INTEGER, "
      "DstId INTEGER, PCDate INTEGER, PCTime INTEGER, Content varchar(256), Payload Blob);"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
      std::to_string(rows) +
      ") insert into Tracelens(TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, DstId, "
      "PCDate, PCTime, Content, Payload) select case when i % " + std::to_string(air_every) +
      " = 0 then 5 else 1 end, case when i % " + std::to_string(air_every) +
      " = 0 then 327680 else 7 end, i % 65536, i * 7, 2, 1, 2, 132779025, "
      "(i % 1000) | (i / 1000 % 60) << 12, 'L1 sched: harq process ' || i || ' ack', "
      "case when i % " + std::to_string(air_every) +
      " = 0 then x'00000d0005000900201298765436400000' else x'0102030405060708' end from n;";
  return db.ExecDML(sql) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::max(1L, std::atol(argv[1])) : 2000000;
  const long air_every = argc > 2 ? std::max(1L, std::atol(argv[2])) : 50;
  const fs::path folder = fs::temp_directory_path() / ("bench_replay_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "replay.qnl").string();
  if (!WriteStore(path, rows, air_every)) {
    std::fprintf(stderr, "bench_replay: cannot write %s\n", path.c_str());
    fs::remove_all(folder);
    return 1;
  }
  const std::size_t air_rows = static_cast<std::size_t>(rows / air_every);

  BenchNames names;
  qn::AirDecodeQueue pane(names);
  qn::MsgQueue dispatch;
  qn::CppSQLite3DB db;
  qn::CStoreReplay replay(&db);
  replay.SetDispatchQueue(&dispatch);
  const long base_kb = StatusKb("VmRSS");
  ResetPeak();
  const auto start = Clock::now();
  std::thread control([&] {
    std::vector<std::uint8_t> record(qn::kMaxDiagItemSize);
    for (std::size_t handed = 0; handed < air_rows;) {
      const std::size_t n = dispatch.Pop(record, std::chrono::milliseconds(100));
      if (n > 0 && pane.Push({record.data(), n})) ++handed;
    }
  });
  if (!replay.Open(path)) {
    std::fprintf(stderr, "bench_replay: %s\n", replay.OpenError().c_str());
    return 1;
  }
  replay.WaitFinished(std::chrono::hours(1));
  control.join();
  while (pane.RowCount() < air_rows) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const long peak_kb = StatusKb("VmHWM");
  replay.Close();
  fs::remove_all(folder);

  const double added_mb = (peak_kb - base_kb) / 1024.0;
  std::printf("rows %ld, air rows %zu (one per %ld), replay %.2f s\n", rows, air_rows, air_every,
              seconds);
  std::printf("peak rss added %.1f MB, %.1f MB/10M-rows (before the replay %.1f MB)\n",
              added_mb, added_mb * 1e7 / static_cast<double>(rows), base_kb / 1024.0);
  return 0;
}
