// Streams records from the fake trace server over loopback through the link (client, batch
// splitter, receive thread, receive queue) into a store's writer thread, as fast as the
// server sends, and prints the rate end to end.
//   bench_link [records] [payload bytes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tracelens/capture/link/tests/fake_trace_server.h"
#include "tracelens/capture/link/tests/recording_store.h"
#include "tracelens/capture/link/trace_link.h"

namespace {

class QuietHost final : public qn::TraceLinkHost {
 public:
  void OnLinkLost(const std::string& reason) override {
    std::fprintf(stderr, "link lost: %s\n", reason.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
  const std::size_t payload = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 40;

  qn::test::FakeTraceServer server;
  qn::test::RecordingStore store;
  QuietHost host;
  qn::CTraceLink link(store, host);
  link.SetServerPort(server.Port());
  if (!link.Start("Tracelens") || !server.WaitForClient(std::chrono::seconds(5))) {
    std::fprintf(stderr, "no connection to the fake trace server\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  server.StartStreaming(records, payload);
  while (store.RowCount() < records) {
    if (!link.IsLinkUp()) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto stats = link.GetStats();
  link.Stop();
  std::printf("link records/s: %.0f\n", static_cast<double>(records) / seconds);
  std::printf("link MB/s: %.1f\n", static_cast<double>(stats.bytes_received) / seconds / 1e6);
  std::printf("records %llu, record size %zu bytes, rejected %llu, queue drops %llu\n",
              static_cast<unsigned long long>(records), payload + 32,
              static_cast<unsigned long long>(link.RecordsRejected()),
              static_cast<unsigned long long>(link.ReceiveQueueDrops()));
  return 0;
}
