// The rows of a message window: what the load reads from a store, which table names it takes,
// the search, and the user columns' values.
#include "tracelens/msgviews/message_rows.h"

#include <gtest/gtest.h>

#include "tracelens/msgviews/tests/message_store_fixture.h"

namespace qn {
namespace {

using test::MessageStore;
using test::StoreRow;

TEST(MessageRows, LoadReadsThePrimitivesOfTheListsTable) {
  MessageStore store;
  const std::vector<std::uint8_t> big(5000, 0xAB);
  store.Add({
      {4, "ST_RRC_CONN_REQ", {1, 2, 3}, PackPcTime(14, 5, 6, 7)},
      {1, "a string log", {9}},
      {4, "ST_NAS_ATTACH", {}, PackPcTime(9, 0, 0, 999)},
      {5, "air message", {7}},
      {4, "ST_BIG", big, PackPcTime(0, 0, 1, 0)},
  });
  store.AddFilterTable("FilterTable3", "IndexId >= 3");

  MessageLoad load = LoadMessageRows(store.db, "Tracelens", {});
  ASSERT_EQ(load.status, MessageLoadStatus::kLoaded) << load.error;
  ASSERT_EQ(load.rows.size(), 3u);
  EXPECT_EQ(load.rows[0].strIndexId, "1");
  EXPECT_EQ(load.rows[0].strTime, "14:05:06.007");
  EXPECT_EQ(load.rows[0].strContent, "ST_RRC_CONN_REQ");
  EXPECT_EQ(load.rows[0].payload, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(load.rows[1].strIndexId, "3");
  EXPECT_EQ(load.rows[1].strTime, "09:00:00.999");
  EXPECT_TRUE(load.rows[1].payload.empty());
  // A blob longer than a window keeps: its first 4096 bytes.
  EXPECT_EQ(load.rows[2].payload, std::vector<std::uint8_t>(4096, 0xAB));

  load = LoadMessageRows(store.db, "FilterTable3", {});
  ASSERT_EQ(load.status, MessageLoadStatus::kLoaded);
  ASSERT_EQ(load.rows.size(), 2u);
  EXPECT_EQ(load.rows[0].strIndexId, "3");

  store.AddFilterTable("FilterTable4", "TRaceId == 1");  // no primitive in it
  load = LoadMessageRows(store.db, "FilterTable4", {});
  EXPECT_EQ(load.status, MessageLoadStatus::kLoaded);
  EXPECT_TRUE(load.rows.empty());
}

TEST(MessageRows, OnlyTheLogListsTablesAreRead) {
  struct Case {
    const char* table;
    bool taken;
  };
  const Case cases[] = {
      {"Tracelens", true},
      {"miniLogFld", true},
      {"FilterTable1", true},
      {"FilterTable123", true},
      {"FilterTable", false},
      {"FilterTablex", false},
      {"FilterTable1 where 1=1", false},
      {"Tracelens; drop table Tracelens", false},
      {"Tracelens)--", false},
      {"sqlite_master", false},
      {"tracelens", false},
      {"", false},
  };
  MessageStore store;
  store.Add({{4, "ST_A", {1}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(IsMessageSourceTable(c.table), c.taken);
    if (!c.taken) {
      EXPECT_EQ(LoadMessageRows(store.db, c.table, {}).status, MessageLoadStatus::kBadTable);
    }
  }
  EXPECT_TRUE(store.db.TableExists("Tracelens"));
  // A table of the set that does not exist: a failure, told.
  const MessageLoad missing = LoadMessageRows(store.db, "FilterTable99", {});
  EXPECT_EQ(missing.status, MessageLoadStatus::kFailed);
  EXPECT_FALSE(missing.error.empty());
}

TEST(MessageRows, AStoppedLoadReturnsNoRows) {
  MessageStore store;
  store.Add({{4, "ST_A", {1}}, {4, "ST_B", {2}}});
  std::stop_source stop;
  stop.request_stop();
  const MessageLoad load = LoadMessageRows(store.db, "Tracelens", stop.get_token());
  EXPECT_EQ(load.status, MessageLoadStatus::kStopped);
  EXPECT_TRUE(load.rows.empty());
}

TEST(MessageRows, SearchIgnoresCase) {
  std::vector<MsgRow> rows(5);
  const char* contents[] = {"ST_RRC_A", "st_nas", "Rrc_b", "x_rrc", "RR C"};
  for (int i = 0; i < 5; ++i) rows[i].strContent = contents[i];
  EXPECT_EQ(MatchRows(rows, "rrc"), (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(MatchRows(rows, "NAS"), (std::vector<std::size_t>{1}));
  EXPECT_EQ(MatchRows(rows, "").size(), 5u);
  EXPECT_TRUE(MatchRows(rows, "sib").empty());
}

TEST(MessageRows, UserColumnValues) {
  MsgRow row;
  row.strContent = "ST_MSG";
  row.payload = {0xC8, 0xFF, 0xFF, 0x00, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF};
  struct Case {
    const char* type;
    int offset, length;
    const char* shown;
  };
  const Case cases[] = {
      {"unsigned short", 6, 2, "4660"},        // 0x1234
      {"short", 1, 2, "-1"},                   // 0xFFFF
      {"unsigned char", 0, 1, "200"},          // 0xC8
      {"char", 0, 1, "-56"},                   // 0xC8 as a signed number, not a character
      {"  UNSIGNED long", 4, 4, "305419896"},  // 0x12345678, type trimmed, any case
      {"long", 8, 4, "-2"},
      {"unsigned long long", 4, 8, "305419896"},  // unsigned: the first 4 bytes
      {"long long", 4, 8, ""},                    // signed of 8 bytes: not shown
      {"short", 11, 2, ""},                       // one byte past the payload
      {"unsigned char", 12, 1, ""},               // at the payload's end
      {"unsigned char", -1, 1, ""},
      {"unsigned char", 0, 0, ""},
      {"signed 3", 0, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.offset));
    const UserColumnRequest column{"ST_MSG", "member", c.type, c.offset, c.length};
    EXPECT_EQ(UserColumnText(row, column), c.shown);
  }
  // A column taken from another message shows nothing in this one.
  EXPECT_EQ(UserColumnText(row, {"ST_OTHER", "member", "unsigned char", 0, 1}), "");
  EXPECT_EQ(UserColumnText(row, {"st_msg", "member", "unsigned char", 0, 1}), "");
}

}  // namespace
}  // namespace qn
