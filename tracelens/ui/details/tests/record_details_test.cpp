/*
 * Checks how RecordDetails turns a clicked list row into calls on the structure and hex panes.
 * AddRow stores a payload in a temporary database and returns the matching row; Click hands such a
 * row to ShowDetails and returns the pane calls in order. The payload is looked up by IndexId, so
 * the row and the table must agree on it. The fake decoders count the structures they hand out and
 * get back, so the tests cover ownership as well as content.
 */
#include "tracelens/ui/details/record_details.h"

#include <gtest/gtest.h>

#include "platform/tests/test_support.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/details/tests/record_views_fake.h"

namespace qn {
namespace {

using Bytes = std::vector<std::uint8_t>;

class RecordDetailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open(dir.Dir() + "details.qnl", true));
    ASSERT_GE(db.ExecDML(std::string(schema::kCreateTracelens)), 0);
    // One object stands for both panes, so a single list keeps the order of calls across them.
    details.SetViews(&views, &views);
  }

  // Stores a row of `record_class` with `payload` (no payload when empty) and returns it.
  LogRowInfo AddRow(int record_class, const Bytes& payload, std::string content = "") {
    LogRowInfo row;
    // Numbering starts at 1 in each test, because every test gets a fresh fixture; the expected
    // "index" values rely on it.
    row.IndexId = ++last_index;
    row.RecordClass = record_class;
    row.Content = std::move(content);
    CppSQLite3Statement insert = db.Compile(
        "insert into Tracelens(IndexId, TRaceId, Content, Payload) values(?1, ?2, ?3, ?4)");
    insert.BindInt(1, row.IndexId);
    // The record class is stored in the TRaceId column.
    insert.BindInt(2, record_class);
    insert.BindText(3, row.Content);
    if (payload.empty()) {
      // Stored as NULL, not as a zero-length blob.
      insert.BindNull(4);
    } else {
      insert.BindBlob(4, payload);
    }
    // EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a row.
    EXPECT_EQ(insert.ExecDML(), 1);
    return row;
  }

  std::vector<std::string> Click(const LogRowInfo& row) {
    // Drops the calls of earlier clicks, so the result holds this click's calls alone.
    views.calls.clear();
    details.ShowDetails(row);
    return views.calls;
  }

  // The calls expected of a click: both panes are cleared first, structure before hex, then come
  // the calls in `more`.
  static std::vector<std::string> Cleared(std::vector<std::string> more = {}) {
    std::vector<std::string> calls{"clear struct", "clear hex"};
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
  }

  testing::TempDir dir;
  CppSQLite3DB db;
  test::FakeDecoders decoders;
  test::RecordingViews views;
  // Must stay below db and decoders: members are constructed in declaration order, and these two
  // are passed to it.
  RecordDetails details{db, decoders};
  int last_index = 0;
};

// Class 4: DataLen 2, Src 1, Dst 2, module 7, primitive 9, body AA BB.
const Bytes kPrimitive = {0x02, 0x00, 0x01, 0x02, 0x07, 0x00, 0x00,
                          0x00, 0x09, 0x00, 0x00, 0x00, 0xAA, 0xBB};

TEST_F(RecordDetailsTest, PrimitiveRequestAndBytes) {
  // The structure data here is the payload itself, so it is recorded by size; read as text it
  // would end at the second byte, 00.
  views.raw_struct_data = true;
  const LogRowInfo unnamed = AddRow(4, kPrimitive);
  const LogRowInfo named = AddRow(4, kPrimitive, "PRIM_NAME_REQ");
  const std::string bytes = "020001020700000009000000AABB";
  // An empty Content makes the decoders supply the name, here from module 7 and primitive 9. Both
  // panes get all 14 bytes, the 12-byte head included.
  EXPECT_EQ(Click(unnamed), Cleared({"struct prim 7/9 size 14 decoder 0 pd 0 index 1 data " + bytes,
                                     "hex " + bytes}));
  // A Content that is not empty is used as the structure name.
  EXPECT_EQ(Click(named),
            Cleared({"struct PRIM_NAME_REQ size 14 decoder 0 pd 0 index 2 data " + bytes,
                     "hex " + bytes}));
}

