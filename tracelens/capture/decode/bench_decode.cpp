// bench_decode: decoded rows per second from the receive queue into a fresh store file, with
// the record decoder naming every row, against a minimal prepared-statement loop straight
// into SQLite (one transaction, synchronous OFF) that stores the same records undecoded. The
// same records through the store without decoding show what decoding itself costs.
//   bench_decode [records]   (default 1,000,000)
// Mix: 70 % string logs by format id with 1 to 4 arguments, 20 % primitives, 10 % air
// messages (RRC, NAS and second-family kinds; no decoder library is loaded).
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_writer.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/decode/log_record_decoder.h"
#include "tracelens/capture/store/log_store.h"
#include "tracelens/capture/store/store_schema.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kEnumXml[] = R"(<?xml version="1.0"?>
<xmlInfo><enumlist>
  <enum name="QN_NBLOT_MODULE_E"><m name="RRC" value="18"/><m name="EMM" value="3"/></enum>
  <enum name="RRC_E"><m name="RRC_CONN_REQ" value="1"/><m name="RRC_CONN_SETUP" value="2"/>
    <m name="RRC_CONN_REL" value="3"/></enum>
  <enum name="EMM_E"><m name="EMM_ATTACH_REQ" value="1"/><m name="EMM_TAU_REQ" value="2"/></enum>
  <enum name="QN_LOG_LEV"><m name="INFO_LOG" value="1"/><m name="DEBUG_LOG" value="2"/>
    <m name="WARN_LOG" value="3"/></enum>
  <enum name="QN_SRC_E"><m name="LAYER2" value="4"/><m name="PCTOOL" value="9"/></enum>
</enumlist></xmlInfo>
)";

// Format id n takes n arguments.
constexpr const char* kFormats[] = {
    "", "rsrp=%d dBm", "cell %d earfcn %u", "%s state %d -> %d",
    "tx %d bytes at %d ms, seq %u, flag 0x%08X"};

struct Workload {
  qn::Bytes bytes;
  std::vector<std::size_t> offsets;  // start of each record, plus the end
  std::span<const std::uint8_t> RecordAt(std::size_t i) const {
    return {bytes.data() + offsets[i], offsets[i + 1] - offsets[i]};
  }
};

qn::Bytes FormatArgs(std::uint32_t id, std::uint32_t value) {
  qn::Bytes args;
  if (id == 3) {
    qn::PutText(args, "RRC_IDLE");  // 8 characters, NUL, padded to 12 bytes
    args.resize(12, 0);
    qn::PutU32(args, value & 7);
    qn::PutU32(args, (value + 1) & 7);
    return args;
  }
  for (std::uint32_t i = 0; i < id; ++i) qn::PutU32(args, value + i);
  return args;
}

qn::Bytes MakePayload(std::uint32_t pick, std::uint32_t value, std::uint8_t& record_class) {
  if (pick < 70) {
    record_class = qn::kClassFormatLog;
    const std::uint32_t id = 1 + value % 4;
    return qn::BuildFormatLogPayload(4, 2, static_cast<std::uint16_t>(id), FormatArgs(id, value));
  }
  if (pick < 90) {
    record_class = qn::kClassPrimitive;
    const qn::Bytes body(16 + value % 64, std::uint8_t(value));
    return qn::BuildPrimitivePayload(4, 9, value % 2 ? 18 : 3, 1 + value % 3, body);
  }
  record_class = qn::kClassProtocol;
  const qn::Bytes message(20 + value % 100, std::uint8_t(value));
  return qn::BuildAirMsgPayload(static_cast<std::uint8_t>(value % 3), 1, message);
}

Workload MakeWorkload(std::size_t count) {
  Workload w;
  w.bytes.reserve(count * 80);
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t record_class = 0;
    const qn::Bytes payload = MakePayload((next() >> 8) % 100, next() >> 8, record_class);
    const qn::Bytes record = qn::BuildDiagItem(
        qn::BuildDeviceMessage({0xEFFEA55A, static_cast<std::uint16_t>(i + 1),
                                qn::MakeTraceWord(record_class, 0), static_cast<std::uint32_t>(i)},
                               payload),
        2024u << 16 | 3u << 8 | 5u, static_cast<std::uint32_t>(i));
    w.offsets.push_back(w.bytes.size());
    qn::PutBytes(w.bytes, record);
  }
  w.offsets.push_back(w.bytes.size());
  return w;
}

