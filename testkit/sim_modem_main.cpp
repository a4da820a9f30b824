// qn-simmodem: a simulated modem for demos and manual runs. It opens a pseudo-terminal, tells
// where it is, plays a small realistic trace into it in a loop and prints what the server
// writes back to the device.
//   qn-simmodem [--ini <qnDownLoadCfg.ini> --com <n>] [--baud <rate>] [--loops <n>]
//               [--numbered <n> [--spoil <k>] [--spoil-every <k>] [--cut-last <0|1>]
//                [--delay <ms>] [--zeros <bytes>]]
// --ini/--com: writes PortMap Com<n>=<device> (and DevInfo ComNo=<n>) so a trace server
//              started on that ini opens this modem.
// --baud:      paces the line to the rate (8N1); 0 (the default) plays as fast as it is read.
// --loops:     plays the trace this many times, then waits for SIGINT/SIGTERM; 0 loops forever.
// --numbered:  plays n numbered messages (sequence numbers 1 to n, modulo 65536) once instead
//              of the trace, then waits as --loops does; for counting what a capture lost.
// --spoil:     with --numbered, the k-th frame goes out with a broken tail (the server drops it).
// --spoil-every: with --numbered, so does every k-th frame.
// --cut-last:  with --numbered, 1: the last frame stops after half its bytes and its rest never
//              comes, as when the modem is cut off in the middle of a frame.
// --delay:     with --numbered, waits this long first, so that a server and its clients can be
//              started on the line before the messages go.
// --zeros:     with --numbered, every message is this long (16 to 4095 bytes), a primitive
//              whose body is zeros: the largest records, and stores that deflate a thousandfold.
// --help:      prints the usage. Numbers are whole decimal numbers; a bad one ends with status 2.
// Prints "device <path>" first, then one line per loop and per command received.
#include <signal.h>

#include <climits>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/ini_file.h"
#include "testkit/modem_frames.h"
#include "testkit/program_args.h"
#include "testkit/sim_modem.h"

namespace {

std::atomic<bool> g_stop{false};
qn::testkit::SimModem* g_modem = nullptr;
// Every wait of the program sees the flag: the loops test it, and a Play under way ends.
void OnStop(int) {
  g_stop = true;
  if (g_modem) g_modem->StopPlay();
}

constexpr char kUsage[] =
    "usage: qn-simmodem [--ini <file> --com <n>] [--baud <rate>] [--loops <n>]\n"
    "                   [--numbered <n> [--spoil <k>] [--spoil-every <k>] [--cut-last <0|1>]\n"
    "                    [--delay <ms>] [--zeros <bytes>]]\n"
    "Exit status:\n"
    "  0  ended by SIGINT or SIGTERM, or --help\n"
    "  1  no pseudo-terminal could be made, or the ini could not be written\n"
    "  2  wrong arguments\n";

struct Options {
  std::string ini;
  long com = -1;
  long baud = 0;
  long loops = 0;
  long numbered = 0;
  long spoil = 0;
  long spoil_every = 0;
  long cut_last = 0;
  long delay = 0;
  long zeros = 0;
};

// Empty, or why the arguments are refused.
std::string Parse(int argc, char** argv, Options& o) {
  const qn::testkit::NumberOption numbers[] = {{"--com", &o.com, 0, INT_MAX},
                                               {"--baud", &o.baud, 0, INT_MAX},
                                               {"--loops", &o.loops, 0, LONG_MAX},
                                               {"--numbered", &o.numbered, 0, INT_MAX},
                                               {"--spoil", &o.spoil, 0, INT_MAX},
                                               {"--delay", &o.delay, 0, INT_MAX},
                                               {"--spoil-every", &o.spoil_every, 0, INT_MAX},
                                               {"--cut-last", &o.cut_last, 0, 1},
                                               {"--zeros", &o.zeros, 0, 4095}};
  const qn::testkit::TextOption texts[] = {{"--ini", &o.ini}};
  std::string problem = qn::testkit::ParseOptions(argc, argv, numbers, texts);
  if (problem.empty() && o.ini.empty() != (o.com < 0)) problem = "--ini and --com go together";
  if (problem.empty() && o.spoil > o.numbered) problem = "--spoil names a frame past --numbered";
  const bool faults = o.delay > 0 || o.spoil_every > 0 || o.cut_last > 0;
  if (problem.empty() && faults && o.numbered == 0)
    problem = "--delay, --spoil-every and --cut-last go with --numbered";
  if (problem.empty() && o.zeros > 0 && o.numbered == 0) problem = "--zeros goes with --numbered";
  if (problem.empty() && o.zeros > 0 && o.zeros < 16)
    problem = "--zeros takes a message length of 16 to 4095 bytes";
  return problem;
}

}  // namespace

