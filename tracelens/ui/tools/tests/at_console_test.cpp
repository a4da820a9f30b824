#include "tracelens/ui/tools/at_console.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <random>

#include "platform/byte_writer.h"
#include "tracelens/ui/tools/at_command.h"
#include "tracelens/ui/tools/tests/tools_test_support.h"

namespace qn {
namespace {

// The 32-byte command head for a payload of `payload` bytes and a TraceWord, by hand from the
// record layout: IndexId 0, Length = payload + 16, PC time 0, SyncWord 0, device Length =
// payload + 10, SqeNum 0, TraceWord, TimeInfo 0.
Bytes Head(std::uint16_t payload, std::uint32_t trace_word) {
  Bytes head(32, 0);
  head[4] = static_cast<std::uint8_t>(payload + 16);
  head[5] = static_cast<std::uint8_t>((payload + 16) >> 8);
  head[20] = static_cast<std::uint8_t>(payload + 10);
  head[21] = static_cast<std::uint8_t>((payload + 10) >> 8);
  for (int i = 0; i < 4; ++i) head[24 + i] = static_cast<std::uint8_t>(trace_word >> (8 * i));
  return head;
}

Bytes Concat(Bytes a, const Bytes& b) {
  PutBytes(a, b);
  return a;
}

TEST(AtCommand, FramesByteForByte) {
  // "AT" for the modem: TraceWord 6 | 101 << 4 = 0x656; TextLen 4, AtFlags 0, A T CR LF.
  EXPECT_EQ(BuildAtFrame("AT", false),
            Concat(Head(8, 0x656), {0x04, 0x00, 0x00, 0x00, 0x41, 0x54, 0x0D, 0x0A}));
  // For BLE: TraceWord 6 | 150 << 4 = 0x966; TextLen 2, AtFlags 1, no line end.
  EXPECT_EQ(BuildAtFrame("AT", true), Concat(Head(6, 0x966), {0x02, 0x00, 0x01, 0x00, 0x41, 0x54}));

  // 512 characters: TextLen 514 = 0x0202; the frame is 32 + 4 + 514 bytes.
  std::string longest(512, 'A');
  Bytes text(longest.begin(), longest.end());
  text.push_back(0x0D);
  text.push_back(0x0A);
  EXPECT_EQ(BuildAtFrame(longest, false),
            Concat(Head(518, 0x656), Concat({0x02, 0x02, 0x00, 0x00}, text)));
  // 512 three-byte characters for BLE: the frame is sized from the 1536 bytes, not from 512.
  std::string euros;
  for (int i = 0; i < 512; ++i) euros += "\xE2\x82\xAC";
  auto wide = BuildAtFrame(euros, true);
  ASSERT_TRUE(wide);
  ASSERT_EQ(wide->size(), 32u + 4 + 1536);
  EXPECT_EQ((*wide)[32], 0x00);  // TextLen 1536 = 0x0600
  EXPECT_EQ((*wide)[33], 0x06);
  EXPECT_EQ(wide->back(), 0xAC);
}

TEST(AtCommand, InputIsTrimmedThenLimitedTo512Characters) {
  struct Case {
    std::string input;
    AtInputCheck check;
    std::string text;
  };
  const Case cases[] = {
      {"  AT+CSQ \t", AtInputCheck::kSend, "AT+CSQ"},
      {" \r\n ", AtInputCheck::kEmpty, ""},
      {"", AtInputCheck::kEmpty, ""},
      {std::string(512, 'A'), AtInputCheck::kSend, std::string(512, 'A')},
      {std::string(513, 'A'), AtInputCheck::kTooLong, ""},
      {"  " + std::string(512, 'A') + "  ", AtInputCheck::kSend, std::string(512, 'A')},
  };
  for (const Case& c : cases) {
    AtInput result = CheckAtInput(c.input);
    EXPECT_EQ(result.check, c.check) << c.input.size();
    EXPECT_EQ(result.text, c.text);
  }
  std::string euros;
  for (int i = 0; i < 512; ++i) euros += "\xE2\x82\xAC";
  EXPECT_EQ(CheckAtInput(euros).check, AtInputCheck::kSend);  // characters, not bytes
  EXPECT_EQ(CheckAtInput(euros + "\xE2\x82\xAC").check, AtInputCheck::kTooLong);
}

Bytes AtRecord(std::string_view text, std::optional<std::uint16_t> length = std::nullopt) {
  Bytes record(32, 0);
  std::uint16_t n = length.value_or(static_cast<std::uint16_t>(text.size()));
  PutU16(record, n);
  PutU16(record, 0);
  PutText(record, text);
  return record;
}

TEST(AtCommand, ReceivedTextAndLogLines) {
  EXPECT_EQ(ReceivedAtText(AtRecord("\r\nOK\r\n")), "OK\r\n");
  EXPECT_EQ(ReceivedAtText(AtRecord("\n\r +CSQ: 20 ")), "+CSQ: 20 ");  // trailing blanks stay
  EXPECT_EQ(ReceivedAtText(AtRecord("OKAY", 2)), "OK");                // TextLen counts
  EXPECT_EQ(ReceivedAtText(AtRecord("OK", 500)), "OK");                // cut at the record end
  EXPECT_EQ(ReceivedAtText(Bytes(35, 0)), "");                         // no payload head

  std::tm t{};
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(AtLogLine(true, t, "AT"), "<----  09:05:07 AT\r\n");
  EXPECT_EQ(AtLogLine(false, t, "OK\r\n"), "---->  09:05:07 OK\r\n\r\n");

  AtConsoleLog log;
  for (std::size_t i = 0; i < kMaxAtLogEntries + 1; ++i) log.Append(std::to_string(i) + "\n");
  std::string text = log.Text();
  EXPECT_EQ(text.substr(0, 2), "1\n");  // the oldest entry went
  EXPECT_EQ(text.substr(text.size() - 6), "10000\n");
}

class FakeTarget : public UeCommandTarget {
 public:
  bool SendDiagItem(std::span<const std::uint8_t> record) override {
    sent.emplace_back(record.begin(), record.end());
    return working;
  }
  bool working = true;
  std::vector<Bytes> sent;
};

using AtConsoleTest = qn::testing::ToolsUiTest;

// Random AT records (200,000, fixed seed), under the sanitizers: the text never comes from
// outside the record's TextLen bytes after the 4-byte head at offset 32, and only a run of
// CRs, then LFs, then blanks is taken from its start.
TEST(AtCommand, RandomRecordsGiveATailOfTheirTextOnly) {
  std::mt19937 random(163);
  const std::string line_start_bytes = "\r\n \t\v\fAT+OK";
  for (int round = 0; round < 200000; ++round) {
    std::vector<std::uint8_t> record(random() % 120);
    for (auto& byte : record) {
      byte = random() % 2
                 ? static_cast<std::uint8_t>(random())
                 : static_cast<std::uint8_t>(line_start_bytes[random() % line_start_bytes.size()]);
    }
    if (record.size() >= 34 && random() % 2) {  // a TextLen near the bytes there are
      const std::size_t near = record.size() - 36 + random() % 5;
      record[32] = static_cast<std::uint8_t>(near);
      record[33] = static_cast<std::uint8_t>(near >> 8);
    }
    const std::string text = ReceivedAtText(record);
    if (record.size() < 36) {
      ASSERT_TRUE(text.empty()) << round;
      continue;
    }
    const std::size_t text_len = record[32] | record[33] << 8;
    const std::string raw(record.begin() + 36,
                          record.begin() + 36 + std::min(text_len, record.size() - 36));
    ASSERT_LE(text.size(), raw.size()) << round;
    ASSERT_EQ(raw.substr(raw.size() - text.size()), text) << round;
    const std::string cut = raw.substr(0, raw.size() - text.size());
    const std::size_t crs = cut.find_first_not_of('\r');
    const std::size_t lfs =
        cut.find_first_not_of('\n', crs == std::string::npos ? cut.size() : crs);
    ASSERT_EQ(cut.find_first_not_of(" \t\r\n\v\f", lfs == std::string::npos ? cut.size() : lfs),
              std::string::npos)
        << round;
  }
}

TEST_F(AtConsoleTest, SendsLogsAndSaysNotConnected) {
  AtConsoleDialog console(Recorder());
  console.show();
  console.Input()->setText("  AT  ");
  console.Send();  // no link
  EXPECT_EQ(messages_, std::vector<std::string>{"not connected"});
  EXPECT_TRUE(console.LogText().isEmpty());

  FakeTarget target;
  console.SetTarget(&target);
  console.BleBox()->setChecked(true);
  console.Send();
  ASSERT_EQ(target.sent.size(), 1u);
  EXPECT_EQ(target.sent[0], BuildAtFrame("AT", true));
  EXPECT_TRUE(console.LogText().startsWith("<----  "));
  EXPECT_TRUE(console.LogText().endsWith(" AT\r\n"));

  target.working = false;  // the link went away
  console.Send();
  EXPECT_EQ(messages_.back(), "not connected");
  EXPECT_EQ(console.LogText().count("<----"), 1);

  console.Input()->setText(QString(513, 'A'));
  console.Send();
  EXPECT_EQ(messages_.back(), "send at length more than 512");
  EXPECT_EQ(console.Input()->text().size(), 513);  // the input stays

  console.OnTraceRecord(0x967, AtRecord("\r\nOK\r\n"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(console.LogText().endsWith(" OK\r\n\r\n"));
  console.hide();
  console.OnTraceRecord(0x967, AtRecord("ERROR"));  // hidden: never logged
  console.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(console.LogText().contains("ERROR"));
  console.CleanLog();
  EXPECT_TRUE(console.LogText().isEmpty());
}

}  // namespace
}  // namespace qn