void WriteDictionary(const fs::path& folder, qn::CDecodeDict& dict) {
  std::ofstream(folder / "all.tmp") << kEnumXml;
  std::ofstream info(folder / "loginfo.info");
  info << "softVer:BENCH\n";
  for (std::size_t id = 1; id < std::size(kFormats); ++id) {
    info << "$I:" << id << ",S:" << kFormats[id] << "\n";
  }
  info.close();
  qn::DecodeDictSources sources;
  sources.program_dir = folder;
  sources.all_tmp_path = folder / "all.tmp";
  dict.Init(sources);
}

class SilentHost : public qn::StoreHost {
 public:
  void OnStoreRenewed() override {}
  void OnRefreshLogList() override {}
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override {
    std::fprintf(stderr, "store unavailable %s: %s\n", path.c_str(), reason.c_str());
  }
};

// The store fed from the receive queue; `decoder` null stores the records undecoded.
double StoreRun(const Workload& w, const fs::path& root, qn::RecordDecoder* decoder,
                std::size_t& stored) {
  SilentHost host;
  qn::CppSQLite3DB db;
  qn::MsgQueue recv;
  qn::CLogStore store(host, db, decoder);
  store.SetStoreRoot(root.string());
  const std::size_t count = w.offsets.size() - 1;

  const auto start = Clock::now();
  store.Start(&recv, "bench");
  std::thread producer([&] {
    for (std::size_t i = 0; i < count; ++i) recv.Push(w.RecordAt(i), qn::FullMode::kBlock);
  });
  while (store.LastIndexId() < static_cast<int>(count)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  producer.join();
  store.Stop();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stored = static_cast<std::size_t>(store.LastIndexId());
  return seconds;
}

double BaselineRun(const Workload& w, const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, std::string(qn::schema::kPragmaSynchronousOff).c_str(), nullptr, nullptr,
               nullptr);
  sqlite3_exec(db, std::string(qn::schema::kCreateTracelens).c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, std::string(qn::schema::kInsertRow).c_str(), -1, &insert, nullptr);
  const std::size_t count = w.offsets.size() - 1;

  const auto start = Clock::now();
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    qn::DiagItem item;
    qn::ParseDiagItem(w.RecordAt(i), item);
    const qn::DeviceMessage& m = item.message;
    sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
    sqlite3_bind_int(insert, 2, m.RecordClass());
    sqlite3_bind_int(insert, 3, static_cast<int>(m.TraceId()));
    sqlite3_bind_int(insert, 4, m.SqeNum);
    sqlite3_bind_int64(insert, 5, m.TimeInfo);
    sqlite3_bind_int(insert, 6, -1);
    sqlite3_bind_int(insert, 7, -1);
    sqlite3_bind_int(insert, 8, -1);
    sqlite3_bind_int64(insert, 9, item.header.PCDate);
    sqlite3_bind_int64(insert, 10, item.header.PCTime);
    sqlite3_bind_text(insert, 11, "", 0, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 12, m.payload.data(), static_cast<int>(m.payload.size()),
                      SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
  const fs::path folder = fs::temp_directory_path() / ("bench_decode_" + std::to_string(getpid()));
  fs::create_directories(folder);
  ::setenv("QN_HOME", folder.c_str(), 1);  // the writer's ini reads and logs stay in here

  qn::CEnumXmlParser parser;
  qn::CDecodeDict dict(parser);
  WriteDictionary(folder, dict);
  std::printf("making %zu records...\n", count);
  const Workload w = MakeWorkload(count);

  qn::CSigunpackBinding binding;
  qn::CNasNames nas;
  qn::LogRecordDecoder decoder({dict, binding, nas, nullptr, nullptr});
  std::size_t decoded = 0;
  std::size_t undecoded = 0;
  const double decoded_s = StoreRun(w, folder / "decoded", &decoder, decoded);
  const double undecoded_s = StoreRun(w, folder / "undecoded", nullptr, undecoded);
  const double base_s = BaselineRun(w, folder / "baseline.qnl");
  fs::remove_all(folder);
  if (decoded != count || undecoded != count) {
    std::printf("store kept %zu and %zu of %zu rows\n", decoded, undecoded, count);
    return 1;
  }
  const double decoded_rate = count / decoded_s;
  const double base_rate = count / base_s;
  std::printf("decoded rows/s: %.0f\n", decoded_rate);
  std::printf("undecoded store rows/s: %.0f\n", count / undecoded_s);
  std::printf("sqlite baseline rows/s: %.0f\n", base_rate);
  std::printf("decoded/baseline: %.2f\n", decoded_rate / base_rate);
  std::printf("decoded/undecoded store: %.2f\n", undecoded_s / decoded_s);
  return 0;
}