TEST_F(RecordDetailsTest, ReportShowsItsBodyWithTheHeadsLength) {
  views.raw_struct_data = true;
  // Class 7: Src 5, BodyLen 3, body 01 02 03 and one byte more that is not in the body.
  const LogRowInfo report = AddRow(7, {0x05, 0x00, 0x03, 0x00, 0x01, 0x02, 0x03, 0xEE}, "CNF");
  EXPECT_EQ(Click(report),
            Cleared({"struct CNF size 3 decoder 0 pd 0 index 1 data 010203", "hex 010203"}));
}

// The length field 00 01 is little-endian, 256, and is cut to the 2 bytes that follow the 4-byte
// head. A payload shorter than its head leaves both panes cleared.
TEST_F(RecordDetailsTest, LengthsPastThePayloadAreClampedAndShortHeadsShowNothing) {
  views.raw_struct_data = true;
  struct Case {
    const char* name;
    int record_class;
    Bytes payload;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"report body length 0x0100 with 2 body bytes",
       9,
       {0x05, 0x00, 0x00, 0x01, 0xAB, 0xCD},
       Cleared({"struct M size 2 decoder 0 pd 0 index 1 data ABCD", "hex ABCD"})},
      {"report head cut short", 9, {0x05, 0x00, 0x03}, Cleared()},
      {"primitive shorter than its 12-byte head", 4, {0x02, 0x00, 0x01, 0x02, 0x07}, Cleared()},
      {"air message shorter than its 8-byte head", 5, {0x00, 0x00, 0x04, 0x00, 0x03}, Cleared()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the numbering and empties the table, so each case is row 1 whatever its place in
    // the list.
    last_index = 0;
    db.ExecDML("delete from Tracelens");
    EXPECT_EQ(Click(AddRow(c.record_class, c.payload, "M")), c.want);
  }
  // The short air message is dropped before any decoder is asked for a structure.
  EXPECT_EQ(decoders.handed_out, 0);
}

// The first field picks the decoder: 1 goes to the NAS calls, 0 and 2 to the general ones with the
// kind passed along. The message starts at byte 8, after the head.
TEST_F(RecordDetailsTest, AirMessageKindsGoToTheirDecoders) {
  // kind, usLen, PDU/direction, usMsgLen 3, message 07 41 01.
  const LogRowInfo rrc =
      AddRow(5, {0x00, 0x00, 0x07, 0x00, 0x03, 0x00, 0x03, 0x00, 0x07, 0x41, 0x01});
  const LogRowInfo nas =
      AddRow(5, {0x01, 0x00, 0x07, 0x00, 0x01, 0x00, 0x03, 0x00, 0x07, 0x41, 0x01});
  const LogRowInfo lcs =
      AddRow(5, {0x02, 0x00, 0x07, 0x00, 0x09, 0x00, 0x03, 0x00, 0x07, 0x41, 0x01});
  EXPECT_EQ(Click(rrc), Cleared({"struct ST_KIND0_PDU3 size 77 decoder 1 pd 0 index 1 data "
                                 "decoded kind 0",
                                 "hex 074101"}));
  // The 41 in the name is the decimal message index set by the fake, not the message byte 0x41.
  // The size 2048 does not come from the decoder either, whose result 0 only means success.
  EXPECT_EQ(Click(nas), Cleared({"struct ST_NAS41_1 size 2048 decoder 1 pd 7 index 2 data "
                                 "nas structure",
                                 "hex 074101"}));
  EXPECT_EQ(Click(lcs), Cleared({"struct ST_KIND2_PDU9 size 77 decoder 1 pd 0 index 3 data "
                                 "decoded kind 2",
                                 "hex 074101"}));
  // Each structure is freed before the next row is decoded, and by the free call that matches its
  // decoder.
  EXPECT_EQ(decoders.log, (std::vector<std::string>{"decode kind 0 pdu 3 074101", "free kind 0",
                                                    "nas dir 1 074101", "nas free",
                                                    "decode kind 2 pdu 9 074101", "free kind 2"}));
  EXPECT_EQ(decoders.freed, decoders.handed_out);
}

// The length 00 02 reads as 512; the payload has 10 bytes, 8 of them head, so 2 remain for both
// the decoder and the hex view.
TEST_F(RecordDetailsTest, AirMessageLengthIsClampedToThePayload) {
  // usMsgLen 0x0200, but only two message bytes are stored.
  const LogRowInfo rrc = AddRow(5, {0x00, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x02, 0x11, 0x22});
  EXPECT_EQ(Click(rrc), Cleared({"struct ST_KIND0_PDU3 size 77 decoder 1 pd 0 index 1 data "
                                 "decoded kind 0",
                                 "hex 1122"}));
  EXPECT_EQ(decoders.log.front(), "decode kind 0 pdu 3 1122");
}

