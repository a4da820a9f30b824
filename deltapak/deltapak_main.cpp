// deltapak OLD NEW OUT: the command-line front end of the delta builder.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "deltapak/dff/qndiff/deltapak_file.h"
#include "deltapak/dff/qndiff/work_files.h"

namespace {

// Apart from the builder's result codes 1 to 8.
constexpr int kUsageError = 64;

constexpr char kUsage[] =
    "usage: deltapak OLD NEW OUT\n"
    "Builds the FOTA upgrade package OUT (OLD to NEW) and the downgrade package OUT_downgrade\n"
    "(NEW to OLD) from the source containers OLD and NEW of two firmware releases.\n"
    "Keys come from section [Deltapak] of qnDownLoadCfg.ini in the program folder.\n"
    "Exit status: 0 when both packages were written, else the builder's result code:\n"
    "  1 empty argument, 2 old container not unpacked, 3 new container not unpacked,\n"
    "  4 empty image name table, 5 upgrade not built, 6 upgrade written but downgrade not,\n"
    "  7 unusable key settings, 8 no temporary work folder; 64 wrong arguments.\n"
    "SIGINT or SIGTERM removes the work files before the program ends.\n";

// Set once a stop signal came: the build's result is then no longer the program's.
std::atomic<bool> g_stopping{false};

// SIGINT and SIGTERM go to a thread of their own, which removes the build's work files and
// then ends the program by the same signal.
void RemoveWorkFilesOnStop() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::thread([stops] {
    int signal = 0;
    if (sigwait(&stops, &signal) != 0) return;
    g_stopping = true;
    qn::deltapak::RemoveWorkFiles();
    std::fprintf(stderr, "deltapak: stopped by %s, work files removed\n", strsignal(signal));
    std::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    raise(signal);
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  RemoveWorkFilesOnStop();
  const int result = qn::deltapak::DeltapakFileOfText(argv[1], argv[2], argv[3]);
  // A build that failed because a stop took its work files away waits for the stop to end the
  // program by its signal, rather than telling a failure of its own.
  while (g_stopping) pause();
  std::fprintf(result == 0 ? stdout : stderr, "deltapak: %s\n",
               qn::deltapak::DeltapakResultText(result));
  return result;
}
