// The decoder behind a live log store: rows, the mini index and the raw-record table while
// the modem's version does not match the loaded string-log formats.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/decode/log_info_switch.h"
#include "tracelens/capture/decode/log_record_decoder.h"
#include "tracelens/capture/decode/tests/record_test_support.h"
#include "tracelens/capture/store/log_store.h"

namespace qn {
namespace {

using namespace testing_support;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;
using namespace std::chrono_literals;

// Gives the store the host it must be built with, but ignores its calls: the tests judge the store
// by its file and its dispatch queue.
class QuietHost : public StoreHost {
 public:
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string&, const std::string&) override {}
};

// Returns the first column of each row as text. A file that does not open gives an empty list, so
// the caller's comparison fails and the test ends normally.
std::vector<std::string> Texts(const std::string& path, const std::string& sql) {
  CppSQLite3DB db;
  std::vector<std::string> out;
  if (!db.Open(path, true)) return out;
  for (auto q = db.ExecQuery(sql); !q.IsEof(); q.NextRow()) out.push_back(q.GetFieldText(0));
  return out;
}

// The order of the members is part of the set-up. The decoder keeps what it is given from the
// dictionary, binding and names above it, and the store is built on the host, the database and the
// decoder, so the store stands last and is destroyed first.
class StoreDecodeTest : public ::testing::Test {
 protected:
  // The dictionary, the root folder and the dispatch queue are all set before a test calls Start,
  // because the writer uses them from its first record on.
  void SetUp() override {
    LoadRecordDictionary(folder_.Path(), dict_, true);
    store_.SetStoreRoot((folder_.Path() / "root").string());
    store_.SetDispatchQueue(&dispatch_);
  }
  // Most tests have already stopped the store to read its file; this call is for one that an
  // ASSERT ended early. The database is closed only after the store has stopped, and under its
  // lock.
  void TearDown() override {
    store_.Stop();
    DbLock lock(db_);
    db_.Close();
  }
  // Queues the records, then polls until the store reports the row number given. That number
  // counts from the start of the store, not of this batch: the mini mode test passes 2 for its
  // first two records and 4 for the next two. A failed ASSERT leaves only this helper, and the
  // test goes on after it.
  void PushAndWait(const std::vector<Bytes>& records, int last_index_id) {
    for (const auto& r : records) ASSERT_TRUE(recv_.Push(r, FullMode::kBlock));
    // A store that hangs or drops a row fails here after 20 seconds instead of blocking the test
    // run.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (store_.LastIndexId() < last_index_id) {
      ASSERT_LT(std::chrono::steady_clock::now(), until);
      std::this_thread::sleep_for(1ms);
    }
  }
  // Only the primitive's number and the sequence number vary. With the other values fixed, 52 is
  // stored as RRC_CONN_REQ and 1 as RRC_CONN_REL.
  static Bytes Primitive(std::uint32_t prim, std::uint16_t sqe_num) {
    return MakeRecord(kClassPrimitive, 0, BuildPrimitivePayload(3, 4, 18, prim, {}), sqe_num);
  }

  TempDir folder_;
  // Declared after the folder because it takes its path, and before the store so that it is in
  // place when the store is built.
  ScopedEnv home_env_{"QN_HOME", folder_.Dir()};
  CEnumXmlParser parser_;
  CDecodeDict dict_{parser_};
  CSigunpackBinding binding_;
  CNasNames nas_;
  // The last two collaborators stay null. The batch test builds its reference decoder from the
  // same five values, which its comparison relies on.
  LogRecordDecoder decoder_{{dict_, binding_, nas_, nullptr, nullptr}};
  QuietHost host_;
  CppSQLite3DB db_;
  MsgQueue recv_;
  MsgQueue dispatch_;
  CLogStore store_{host_, db_, &decoder_};
};

