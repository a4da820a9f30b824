// Helpers of the record-decoding tests: a dictionary over a small definition XML and format
// file, an in-memory row sink, a recording dump recorder and record builders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/decode/dump_recorder.h"
#include "tracelens/capture/store/record_decoder.h"

namespace qn::testing_support {

// Invented values in the decode library's shape.
inline constexpr char kRecordEnumXml[] = R"(<?xml version="1.0"?>
<xmlInfo><enumlist>
  <enum name="QN_NBLOT_MODULE_E"><m name="RRC" value="18"/><m name="NAS" value="3"/></enum>
  <enum name="RRC_E"><m name="RRC_CONN_REQ" value="52"/><m name="RRC_CONN_REL" value="1"/></enum>
  <enum name="NAS_E"><m name="NAS_ATTACH" value="7"/></enum>
  <enum name="QN_SUBAPP_CNF"><m name="UE_VERSION_CNF" value="393225"/></enum>
  <enum name="QN_SUBSYS_CNF"><m name="CELL_MEAS" value="524289"/></enum>
  <enum name="QN_LOG_LEV">
    <m name="INFO_LOG" value="1"/><m name="DEBUG_LOG" value="2"/><m name="WARN_LOG" value="3"/>
  </enum>
  <enum name="QN_SRC_E">
    <m name="LAYER2" value="4"/><m name="ATCTRL_M3" value="6"/><m name="PCTOOL" value="9"/>
    <m name="WIRESHARK_M3" value="20"/>
  </enum>
</enumlist></xmlInfo>
)";
// The reduced definition: only RRC_CONN_REQ is shown in mini mode.
inline constexpr char kRecordMiniXml[] = R"(<?xml version="1.0"?>
<xmlInfo><enumlist>
  <enum name="QN_NBLOT_MODULE_E"><m name="RRC" value="18"/></enum>
  <enum name="RRC_E"><m name="RRC_CONN_REQ" value="52"/></enum>
</enumlist></xmlInfo>
)";
// Each entry is an id after $I: and its format text after S:. The last line ends in a newline so
// that extra_formats can be appended as further entries; id 3 is left free for that.
inline constexpr char kRecordLogInfo[] =
    "softVer:V1\n"
    "$I:1,S:a=%d, b=%d end\n"
    "$I:2,S:%s=%08X\n"
    "$I:4,S:say 'hi' %d\n";

// These repeat values of QN_SRC_E and QN_LOG_LEV in kRecordEnumXml, so a change there must be made
// here as well: kAtCtrl is ATCTRL_M3 with 6, kWarnLog is WARN_LOG with 3.
inline constexpr int kPcTool = 9;
inline constexpr int kLayer2 = 4;
inline constexpr int kAtCtrl = 6;
inline constexpr int kWireshark = 20;
inline constexpr int kInfoLog = 1;
inline constexpr int kDebugLog = 2;
inline constexpr int kWarnLog = 3;

// Writes the fixture files into `folder` and loads `dict` from them.
inline void LoadRecordDictionary(const std::filesystem::path& folder, CDecodeDict& dict, bool mini,
                                 const std::string& extra_formats = "") {
  // All three files are written before dict.Init is given their paths. The reduced definition is
  // written even when mini is false; the choice travels in mini_decode_lib alone.
  testing::WriteFile(folder / "all.tmp", kRecordEnumXml);
  testing::WriteFile(folder / "mini.tmp", kRecordMiniXml);
  testing::WriteFile(folder / "loginfo.info", kRecordLogInfo + extra_formats);
  DecodeDictSources sources;
  sources.program_dir = folder;
  sources.active_log_info = folder / "data" / "loginfo.info";  // none: the shipped file
  sources.all_tmp_path = folder / "all.tmp";
  sources.mini_tmp_path = folder / "mini.tmp";
  sources.mini_decode_lib = mini;
  dict.Init(sources);
}

// Owns its payload bytes, because the span handed to InsertRow need not outlive the call.
struct StoredRow {
  LogRowInfo row;
  std::vector<std::uint8_t> payload;
};

