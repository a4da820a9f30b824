#include "portmux/ble_stream_buffer.h"

#include <gtest/gtest.h>

#include <future>
#include <random>
#include <thread>

#include "testkit/modem_frames.h"

namespace qn::portmux {
namespace {

using testkit::ModemFrame;
using testkit::SizedModemMessage;

class BleStreamBufferTest : public ::testing::Test {
 protected:
  bool HasLine(const std::string& line) {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
  }
  std::vector<std::string> lines_;
  ServerLog log_{[this](std::string_view line) { lines_.emplace_back(line); }};
  CBleStreamBuffer stream_{log_};
};

Bytes Part(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(to));
}

TEST_F(BleStreamBufferTest, FrameInThreeValuesIsExtractedWhole) {
  const Bytes message = SizedModemMessage(60, 5);
  const Bytes frame = ModemFrame(message);
  ASSERT_TRUE(stream_.Append(Part(frame, 0, 3)));
  ASSERT_TRUE(stream_.Append(Part(frame, 3, 40)));
  ASSERT_TRUE(stream_.Append(Part(frame, 40, frame.size())));
  Bytes out;
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, message);
}

TEST_F(BleStreamBufferTest, ReaderWaitsForTheRestOfAFrame) {
  const Bytes message = SizedModemMessage(60, 6);
  const Bytes frame = ModemFrame(message);
  ASSERT_TRUE(stream_.Append(Part(frame, 0, 20)));
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stream_.Append(Part(frame, 20, frame.size()));
  });
  Bytes out;
  EXPECT_TRUE(stream_.ExtractFrame(out));
  rest.join();
  EXPECT_EQ(out, message);
}

TEST_F(BleStreamBufferTest, RestThatNeverComesLogsNoDataAndTheNextFrameIsFound) {
  const Bytes frame = ModemFrame(SizedModemMessage(60, 7));
  ASSERT_TRUE(stream_.Append(Part(frame, 0, 30)));
  Bytes out;
  EXPECT_FALSE(stream_.ExtractFrame(out, 10));
  EXPECT_TRUE(HasLine("No data"));
  EXPECT_EQ(stream_.Counts().timeouts, 1u);
  const Bytes next = SizedModemMessage(40, 8);
  ASSERT_TRUE(stream_.Append(ModemFrame(next)));
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, next);
}

TEST_F(BleStreamBufferTest, InterruptEndsAWaitAtOnce) {
  const Bytes frame = ModemFrame(SizedModemMessage(60, 7));
  ASSERT_TRUE(stream_.Append(Part(frame, 0, 30)));
  std::thread stopper([&] { stream_.Interrupt(); });
  Bytes out;
  EXPECT_FALSE(stream_.ExtractFrame(out));  // would wait 5 s without the interrupt
  stopper.join();
  EXPECT_FALSE(HasLine("No data"));
}

TEST_F(BleStreamBufferTest, TextFrameBecomesOneMarkerPerLine) {
  // SqeNum FFFF, then the text "AT\r\nOK\r\n" from offset 8 (L = 8), two spare bytes.
  const Bytes frame = {0x5A, 0xA5, 0xFE, 0xEF, 8,   0,    0xFF, 0xFF, 'A',
                       'T',  '\r', '\n', 'O',  'K', '\r', '\n', 0,    0};
  ASSERT_TRUE(stream_.Append(frame));
  Bytes first, second;
  ASSERT_TRUE(stream_.ExtractFrame(first, 0));
  ASSERT_TRUE(stream_.ExtractFrame(second, 0));
  const Bytes expected_first = {0,    0, 0, 0, 19, 0, 0xFF, 0xFF, 0x67, 0x09, 0,    0, 0xFF,
                                0xFF, 0, 0, 5, 0,  0, 0,    'A',  'T',  '\r', '\n', 0};
  EXPECT_EQ(first, expected_first);
  EXPECT_EQ(second.size(), 25u);
  EXPECT_EQ(Part(second, 20, 25), (Bytes{'O', 'K', '\r', '\n', 0}));
  EXPECT_EQ(stream_.Counts().text_lines, 2u);
}

TEST_F(BleStreamBufferTest, TextLineLongerThanAMarkerIsCutInPieces) {
  Bytes text(1500, 'x');
  text.push_back('\r');
  text.push_back('\n');
  Bytes frame = {0x5A, 0xA5, 0xFE, 0xEF, std::uint8_t(text.size()), std::uint8_t(text.size() >> 8),
                 0xFF, 0xFF};
  frame.insert(frame.end(), text.begin(), text.end());
  frame.insert(frame.end(), {0, 0});
  ASSERT_TRUE(stream_.Append(frame));
  Bytes first, second;
  ASSERT_TRUE(stream_.ExtractFrame(first, 0));
  ASSERT_TRUE(stream_.ExtractFrame(second, 0));
  EXPECT_EQ(first.size(), 20u + 1002 + 1);
  EXPECT_EQ(second.size(), 20u + 500 + 1);
  EXPECT_EQ(Part(second, 16, 18), (Bytes{0xF5, 0x01}));  // TextLen 501
}

