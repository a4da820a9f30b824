/*
 * Checks the text export from stored row to finished line. The fixture stores three rows that
 * differ in class, names and times, and its Export helper passes them on with a small stand-alone
 * set of names, a shared cancel flag and a callback that records progress. The tests then compare
 * whole files, the result's status and row count, the recorded progress calls and the files left
 * in the folder.
 */
#include "tracelens/ui/export/text_export.h"

#include <gtest/gtest.h>

#include "tracelens/capture/core/pc_time.h"
#include "tracelens/ui/export/tests/export_store_fixture.h"

namespace qn {
namespace {

// Only module 2 and level 1 have names; for other ids the functions give an empty string, which
// the export writes as "/".
ListNames Names() {
  ListNames names;
  names.module_name = [](int id) { return id == 2 ? std::string("NAS") : std::string(); };
  names.level_name = [](int id) { return id == 1 ? std::string("INFO") : std::string(); };
  names.module_id = [](const std::string& name) { return name == "NAS" ? 2 : 0; };
  return names;
}

class TextExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row 1: a primitive from module 2 at 1:02:03.004 modem time, PC 2026-12-17 13:05:07.250.
    LogRowInfo row = test::ExportStore::Row(1, 4, "PRIM_REQ");
    row.SqeNum = 77;
    // 1 h (3,600,000 ms) + 2 min (120,000) + 3 s (3,000) + 4 ms.
    row.TimeInfo = 3723004;
    row.SrcId = 2;
    // Module 9 has no name, so the Destination of this row comes out as "/".
    row.DstId = 9;
    row.LogLev = 1;
    row.PCDate = PackPcDate(2026, 12, 17);
    row.PCTime = PackPcTime(13, 5, 7, 250);
    store.Add(row);
    // Row 2: a string log of module NAS (the list indents it; the export does not); class 6
    // has no type name.
    row = test::ExportStore::Row(2, 1, "attach");
    row.SrcId = 2;
    store.Add(row);
    store.Add(test::ExportStore::Row(3, 6, "command"));
  }

  ExportResult Export(const ListTable& table, std::int64_t start, std::int64_t stop,
                      TextFields fields, const std::string& name = "out.txt") {
    TextExportSetting setting{start, stop, fields, store.Path(name)};
    return ExportText(store.db, table, setting, Names(), cancel, progress);
  }

  static TextFields All() {
    TextFields fields;
    fields.fill(true);
    return fields;
  }

  test::ExportStore store;
  ExportCancel cancel{false};
  std::vector<std::pair<std::int64_t, std::int64_t>> progress_calls;
  // The callback holds a pointer to this fixture and appends to progress_calls, so the calls of
  // several exports in one test add up in order.
  ExportProgress progress = [this](std::int64_t done, std::int64_t total) {
    progress_calls.emplace_back(done, total);
  };
};

TEST_F(TextExportTest, LinesHoldTheTickedFieldsEachFollowedByASpace) {
  const ExportResult result = Export(ListTable::Main(), 1, 3, All());
  ASSERT_EQ(result.status, ExportStatus::kDone);
  EXPECT_EQ(result.rows, 3);
  EXPECT_EQ(testing::ReadFile(store.Path("out.txt")),
            "1 Primitive 77 01:02:03:004 2026-12-17 13:05:07.250 NAS / INFO PRIM_REQ \n"
            "2 StringLog 0 00:00:00:000 0000-00-00 00:00:00.000 NAS / / attach \n"
            "3 / 0 00:00:00:000 0000-00-00 00:00:00.000 / / / command \n");
  // Three rows fit in one chunk, so progress is reported once, with done equal to the total.
  EXPECT_EQ(progress_calls, (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 3}}));
}

TEST_F(TextExportTest, FieldsLeftOutAndNoBoxTicked) {
  TextFields fields{};
  // The indices follow kTextExportFields, so a change of the field order there must be carried
  // over here.
  fields[0] = true;  // Index
  fields[8] = true;  // Content
  ASSERT_EQ(Export(ListTable::Main(), 2, 3, fields).status, ExportStatus::kDone);
  EXPECT_EQ(testing::ReadFile(store.Path("out.txt")), "2 attach \n3 command \n");
  ASSERT_EQ(Export(ListTable::Main(), 1, 3, TextFields{}, "empty.txt").status, ExportStatus::kDone);
  // With no field ticked a row still ends its line: three rows give three bare newlines.
  EXPECT_EQ(testing::ReadFile(store.Path("empty.txt")), "\n\n\n");
}

TEST_F(TextExportTest, FilterTableWritesItsIdAsTheIndex) {
  store.db.ExecDML(
      "create table FilterTable7(Id INTEGER PRIMARY KEY AUTOINCREMENT, IndexId INTEGER, "
      "TRaceId INTEGER, ClassId INTEGER, SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, "
      "SrcId INTEGER, DstId INTEGER, PCDate INTEGER, PCTime INTEGER, Content varchar(256));"
      "insert into FilterTable7(IndexId, TRaceId, Content) values(3, 6, 'command');"
      "insert into FilterTable7(IndexId, TRaceId, Content) values(1, 4, 'PRIM_REQ');");
  TextFields fields{};
  fields[0] = true;
  fields[8] = true;
  ASSERT_EQ(Export(ListTable::ById("FilterTable7"), 1, 2, fields).status, ExportStatus::kDone);
  // The order and the index come from Id, not from IndexId: main row 3 was inserted first, so it
  // is written first and as 1.
  EXPECT_EQ(testing::ReadFile(store.Path("out.txt")), "1 command \n2 PRIM_REQ \n");
}

TEST_F(TextExportTest, EmptyRangeWritesNoFileAndCancelLeavesNone) {
  EXPECT_EQ(Export(ListTable::Main(), 10, 20, All()).status, ExportStatus::kEmpty);
  // The flag belongs to the fixture and is not reset by Export, so it is raised only after the
  // empty range has been checked.
  cancel = true;
  EXPECT_EQ(Export(ListTable::Main(), 1, 3, All()).status, ExportStatus::kCancelled);
  EXPECT_EQ(test::FilesIn(store.dir.Path()), (std::vector<std::string>{"export.qnl"}));
}

TEST_F(TextExportTest, FileThatCannotBeCreated) {
  EXPECT_EQ(Export(ListTable::Main(), 1, 3, All(), "no/such/folder.txt").status,
            ExportStatus::kOpenFailed);
}

TEST_F(TextExportTest, ChunksCoverEveryRowOnce) {
  store.db.BeginTransaction();
  // Starts at 4 because SetUp already stored 1 to 3, which makes the keys run without a gap. Two
  // rows more than one chunk force a second chunk.
  for (int i = 4; i <= kExportChunkRows + 2; ++i) store.Add(test::ExportStore::Row(i, 1, "r"));
  store.db.CommitTransaction();
  TextFields fields{};
  fields[0] = true;
  const ExportResult result = Export(ListTable::Main(), 1, kExportChunkRows + 2, fields);
  ASSERT_EQ(result.rows, kExportChunkRows + 2);
  const std::string text = testing::ReadFile(store.Path("out.txt"));
  // One newline per row: a row lost or written twice where the chunks meet would change the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kExportChunkRows + 2);
  EXPECT_NE(text.find("\n50001 \n50002 \n50003 \n"), std::string::npos);
  ASSERT_EQ(progress_calls.size(), 2u);
  // The last call must report the full total, not just the size of the last chunk.
  EXPECT_EQ(progress_calls.back(), std::make_pair(kExportChunkRows + 2, kExportChunkRows + 2));
}

}  // namespace
}  // namespace qn
