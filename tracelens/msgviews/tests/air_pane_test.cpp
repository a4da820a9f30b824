// The "Air Message" pane: records handed in on another thread become named rows with the PC
// times their headers carry; short, long and truncated records are dropped; clicks locate; a
// new store empties it; a replayed store shows its air rows with their PC times.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/pc_time.h"
#include "tracelens/capture/link/store_replay.h"
#include "tracelens/msgviews/air_dlg.h"
#include "tracelens/ui/details/tests/view_test_app.h"

namespace qn {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

void PutLe(Bytes& out, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

const PcStamp kMorning{PackPcDate(2026, 12, 17), PackPcTime(9, 5, 7, 42)};
const PcStamp kAfternoon{PackPcDate(2026, 1, 2), PackPcTime(15, 30, 0, 999)};

// A DiagItem laid out by hand: IndexId 0, Length 4, PCDate 8, PCTime 12, device message from
// 16 (sync 16, length 20, SqeNum 22, TraceWord 24, TimeInfo 28), AirMsgPayload from 32: kind
// 32, usLen 34, ucPdu 36, usMsgLen 38, message from 40.
Bytes AirRecord(std::int64_t index_id, std::uint8_t kind, std::uint8_t pdu, const Bytes& msg,
                int msg_len_field = -1, PcStamp stamp = {}) {
  Bytes r(40 + msg.size(), 0);
  PutLe(r, 0, index_id, 4);
  PutLe(r, 4, r.size() - 16, 4);
  PutLe(r, 8, stamp.PCDate, 4);
  PutLe(r, 12, stamp.PCTime, 4);
  PutLe(r, 20, r.size() - 16 - 6, 2);
  PutLe(r, 24, kind == 1 ? 0x500015 : 0x500005, 4);
  r[32] = kind;
  PutLe(r, 34, 4 + msg.size(), 2);
  r[36] = pdu;
  PutLe(r, 38, msg_len_field < 0 ? msg.size() : msg_len_field, 2);
  std::copy(msg.begin(), msg.end(), r.begin() + 40);
  return r;
}

// Names that show what the pane handed over: the PDU, the message length and first byte.
class FakeNames final : public AirNameSource {
 public:
  std::string GetRRCMsgType(unsigned short pdu, const unsigned char* msg, int len) override {
    if (delay.count()) std::this_thread::sleep_for(delay);
    return "rrc" + std::to_string(pdu) + " len" + std::to_string(len) +
           (len > 0 ? " first" + std::to_string(msg[0]) : "");
  }
  std::string GetPDUDir(unsigned short pdu) override { return "dir" + std::to_string(pdu); }
  std::string GetPDUStr(unsigned short pdu) override { return "pdu" + std::to_string(pdu); }
  std::string GetStructName(unsigned short pdu) override { return "ST_" + std::to_string(pdu); }
  unsigned char NasDecode(const unsigned char* msg, int len, int* msg_index,
                          unsigned char) override {
    if (len < 2 || msg[1] == 0xEE) return 3;  // an unknown type: the codec's code 3
    *msg_index = msg[1] - 0x41;
    return 0;
  }
  std::string NasMsgName(int msg_index, int dir) override {
    return "nas" + std::to_string(msg_index) + "/" + std::to_string(dir);
  }
  std::string NasMsgStName(int msg_index, int) override {
    return "ST_LTE_" + std::to_string(msg_index);
  }
  std::string NasDirName(unsigned short dir) override { return dir == 0 ? "UL" : "DL"; }
  std::string NasPduKindName(unsigned short dir) override {
    return dir == 0 ? "NAS_UL_AIR_MSG" : "NAS_DL_AIR_MSG";
  }
  std::chrono::milliseconds delay{0};
};

class AirPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    auto names = std::make_unique<FakeNames>();
    names_ = names.get();
    pane_ = std::make_unique<CAirDlg>(nullptr, std::move(names));
    pane_->Timer().stop();  // the tests tick it themselves
    pane_->resize(900, 300);
    pane_->show();
  }

