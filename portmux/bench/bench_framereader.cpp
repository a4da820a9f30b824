// Throughput of the device frame reader over a mixed stream: messages of 17 to 4095 bytes,
// one frame in 50 damaged, a little garbage between frames, fed in port-sized reads.
// Usage: bench_framereader [megabytes of stream, default 256]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "portmux/device_frame_reader.h"

namespace {

using qn::portmux::DeviceFrameReader;
using qn::portmux::FrameStatus;

// Builds whole frames until at least `bytes` are present, so the result can run past the target by
// one frame plus garbage: at most 4097 + 3 bytes, which the 8192 spare bytes in the reserve cover.
std::vector<std::uint8_t> MixedStream(std::size_t bytes) {
  // The fixed seed keeps the stream the same from run to run, so throughput figures can be
  // compared.
  std::mt19937 random(7300);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> payload(1, 4095 - 16);
  std::vector<std::uint8_t> stream;
  stream.reserve(bytes + 8192);
  for (int n = 0; stream.size() < bytes; ++n) {
    // Mostly short messages, as string logs are; every eighth one large.
    const int body = n % 8 == 0 ? payload(random) : payload(random) % 120 + 1;
    // The length field counts what follows the first six bytes: 10 header bytes plus the body. A
    // body of 1 gives length 11, a message of 17 bytes and a frame of 19 with check byte and tail.
    const std::uint16_t length = std::uint16_t(body + 10);
    const std::size_t start = stream.size();
    stream.insert(stream.end(), {0x5A, 0xA5, 0xFE, 0xEF, std::uint8_t(length),
                                 std::uint8_t(length >> 8)});
    for (int i = 0; i < length; ++i) stream.push_back(std::uint8_t(byte(random)));
    // The check covers everything from the sync word on, so it must be computed before the tail is
    // added.
    stream.push_back(qn::XorCheck({stream.data() + start, stream.size() - start}));
    stream.push_back(qn::kFrameTail);
    // Flipped after the check byte was computed, so the two disagree; offset 8 lies behind the
    // length field, which leaves the frame's extent intact.
    if (n % 50 == 0) stream[start + 8] ^= 0x01;
    // The 0x5A looks like the start of a sync word and 0x11 breaks it off, so the search has to
    // recover from a false start.
    if (n % 30 == 0) stream.insert(stream.end(), {0x00, 0x5A, 0x11});
  }
  return stream;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number parses as 0, which gives an empty stream and exit status 1.
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const auto stream = MixedStream(megabytes << 20);
  constexpr std::size_t kReadSize = 4096;

  DeviceFrameReader reader(true);
  std::uint64_t message_bytes = 0;
  // The clock starts after the stream is built, so generating it is not timed.
  const auto begin = std::chrono::steady_clock::now();
  for (std::size_t at = 0; at < stream.size(); at += kReadSize) {
    reader.Feed({stream.data() + at, std::min(kReadSize, stream.size() - at)});
    // One read can complete many short messages, so the reader is drained before the next feed.
    for (auto r = reader.Next(); r.status != FrameStatus::kNeedMore; r = reader.Next())
      message_bytes += r.message.size();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const auto& counts = reader.Counts();
  std::printf("framereader stream MB: %.1f\n", double(stream.size()) / (1 << 20));
  std::printf("framereader messages: %llu (bad check %llu, skipped bytes %llu)\n",
              static_cast<unsigned long long>(counts.messages),
              static_cast<unsigned long long>(counts.bad_check),
              static_cast<unsigned long long>(counts.skipped_bytes));
  // This rate counts every byte fed, damaged frames and garbage included.
  std::printf("framereader MB/s: %.1f\n", double(stream.size()) / (1 << 20) / seconds);
  std::printf("framereader messages/s: %.0f\n", double(counts.messages) / seconds);
  // Success means only that some message bytes came out; the counts are not checked against the
  // frames generated.
  return message_bytes > 0 ? 0 : 1;
}
