// WriteJotline calls per second from 4 threads: the callers' side only (formatting and queueing),
// which is what a program pays per line. Logs go to a temporary program folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "jotline/jotline.h"
#include "jotline/jotline_test_hooks.h"

int main() {
  constexpr int kThreads = 4;
  constexpr int kCallsPerThread = 50000;
  std::string home = (std::filesystem::temp_directory_path() / "qn-bench-XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  setenv("QN_HOME", home.c_str(), 1);

  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kCallsPerThread; ++i) qn::WriteJotline("bench thread %d line %d", t, i);
    });
  for (std::thread& thread : threads) thread.join();
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  std::printf("WriteJotline: %.0f calls/s from %d threads (%d calls)\n",
              kThreads * kCallsPerThread / elapsed.count(), kThreads, kThreads * kCallsPerThread);
  qn::WaitJotlineIdleForTest(std::chrono::minutes(5));
  std::filesystem::remove_all(home);
  return 0;
}
