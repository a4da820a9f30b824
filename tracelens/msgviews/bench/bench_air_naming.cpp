// bench_air_naming: the Air Message pane's work for a burst of records, without a window.
//   bench_air_naming [records] [samples]   (default 10000 records, 5 samples)
// push   the control thread's part: each record checked and copied into the queue
// name   from the first push until the decode thread has named every record (RRC through
//        the libsigunpack.so beside the program when it is there, NAS through the NAS codec,
//        and the PC time of each)
// Half the records are UL-CCCH RRC connection requests, half NAS Attach requests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/program_folder.h"
#include "tracelens/capture/core/pc_time.h"
#include "tracelens/capture/decode/sigunpack_binding.h"
#include "tracelens/msgviews/air_decode_queue.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// A DiagItem: IndexId, Length, PC stamp, device message head, AirMsgPayload, message.
Bytes Record(int index_id, std::uint8_t kind, std::uint8_t pdu, const Bytes& msg) {
  Bytes r(40 + msg.size(), 0);
  auto put = [&r](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) r[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, index_id, 4);
  put(4, static_cast<std::uint32_t>(r.size() - 16), 4);
  put(8, qn::PackPcDate(2026, 12, 17), 4);
  put(12, qn::PackPcTime(11, 0, 0, index_id % 1000), 4);
  r[32] = kind;
  put(34, static_cast<std::uint32_t>(4 + msg.size()), 2);
  r[36] = pdu;
  put(38, static_cast<std::uint32_t>(msg.size()), 2);
  std::copy(msg.begin(), msg.end(), r.begin() + 40);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int samples = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const bool rrc_named =
      qn::CSigunpackBinding::GetInstance()->Load(qn::SuiteSigunpackPath()) == 1;
  const Bytes rrc = {0x20, 0x12, 0x98, 0x76, 0x54, 0x36, 0x40, 0x00, 0x00};
  const Bytes nas = {0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98,
                     0x10, 0x02, 0xE0, 0xE0, 0x00, 0x04, 0x02, 0x01, 0xD0, 0x11};
  std::vector<Bytes> records;
  for (int id = 1; id <= count; ++id) {
    records.push_back(id % 2 ? Record(id, 0, 5, rrc) : Record(id, 1, 0, nas));
  }
  std::vector<double> push_ms, name_ms;
  for (int s = 0; s < samples; ++s) {
    qn::ProcessAirNames names;
    qn::AirDecodeQueue queue(names);
    const auto start = Clock::now();
    for (const Bytes& r : records) queue.Push(r);
    push_ms.push_back(MsSince(start));
    while (queue.RowCount() < static_cast<std::size_t>(count)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    name_ms.push_back(MsSince(start));
  }
  std::printf("records %d (RRC names %s), samples %d\n", count, rrc_named ? "on" : "off", samples);
  std::printf("push  %8.2f ms  (%.3f us per record)\n", Median(push_ms),
              1000 * Median(push_ms) / count);
  std::printf("name  %8.2f ms  (%.3f us per record)\n", Median(name_ms),
              1000 * Median(name_ms) / count);
  qn::CSigunpackBinding::ReleaseInstance();
  return 0;
}
