// Exports of a store whose file is damaged part way: each fails as a read failure with SQLite's
// reason, and no file (nor a temporary one) is left in the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tracelens/capture/core/tests/damaged_file.h"
#include "tracelens/ui/export/pcap_export.h"
#include "tracelens/ui/export/raw_export.h"
#include "tracelens/ui/export/tests/export_store_fixture.h"
#include "tracelens/ui/export/text_export.h"

namespace qn {
namespace {

// At 28 payload bytes a row this makes 84,000 bytes, more than the largest SQLite page (65,536),
// so the table spans several pages.
constexpr int kRows = 3000;

TEST(ExportReadFailure, ADamagedStoreFailsEveryExportAndLeavesNoFile) {
  test::ExportStore store;
  store.db.BeginTransaction();
  for (int i = 1; i <= kRows; ++i) {
    LogRowInfo row = test::ExportStore::Row(i, 7, "UE_RPT_IP_PACKET");
    row.TraceId = static_cast<int>(kIpPacketReportId);
    // An IPv4 header reported upwards.
    store.Add(row, {0x05, 0, 0,    0,    1, 0, 20,  0, 0x45, 0, 0,   20, 0, 1,
                    0,    0, 0x40, 0x11, 0, 0, 192, 0, 2,    1, 192, 0,  2, 2});
  }
  store.db.CommitTransaction();
  const std::string path = store.Path("export.qnl");
  // The damage is done to the file behind SQLite's back, so the connection is closed first; one
  // left open could go on serving pages from its cache.
  store.db.Close();
  testing::DamageMiddlePage(path);
  // Opening must still succeed, so that the failure comes from reading rows and not from a store
  // that never opened.
  ASSERT_TRUE(store.db.Open(path, true));

  ExportCancel cancel{false};
  struct Case {
    const char* name;
    std::function<ExportResult(const std::string&)> run;
  };
  // The text export takes its output path from this setting, so its case ignores the path
  // argument; the file name here and in the table must stay the same.
  const TextExportSetting text{1, kRows, {}, store.Path("out.txt")};
  const Case cases[] = {
      {"out.txt",
       [&](const std::string&) {
         return ExportText(store.db, ListTable::Main(), text, {}, cancel, {});
       }},
      {"raw.txt",
       [&](const std::string& out) {
         return ExportRawData(store.db, ListTable::Main(), 1, kRows, out, cancel, {});
       }},
      {"ip.pcap",
       [&](const std::string& out) {
         return ExportPcap(store.db, PcapSource::kIpReport, out, cancel, {});
       }},
  };
  for (const Case& c : cases) {
    const ExportResult result = c.run(store.Path(c.name));
    EXPECT_EQ(result.status, ExportStatus::kReadFailed) << c.name;
    // This is SQLite's own text for SQLITE_CORRUPT.
    EXPECT_EQ(result.detail, "database disk image is malformed") << c.name;
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(store.dir.Path())) {
    left.push_back(entry.path().filename().string());
  }
  // The folder is listed once after all three exports, so a leftover of any of them shows here by
  // name.
  EXPECT_EQ(left, std::vector<std::string>{"export.qnl"});
}

}  // namespace
}  // namespace qn
