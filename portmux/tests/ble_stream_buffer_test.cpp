#include "portmux/ble_stream_buffer.h"

#include <gtest/gtest.h>

#include <future>
#include <random>
#include <thread>

#include "platform/byte_writer.h"
#include "testkit/modem_frames.h"

namespace qn::portmux {
namespace {

using testkit::ModemFrame;
using testkit::SizedModemMessage;

class BleStreamBufferTest : public ::testing::Test {
 protected:
  bool HasLine(const std::string& line) { return LineCount(line) > 0; }
  bool HasLineStarting(std::string_view head) {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.starts_with(head); });
  }
  std::size_t LineCount(const std::string& line) {
    return std::size_t(std::count(lines_.begin(), lines_.end(), line));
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
  stream_.Append(Part(frame, 0, 3));
  stream_.Append(Part(frame, 3, 40));
  stream_.Append(Part(frame, 40, frame.size()));
  Bytes out;
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, message);
}

TEST_F(BleStreamBufferTest, ReaderWaitsForTheRestOfAFrame) {
  const Bytes message = SizedModemMessage(60, 6);
  const Bytes frame = ModemFrame(message);
  stream_.Append(Part(frame, 0, 20));
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stream_.Append(Part(frame, 20, frame.size()));
  });
  Bytes out;
  EXPECT_TRUE(stream_.ExtractFrame(out, 5000));
  rest.join();
  EXPECT_EQ(out, message);
}

TEST_F(BleStreamBufferTest, RestThatNeverComesLogsNoDataAndTheNextFrameIsFound) {
  CBleStreamBuffer stream(log_, std::chrono::milliseconds(10));
  const Bytes frame = ModemFrame(SizedModemMessage(60, 7));
  stream.Append(Part(frame, 0, 30));
  Bytes out;
  EXPECT_FALSE(stream.ExtractFrame(out, 50));
  EXPECT_TRUE(HasLine("No data; frame 1 dropped before any sequence number"));
  EXPECT_EQ(stream.Counts().timeouts, 1u);
  const Bytes next = SizedModemMessage(40, 8);
  stream.Append(ModemFrame(next));
  ASSERT_TRUE(stream.ExtractFrame(out, 0));
  EXPECT_EQ(out, next);
}

TEST_F(BleStreamBufferTest, InterruptEndsAWaitAtOnce) {
  const Bytes frame = ModemFrame(SizedModemMessage(60, 7));
  stream_.Append(Part(frame, 0, 30));
  std::thread stopper([&] { stream_.Interrupt(); });
  Bytes out;
  EXPECT_FALSE(stream_.ExtractFrame(out, 5000));  // would wait 5 s without the interrupt
  stopper.join();
  EXPECT_FALSE(HasLineStarting("No data"));
}

TEST_F(BleStreamBufferTest, TextFrameBecomesOneMarkerPerLine) {
  // SqeNum FFFF, then the text "AT\r\nOK\r\n" from offset 8 (L = 8), two spare bytes.
  const Bytes frame = {0x5A, 0xA5, 0xFE, 0xEF, 8,   0,    0xFF, 0xFF, 'A',
                       'T',  '\r', '\n', 'O',  'K', '\r', '\n', 0,    0};
  stream_.Append(frame);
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
  PutBytes(frame, text);
  PutU16(frame, 0);
  stream_.Append(frame);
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
  stream_.Append(bad_tail);
  stream_.Append(ModemFrame(good));
  Bytes out;
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, good);
  EXPECT_EQ(stream_.Counts().bad_tail, 1u);
}

TEST_F(BleStreamBufferTest, BadCheckIsLoggedAndStrayBytesSkipped) {
  Bytes bad = ModemFrame(SizedModemMessage(30, 2));
  bad[30] ^= 0xFF;
  const Bytes good = SizedModemMessage(30, 3);
  stream_.Append(Bytes{0x5A, 0x5A, 0x11});
  stream_.Append(bad);
  stream_.Append(Bytes{0x5A});
  stream_.Append(ModemFrame(good));
  Bytes out;
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, good);
  // No numbered message came before it: its place is not known.
  EXPECT_TRUE(HasLine("cCheck error; frame 1 dropped before any sequence number"));
  EXPECT_EQ(stream_.Counts().bad_check, 1u);
}

