#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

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
  EXPECT_EQ(qn::testing::ReadFile(dir.Path() / "back.txt"), "12abcd\r\n");

  // The same file, also spelled differently: refused and the source untouched.
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, hex), HexBinResult::kSameFile);
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, dir.Path() / "." / "in.txt"),
            HexBinResult::kSameFile);
  EXPECT_EQ(qn::testing::ReadFile(hex), "12 ab, CD\n3");

  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, dir.Path() / "missing", bin),
            HexBinResult::kNoSource);
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, dir.Path() / "no" / "out.bin"),
            HexBinResult::kCannotWrite);
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, hex, ""), HexBinResult::kMissingPath);
  // A failed conversion leaves the earlier destination as it was.
  EXPECT_EQ(qn::testing::ReadBytes(bin), (Bytes{0x12, 0xAB, 0xCD}));

  qn::testing::WriteFile(dir.Path() / "empty", "");
  EXPECT_EQ(ConvertHexBinFile(HexBinMode::kHexToBin, dir.Path() / "empty", bin),
            HexBinResult::kDone);
  EXPECT_TRUE(qn::testing::ReadBytes(bin).empty());
}

using HexBinDialogTest = qn::testing::ToolsUiTest;

TEST_F(HexBinDialogTest, OkTellsSuccessOrTheFailure) {
  qn::testing::TempDir dir;
  qn::testing::WriteBytes(dir.Path() / "in.bin", {0x00, 0x01, 0x02, 0x03, 0x04});
  HexBinDialog untouched(Recorder());
  untouched.show();
  untouched.accept();  // nothing chosen
  EXPECT_EQ(messages_, std::vector<std::string>{"Choose a source and a destination file."});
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