TEST_F(StoreDecodeTest, MiniModeKeepsRawRecordsUntilTheVersionMatches) {
  // Entry 1 of this version's formats is "v2 %d", so the format log sent below with number 1 and
  // argument 7 must be stored as "v2 7".
  WriteFile(folder_.Path() / "V2" / "loginfo.info", "softVer:V2\n$I:1,S:v2 %d\n");
  store_.SetMiniMode(true);
  store_.SetVersionUnconfirmed(true);
  ASSERT_EQ(store_.Start(&recv_, "COM3"), 1);
  PushAndWait({Primitive(52, 1), Primitive(1, 2)}, 2);

  // The first two rows are known to be written by now, so both fall on the unconfirmed side of the
  // switch. Without that wait the count of raw records would depend on timing.
  const LogInfoSwitchResult result = SwitchLogInfoVersion(dict_, folder_.Path(), "V2");
  ASSERT_TRUE(result.confirmed);
  store_.SetVersionUnconfirmed(!result.confirmed);
  PushAndWait({MakeRecord(kClassFormatLog, 0, BuildFormatLogPayload(3, 2, 1, Bytes{7, 0, 0, 0}), 3),
               Primitive(52, 4)},
              4);
  store_.Stop();

  const std::string path = store_.StorePath();
  EXPECT_EQ(Texts(path, "select count(*) from SourcePayLog"), std::vector<std::string>{"2"});
  // The mini index leaves out row 2, the primitive numbered 1, while the full table checked next
  // holds all four rows.
  EXPECT_EQ(Texts(path, "select IndexId from miniLog order by tId"),
            (std::vector<std::string>{"1", "3", "4"}));
  EXPECT_EQ(Texts(path, "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"RRC_CONN_REQ", "RRC_CONN_REL", "v2 7", "RRC_CONN_REQ"}));
}

// The string log takes row 1 and the protocol record row 2, so the first record in the dispatch
// queue must carry 2. The protocol record is made with 0x777, but must come out with the trace
// word the decoder gives it, 0x500015.
TEST_F(StoreDecodeTest, DispatchedRecordsCarryRowNumberAndDecodersTraceId) {
  ASSERT_EQ(store_.Start(&recv_, "COM3"), 1);
  PushAndWait({MakeRecord(kClassStringLog, 0, BuildStringLogPayload(3, 2, 0, {}, "it's"), 1),
               MakeRecord(kClassProtocol, 0x777, BuildAirMsgPayload(1, 0, Bytes{0, 1}), 2)},
              2);
  Bytes dispatched(kMaxDiagItemSize);
  const std::size_t length = dispatch_.Pop(dispatched, 1s);
  // Checked before the record's fields are read: a timed-out Pop returns 0. A record of more than
  // 28 bytes has its payload behind the header.
  ASSERT_GT(length, 28u);
  EXPECT_EQ(RecordIndexId(dispatched), 2u);
  EXPECT_EQ(RecordTraceWord(dispatched), 0x500015u);
  EXPECT_EQ(dispatch_.Pop(dispatched), 0u);  // string logs are not dispatched
  store_.Stop();
  // Both rows are in the file although only one was dispatched. The quote in the first text must
  // survive the insert, and the bytes 0 and 1 name no known message, so the decoder's fallback
  // text is stored.
  EXPECT_EQ(Texts(store_.StorePath(), "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"it's", "unkonwn nas message"}));
}

// The simulated modem's NAS row (an attach request header, TS 24.301 8.2.4) and a downlink
// attach accept reach the store under the names the NAS codec gives them.
TEST_F(StoreDecodeTest, NasRowsAreStoredUnderTheirMessageNames) {
  ASSERT_EQ(store_.Start(&recv_, "COM3"), 1);
  // 07 is a plain EPS mobility management header and 41 the attach request type. The identity
  // announces 8 bytes but 5 follow, which is enough for the row to get its name.
  const Bytes attach_request{0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10, 0x32, 0x54};
  const Bytes attach_accept{0x07, 0x42, 0x01, 0x21};
  PushAndWait({MakeRecord(kClassProtocol, 0, BuildAirMsgPayload(1, 0, attach_request), 1),
               MakeRecord(kClassProtocol, 0, BuildAirMsgPayload(1, 1, attach_accept), 2)},
              2);
  store_.Stop();
  EXPECT_EQ(Texts(store_.StorePath(), "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"Attach_Req", "Attach_Accept"}));
}

// A mixed stream: logs, primitives, air messages, memory dumps, markers, malformed records,
// records of random bytes and sequence gaps and restarts, so that the store's own rows come
// between the records'.
std::vector<Bytes> MixedStream(int count) {
  std::vector<Bytes> records;
  std::uint16_t sqe = 1;
  // A fixed seed gives the same stream on each run. The unsigned product wraps by definition, and
  // the shift drops the low bits, which vary least in such a generator.
  std::uint32_t seed = 7;
  auto random = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  const Bytes attach_request{0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10, 0x32, 0x54};
  for (int i = 0; i < count; ++i) {
    // Most records count up by one. Record 50 jumps by 3 and leaves a gap of two numbers; record
    // 200 steps back by 5, as after a restart.
    sqe = static_cast<std::uint16_t>(i % 97 == 50 ? sqe + 3 : i % 401 == 200 ? sqe - 5 : sqe + 1);
    const std::uint8_t value = static_cast<std::uint8_t>(i);
    switch (i % 9) {
      case 0:
        records.push_back(MakeRecord(
            kClassStringLog, 0, BuildStringLogPayload(3, 2, 0, Bytes{value, 0, 0, 0}, "v=%d"),
            sqe));
        break;
      case 1:
        records.push_back(MakeRecord(
            kClassFormatLog, 0, BuildFormatLogPayload(3, 2, 1, Bytes{value, 0, 0, 0, 2, 0, 0, 0}),
            sqe));
        break;
      case 2:
        // Nine is odd, so the parity of i alternates between visits: record 2 carries primitive 99
        // and record 11 carries 52. The payload has 0 to 39 bytes; record 200 is the first with
        // none.
        records.push_back(MakeRecord(
            kClassPrimitive, 0, BuildPrimitivePayload(3, 4, 18, i % 2 ? 52 : 99, Bytes(i % 40, value)),
            sqe));
        break;
      case 3:
        records.push_back(
            MakeRecord(kClassProtocol, 0, BuildAirMsgPayload(1, 0, attach_request), sqe));
        break;
      case 4: {
        // A dump of three blocks, every 90 records; its blocks are not sequence-checked.
        const bool start = i % 90 == 4;
        // Records 4, 13 and 22 of each 90 carry blocks 0, 1 and 2, the last with its top bit set.
        // The other seven visits to this case send a plain format log.
        const std::uint16_t block = start ? 0 : i % 90 == 13 ? 1 : 0x8002;
        if (i % 90 == 4 || i % 90 == 13 || i % 90 == 22) {
          records.push_back(MakeRecord(kClassMemoryDump, 0,
                                       BuildMemoryDumpPayload(block, Bytes{'d', 0, value}), sqe));
        } else {
          records.push_back(MakeRecord(kClassFormatLog, 0,
                                       BuildFormatLogPayload(3, 2, 4, Bytes{value, 0, 0, 0}), sqe));
        }
        break;
      }
      case 5: {
        Bytes record = MakeRecord(kClassFormatLog, 0, BuildFormatLogPayload(3, 2, 4, {}), sqe);
        if (i % 45 == 5) record.resize(record.size() - 1);  // its length fields disagree
        if (i % 45 == 14) {  // a valid header around random bytes, or random bytes alone
          record = i % 2 ? MakeRecord(static_cast<std::uint8_t>(random() % 16), random() % 99,
                                      Bytes(random() % 64, static_cast<std::uint8_t>(random())),
                                      sqe)
                         : Bytes(random() % 200, static_cast<std::uint8_t>(random()));
          // Overwrites what follows the first 28 bytes, so a header made by MakeRecord stays
          // intact. A record shorter than that is left as it is.
          for (std::size_t b = 28; b < record.size(); ++b) record[b] = std::uint8_t(random());
        }
        records.push_back(record);
        break;
      }
      case 6:
        // One visit in seven sends a marker. It carries 0xFFFF in place of the number counted for
        // it, so that number is missing from the stream. The other visits fall through to the
        // ordinary primitive.
        if (i % 63 == 6) {
          records.push_back(MakeRecord(kClassPrimitive, 0, {}, 0xFFFF, 0x0000FFFF));  // marker
          break;
        }
        [[fallthrough]];
      default:
        records.push_back(MakeRecord(kClassPrimitive, 0,
                                     BuildPrimitivePayload(3, 4, 3, 7, Bytes{value}), sqe));
        break;
    }
  }
  return records;
}

// Upper case with the high half first, as SQLite's hex() writes it, so that expected and stored
// payloads compare as plain text: the byte 0xAB gives "AB".
std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string hex;
  for (const auto b : bytes) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 0xF];
  return hex;
}

// Every column but the PC stamp, which the store's own rows take from the clock.
std::string RowText(std::int64_t index_id, const LogRowInfo& row, std::string_view payload_hex) {
  return std::to_string(index_id) + "|" + std::to_string(row.RecordClass) + "|" +
         std::to_string(row.TraceId) + "|" + std::to_string(row.SqeNum) + "|" +
         std::to_string(row.TimeInfo) + "|" + std::to_string(row.LogLev) + "|" +
         std::to_string(row.SrcId) + "|" + std::to_string(row.DstId) + "|" + row.Content + "|" +
         std::string(payload_hex);
}

// Large batches are named on the store's second thread ahead of the writer and their rows
// inserted in groups; what ends in the file and in the dispatch queue is what decoding the
// records one at a time gives, and no record reaches the views before its row is in the file.
TEST_F(StoreDecodeTest, BatchesNamedAheadStoreAndDispatchWhatRecordByRecordDecodingGives) {
  const std::vector<Bytes> records = MixedStream(5000);
  // A decoder of its own, so that its run over the stream leaves no trace in the one the store
  // uses.
  LogRecordDecoder reference({dict_, binding_, nas_, nullptr, nullptr});
  MemorySink sink;
  std::vector<Bytes> expected_dispatch;
  // Each record is copied: what DecodeFrame writes into it belongs in the expected dispatch, while
  // the originals are queued unchanged further down.
  for (Bytes record : records) {
    if (reference.DecodeFrame(record, sink).dispatch) expected_dispatch.push_back(record);
  }
  std::vector<std::string> expected_rows;
  for (const StoredRow& r : sink.rows) {
    expected_rows.push_back(RowText(r.row.IndexId, r.row, Hex(r.payload)));
  }
  // Guards against a comparison that passes because the reference run produced hardly any rows.
  ASSERT_GT(expected_rows.size(), records.size() / 2);

  // Queued before the writer starts, so that it takes them in batches of its largest size.
  for (const Bytes& r : records) ASSERT_TRUE(recv_.Push(r, FullMode::kBlock));
  std::vector<Bytes> dispatched;
  int ahead_of_the_file = 0;
  // Plays the part of the views. It alone touches the list and the counter until it is joined, so
  // neither needs a lock.
  std::thread views([&] {
    Bytes record(kMaxDiagItemSize);
    while (dispatched.size() < expected_dispatch.size()) {
      const std::size_t length = dispatch_.Pop(record, 5s);
      // Five seconds without a record end the thread; the list is then too short and the
      // comparison below fails.
      if (length == 0) return;
      const std::int64_t index_id = RecordIndexId(record);
      // Row numbers rise, so a number above the last one reported as stored means the record
      // overtook its row.
      if (index_id > store_.LastIndexId()) ++ahead_of_the_file;
      dispatched.emplace_back(record.begin(), record.begin() + length);
    }
  });
  ASSERT_EQ(store_.Start(&recv_, "COM3"), 1);
  views.join();
  store_.Stop();

  EXPECT_EQ(ahead_of_the_file, 0);
  EXPECT_EQ(dispatched, expected_dispatch);
  CppSQLite3DB db;
  ASSERT_TRUE(db.Open(store_.StorePath(), true));
  std::vector<std::string> stored;
  // The fields are read by their position in this list, so a change to the columns must be carried
  // through to the reads below.
  for (auto q = db.ExecQuery("select IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, "
                             "DstId, Content, hex(Payload) from Tracelens order by IndexId");
       !q.IsEof(); q.NextRow()) {
    LogRowInfo row;
    row.RecordClass = static_cast<int>(q.GetFieldInt64(1));
    row.TraceId = static_cast<int>(q.GetFieldInt64(2));
    row.SqeNum = static_cast<int>(q.GetFieldInt64(3));
    // Read as 64 bits first, because an unsigned 32-bit time may exceed what an int holds.
    row.TimeInfo = static_cast<std::uint32_t>(q.GetFieldInt64(4));
    row.LogLev = static_cast<int>(q.GetFieldInt64(5));
    row.SrcId = static_cast<int>(q.GetFieldInt64(6));
    row.DstId = static_cast<int>(q.GetFieldInt64(7));
    row.Content = q.GetFieldText(8);
    stored.push_back(RowText(q.GetFieldInt64(0), row, q.GetFieldText(9)));
  }
  EXPECT_EQ(stored.size(), expected_rows.size());
  EXPECT_EQ(stored, expected_rows);
}

}  // namespace
}  // namespace qn
