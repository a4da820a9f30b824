/*
 * Runs the raw export on a small store and compares the written file byte for byte. GoogleTest
 * builds a new fixture for each test, so SetUp adds the same four rows every time. Each test then
 * goes through the Export helper, which starts with an unset cancel flag, and reads the file back
 * or looks at what the folder holds.
 */
#include "tracelens/ui/export/raw_export.h"

#include <gtest/gtest.h>

#include "tracelens/ui/export/tests/export_store_fixture.h"

namespace qn {
namespace {

class RawExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.Add(test::ExportStore::Row(1, 4), {0x0A, 0xBC});
    store.Add(test::ExportStore::Row(2, 1));  // no payload
    store.Add(test::ExportStore::Row(3, 9), {0xFF, 0x00, 0x7F});
    // A payload far above what a modem sends, as a foreign store may hold.
    store.Add(test::ExportStore::Row(4, 9), std::vector<std::uint8_t>(20000, 0xA5));
  }

  ExportResult Export(const ListTable& table, std::int64_t start, std::int64_t end,
                      const std::string& name = "raw.txt") {
    ExportCancel cancel{false};
    return ExportRawData(store.db, table, start, end, store.Path(name), cancel, {});
  }

  test::ExportStore store;
};

TEST_F(RawExportTest, OneLowerCaseHexLinePerRow) {
  ASSERT_EQ(Export(ListTable::Main(), 1, 3).status, ExportStatus::kDone);
  // Row 2 has no payload but still gets its line, hence the two newlines in a row. Byte 0x0A keeps
  // its leading zero.
  EXPECT_EQ(testing::ReadFile(store.Path("raw.txt")), "0abc\n\nff007f\n");
}

TEST_F(RawExportTest, SingleRowAndLargePayload) {
  ASSERT_EQ(Export(ListTable::Main(), 4, 4).status, ExportStatus::kDone);
  std::string want;
  for (int i = 0; i < 20000; ++i) want += "a5";
  EXPECT_EQ(testing::ReadFile(store.Path("raw.txt")), want + "\n");
}

TEST_F(RawExportTest, FilterTableRowsTakeTheirPayloadFromTheMainTable) {
  store.db.ExecDML(
      "create table FilterTable3(Id INTEGER PRIMARY KEY AUTOINCREMENT, IndexId INTEGER);"
      "insert into FilterTable3(IndexId) values(1);"
      "insert into FilterTable3(IndexId) values(3);"
      "insert into FilterTable3(IndexId) values(4);");
  // The range counts the filter table's Id, not IndexId: Ids 1 and 2 point to main rows 1 and 3,
  // and Id 3 (row 4) stays out.
  ASSERT_EQ(Export(ListTable::ById("FilterTable3"), 1, 2).status, ExportStatus::kDone);
  EXPECT_EQ(testing::ReadFile(store.Path("raw.txt")), "0abc\nff007f\n");
}

TEST_F(RawExportTest, FileThatCannotBeCreated) {
  EXPECT_EQ(Export(ListTable::Main(), 1, 3, "none/raw.txt").status, ExportStatus::kOpenFailed);
  EXPECT_EQ(test::FilesIn(store.dir.Path()), (std::vector<std::string>{"export.qnl"}));
}

}  // namespace
}  // namespace qn
