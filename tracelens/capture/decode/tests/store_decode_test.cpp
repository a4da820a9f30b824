// The decoder behind a live log store: rows, the mini index and the raw-record table while
// the modem's version does not match the loaded string-log formats.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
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

class QuietHost : public StoreHost {
 public:
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string&, const std::string&) override {}
};

std::vector<std::string> Texts(const std::string& path, const std::string& sql) {
  CppSQLite3DB db;
  std::vector<std::string> out;
  if (!db.Open(path, true)) return out;
  for (auto q = db.ExecQuery(sql); !q.IsEof(); q.NextRow()) out.push_back(q.GetFieldText(0));
  return out;
}

class StoreDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadRecordDictionary(folder_.Path(), dict_, true);
    store_.SetStoreRoot((folder_.Path() / "root").string());
    store_.SetDispatchQueue(&dispatch_);
  }
  void TearDown() override {
    store_.Stop();
    DbLock lock(db_);
    db_.Close();
  }
  void PushAndWait(const std::vector<Bytes>& records, int last_index_id) {
    for (const auto& r : records) ASSERT_TRUE(recv_.Push(r, FullMode::kBlock));
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (store_.LastIndexId() < last_index_id) {
      ASSERT_LT(std::chrono::steady_clock::now(), until);
      std::this_thread::sleep_for(1ms);
    }
  }
  static Bytes Primitive(std::uint32_t prim, std::uint16_t sqe_num) {
    return MakeRecord(kClassPrimitive, 0, BuildPrimitivePayload(3, 4, 18, prim, {}), sqe_num);
  }

  TempDir folder_;
  ScopedEnv home_env_{"QN_HOME", folder_.Dir()};
  CEnumXmlParser parser_;
  CDecodeDict dict_{parser_};
  CSigunpackBinding binding_;
  CNasNames nas_;
  LogRecordDecoder decoder_{{dict_, binding_, nas_, nullptr, nullptr}};
  QuietHost host_;
  CppSQLite3DB db_;
  MsgQueue recv_;
  MsgQueue dispatch_;
  CLogStore store_{host_, db_, &decoder_};
};

TEST_F(StoreDecodeTest, MiniModeKeepsRawRecordsUntilTheVersionMatches) {
  WriteFile(folder_.Path() / "V2" / "loginfo.info", "softVer:V2\n$I:1,S:v2 %d\n");
  store_.SetMiniMode(true);
  store_.SetVersionUnconfirmed(true);
  ASSERT_EQ(store_.Start(&recv_, "COM3"), 1);
  PushAndWait({Primitive(52, 1), Primitive(1, 2)}, 2);

  const LogInfoSwitchResult result = SwitchLogInfoVersion(dict_, folder_.Path(), "V2");
  ASSERT_TRUE(result.confirmed);
  store_.SetVersionUnconfirmed(!result.confirmed);
  PushAndWait({MakeRecord(kClassFormatLog, 0, BuildFormatLogPayload(3, 2, 1, Bytes{7, 0, 0, 0}), 3),
               Primitive(52, 4)},
              4);
  store_.Stop();

  const std::string path = store_.StorePath();
  EXPECT_EQ(Texts(path, "select count(*) from SourcePayLog"), std::vector<std::string>{"2"});
  EXPECT_EQ(Texts(path, "select IndexId from miniLog order by tId"),
            (std::vector<std::string>{"1", "3", "4"}));
  EXPECT_EQ(Texts(path, "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"RRC_CONN_REQ", "RRC_CONN_REL", "v2 7", "RRC_CONN_REQ"}));
}

TEST_F(StoreDecodeTest, DispatchedRecordsCarryRowNumberAndDecodersTraceId) {
  ASSERT_EQ(store_.Start(&recv_, "COM3"), 1);
  PushAndWait({MakeRecord(kClassStringLog, 0, BuildStringLogPayload(3, 2, 0, {}, "it's"), 1),
               MakeRecord(kClassProtocol, 0x777, BuildAirMsgPayload(1, 0, Bytes{0, 1}), 2)},
              2);
  Bytes dispatched(kMaxDiagItemSize);
  const std::size_t length = dispatch_.Pop(dispatched, 1s);
  ASSERT_GT(length, 28u);
  EXPECT_EQ(RecordIndexId(dispatched), 2u);
  EXPECT_EQ(RecordTraceWord(dispatched), 0x500015u);
  EXPECT_EQ(dispatch_.Pop(dispatched), 0u);  // string logs are not dispatched
  store_.Stop();
  EXPECT_EQ(Texts(store_.StorePath(), "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"it's", "unkonwn nas message"}));
}

// The simulated modem's NAS row (an attach request header, TS 24.301 8.2.4) and a downlink
// attach accept reach the store under the names the NAS codec gives them.
TEST_F(StoreDecodeTest, NasRowsAreStoredUnderTheirMessageNames) {
  ASSERT_EQ(store_.Start(&recv_, "COM3"), 1);
  const Bytes attach_request{0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10, 0x32, 0x54};
  const Bytes attach_accept{0x07, 0x42, 0x01, 0x21};
  PushAndWait({MakeRecord(kClassProtocol, 0, BuildAirMsgPayload(1, 0, attach_request), 1),
               MakeRecord(kClassProtocol, 0, BuildAirMsgPayload(1, 1, attach_accept), 2)},
              2);
  store_.Stop();
  EXPECT_EQ(Texts(store_.StorePath(), "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"Attach_Req", "Attach_Accept"}));
}

}  // namespace
}  // namespace qn