int main(int argc, char** argv) {
  if (qn::testkit::AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Options options;
  if (const std::string problem = Parse(argc, argv, options); !problem.empty()) {
    std::fprintf(stderr, "qn-simmodem: %s\n%s", problem.c_str(), kUsage);
    return 2;
  }
  signal(SIGINT, OnStop);
  signal(SIGTERM, OnStop);
  qn::testkit::SimModem modem;
  g_modem = &modem;
  if (!modem.Ok()) {
    std::fprintf(stderr, "qn-simmodem: no pseudo-terminal\n");
    return 1;
  }
  if (!options.ini.empty()) {
    const qn::IniFile ini(options.ini);
    if (ini.WriteString("PortMap", "Com" + std::to_string(options.com), modem.DevicePath()) ||
        ini.WriteInt("DevInfo", "ComNo", int(options.com))) {
      std::fprintf(stderr, "qn-simmodem: cannot write %s\n", options.ini.c_str());
      return 1;
    }
  }
  std::printf("device %s\n", modem.DevicePath().c_str());
  std::fflush(stdout);

  std::thread listener([&] {
    while (!g_stop) {
      const qn::Bytes got = modem.ReadFromDevice(4096, 100);
      if (got.empty()) {
        // Before a server opens the line the master reports a hang-up at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      std::printf("received %zu bytes:", got.size());
      for (std::uint8_t b : got) std::printf(" %02X", b);
      std::printf("\n");
      std::fflush(stdout);
    }
  });
  if (options.numbered != 0) {
    for (long waited = 0; !g_stop && waited < options.delay; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int spoilt[] = {int(options.spoil)};
    const qn::testkit::LineFaults faults{std::span(spoilt, options.spoil ? 1 : 0),
                                         int(options.spoil_every), options.cut_last != 0};
    const auto fill =
        options.zeros ? qn::testkit::PayloadFill::kZeros : qn::testkit::PayloadFill::kCounting;
    const bool played = modem.Play(
        qn::testkit::NumberedFrames(int(options.numbered), faults,
                                    options.zeros ? std::size_t(options.zeros) : 40, fill),
        int(options.baud));
    std::printf(played ? "%ld numbered played\n" : "%ld numbered not played: the line stopped\n",
                options.numbered);
    std::fflush(stdout);
  }
  std::uint16_t sqe = 0;
  for (long loop = 0;
       options.numbered == 0 && !g_stop && (options.loops == 0 || loop < options.loops); ++loop) {
    qn::Bytes stream;
    for (const qn::Bytes& message : qn::testkit::SampleTraceMessages(sqe, "QN7300_V1.0.0")) {
      const qn::Bytes frame = qn::testkit::ModemFrame(message);
      stream.insert(stream.end(), frame.begin(), frame.end());
    }
    sqe = std::uint16_t(sqe + 6);
    // Until a server opens the line the bytes wait in it; a stalled or hung-up line (a server
    // that closed its port) is tried again at the next loop.
    const bool played = modem.Play(stream, int(options.baud));
    std::printf(played ? "loop %ld played\n" : "loop %ld not played: no reader on the line\n",
                loop + 1);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  listener.join();
  g_modem = nullptr;
  return 0;
}
