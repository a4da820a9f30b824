// bench_decode: decoded rows per second from the receive queue into a fresh store file, with
// the record decoder naming every row, against a minimal prepared-statement writer straight
// into SQLite that stores the same records undecoded (bench_support.h says how the runs are
// kept fair). The same records through the store without decoding show what decoding itself
// costs.
//   bench_decode [records] [rounds]   (default 1,000,000 records, 7 rounds)
// Each round runs the three modes in turn (decoded, undecoded, baseline); decoded/baseline and
// decoded/undecoded store are the medians of the rounds' ratios, with their spread.
// allocs/record: operator new calls per record, of the decoder alone (every record decoded
// into a sink that keeps nothing, after a first pass) and of each mode's whole run.
// Mix: 70 % string logs by format id with 1 to 4 arguments, 20 % primitives, 10 % air
// messages (RRC, NAS and second-family kinds; no decoder library is loaded).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/byte_writer.h"
#include "testkit/alloc_count.h"
#include "testkit/bench_rounds.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/decode/log_record_decoder.h"
#include "tracelens/capture/store/bench_support.h"

namespace {

namespace fs = std::filesystem;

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
constexpr const char* kFormats[] = {"", "rsrp=%d dBm", "cell %d earfcn %u", "%s state %d -> %d",
                                    "tx %d bytes at %d ms, seq %u, flag 0x%08X"};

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

qn::bench::Workload MakeWorkload(std::size_t count) {
  qn::bench::Workload w;
  w.Reserve(count * 80);
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t record_class = 0;
    const qn::Bytes payload = MakePayload((next() >> 8) % 100, next() >> 8, record_class);
    w.Add(qn::BuildDiagItem(
        qn::BuildDeviceMessage({0xEFFEA55A, static_cast<std::uint16_t>(i + 1),
                                qn::MakeTraceWord(record_class, 0), static_cast<std::uint32_t>(i)},
                               payload),
        2024u << 16 | 3u << 8 | 5u, static_cast<std::uint32_t>(i)));
  }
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

// Numbers the rows and keeps nothing: what the decoder alone allocates.
class DiscardingSink : public qn::RowSink {
 public:
  int InsertRow(qn::LogRowInfo&, std::span<const std::uint8_t>) override { return ++rows_; }
  bool InsertMiniRow(int) override { return true; }
  bool MiniMode() const override { return false; }
  bool Rebuilding() const override { return false; }
  std::string CaptureDir() const override { return {}; }

 private:
  int rows_ = 0;
};

// Allocations per record of the decoder in its steady state: a first pass over the workload
// warms its buffers, the second is counted.
double DecoderAllocationsPerRecord(const qn::bench::Workload& w, qn::LogRecordDecoder& decoder) {
  DiscardingSink sink;
  std::vector<std::uint8_t> record;
  record.reserve(qn::kMaxDiagItemSize);
  std::uint64_t before = 0;
  for (int pass = 0; pass < 2; ++pass) {
    before = qn::bench::AllocationCount();
    for (std::size_t i = 0; i < w.Count(); ++i) {
      const auto bytes = w.RecordAt(i);
      record.assign(bytes.begin(), bytes.end());
      decoder.DecodeFrame(record, sink);
    }
  }
  return double(qn::bench::AllocationCount() - before) / double(w.Count());
}

// `run` with the allocations of its last call per record in `per_record`.
std::function<qn::bench::RunResult()> Counted(std::function<qn::bench::RunResult()> run,
                                              std::size_t count, double& per_record) {
  return [run = std::move(run), count, &per_record] {
    const std::uint64_t before = qn::bench::AllocationCount();
    const qn::bench::RunResult result = run();
    per_record = double(qn::bench::AllocationCount() - before) / double(count);
    return result;
  };
}

}  // namespace

int main(int argc, char** argv) {
  const auto count =
      static_cast<std::size_t>(qn::bench::CountArgument(argc > 1 ? argv[1] : nullptr, 1000000, 1));
  const int rounds = qn::bench::RoundsArgument(argc > 2 ? argv[2] : nullptr);
  if (count == 0 || rounds == 0) {
    std::fprintf(stderr, "usage: bench_decode [records] [rounds]\n");
    return 2;
  }
  const qn::bench::BenchFolder folder("bench_decode");

  qn::CEnumXmlParser parser;
  qn::CDecodeDict dict(parser);
  WriteDictionary(folder.path(), dict);
  std::printf("making %zu records...\n", count);
  const qn::bench::Workload w = MakeWorkload(count);

  qn::CSigunpackBinding binding;
  qn::CNasNames nas;
  qn::LogRecordDecoder decoder({dict, binding, nas, nullptr, nullptr});
  const double decoder_allocs = DecoderAllocationsPerRecord(w, decoder);
  double allocs[3] = {};
  const auto runs = qn::bench::Interleaved(
      rounds,
      {{"decoded",
        Counted([&] { return qn::bench::RunStore(w, folder.path() / "decoded", &decoder); }, count,
                allocs[0])},
       {"undecoded",
        Counted([&] { return qn::bench::RunStore(w, folder.path() / "undecoded", nullptr); }, count,
                allocs[1])},
       {"baseline",
        Counted([&] { return qn::bench::RunBaseline(w, folder.path() / "baseline.qnl"); }, count,
                allocs[2])}});
  const std::size_t decoded_rows = qn::bench::FewestRows(runs[0]);
  const std::size_t undecoded_rows = qn::bench::FewestRows(runs[1]);
  const std::size_t base_rows = qn::bench::FewestRows(runs[2]);
  if (decoded_rows != count || undecoded_rows != count || base_rows != count) {
    std::printf("decoded store kept %zu, undecoded store %zu and baseline %zu of %zu rows\n",
                decoded_rows, undecoded_rows, base_rows, count);
    return 1;
  }
  const std::vector<double> decoded = qn::bench::Rates(runs[0]);
  const std::vector<double> undecoded = qn::bench::Rates(runs[1]);
  const std::vector<double> base = qn::bench::Rates(runs[2]);
  qn::bench::PrintMedian("decoded rows/s", decoded, 0);
  qn::bench::PrintMedian("undecoded store rows/s", undecoded, 0);
  qn::bench::PrintMedian("sqlite baseline rows/s", base, 0);
  qn::bench::PrintMedian("decoded/baseline", qn::bench::RoundRatios(decoded, base));
  qn::bench::PrintMedian("decoded/undecoded store", qn::bench::RoundRatios(decoded, undecoded));
  // Processor time of all threads, over the baseline's: what decoding needs of a busy machine.
  qn::bench::PrintMedian(
      "decoded/baseline processor time",
      qn::bench::RoundRatios(qn::bench::CpuSeconds(runs[0]), qn::bench::CpuSeconds(runs[2])));
  std::printf(
      "allocs/record: decoder %.2f, decoded store %.2f, undecoded store %.2f, "
      "baseline %.2f\n",
      decoder_allocs, allocs[0], allocs[1], allocs[2]);
  return 0;
}