  // Hands the records over on a thread of their own, as the trace work's control thread does.
  void FeedFromThread(const std::vector<Bytes>& records) {
    std::thread control([&] {
      for (const Bytes& r : records) pane_->OnTraceRecord(0x500005, r);
    });
    control.join();
  }
  bool WaitRows(std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (pane_->Queue().RowCount() < n) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  QString Cell(int row, int column) const {
    return pane_->Table()->model()->index(row, column).data().toString();
  }
  int Rows() const { return pane_->Table()->model()->rowCount(); }

  FakeNames* names_ = nullptr;
  std::unique_ptr<CAirDlg> pane_;
};

TEST_F(AirPaneTest, RecordsFromAnotherThreadBecomeNamedRowsWithPcTimes) {
  FeedFromThread({
      AirRecord(5, 0, 3, {0x20, 0x10, 0x08}, -1, kMorning),
      AirRecord(6, 1, 1, {0x07, 0x42}, -1, kAfternoon),   // NAS, downlink, index 1
      AirRecord(7, 1, 0, {0x07, 0xEE}),                   // NAS the codec does not know; no stamp
      AirRecord(8, 0, 4, {0x31, 0x32}, /*msg_len=*/200),  // message cut at the record's end
      AirRecord(0, 0, 4, {0x31}, -1, kMorning),           // no row: no PC time
  });
  ASSERT_TRUE(WaitRows(5));
  EXPECT_EQ(Rows(), 0);  // nothing shows before the timer publishes
  pane_->OnTimer();
  ASSERT_EQ(Rows(), 5);
  const std::vector<std::vector<QString>> expected = {
      {"1", "rrc3 len3 first32", "2026-12-17 09:05:07.042", "dir3", "pdu3", "ST_3"},
      {"2", "nas1/1", "2026-01-02 15:30:00.999", "DL", "NAS_DL_AIR_MSG", "ST_LTE_1"},
      {"3", "unknown nas message 3", "", "UL", "NAS_UL_AIR_MSG", ""},
      {"4", "rrc4 len2 first49", "", "dir4", "pdu4", "ST_4"},
      {"5", "rrc4 len1 first49", "", "dir4", "pdu4", "ST_4"},
  };
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 6; ++column) {
      EXPECT_EQ(Cell(row, column), expected[row][column]) << row << "," << column;
    }
  }
  const auto header = [&](int c) {
    return pane_->Table()->model()->headerData(c, Qt::Horizontal).toString();
  };
  EXPECT_EQ(header(0), "No.");
  EXPECT_EQ(header(5), "Struct Name");
}

TEST_F(AirPaneTest, RecordsOutsideTheirSizeBoundsAreDropped) {
  struct Case {
    const char* name;
    std::uint64_t length_field;  // DiagItem Length; the record is Length + 16 bytes
    std::size_t bytes;           // bytes handed over
    bool kept;
  };
  const Case cases[] = {
      {"39 bytes: no message fields", 23, 39, false},
      {"40 bytes: the smallest", 24, 40, true},
      {"4095 bytes: the largest", 4079, 4095, true},
      {"4096 bytes", 4080, 4096, false},
      {"Length + 16 wraps in 32 bits", 0xFFFFFFF8u, 64, false},
      {"fewer bytes than Length says", 100, 80, false},
      {"fewer than 8 bytes", 0, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record(c.bytes, 0);
    if (c.bytes >= 8) PutLe(record, 4, c.length_field, 4);
    EXPECT_EQ(AirRecordSize(record) != 0, c.kept);
  }
  FeedFromThread({Bytes(39, 0), AirRecord(1, 0, 1, {}), AirRecord(2, 0, 1, Bytes(4056, 1))});
  ASSERT_TRUE(WaitRows(1));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pane_->Queue().RowCount(), 1u);
  EXPECT_EQ(pane_->Queue().IndexIdAt(0), 1);
  EXPECT_EQ(pane_->Queue().IndexIdAt(1), -1);
}

