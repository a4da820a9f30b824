// bench_relay: the trace server's relay over a pseudo-terminal, measured at one loopback client.
//   1. Throughput: frames with 64-byte payloads written into the line as fast as it takes them;
//      prints "relay frames/s: <N>" and "relay MB/s: <M>" (device-message bytes delivered).
//   2. Mixed sizes: 200,000 frames of 17 to 4095 bytes, every one checked in order, byte-exact.
//   3. Paced: the line paced at 3,000,000 baud for a bounded time (60 s when any argument is
//      given, else 5 s); prints the frames lost.
#include <chrono>
#include <cstdio>
#include <thread>

#include "portmux/serial_device.h"
#include "portmux/trace_relay.h"
#include "testkit/modem_frames.h"
#include "testkit/relay_client.h"
#include "testkit/sim_modem.h"

namespace qn::portmux {
namespace {

using Clock = std::chrono::steady_clock;
using testkit::ModemFrame;
using testkit::SizedModemMessage;

class QuietEvents : public RelayEvents {
 public:
  void OnLogLine(const std::string& line) override {
    std::fprintf(stderr, "log: %s\n", line.c_str());
  }
  void OnClientListChanged(const std::vector<ClientInfo>&) override {}
  void OnLastClientLeft() override {}
};

// One modem, one server and one client, set up afresh for each run.
struct Rig {
  testkit::SimModem modem;
  QuietEvents events;
  ServerLog log;
  CSerialDevice device{log};
  CTraceRelay relay{device, log, events, nullptr};
  testkit::RelayClient client;

  bool Start() {
    log.SetEvents(&events);
    device.Configure(901, 3000000, PortCatalogue({{"Com901", modem.DevicePath()}}));
    RelayConfig config;
    config.server_port = 0;
    config.com_no = 901;
    relay.Start(config);
    return modem.Ok() && relay.port_open() && client.Connect(relay.ListeningPort(), "bench");
  }
  ~Rig() {
    modem.StopPlay();
    relay.Stop();
    log.SetEvents(nullptr);
  }
};

// Receives `count` items, calling `check` on each; stops at the first gap of `idle`.
template <typename Check>
std::size_t ReceiveAll(testkit::RelayClient& client, std::size_t count, std::chrono::seconds idle,
                       Check check) {
  std::size_t got = 0;
  std::vector<Bytes> items;
  while (got < count) {
    items.clear();
    client.Receive(std::min<std::size_t>(count - got, 1000), items, idle);
    if (items.empty()) break;
    for (const Bytes& item : items) check(got++, item);
  }
  return got;
}

bool Throughput() {
  constexpr std::size_t kFrames = 200000;
  Rig rig;
  if (!rig.Start()) return false;
  Bytes stream;
  for (std::size_t i = 0; i < kFrames; ++i) {
    const Bytes frame = ModemFrame(SizedModemMessage(16 + 64, std::uint16_t(i)));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  const auto start = Clock::now();
  rig.modem.PlayAsync(std::move(stream));
  std::uint64_t bytes = 0;
  const std::size_t got =
      ReceiveAll(rig.client, kFrames, std::chrono::seconds(5),
                 [&](std::size_t, const Bytes& item) { bytes += item.size() - 16; });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  rig.modem.JoinPlay();
  std::printf("relay frames/s: %.0f\n", got / seconds);
  std::printf("relay MB/s: %.1f\n", bytes / seconds / 1e6);
  std::printf("  (%zu of %zu frames with 64-byte payloads in %.3f s)\n", got, kFrames, seconds);
  return got == kFrames;
}

bool MixedSizes() {
  constexpr std::size_t kFrames = 200000;
  constexpr std::size_t kChunk = 1000;
  Rig rig;
  if (!rig.Start()) return false;
  auto size_of = [](std::size_t i) { return 17 + (i * 7919) % (4095 - 17 + 1); };
  std::thread player([&] {
    for (std::size_t at = 0; at < kFrames; at += kChunk) {
      Bytes stream;
      for (std::size_t i = at; i < at + kChunk; ++i) {
        const Bytes frame = ModemFrame(SizedModemMessage(size_of(i), std::uint16_t(i)));
        stream.insert(stream.end(), frame.begin(), frame.end());
      }
      if (!rig.modem.Play(stream)) return;
    }
  });
  std::size_t wrong = 0;
  const auto start = Clock::now();
  const std::size_t got = ReceiveAll(
      rig.client, kFrames, std::chrono::seconds(10), [&](std::size_t i, const Bytes& item) {
        const Bytes expected = SizedModemMessage(size_of(i), std::uint16_t(i));
        if (!std::equal(item.begin() + 16, item.end(), expected.begin(), expected.end())) ++wrong;
      });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  player.join();
  std::printf("mixed 17..4095-byte frames: %zu of %zu received, %zu not byte-exact, %.1f s\n", got,
              kFrames, wrong, seconds);
  return got == kFrames && wrong == 0;
}

bool Paced(int run_seconds) {
  constexpr int kBaud = 3000000;
  Rig rig;
  if (!rig.Start()) return false;
  // Enough frames to fill the run at line speed: 82 bytes per frame, 10 bits per byte.
  const std::size_t frames = std::size_t(run_seconds) * kBaud / 10 / 82;
  Bytes stream;
  for (std::size_t i = 0; i < frames; ++i) {
    const Bytes frame = ModemFrame(SizedModemMessage(16 + 64, std::uint16_t(i)));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  rig.modem.PlayAsync(std::move(stream), kBaud);
  std::size_t out_of_order = 0;
  const std::size_t got = ReceiveAll(rig.client, frames, std::chrono::seconds(5),
                                     [&](std::size_t i, const Bytes& item) {
                                       const std::uint16_t sqe = item[22] | item[23] << 8;
                                       if (sqe != std::uint16_t(i)) ++out_of_order;
                                     });
  rig.modem.JoinPlay();
  std::printf(
      "paced %d baud for %d s: %zu frames sent, %zu received, frames lost: %zu, out of order: "
      "%zu\n",
      kBaud, run_seconds, frames, got, frames - got, out_of_order);
  return got == frames && out_of_order == 0;
}

}  // namespace
}  // namespace qn::portmux

int main(int argc, char**) {
  using namespace qn::portmux;
  bool ok = Throughput();
  ok = MixedSizes() && ok;
  ok = Paced(argc > 1 ? 60 : 5) && ok;
  return ok ? 0 : 1;
}