// The log line is written after the buffer's lock is released: a slow application log
// never holds up the BLE thread's Append.
TEST(BleStreamBufferLog, CheckErrorIsLoggedWithoutHoldingTheBuffer) {
  std::future<bool> append;
  bool appended_during_log = false;
  CBleStreamBuffer* stream = nullptr;
  ServerLog log([&](std::string_view line) {
    if (!line.starts_with("cCheck error")) return;
    append = std::async(std::launch::async, [&] {
      stream->Append(Bytes{0x11});
      return true;
    });
    // Generous: only a held lock makes this wait run out.
    appended_during_log = append.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  });
  CBleStreamBuffer buffer(log);
  stream = &buffer;
  Bytes bad = ModemFrame(SizedModemMessage(30, 2));
  bad[30] ^= 0xFF;
  buffer.Append(bad);
  Bytes out;
  EXPECT_FALSE(buffer.ExtractFrame(out, 0));
  ASSERT_TRUE(append.valid());
  EXPECT_TRUE(appended_during_log);
  EXPECT_TRUE(append.get());
}

// The stream as the bridge carries it: frames back to back, cut into notifications of
// `value_size` bytes that do not follow frame boundaries.
std::vector<Bytes> Notifications(const std::vector<Bytes>& frames, std::size_t value_size) {
  Bytes stream;
  for (const Bytes& frame : frames) stream.insert(stream.end(), frame.begin(), frame.end());
  std::vector<Bytes> values;
  for (std::size_t at = 0; at < stream.size(); at += value_size) {
    values.push_back(Part(stream, at, std::min(stream.size(), at + value_size)));
  }
  return values;
}

// The notification that ends a large frame also starts the next one. Whatever the mix, every
// message comes out whole and in order, even when the reader takes nothing until the end:
// the buffer never needs more than the frame it is filling.
TEST_F(BleStreamBufferTest, LargestMessagesAmongSmallOnesComeOutWhole) {
  struct Mix {
    const char* name;
    std::vector<std::size_t> sizes;
  };
  const Mix mixes[] = {
      {"largest forwarded alone, then small", {4080, 40, 4080, 4080, 17}},
      {"the maximum among small ones", {30, 4095, 33, 4095, 4095, 64}},
      {"one large per ten small", {16, 100, 200, 300, 16, 17, 18, 19, 20, 21, 4080, 16, 4080}},
  };
  for (const Mix& mix : mixes) {
    SCOPED_TRACE(mix.name);
    CBleStreamBuffer stream(log_);
    std::vector<Bytes> messages, frames;
    for (std::size_t i = 0; i < mix.sizes.size(); ++i) {
      messages.push_back(SizedModemMessage(mix.sizes[i], std::uint16_t(i)));
      frames.push_back(ModemFrame(messages.back()));
    }
    for (const Bytes& value : Notifications(frames, 244)) stream.Append(value);
    for (const Bytes& message : messages) {
      Bytes out;
      ASSERT_TRUE(stream.ExtractFrame(out, 0));
      EXPECT_EQ(out, message);
    }
    EXPECT_EQ(stream.Counts().FramesDropped(), 0u);
    EXPECT_EQ(stream.Counts().bytes_skipped, 0u);
  }
}

// One past the largest message (4096 bytes, L = 4090) is a whole frame the relay cannot
// forward: skipped whole and counted, its neighbours come out.
TEST_F(BleStreamBufferTest, MessageOnePastTheLargestIsSkippedWholeAndCounted) {
  const Bytes before = SizedModemMessage(4095, 1), after = SizedModemMessage(50, 3);
  for (const Bytes& value : Notifications(
           {ModemFrame(before), ModemFrame(SizedModemMessage(4096, 2)), ModemFrame(after)}, 244)) {
    stream_.Append(value);
  }
  Bytes out;
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, before);
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(out, after);
  EXPECT_FALSE(stream_.ExtractFrame(out, 0));
  EXPECT_EQ(stream_.Counts().bad_length, 1u);
  EXPECT_EQ(stream_.Counts().messages, 2u);
}