TEST_F(AirPaneTest, AClickLocatesItsRowOnceAndLocateRequestsMarkRows) {
  FeedFromThread({AirRecord(10, 0, 1, {1}), AirRecord(20, 0, 1, {2}), AirRecord(30, 0, 1, {3})});
  ASSERT_TRUE(WaitRows(3));
  pane_->OnTimer();
  QSignalSpy locate(pane_.get(), &CAirDlg::LocateRequested);
  QTableView* table = pane_->Table();
  const QRect second = table->visualRect(table->model()->index(1, 1));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(locate.size(), 1);
  EXPECT_EQ(locate[0][0].toInt(), 20);
  QTest::keyClick(table, Qt::Key_Down);  // the keyboard selects the next row: one more
  ASSERT_EQ(locate.size(), 2);
  EXPECT_EQ(locate[1][0].toInt(), 30);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());  // back to it
  ASSERT_EQ(locate.size(), 3);
  EXPECT_EQ(locate[2][0].toInt(), 20);
  // Below the last row: nothing to locate.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    QPoint(5, table->viewport()->height() - 3));
  EXPECT_EQ(locate.size(), 3);

  struct Case {
    int index_id;
    int row;
  };
  for (const Case& c : {Case{15, 1}, Case{20, 1}, Case{99, 2}, Case{1, 0}}) {
    pane_->LocateRow(c.index_id);
    EXPECT_EQ(pane_->LocatedRow(), c.row) << c.index_id;
    for (int row = 0; row < 3; ++row) {
      const QVariant icon = table->model()->index(row, 0).data(Qt::DecorationRole);
      EXPECT_EQ(icon.isValid(), row == c.row) << c.index_id << " row " << row;
    }
  }
  EXPECT_EQ(locate.size(), 3);  // marking rows sends no locate back
}

// A store's keys past 31 bits: the row shows its PC time, a click locates its own key and a
// locate of that key marks that row.
TEST_F(AirPaneTest, KeysPastThirtyOneBitsLocateTheirOwnRow) {
  constexpr std::int64_t kKey = 2147483648;
  FeedFromThread({AirRecord(10, 0, 1, {1}), AirRecord(20, 0, 1, {2}),
                  AirRecord(kKey, 0, 1, {3}, -1, kMorning), AirRecord(kKey + 1, 0, 1, {4})});
  ASSERT_TRUE(WaitRows(4));
  pane_->OnTimer();
  EXPECT_EQ(Cell(2, 2), "2026-12-17 09:05:07.042");
  QSignalSpy locate(pane_.get(), &CAirDlg::LocateRequested);
  QTableView* table = pane_->Table();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualRect(table->model()->index(2, 1)).center());
  ASSERT_EQ(locate.size(), 1);
  EXPECT_EQ(locate[0][0].toLongLong(), kKey);
  pane_->LocateRow(kKey);
  EXPECT_EQ(pane_->LocatedRow(), 2);
  EXPECT_TRUE(table->model()->index(2, 0).data(Qt::DecorationRole).isValid());
  EXPECT_EQ(Cell(2, 1), "rrc1 len1 first3");
}

TEST_F(AirPaneTest, ANewStoreEmptiesThePaneAndNumberingRestarts) {
  FeedFromThread({AirRecord(1, 0, 1, {1}), AirRecord(2, 0, 1, {2})});
  ASSERT_TRUE(WaitRows(2));
  pane_->OnTimer();
  pane_->LocateRow(2);
  pane_->ClearRows();
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(pane_->Queue().RowCount(), 0u);
  EXPECT_EQ(pane_->LocatedRow(), -1);
  FeedFromThread({AirRecord(1, 0, 7, {9})});
  ASSERT_TRUE(WaitRows(1));
  pane_->OnTimer();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "rrc7 len1 first9");
  EXPECT_FALSE(Cell(0, 0).isEmpty());
  EXPECT_FALSE(pane_->Table()->model()->index(0, 0).data(Qt::DecorationRole).isValid());
}

TEST_F(AirPaneTest, ScrolledAwayFromTheEndTheCountWaitsUntilTheUserComesBack) {
  std::vector<Bytes> records;
  for (int id = 1; id <= 100; ++id) records.push_back(AirRecord(id, 0, 1, {1}));
  FeedFromThread(records);
  ASSERT_TRUE(WaitRows(100));
  pane_->OnTimer();
  ASSERT_EQ(Rows(), 100);
  QScrollBar* bar = pane_->Table()->verticalScrollBar();
  EXPECT_TRUE(pane_->AutoScroll());
  EXPECT_EQ(bar->value(), bar->maximum());  // the newest row in sight

  bar->setValue(0);  // the user drags the box to the top
  EXPECT_FALSE(pane_->AutoScroll());
  FeedFromThread({AirRecord(101, 0, 1, {1})});
  ASSERT_TRUE(WaitRows(101));
  pane_->OnTimer();
  EXPECT_EQ(Rows(), 100);  // named and kept, not shown yet

  // Back within 12 rows of the end: p + page + 10 >= 100 - 2.
  const int page =
      pane_->Table()->viewport()->height() / pane_->Table()->verticalHeader()->defaultSectionSize();
  pane_->UpdateAutoScroll(88 - page - 1);
  EXPECT_FALSE(pane_->AutoScroll());
  pane_->UpdateAutoScroll(88 - page);
  EXPECT_TRUE(pane_->AutoScroll());
  pane_->OnTimer();
  EXPECT_EQ(Rows(), 101);
}

