// Times the polls of the trace server log watch over a log a crash left zero-filled: the
// file is <MiB> of zero bytes without a line break, polled `polls` times as the status bar
// does, then ended by a line break and a drop line, and polled until that line is counted.
// Prints the longest and the mean poll of each phase and the polls the line took.
//   bench_server_log [MiB (128)] [polls (8)]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tracelens/capture/link/server_log_watch.h"

namespace {

constexpr int kCom = 41;

struct PollTimes {
  int polls = 0;
  double longest_ms = 0;
  double total_ms = 0;
};

void TimePoll(qn::ServerLogWatch& watch, PollTimes& times) {
  const auto start = std::chrono::steady_clock::now();
  watch.Poll();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ++times.polls;
  times.longest_ms = std::max(times.longest_ms, ms);
  times.total_ms += ms;
}

void Print(const char* phase, const PollTimes& times) {
  std::printf("%-34s %4d polls, longest %9.3f ms, mean %9.3f ms\n", phase, times.polls,
              times.longest_ms, times.polls ? times.total_ms / times.polls : 0.0);
}

int Run(std::uint64_t mib, int polls, const std::filesystem::path& folder) {
  const std::string program_dir = folder.string() + "/";
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const std::filesystem::path path = qn::ServerLogPath(program_dir, qn::kServerLogComBase + kCom, today);
  std::filesystem::create_directories(path.parent_path());
  qn::ServerLogWatch watch(program_dir);
  watch.Begin(qn::kServerLogComBase + kCom);
  {
    std::ofstream out(path, std::ios::binary);
    const std::string zeros(1 << 20, '\0');
    for (std::uint64_t i = 0; i < mib; ++i) out << zeros;
  }
  PollTimes unended;
  for (int i = 0; i < polls; ++i) TimePoll(watch, unended);
  std::ofstream(path, std::ios::binary | std::ios::app)
      << "\nLog 2026-12-18 05:00:00;mq_maxmsgs ful: 2 messages dropped, the new one refused\r\n";
  PollTimes ended;
  while (watch.News().records_dropped == 0 && ended.polls < 100000) TimePoll(watch, ended);
  std::printf("zero-filled log of %llu MiB\n", static_cast<unsigned long long>(mib));
  Print("polls before its line break:", unended);
  Print("polls until the line after counts:", ended);
  if (watch.News().records_dropped != 3) {
    std::fprintf(stderr, "the line after the zeros was not counted: %llu records\n",
                 static_cast<unsigned long long>(watch.News().records_dropped));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 128;
  const int polls = argc > 2 ? std::atoi(argv[2]) : 8;
  char pattern[] = "/tmp/bench_server_log_XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  // The watch's own log line (the line passed over) goes to the same folder.
  setenv("QN_HOME", (std::string(pattern) + "/").c_str(), 1);
  const int status = Run(mib, polls, pattern);
  std::filesystem::remove_all(pattern);
  return status;
}