// A damaged frame is dropped and the search starts again at its second byte: the good frames
// that its (damaged) length field would have swallowed still come out, without any wait.
TEST_F(BleStreamBufferTest, BadFramesAreDroppedAndTheGoodOnesBehindThemFound) {
  std::vector<Bytes> good;
  for (int i = 0; i < 6; ++i) good.push_back(SizedModemMessage(40 + i, std::uint16_t(10 + i)));
  Bytes long_length = ModemFrame(SizedModemMessage(30, 1));
  long_length[4] = 0xE8;  // L = 1000: its frame would end far behind the good frames
  long_length[5] = 0x03;
  Bytes bad_check = ModemFrame(SizedModemMessage(30, 2));
  bad_check[20] ^= 0x01;
  std::vector<Bytes> frames = {long_length};
  for (int i = 0; i < 3; ++i) frames.push_back(ModemFrame(good[i]));
  frames.push_back(bad_check);
  for (int i = 3; i < 6; ++i) frames.push_back(ModemFrame(good[i]));
  frames.push_back(Bytes(1000, 0x11));  // more of the line, so the long frame completes
  for (const Bytes& value : Notifications(frames, 244)) stream_.Append(value);
  for (const Bytes& message : good) {
    Bytes out;
    ASSERT_TRUE(stream_.ExtractFrame(out, 0));
    EXPECT_EQ(out, message);
  }
  const BleStreamCounts counts = stream_.Counts();
  EXPECT_EQ(counts.bad_tail, 1u);  // the long frame ends inside the filler
  EXPECT_EQ(counts.bad_check, 1u);
  EXPECT_EQ(counts.timeouts, 0u);
  EXPECT_EQ(counts.FramesDropped(), 2u);
  // Each dropped frame is told once, with its place after the last good numbered message.
  EXPECT_EQ(LineCount("TAIL error; frame 1 dropped before any sequence number"), 1u);
  EXPECT_EQ(LineCount("cCheck error; frame 1 dropped after sequence number 12"), 1u);
}

// A reader that stops taking messages costs the newest ones, counted, never unbounded memory.
TEST_F(BleStreamBufferTest, ReaderFarBehindLosesTheNewestCounted) {
  const Bytes frame = ModemFrame(SizedModemMessage(4095, 1));
  const std::size_t fit = CBleStreamBuffer::kReadyLimit / 4095;
  for (std::size_t i = 0; i < fit + 3; ++i) stream_.Append(frame);
  EXPECT_EQ(stream_.Counts().messages, fit);
  EXPECT_EQ(stream_.Counts().messages_dropped, 3u);
  Bytes out;
  ASSERT_TRUE(stream_.ExtractFrame(out, 0));
  EXPECT_TRUE(
      HasLine("BLE stream: 3 messages dropped, the reader fell behind; queue of the "
              "device; sequence numbers 1-1 (1), 1-1 (1), 1-1 (1)"));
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
        stream.Append(value);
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

// A long run of random bytes, with sync words and short lengths put in so that frames start
// often: nothing is read out of bounds (the sanitizers watch), started frames are given up at
// once (a frame wait of 0), and whatever comes out is a whole message.
TEST(BleStreamBufferFuzz, RandomBytesGiveNothingButWholeMessages) {
  ServerLog log;
  CBleStreamBuffer stream(log, std::chrono::milliseconds(0));
  std::mt19937 random(49);
  std::size_t messages = 0, planted = 0;
  for (int i = 0; i < 8000; ++i) {
    Bytes value(1 + random() % 244);
    for (auto& b : value) b = std::uint8_t(random());
    if (i % 4 == 0 && value.size() > 8) {
      const std::size_t at = random() % (value.size() - 7);
      const std::uint16_t length = std::uint16_t(random() % 300);
      const std::uint8_t head[] = {
          0x5A, 0xA5, 0xFE, 0xEF, std::uint8_t(length), std::uint8_t(length >> 8)};
      std::copy(std::begin(head), std::end(head), value.begin() + std::ptrdiff_t(at));
    }
    if (i % 97 == 0) {
      value = ModemFrame(SizedModemMessage(16 + random() % 200, 1));
      ++planted;
    }
    stream.Append(value);
    Bytes out;
    while (stream.ExtractFrame(out, 0)) {
      ++messages;
      ASSERT_GE(out.size(), 16u);
      ASSERT_LE(out.size(), kMaxDeviceMessageSize);
      ASSERT_EQ(std::size_t(out[4] | out[5] << 8) + 6, out.size());
    }
  }
  const BleStreamCounts counts = stream.Counts();
  EXPECT_GE(messages, planted);  // no noise before a whole frame hides it
  EXPECT_GT(counts.bad_length + counts.bad_tail, 0u);
  EXPECT_GT(counts.timeouts, 0u);
}

}  // namespace
}  // namespace qn::portmux
