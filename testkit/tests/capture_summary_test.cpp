// What qn-capture prints and returns at the end of a capture.
#include "testkit/capture_summary.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/tests/test_support.h"
#include "tracelens/capture/archive/qnz_archive.h"
#include "tracelens/capture/core/cpp_sqlite3.h"

namespace qn::testkit {
namespace {

CaptureFigures ThreeFiles() {
  CaptureFigures figures;
  figures.files = {{"/c/qnl20261217100000.qnl", 603164, 4},
                   {"/c/qnl20261217100500.qnl", 603183, 0},
                   {"/c/qnl20261217101000.qnl", 201710, 3}};
  figures.store = "/c/qnl20261217101000.qnl";
  figures.stats.records_received = 1408100;
  return figures;
}

TEST(CaptureSummary, ListsEveryFileOfTheCaptureAndTheTotal) {
  const CaptureSummary summary = SummariseCapture(ThreeFiles());
  EXPECT_EQ(summary.out.substr(0, summary.out.find("records received")),
            "file /c/qnl20261217100000.qnl rows 603164\n"
            "file /c/qnl20261217100500.qnl rows 603183\n"
            "file /c/qnl20261217101000.qnl rows 201710\n"
            "store /c/qnl20261217101000.qnl\n"
            "rows 1408057 in 3 files: 1408050 records, 7 rows of the capture's own (sequence "
            "gaps, restarts, notes)\n");
  EXPECT_NE(summary.out.find("lost 0 records (receive queue full), 0 rows not stored\n"),
            std::string::npos);
  EXPECT_EQ(summary.err, "");
  EXPECT_EQ(summary.exit_status, 0);
}

// Every way a capture can fail is told on standard error and ends with status 1.
TEST(CaptureSummary, EveryLossOrFailureIsToldAndFailsTheRun) {
  struct Case {
    void (*spoil)(CaptureFigures&);
    const char* told;
  };
  const Case cases[] = {
      {[](CaptureFigures& f) { f.link_lost = "closed by the server"; },
       "qn-capture: the capture ended early: link to the trace server lost: closed by the "
       "server\n"},
      {[](CaptureFigures& f) { f.stats.records_lost_queue_full = 700000; },
       "qn-capture: 700000 records lost (receive queue full)\n"},
      {[](CaptureFigures& f) { f.stats.rows_not_stored = 121000; },
       "qn-capture: 121000 rows not stored\n"},
      {[](CaptureFigures& f) { f.stats.records_missing_in_sequence = 479; },
       "qn-capture: 479 records missing on the line (sequence gaps)\n"},
      {[](CaptureFigures& f) { f.stats.server_records_dropped = 4000008; },
       "qn-capture: 4000008 records dropped by the trace server (its queue full)\n"},
      {[](CaptureFigures& f) { f.stats.server_ports_lost = 1; },
       "qn-capture: the trace server lost the modem's port once\n"},
      {[](CaptureFigures& f) { f.stats.server_port_failure = "COM97 open fail"; },
       "qn-capture: the trace server says: COM97 open fail\n"},
      {[](CaptureFigures& f) { f.files.back().rows = -1; },
       "qn-capture: a store file of the capture cannot be read\n"},
      {[](CaptureFigures& f) { f.files.clear(); }, "qn-capture: no records stored\n"},
      {[](CaptureFigures& f) {
         f.files = {{"/c/qnl20261217100000.qnl", 2, 2}};
       },
       "qn-capture: no records stored\n"},
  };
  for (const Case& c : cases) {
    CaptureFigures figures = ThreeFiles();
    c.spoil(figures);
    const CaptureSummary summary = SummariseCapture(figures);
    EXPECT_EQ(summary.err, c.told);
    EXPECT_EQ(summary.exit_status, 1) << c.told;
  }
  CaptureFigures lost = ThreeFiles();
  lost.stats.records_lost_queue_full = 700000;
  lost.stats.rows_not_stored = 3;
  EXPECT_NE(SummariseCapture(lost).out.find("lost 700000 records (receive queue full), 3 rows "
                                            "not stored\n"),
            std::string::npos);
}

// The gaps the drops left at their places are the drops' (GapLedger): the line counts only
// what is left, so the books balance (6,000,000 sent = 1,299,991 stored + 700,000 + 4,000,008
// + 1 spoilt frame).
TEST(CaptureSummary, EachCauseHasItsLineAndTheServersUnknownDropsAreSaidSo) {
  CaptureFigures figures = ThreeFiles();
  figures.stats.records_lost_queue_full = 700000;
  figures.stats.server_records_dropped = 4000008;
  figures.stats.server_frames_dropped = 1;
  const CaptureSummary summary = SummariseCapture(figures);
  EXPECT_EQ(summary.err,
            "qn-capture: 700000 records lost (receive queue full)\n"
            "qn-capture: 4000008 records dropped by the trace server (its queue full)\n"
            "qn-capture: 1 frames from the modem dropped spoilt by the trace server\n");
  EXPECT_NE(summary.out.find("line: 0 records missing (sequence gaps); trace server: 4000008 "
                             "records dropped, 1 spoilt frames dropped, port lost 0 times\n"),
            std::string::npos)
      << summary.out;
  CaptureFigures unknown = ThreeFiles();
  unknown.stats.server_log_readable = false;
  unknown.stats.records_missing_in_sequence = 173;
  unknown.stats.gaps_unmeasured = 2;
  const CaptureSummary told = SummariseCapture(unknown);
  EXPECT_NE(
      told.out.find("line: at least 173 records missing (sequence gaps), 2 steps too large to "
                    "measure; trace server: drops not known (its log is not readable "
                    "here), port lost 0 times\n"),
      std::string::npos)
      << told.out;
  EXPECT_EQ(told.err,
            "qn-capture: at least 173 records missing on the line (sequence gaps, measured modulo "
            "65536)\n"
            "qn-capture: 2 sequence gaps too large to measure (the records missing there are not "
            "known)\n"
            "qn-capture: the trace server's drops are not known here: its log is not readable\n");
  EXPECT_EQ(told.exit_status, 1);
}

// A store of `records` rows of records (the first a malformed one, which the capture writes in
// the class of its own rows, 11 in column TRaceId) and `gaps` rows of sequence gaps, which the
// capture writes of its own.
void MakeStore(const std::string& path, int records, int gaps = 0) {
  CppSQLite3DB db;
  ASSERT_TRUE(db.Open(path, true));
  db.ExecDML(
      "create table Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, Content "
      "varchar(256))");
  db.ExecDML("begin");
  for (int i = 0; i < records; ++i) {
    db.ExecDML(i == 0 ? "insert into Tracelens(TRaceId, Content) values(11, 'malformed record')"
                      : "insert into Tracelens(TRaceId, Content) values(4, 'row')");
  }
  for (int i = 0; i < gaps; ++i) {
    db.ExecDML(
        "insert into Tracelens(TRaceId, Content) values(11, 'cordId 0, lost data 1 items, "
        "sequence number from 5 to 7')");
  }
  db.ExecDML("commit");
}

// With compression on, the rows of a finished file live in its archive: they count, so a
// capture whose rows are all archived is not "no records stored". The rows the capture wrote
// of its own (sequence gaps) are told apart from the records.
TEST(CaptureSummary, RowsOfTheCapturesArchivesCount) {
  const testing::TempDir capture;
  const std::string finished = capture.Dir() + "qnl20261217100000.qnl";
  const std::string current = capture.Dir() + "qnl20261217100100.qnl";
  MakeStore(finished, 400, 12);
  MakeStore(current, 0, 1);
  const StoreArchive archive = PackStoreArchive(finished, capture.Path(), std::time(nullptr));
  ASSERT_TRUE(archive);
  std::filesystem::remove_all(archive.folder);

  CaptureFigures figures;
  figures.store = current;
  figures.files = CaptureFiles(capture.Dir(), current, capture.Dir() + "rows");
  const CaptureSummary summary = SummariseCapture(figures);
  EXPECT_NE(summary.out.find("file " + archive.archive.string() + " rows 412\n"), std::string::npos)
      << summary.out;
  EXPECT_NE(summary.out.find("rows 413 in 2 files: 400 records, 13 rows of the capture's own "
                             "(sequence gaps, restarts, notes)\n"),
            std::string::npos)
      << summary.out;
  EXPECT_EQ(summary.err, "");
  EXPECT_EQ(summary.exit_status, 0);
  EXPECT_FALSE(std::filesystem::exists(capture.Dir() + "rows"));  // the copy is gone
}

}  // namespace
}  // namespace qn::testkit