// Numbers rows 1, 2, 3 ... as the store does and keeps them.
class MemorySink : public RowSink {
 public:
  int InsertRow(LogRowInfo& row, std::span<const std::uint8_t> payload) override {
    // The id is set before the row is copied, so the stored row carries it, and the caller sees it
    // too because row is a reference. With the default start, the first row gets 1 and
    // next_index_id moves to 2.
    row.IndexId = next_index_id++;
    rows.push_back({row, {payload.begin(), payload.end()}});
    return row.IndexId;
  }
  bool InsertMiniRow(int index_id) override {
    // Keeps just the id, in call order; the full row is found in rows under the same IndexId.
    mini_rows.push_back(index_id);
    return true;
  }
  bool MiniMode() const override { return mini; }
  bool Rebuilding() const override { return rebuilding; }
  std::string CaptureDir() const override { return capture_dir; }

  std::vector<std::string> Contents() const {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.row.Content);
    return out;
  }

  // Public so that a test can set the modes and folder before decoding and inspect the rows
  // afterwards.
  int next_index_id = 1;
  bool mini = false;
  bool rebuilding = false;
  std::string capture_dir = "/captures/c1";
  std::vector<StoredRow> rows;
  std::vector<int> mini_rows;
};

// Keeps the calls as text: "target <name> <folder>", "append <hex>", "save", "discard".
class CallRecorder : public DumpRecorder {
 public:
  // The folder is part of the text, so a test can check both where a dump goes and when its target
  // was set relative to the appends.
  void SetTarget(std::string_view name, const std::string& folder) override {
    calls.push_back("target " + std::string(name) + " " + folder);
  }
  void Append(std::span<const std::uint8_t> data) override {
    // Bytes 0x0A 0xFF become "append 0A FF"; an empty block still leaves a plain "append", so the
    // call itself stays visible.
    std::string hex = "append";
    for (const auto b : data) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      hex += ' ';
      hex += kDigits[b >> 4];
      hex += kDigits[b & 0xF];
    }
    calls.push_back(hex);
  }
  // Writes no file: the call is logged and the preset result handed back, which lets a test choose
  // the outcome.
  DumpSaveResult Save() override {
    calls.push_back("save");
    return save_result;
  }
  void Discard() override { calls.push_back("discard"); }

  std::vector<std::string> calls;
  DumpSaveResult save_result;  // what every Save reports
};

// Year, month and day packed from the high bits down: 2024 is 0x7E8, so 5 March 2024 becomes
// 0x07E80305.
inline constexpr std::uint32_t kTestPcDate = 2024u << 16 | 3u << 8 | 5u;
inline constexpr std::uint32_t kTestPcTime = 0x1230C0FA;

// One whole trace record of `record_class` and `trace_id` around `payload`.
inline Bytes MakeRecord(std::uint8_t record_class, std::uint32_t trace_id,
                        std::span<const std::uint8_t> payload, std::uint16_t sqe_num = 1,
                        std::uint32_t time_info = 100) {
  // Built from the inside out: the class and trace id are packed into one word, the device message
  // puts its header before the payload, and the diag item wraps that with the fixed PC date and
  // time. Fixed times keep the record the same on every run.
  return BuildDiagItem(
      BuildDeviceMessage({0xEFFEA55A, sqe_num, MakeTraceWord(record_class, trace_id), time_info},
                         payload),
      kTestPcDate, kTestPcTime);
}

// Reads four bytes, lowest first: 78 56 34 12 gives 0x12345678. Each byte is widened before the
// shift, since a byte of 0x80 or more shifted by 24 as an int would reach the sign bit. The caller
// must make sure that offset + 3 lies inside the record, as nothing is checked here.
inline std::uint32_t RecordU32(std::span<const std::uint8_t> record, std::size_t offset) {
  return std::uint32_t(record[offset]) | std::uint32_t(record[offset + 1]) << 8 |
         std::uint32_t(record[offset + 2]) << 16 | std::uint32_t(record[offset + 3]) << 24;
}
// The index id takes the first four bytes of the record.
inline std::uint32_t RecordIndexId(std::span<const std::uint8_t> record) {
  return RecordU32(record, 0);
}
// The word MakeTraceWord packed sits at bytes 24 to 27, so the record must hold at least 28 bytes.
inline std::uint32_t RecordTraceWord(std::span<const std::uint8_t> record) {
  return RecordU32(record, 24);
}

}  // namespace qn::testing_support
