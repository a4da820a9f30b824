// Streams records from the fake trace server over loopback through the link (client, batch
// splitter, receive thread, receive queue) into the real log store (writer thread, record
// decoding, SQLite rows, maintenance commits), as fast as the server sends, and prints the
// rate end to end: the clock stops when the store has numbered the last record.
// The server sends in rounds of at most kRound records, the next one when the store has
// numbered the last: an unpaced server outruns any store, and the receive queue (200000
// records) would drop its oldest half. Rounds continue one sequence, so no gap notes are
// written and every record makes exactly one row.
//   bench_link [records] [payload bytes]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/link/log_capture_store.h"
#include "tracelens/capture/link/tests/fake_trace_server.h"
#include "tracelens/capture/link/trace_link.h"

namespace {

class QuietHost final : public qn::TraceLinkHost, public qn::StoreHost {
 public:
  void OnLinkLost(const std::string& reason) override {
    std::fprintf(stderr, "link lost: %s\n", reason.c_str());
  }
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override {
    std::fprintf(stderr, "store unavailable %s: %s\n", path.c_str(), reason.c_str());
  }
};

int Run(std::uint64_t records, std::size_t payload, const std::filesystem::path& folder) {
  qn::CEnumXmlParser parser;
  qn::CDecodeDict dict(parser);
  std::ofstream(folder / "loginfo.info") << "softVer:BENCH\n";
  qn::DecodeDictSources sources;
  sources.program_dir = folder;
  dict.Init(sources);
  qn::CAppConfig config;
  config.m_nLogSize = qn::kMaxLogSizeMb;  // one store file: rows are counted by its IndexId
  qn::CSigunpackBinding binding;
  qn::CNasNames nas;
  QuietHost host;
  qn::CppSQLite3DB db;
  qn::LogCaptureStore store(host, {db, config, dict, binding, nas});
  store.SetStoreRoot((folder / "root").string());

  qn::test::FakeTraceServer server;
  qn::CTraceLink link(store, host);
  link.SetServerPort(server.Port());
  if (!link.Start("Tracelens") || !server.WaitForClient(std::chrono::seconds(5))) {
    std::fprintf(stderr, "no connection to the fake trace server\n");
    return 1;
  }
  constexpr std::uint64_t kRound = 150000;
  auto numbered = [&store] { return static_cast<std::uint64_t>(std::max(store.LastIndexId(), 0)); };
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t sent = 0; sent < records && link.IsLinkUp();) {
    const std::uint64_t round = std::min(kRound, records - sent);
    server.StartStreaming(round, payload, sent);
    sent += round;
    while (numbered() < sent && link.IsLinkUp() && link.ReceiveQueueDrops() == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (link.ReceiveQueueDrops() != 0) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto stats = link.GetStats();
  link.Stop();
  const int stored = store.LastIndexId();
  if (stored < 0 || static_cast<std::uint64_t>(stored) != records) {
    std::fprintf(stderr, "the store numbered %d of %llu records (queue drops %llu)\n", stored,
                 static_cast<unsigned long long>(records),
                 static_cast<unsigned long long>(link.ReceiveQueueDrops()));
    return 1;
  }
  std::printf("link records/s: %.0f\n", static_cast<double>(records) / seconds);
  std::printf("link MB/s: %.1f\n", static_cast<double>(stats.bytes_received) / seconds / 1e6);
  std::printf("records %llu, record size %zu bytes, rejected %llu, malformed %llu\n",
              static_cast<unsigned long long>(records), payload + 32,
              static_cast<unsigned long long>(link.RecordsRejected()),
              static_cast<unsigned long long>(store.RecordsMalformed()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
  const std::size_t payload = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 40;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_link_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  ::setenv("QN_HOME", (folder.string() + "/").c_str(), 1);  // ini reads and logs stay in here
  const int status = Run(records, payload, folder);
  std::filesystem::remove_all(folder);
  return status;
}