TEST_F(BleStreamBufferTest, MarkerValuesMakeANormalFrameThatNeedsItsTail) {
  // SqeNum FFFF with TimeInfo 0000FFFF is no text frame: tail and check are required.
  const Bytes message = testkit::ModemMessage(0xFFFF, 0x967, 0x0000FFFF, Bytes{1, 2, 3});
  Bytes bad_tail = ModemFrame(message);
  bad_tail.back() = 0x00;
  const Bytes good = SizedModemMessage(30, 1);
  ASSERT_TRUE(stream_.Append(bad_tail));
  ASSERT_TRUE(stream_.Append(ModemFrame(good)));
  Bytes out;
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, good);
  EXPECT_EQ(stream_.Counts().bad_tail, 1u);
}

TEST_F(BleStreamBufferTest, BadCheckIsLoggedAndStrayBytesSkipped) {
  Bytes bad = ModemFrame(SizedModemMessage(30, 2));
  bad[30] ^= 0xFF;
  const Bytes good = SizedModemMessage(30, 3);
  ASSERT_TRUE(stream_.Append(Bytes{0x5A, 0x5A, 0x11}));
  ASSERT_TRUE(stream_.Append(bad));
  ASSERT_TRUE(stream_.Append(Bytes{0x5A}));
  ASSERT_TRUE(stream_.Append(ModemFrame(good)));
  Bytes out;
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, good);
  EXPECT_TRUE(HasLine("cCheck error"));
  EXPECT_EQ(stream_.Counts().bad_check, 1u);
}

// The log line is written after the buffer's lock is released: a slow application log
// never holds up the BLE thread's Append.
TEST(BleStreamBufferLog, CheckErrorIsLoggedWithoutHoldingTheBuffer) {
  std::future<bool> append;
  bool appended_during_log = false;
  CBleStreamBuffer* stream = nullptr;
  ServerLog log([&](std::string_view line) {
    if (line != "cCheck error") return;
    append = std::async(std::launch::async, [&] { return stream->Append(Bytes{0x11}); });
    // Generous: only a held lock makes this wait run out.
    appended_during_log = append.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  });
  CBleStreamBuffer buffer(log);
  stream = &buffer;
  Bytes bad = ModemFrame(SizedModemMessage(30, 2));
  bad[30] ^= 0xFF;
  ASSERT_TRUE(buffer.Append(bad));
  Bytes out;
  EXPECT_FALSE(buffer.ExtractFrame(out, 0));
  ASSERT_TRUE(append.valid());
  EXPECT_TRUE(appended_during_log);
  EXPECT_TRUE(append.get());
}

// The buffer holds up to 4110 bytes: one below the largest trace record of 4111 bytes.
TEST_F(BleStreamBufferTest, ValueThatDoesNotFitIsDroppedAndCounted) {
  ASSERT_TRUE(stream_.Append(Bytes(4000, 0)));
  EXPECT_FALSE(stream_.Append(Bytes(111, 0)));
  EXPECT_TRUE(stream_.Append(Bytes(110, 0)));
  EXPECT_EQ(stream_.Counts().values_dropped, 1u);
}

// Random ATT values, appended by one thread while another extracts as the relay's reader
// does: pieces of valid frames of every size up to the largest, frames with a damaged byte,
// and noise. Every message handed out must be a whole device message (its L agrees with its
// size, at most 4095 bytes) or a marker; nothing is read out of bounds (the sanitizers watch).
TEST(BleStreamBufferFuzz, RandomValuesGiveOnlyWholeMessages) {
  ServerLog log;
  CBleStreamBuffer stream(log);
  std::atomic<bool> appending{true};
  std::thread producer([&] {
    std::mt19937 random(20241217);
    for (int piece_count = 0; piece_count < 3000; ++piece_count) {
      const int kind = int(random() % 4);
      Bytes piece;
      if (kind == 3) {
        piece.resize(random() % 64);
        for (auto& b : piece) b = std::uint8_t(random());
      } else {
        const std::size_t size = kind == 2 ? 4095 - random() % 8 : 16 + random() % 600;
        piece = ModemFrame(SizedModemMessage(size, std::uint16_t(random())));
        if (kind == 1) piece[random() % piece.size()] ^= std::uint8_t(1 + random() % 255);
      }
      for (std::size_t at = 0; at < piece.size();) {
        const std::size_t n = std::min<std::size_t>(piece.size() - at, 1 + random() % 248);
        const Bytes value(piece.begin() + std::ptrdiff_t(at),
                          piece.begin() + std::ptrdiff_t(at + n));
        // A full buffer drops the value; the bridge would send it again later in this test.
        while (!stream.Append(value)) std::this_thread::sleep_for(std::chrono::microseconds(200));
        at += n;
      }
    }
    appending = false;
    stream.Interrupt();  // ends the reader's last wait
  });
  std::size_t messages = 0;
  Bytes out;
  for (;;) {
    const bool more_to_come = appending;  // read first: what came before it is then all there
    if (!stream.ExtractFrame(out)) {
      if (!more_to_come) break;
      continue;
    }
    ++messages;
    ASSERT_GE(out.size(), 16u);
    ASSERT_LE(out.size(), kMaxDeviceMessageSize);
    ASSERT_EQ(std::size_t(out[4] | out[5] << 8) + 6, out.size());
  }
  producer.join();
  EXPECT_GT(messages, 1200u);  // about 1500 whole frames went in; noise may swallow a few
}

}  // namespace
}  // namespace qn::portmux
