/*
 * Checks the hex/binary conversion from the inside out: first the two in-memory functions on small
 * tables, then the file conversion with its result codes, progress and cancel, and last the dialog
 * that runs it. The in-memory functions also serve as the reference for the large-file test, so
 * their tables carry the later checks. File tests work in a TempDir, and within a test the steps
 * build on each other: a file written by one conversion is the source, or the must-not-change
 * destination, of the next. The dialog tests read what the user would be told from messages_,
 * filled through Recorder().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>

#include "platform/tests/test_support.h"
#include "tracelens/ui/tools/hex_bin_convert.h"
#include "tracelens/ui/tools/hex_bin_dialog.h"
#include "tracelens/ui/tools/tests/tools_test_support.h"

namespace qn {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexBin, HexTextToBytesTable) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  // Digits pair up in reading order across whatever is skipped between them: in "g1h2 zz" the 1
  // and the 2 are not adjacent, yet they form 0x12.
  const Case cases[] = {
      {"12 ab,CD\n3", {0x12, 0xAB, 0xCD}},  // separators skipped, lone last digit dropped
      {"aBcD", {0xAB, 0xCD}},               // mixed case
      {"0x12", {0x01}},                     // the prefix's 0 is a digit, the lone 2 dropped
      {"f", {}},                            // one odd digit only
      {"", {}},
      {"g1h2 zz\r\n34", {0x12, 0x34}},  // letters past 'f' are not digits
      {"FF-00:7e", {0xFF, 0x00, 0x7E}},
  };
  for (const Case& c : cases) EXPECT_EQ(HexTextToBytes(c.text), c.bytes) << c.text;
}

TEST(HexBin, BytesToHexTextTable) {
  struct Case {
    Bytes bytes;
    const char* text;
  };
  // Four bytes make a line, and a short last line still gets its CR LF: five bytes give 8 digits +
  // 2, then 2 digits + 2, 14 characters. No bytes give no line end either.
  const Case cases[] = {
      {{0x00, 0x01, 0x02, 0x03, 0x04}, "00010203\r\n04\r\n"},
      {{0xAB, 0xCD, 0xEF, 0x10}, "abcdef10\r\n"},
      {{0xFF}, "ff\r\n"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesToHexText(c.bytes), c.text);
}

TEST(HexBin, FileConversionAndItsFailures) {
  qn::testing::TempDir dir;
  auto hex = dir.Path() / "in.txt";
  auto bin = dir.Path() / "out.bin";
  qn::testing::WriteFile(hex, "12 ab, CD\n3");

  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, bin), HexBinResult::kDone);
  EXPECT_EQ(qn::testing::ReadBytes(bin), (Bytes{0x12, 0xAB, 0xCD}));
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kBinToHex, bin, dir.Path() / "back.txt"),
            HexBinResult::kDone);
  // The round trip keeps the bytes, not the text: separators, upper case and the unpaired 3 are
  // gone.
  EXPECT_EQ(qn::testing::ReadFile(dir.Path() / "back.txt"), "12abcd\r\n");

  // The same file, also spelled differently: refused and the source untouched.
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, hex), HexBinResult::kSameFile);
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, dir.Path() / "." / "in.txt"),
            HexBinResult::kSameFile);
  EXPECT_EQ(qn::testing::ReadFile(hex), "12 ab, CD\n3");

  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, dir.Path() / "missing", bin),
            HexBinResult::kNoSource);
  // The parent directory does not exist, and the conversion reports that instead of creating it.
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, dir.Path() / "no" / "out.bin"),
            HexBinResult::kCannotWrite);
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, ""), HexBinResult::kMissingPath);
  // A failed conversion leaves the earlier destination as it was.
  EXPECT_EQ(qn::testing::ReadBytes(bin), (Bytes{0x12, 0xAB, 0xCD}));

  // An empty source is a success, not a failure, so here the three bytes held until now must be
  // replaced by an empty file.
  qn::testing::WriteFile(dir.Path() / "empty", "");
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, dir.Path() / "empty", bin),
            HexBinResult::kDone);
  EXPECT_TRUE(qn::testing::ReadBytes(bin).empty());
}

TEST(HexBin, AFileOfManyBlocksConvertsAsAWholeAndACancelLeavesNoDestination) {
  qn::testing::TempDir dir;
  // Three blocks and a bit; an odd count of digits in the first block, so a pair straddles it.
  std::string text = "a";
  std::mt19937 random(5);
  while (text.size() < 3 * kHexBinBlock + 1001) {
    // 28 is the length of the literal, 22 hex digits and 6 characters to skip; change both
    // together. One character is added per round, so the text ends at exactly 3 * kHexBinBlock +
    // 1001.
    text += "0123456789abcdefABCDEF xyz\r\n"[random() % 28];
  }
  qn::testing::WriteFile(dir.Path() / "in.txt", text);
  // Converted in one piece for comparison: a digit lost or paired wrongly at a block boundary
  // would shift the bytes after it.
  const Bytes whole = HexTextToBytes(text);
  std::atomic<bool> cancel{false};
  std::vector<std::int64_t> read;
  auto note = [&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, static_cast<std::int64_t>(text.size()));
    read.push_back(done);
  };
  ASSERT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, dir.Path() / "in.txt", dir.Path() / "out.bin",
                              cancel, note),
            HexBinResult::kDone);
  EXPECT_EQ(qn::testing::ReadBytes(dir.Path() / "out.bin"), whole);
  // Three full blocks and the remaining 1001 characters.
  EXPECT_EQ(read.size(), 4u);  // block by block
  EXPECT_EQ(read.back(), static_cast<std::int64_t>(text.size()));
  ASSERT_EQ(ConvertHexBinFile(HexBinMode::kBinToHex, dir.Path() / "out.bin",
                              dir.Path() / "back.txt", cancel),
            HexBinResult::kDone);
  EXPECT_EQ(qn::testing::ReadFile(dir.Path() / "back.txt"), BytesToHexText(whole));

  // Without this the four earlier reports would be counted too. The cancelled run comes last
  // because its callback leaves the flag set.
  read.clear();
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, dir.Path() / "in.txt", dir.Path() / "cut.bin",
                              cancel,
                              [&](std::int64_t done, std::int64_t) {
                                read.push_back(done);
                                cancel = true;
                              }),
            HexBinResult::kCancelled);
  // The flag set during the first report stops the run before a second one.
  EXPECT_EQ(read.size(), 1u);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    files.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order. The list shows that neither cut.bin nor a temporary
  // file is left behind.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"back.txt", "in.txt", "out.bin"}));
}

using HexBinDialogTest = qn::testing::ToolsUiTest;

TEST_F(HexBinDialogTest, OkConvertsOnAWorkerUnderTheProgressWindow) {
  qn::testing::TempDir dir;
  qn::testing::WriteBytes(dir.Path() / "in.bin", Bytes(3 * kHexBinBlock, 0x5A));
  HexBinDialog dialog(Recorder());
  dialog.SourceEdit()->setText(QString::fromStdString((dir.Path() / "in.bin").string()));
  dialog.DestinationEdit()->setText(QString::fromStdString((dir.Path() / "out.txt").string()));
  dialog.BinToHexButton()->setChecked(true);
  dialog.show();
  // The window's event loop runs while the file converts: the progress window is up.
  QString shown;
  // Queued before accept(), which returns only when the conversion is over; the timer can fire
  // only if accept() runs an event loop meanwhile. Otherwise shown stays empty and the check below
  // fails. The dialog itself is left out so that its own title cannot satisfy the search.
  QTimer::singleShot(0, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->windowTitle() == "HexBin" && window != &dialog) {
        shown = window->windowTitle();
      }
    }
  });
  dialog.accept();
  EXPECT_EQ(shown, "HexBin");
  EXPECT_EQ(messages_, std::vector<std::string>{"转换完成"});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Every 4 bytes become 8 digits and CR LF, 10 characters.
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "out.txt"), 3 * kHexBinBlock / 4 * 10);
}

TEST_F(HexBinDialogTest, OkTellsSuccessOrTheFailure) {
  qn::testing::TempDir dir;
  qn::testing::WriteBytes(dir.Path() / "in.bin", {0x00, 0x01, 0x02, 0x03, 0x04});
  HexBinDialog untouched(Recorder());
  untouched.show();
  untouched.accept();  // nothing chosen
  EXPECT_EQ(messages_, std::vector<std::string>{"Choose a source and a destination file."});
  // Rejected is also the result of a QDialog that was never closed, so this shows that accept()
  // did not finish it as accepted.
  EXPECT_EQ(untouched.result(), QDialog::Rejected);

  messages_.clear();
  HexBinDialog dialog(Recorder());
  dialog.SourceEdit()->setText(QString::fromStdString((dir.Path() / "in.bin").string()));
  dialog.DestinationEdit()->setText(QString::fromStdString((dir.Path() / "out.txt").string()));
  dialog.BinToHexButton()->setChecked(true);
  dialog.accept();
  EXPECT_EQ(messages_, std::vector<std::string>{"转换完成"});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(qn::testing::ReadFile(dir.Path() / "out.txt"), "00010203\r\n04\r\n");
}

}  // namespace
}  // namespace qn