TEST_F(AirPaneTest, DestroyedWhileNamingStopsItsThreadAndUnsubscribes) {
  RecordDispatcher dispatcher;
  pane_->RegisterRecordTypes(dispatcher);
  EXPECT_EQ(dispatcher.SubscriptionCount(), 2u);
  names_->delay = 20ms;
  std::thread control([&] {
    for (int id = 1; id <= 400; ++id) {
      const Bytes r = AirRecord(id, 0, 1, {1});
      dispatcher.DispatchTraceRecord(0x500005, r);
      dispatcher.DispatchTraceRecord(0x500025, r);  // kind 2: not subscribed
      std::this_thread::sleep_for(100us);
    }
  });
  ASSERT_TRUE(WaitRows(1));
  pane_.reset();  // while records queue and one is being named
  EXPECT_EQ(dispatcher.SubscriptionCount(), 0u);
  // The dispatch goes on: nothing reaches the destroyed pane (ASan would tell).
  control.join();
}

// A store opened for viewing: its few air messages among many rows of other classes reach the
// pane with the PC date and time of their rows.
TEST_F(AirPaneTest, AReplayedStoreShowsItsAirRowsWithTheirPcTimes) {
  testing::TempDir temp;
  const std::string path = (temp.Path() / "sparse.qnl").string();
  {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(path, true));
    ASSERT_EQ(db.ExecDML(
                  "create table Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, "
                  "ClassId INTEGER, SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, SrcId "
                  "INTEGER, DstId INTEGER, PCDate INTEGER, PCTime INTEGER, Content "
                  "varchar(256), Payload Blob);"
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000)"
                  " insert into Tracelens(IndexId, TRaceId, ClassId, Payload) "
                  "select i, 1, 7, x'01020304' from n where i not in (3, 40000);"),
              49998);
    CppSQLite3Statement insert = db.Compile(
        "insert into Tracelens(IndexId, TRaceId, ClassId, PCDate, PCTime, Payload) "
        "values(?1, 5, ?2, ?3, ?4, ?5);");
    const auto add = [&](std::int64_t id, const Bytes& record, const PcStamp& stamp) {
      insert.BindInt(1, id);
      insert.BindInt(2, record[32] == 1 ? 0x50001 : 0x50000);
      insert.BindInt(3, stamp.PCDate);
      insert.BindInt(4, stamp.PCTime);
      insert.BindBlob(5, Bytes(record.begin() + 32, record.end()));  // the AirMsgPayload
      ASSERT_EQ(insert.ExecDML(), 1);
    };
    add(3, AirRecord(0, 0, 3, {0x20, 0x10, 0x08}), kMorning);
    add(40000, AirRecord(0, 1, 1, {0x07, 0x42}), kAfternoon);
    db.Close();
  }
  CppSQLite3DB played;
  MsgQueue queue;
  CStoreReplay replay(&played);
  replay.SetDispatchQueue(&queue);
  ASSERT_TRUE(replay.Open(path));
  ASSERT_TRUE(replay.WaitFinished(10s));
  std::vector<Bytes> records;
  Bytes buffer(kMaxDiagItemSize);
  while (const std::size_t n = queue.Pop(buffer)) records.emplace_back(buffer.begin(), buffer.begin() + n);
  FeedFromThread(records);
  ASSERT_TRUE(WaitRows(2));
  pane_->OnTimer();
  ASSERT_EQ(Rows(), 2);
  const std::vector<std::vector<QString>> expected = {
      {"1", "rrc3 len3 first32", "2026-12-17 09:05:07.042", "dir3", "pdu3", "ST_3"},
      {"2", "nas1/1", "2026-01-02 15:30:00.999", "DL", "NAS_DL_AIR_MSG", "ST_LTE_1"},
  };
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 6; ++column) {
      EXPECT_EQ(Cell(row, column), expected[row][column]) << row << "," << column;
    }
  }
  EXPECT_EQ(pane_->Queue().IndexIdAt(1), 40000);
}

}  // namespace
}  // namespace qn
