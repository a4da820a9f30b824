/*
 * Answers lookups about records from two constant tables and computes TraceIds for primitives and
 * air messages. The class table is reached by index, the name table by a linear search, and
 * nothing here changes state.
 */
#include "tracelens/capture/core/record_classes.h"

namespace qn {

namespace {

struct TraceIdName {
  std::uint32_t trace_id;
  std::string_view name;
};

// Indexed by class, so each row must sit at the position its first member gives.
constexpr RecordClassInfo kRecordClasses[16] = {
    {0, "", false, false},
    {1, "StringLog", true, false},
    {2, "StringLog", true, false},
    {3, "ATLog", false, false},
    {4, "Primitive", true, true},
    {5, "Protocol", true, true},
    {6, "", false, false},
    {7, "SystemAppCnf", true, true},
    {8, "", false, false},
    {9, "SubSystemCnf", true, true},
    {10, "MemoryDump", false, false},
    {11, "", true, false},
    {12, "", false, false},
    {13, "", false, false},
    {14, "", false, false},
    {15, "", false, false},
};

constexpr TraceIdName kTraceIdNames[] = {
    {AT_TEXT_UE, "AT_TEXT_UE"},
    {AT_TEXT_BLE, "AT_TEXT_BLE"},
    {UE_CMD_DUMP_MEMORY, "UE_CMD_DUMP_MEMORY"},
    {UE_CMD_ASSERT, "UE_CMD_ASSERT"},
    {UE_CMD_LOG_FILTER, "UE_CMD_LOG_FILTER"},
    {UE_CMD_LOG_MAX_SIZE, "UE_CMD_LOG_MAX_SIZE"},
    {UE_CMD_HEARTBEAT, "UE_CMD_HEARTBEAT"},
    {UE_RPT_ACK, "UE_RPT_ACK"},
    {UE_RPT_ASSERT, "UE_RPT_ASSERT"},
    {UE_RPT_FILTER_ACK, "UE_RPT_FILTER_ACK"},
    {UE_RPT_ACK2, "UE_RPT_ACK"},
    {UE_RPT_IP_PACKET, "UE_RPT_IP_PACKET"},
    {UE_RPT_VERSION, "UE_RPT_VERSION"},
    {UE_RPT_CELL_MEAS, "UE_RPT_CELL_MEAS"},
};

constexpr std::uint32_t kAirMsgTraceIdBase = 0x50000;
constexpr std::uint32_t kPrimitiveTraceIdBase = 0x40000;

}  // namespace

const RecordClassInfo& GetRecordClassInfo(std::uint8_t record_class) {
  // The mask keeps the index inside the 16 rows, so 0x17 reads row 7.
  return kRecordClasses[record_class & 0xF];
}

std::string_view TraceIdNameOf(std::uint32_t trace_id) {
  for (const auto& entry : kTraceIdNames) {
    if (entry.trace_id == trace_id) return entry.name;
  }
  return {};
}

std::uint32_t PrimitiveTraceId(std::uint32_t module_id, std::uint32_t prim_id) {
  // Module 0x12 and primitive 0x34 give 0x41234; only the low byte of each counts, so module 0x112
  // gives the same id.
  return kPrimitiveTraceIdBase | (module_id & 0xFF) << 8 | (prim_id & 0xFF);
}

std::uint32_t AirMsgTraceId(std::uint8_t msg_kind, std::uint32_t received_trace_id) {
  // Kinds 0 to 2 end at 0x50002, below the first command TraceId, 0x50004.
  return msg_kind <= 2 ? kAirMsgTraceIdBase + msg_kind : received_trace_id;
}

}  // namespace qn