TEST_F(RecordDetailsTest, RejectedNasMessageLeavesThePanesClearedAndFreesAPartialStructure) {
  const LogRowInfo nas = AddRow(5, {0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x27});
  // For 3 the fake hands out nothing; for 22 it hands out a partial structure, which must be freed
  // although it is not shown. Hence one structure over the two clicks.
  for (int result : {3, 22}) {
    SCOPED_TRACE(result);
    decoders.nas_result = result;
    EXPECT_EQ(Click(nas), Cleared());
  }
  EXPECT_EQ(decoders.handed_out, 1);
  EXPECT_EQ(decoders.freed, 1);
}

TEST_F(RecordDetailsTest, DecoderFailureStillShowsTheMessageBytes) {
  decoders.decode_result = -1;
  const LogRowInfo rrc = AddRow(5, {0x00, 0x00, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00, 0x55});
  EXPECT_EQ(Click(rrc).back(), "hex 55");
  // The failed result reaches the view as the size. Keep raw_struct_data false here: the recorder
  // would convert -1 to a huge byte count.
  EXPECT_EQ(views.last.nDataSize, -1);
}

TEST_F(RecordDetailsTest, RowsWithoutDetailsOnlyClear) {
  // The payload would be valid for class 4, so the class alone decides that nothing is shown.
  for (int record_class : {1, 2, 10, 11}) {
    SCOPED_TRACE(record_class);
    EXPECT_EQ(Click(AddRow(record_class, kPrimitive, "text")), Cleared());
  }
  EXPECT_EQ(Click(AddRow(4, {}, "no payload")), Cleared());
  // A row with no counterpart in the table: the lookup by IndexId finds no payload, and the panes
  // stay cleared.
  LogRowInfo missing;
  missing.IndexId = 999;
  missing.RecordClass = 4;
  EXPECT_EQ(Click(missing), Cleared());
}

TEST_F(RecordDetailsTest, PayloadComesFromTheMainTableByIndexId) {
  views.raw_struct_data = true;
  AddRow(9, {0x01, 0x00, 0x01, 0x00, 0x42});
  const LogRowInfo second = AddRow(9, {0x01, 0x00, 0x01, 0x00, 0x43}, "second");
  // A filter table's row carries the IndexId of the main row it was copied from.
  LogRowInfo filtered = second;
  // The rows differ in their last byte only, so reading the wrong one would give "hex 42".
  EXPECT_EQ(Click(filtered).back(), "hex 43");
  // ReadPayload returns the stored bytes whole; the 4-byte head is left out only for display.
  EXPECT_EQ(details.ReadPayload(second.IndexId), (Bytes{0x01, 0x00, 0x01, 0x00, 0x43}));
}

// The program's decoders: the process-wide dictionary names an unknown primitive, and the
// signalling decoder without its library gives no name and no structure.
TEST_F(RecordDetailsTest, ProgramDecodersWithoutLibraryOrDefinitions) {
  BoundDetailDecoders bound;
  RecordDetails program(db, bound);
  program.SetViews(&views, &views);
  const LogRowInfo primitive = AddRow(4, kPrimitive);
  const LogRowInfo rrc = AddRow(5, {0x00, 0x00, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00, 0x55});
  views.raw_struct_data = true;
  program.ShowDetails(primitive);
  EXPECT_EQ(views.last.strStructName, "unknow primitive class 7 Id 9");
  views.calls.clear();
  program.ShowDetails(rrc);
  // Without a decoded structure the structure view is still called, with an empty name, size 0 and
  // null data, and the message bytes still reach the hex view.
  EXPECT_EQ(views.calls, (std::vector<std::string>{
                             "clear struct", "clear hex",
                             "struct  size 0 decoder 1 pd 0 index 2 data null", "hex 55"}));
}

TEST_F(RecordDetailsTest, PanesAreOptional) {
  // Replaces the views set in SetUp; with neither pane, a click does not even produce the clear
  // calls.
  details.SetViews(nullptr, nullptr);
  EXPECT_FALSE(details.HasViews());
  EXPECT_TRUE(Click(AddRow(4, kPrimitive)).empty());
  EXPECT_EQ(decoders.handed_out, 0);
}

}  // namespace
}  // namespace qn
