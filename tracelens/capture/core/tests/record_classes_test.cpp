/*
 * Pins down the table of record classes and the numbering of trace ids. A class is a 4-bit value
 * that says whether a record makes a row and is dispatched. A trace word puts the trace id above
 * those 4 bits, so one word carries both.
 */
#include "tracelens/capture/core/record_classes.h"

#include <gtest/gtest.h>

#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

TEST(RecordClass, TableSaysWhatTheStoreDoesWithEachClass) {
  struct Case {
    std::uint8_t record_class;
    const char* name;
    bool row;
    bool dispatched;
  };
  // Name and flags are independent: classes 3 and 10 have a name but make no row, while 11 makes a
  // row without a name.
  constexpr Case kCases[] = {
      {0, "", false, false},           {1, "StringLog", true, false},
      {2, "StringLog", true, false},   {3, "ATLog", false, false},
      {4, "Primitive", true, true},    {5, "Protocol", true, true},
      {6, "", false, false},           {7, "SystemAppCnf", true, true},
      {8, "", false, false},           {9, "SubSystemCnf", true, true},
      {10, "MemoryDump", false, false}, {11, "", true, false},
      {12, "", false, false},          {15, "", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(int(c.record_class));
    const RecordClassInfo& info = GetRecordClassInfo(c.record_class);
    EXPECT_EQ(info.record_class, c.record_class);
    EXPECT_EQ(info.display_name, c.name);
    EXPECT_EQ(info.makes_row, c.row);
    EXPECT_EQ(info.dispatched, c.dispatched);
  }
  EXPECT_EQ(GetRecordClassInfo(0x97).record_class, 7);  // only the low 4 bits count
}

TEST(TraceId, PrimitiveTakesTheLowBytesOfModuleAndPrimitive) {
  // The id is 4 << 16 | 0x34 << 8 | 0x78 = 0x43478; the word shifts it left by 4 and adds class 4.
  EXPECT_EQ(PrimitiveTraceId(0x1234, 0x5678), 0x43478u);
  EXPECT_EQ(MakeTraceWord(4, PrimitiveTraceId(0x1234, 0x5678)), 0x434784u);
}

TEST(TraceId, AirMessageKindsZeroToTwoAreRenumbered) {
  // Kinds 0 to 2 become ids 0x50000 to 0x50002 and ignore the second argument; kind 3 returns it
  // unchanged.
  EXPECT_EQ(MakeTraceWord(5, AirMsgTraceId(0, 0x777)), 0x500005u);
  EXPECT_EQ(MakeTraceWord(5, AirMsgTraceId(1, 0x777)), 0x500015u);
  EXPECT_EQ(MakeTraceWord(5, AirMsgTraceId(2, 0x777)), 0x500025u);
  EXPECT_EQ(AirMsgTraceId(3, 0x777), 0x777u);
}

TEST(TraceId, StringLogsCarryAllBitsSet) {
  EXPECT_EQ(MakeTraceWord(1, kAllBitsTraceId), 0xFFFFFFF1u);
}

TEST(TraceId, CommandsAndReportsHaveTheirNames) {
  EXPECT_EQ(TraceIdNameOf(0x60009), "UE_RPT_VERSION");
  EXPECT_EQ(TraceIdNameOf(0x50006), "UE_CMD_LOG_FILTER");
  EXPECT_EQ(TraceIdNameOf(0x60007), "UE_RPT_ACK");
  EXPECT_EQ(TraceIdNameOf(0x80001), "UE_RPT_CELL_MEAS");
  // An unknown id gives an empty name.
  EXPECT_EQ(TraceIdNameOf(0x6000A), "");
}

}  // namespace
}  // namespace qn
