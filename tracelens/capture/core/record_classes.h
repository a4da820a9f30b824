// Record classes (low 4 bits of the TraceWord), the TraceIds of commands and reports, and
// the TraceId the store gives each class's rows and dispatched records.
//
// The store keeps the class and the TraceId in two columns whose names run crosswise:
// column TRaceId holds the record class, column ClassId holds the TraceId.
#pragma once

#include <cstdint>
#include <string_view>

namespace qn {

enum RecordClassId : std::uint8_t {
  kClassStringLog = 1,     // own format text and arguments
  kClassFormatLog = 2,     // format id into the decode dictionary
  kClassAtLog = 3,
  kClassPrimitive = 4,
  kClassProtocol = 5,      // air-interface message
  kClassPcCommand = 6,     // PC to modem, never decoded
  kClassSystemAppCnf = 7,  // control reports and AT text
  kClassSubSystemCnf = 9,  // measurement reports
  kClassMemoryDump = 10,
  kClassOwnRow = 11,       // rows the viewer writes itself
};

struct RecordClassInfo {
  std::uint8_t record_class;
  std::string_view display_name;  // "" for classes without rows
  bool makes_row;                 // the store writes a Tracelens row
  bool dispatched;                // goes to the dispatch queue
};

// Row of `record_class & 0xF`; classes 0, 8 and 12-15 get a row with no name, no log row
// and no dispatch.
const RecordClassInfo& GetRecordClassInfo(std::uint8_t record_class);

// TraceIds of the commands to the modem (class 6) and its reports (classes 7 and 9).
enum TraceIdValue : std::uint32_t {
  AT_TEXT_UE = 101,
  AT_TEXT_BLE = 150,
  UE_CMD_DUMP_MEMORY = 0x50004,
  UE_CMD_ASSERT = 0x50005,
  UE_CMD_LOG_FILTER = 0x50006,
  UE_CMD_LOG_MAX_SIZE = 0x50007,
  UE_CMD_HEARTBEAT = 0x50008,
  UE_RPT_ACK = 0x60004,
  UE_RPT_ASSERT = 0x60005,
  UE_RPT_FILTER_ACK = 0x60006,
  UE_RPT_ACK2 = 0x60007,  // a second acknowledgement, handled as UE_RPT_ACK
  UE_RPT_IP_PACKET = 0x60008,
  UE_RPT_VERSION = 0x60009,
  UE_RPT_CELL_MEAS = 0x80001,
};

// "" for a TraceId the table does not hold.
std::string_view TraceIdNameOf(std::uint32_t trace_id);

// TraceId conventions of stored rows and dispatched records.
inline constexpr std::uint32_t kAllBitsTraceId = 0x0FFFFFFF;  // -1 in 28 bits: classes 1, 11
std::uint32_t PrimitiveTraceId(std::uint32_t module_id, std::uint32_t prim_id);
// Kinds 0, 1 and 2 map to 0x50000 + kind; other kinds keep the received TraceId.
std::uint32_t AirMsgTraceId(std::uint8_t msg_kind, std::uint32_t received_trace_id);

}  // namespace qn
