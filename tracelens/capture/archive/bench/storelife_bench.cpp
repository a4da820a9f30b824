// Store life benchmark: packs a ~100 MB log store into a ".qnz" and unpacks it again with our
// zip layer, and times Debian's zip and unzip on the same file in the same run.
//   bench_storelife [rounds]   (default 7)
// Each round packs with both, then unpacks with both; the last two lines are the medians of
// the rounds' ratios of our time over theirs, with their spread; the goal is at most 1.5.
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testkit/bench_rounds.h"
#include "tracelens/capture/archive/tests/run_program.h"
#include "tracelens/capture/archive/zip_folder_helper.h"

namespace fs = std::filesystem;

namespace {

// 100u << 20 is 104,857,600 bytes. The size is checked only after a commit, so the store ends
// somewhat past this, by less than one batch of kRowsPerCommit rows.
constexpr std::uintmax_t kStoreBytes = 100u << 20;
constexpr int kRowsPerCommit = 20000;
constexpr const char* kStamp = "qnl20190312101530";

// Deterministic pseudo-random numbers for the varying fields of the rows.
struct Lcg {
  // A fixed seed, with no clock or random device behind it, so the store does not change in
  // character from one run to the next.
  std::uint32_t state = 12345;
  // Returns a number from 0 to bound - 1; `bound` must not be zero, as it is the divisor.
  std::uint32_t Next(std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    // The unsigned product wraps modulo 2^32, which leaves the lowest bits of the state with very
    // short cycles; the shift drops eight of them before the remainder is taken.
    return (state >> 8) % bound;
  }
};

// Makes one log line of six kinds with varying numbers, so the text compresses somewhat like a log
// and not like one repeated row. Every format must begin with a three-letter tag in brackets:
// MakeStore cuts the Module column out of that place.
std::string RowText(Lcg& lcg, std::int64_t row) {
  char text[256];
  switch (lcg.Next(6)) {
    case 0:
      std::snprintf(text, sizeof text,
                    "[EMM] Attach request sent, attempt %u, T3410 started (%u s)", lcg.Next(5) + 1,
                    15u);
      break;
    case 1:
      std::snprintf(text, sizeof text,
                    "[RRC] RRCConnectionSetup received, c-rnti 0x%04X, cell %u, earfcn %u",
                    lcg.Next(0xFFFF), lcg.Next(504), 2500 + lcg.Next(100));
      break;
    case 2:
      // The minus sign of rsrp stands in the format, so 70 + 0..59 prints as -70 to -129 dBm. The
      // snr is cast to int before 5 is taken off, which lets it go negative: -5 to 24 dB.
      std::snprintf(text, sizeof text,
                    "[PHY] NPDSCH decode ok, mcs %u, tbs %u bits, rsrp -%u dBm, snr %d dB",
                    lcg.Next(13), 16 + 8 * lcg.Next(80), 70 + lcg.Next(60), int(lcg.Next(30)) - 5);
      break;
    case 3:
      std::snprintf(text, sizeof text, "[MAC] BSR report, lcid %u, buffer %u bytes, harq %u",
                    lcg.Next(11), lcg.Next(1500), lcg.Next(2));
      break;
    case 4:
      std::snprintf(text, sizeof text,
                    "[ESM] PDN connectivity request, apn \"internet\", pti %u, ebi %u",
                    lcg.Next(255), 5 + lcg.Next(11));
      break;
    default:
      std::snprintf(text, sizeof text, "[SYS] heartbeat %lld, free heap %u bytes, sleep %u ms",
                    static_cast<long long>(row), 20000 + lcg.Next(40000), lcg.Next(10240));
  }
  return text;
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Fills `path` with log rows until it reaches kStoreBytes.
bool MakeStore(const fs::path& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  // The file is thrown away at the end, so SQLite need not wait for the disk at each commit, which
  // shortens the untimed setup.
  bool ok = Exec(db, "PRAGMA synchronous = OFF;") &&
            Exec(db,
                 "CREATE TABLE Tracelens (IndexId INTEGER PRIMARY KEY, PCDate INTEGER, "
                 "PCTime INTEGER, TraceId INTEGER, Module TEXT, Message TEXT, Payload BLOB);");
  sqlite3_stmt* insert = nullptr;
  // Prepared only after the table exists, since compiling the INSERT looks it up. When an earlier
  // step failed, `insert` stays null, which sqlite3_finalize accepts.
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Tracelens VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7);",
                                -1, &insert, nullptr) == SQLITE_OK;
  Lcg lcg;
  std::int64_t row = 1;
  unsigned char payload[64];
  while (ok) {
    // One transaction per batch: outside of one, SQLite would commit every row by itself and the
    // fill would take far longer.
    ok = Exec(db, "BEGIN;");
    for (int i = 0; ok && i < kRowsPerCommit; ++i, ++row) {
      const std::string text = RowText(lcg, row);
      // 16 to 63 bytes, so the blob always fits the 64-byte buffer.
      const int payload_size = 16 + int(lcg.Next(48));
      for (int b = 0; b < payload_size; ++b)  // record header, then small counters
        payload[b] = b < 4 ? "\x7e\x01\x00\x20"[b] : static_cast<unsigned char>(lcg.Next(16));
      sqlite3_bind_int64(insert, 1, row);
      sqlite3_bind_int(insert, 2, 20190312);
      sqlite3_bind_int64(insert, 3, 36000000 + row * 7);
      sqlite3_bind_int(insert, 4, int(lcg.Next(400)));
      // Skips the '[' and takes three characters: "[RRC] RRCConnectionSetup..." gives "RRC".
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so the buffers may change for the next row.
      sqlite3_bind_text(insert, 5, text.c_str() + 1, 3, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 6, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, 7, payload, payload_size, SQLITE_TRANSIENT);
      // The reset lets the same statement be bound and stepped again for the next row; SQLite
      // refuses new bindings on a statement that has been stepped and not reset.
      ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    ok = ok && Exec(db, "COMMIT;");
    std::error_code ec;
    // Measured after the commit, because rows of an open transaction may still sit in SQLite's
    // cache and not in the file.
    if (ok && fs::file_size(path, ec) >= kStoreBytes) break;
  }
  // Statements go before the connection: sqlite3_close refuses to close while one is still open.
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return ok;
}

// One timed run of `run` after `prepare` (untimed) cleared its previous output; a failed run
// ends the benchmark.
double TimedSeconds(const char* label, int round, const std::function<void()>& prepare,
                    const std::function<bool()>& run) {
  prepare();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = run();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) {
    std::printf("%s: FAILED\n", label);
    std::exit(1);
  }
  std::printf("%-14s round %d: %.3f s\n", label, round, seconds);
  // Shows each round as it ends, even when the output goes to a pipe or a file and is buffered.
  std::fflush(stdout);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = qn::bench::RoundsArgument(argc > 1 ? argv[1] : nullptr);
  if (rounds == 0) {
    std::fprintf(stderr, "usage: bench_storelife [rounds]\n");
    return 2;
  }
  // mkdtemp writes the chosen name over the six X characters in place, so the pattern has to be a
  // writable string; afterwards it holds the real path.
  std::string pattern = (fs::temp_directory_path() / "qn_storelife_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path capture = root / "capture";
  // The folder and the store in it share the stamp as their name: capture/<stamp>/<stamp>.qnl.
  const fs::path folder = capture / kStamp;
  fs::create_directories(folder);
  const fs::path store = folder / (std::string(kStamp) + ".qnl");
  if (!MakeStore(store)) {
    std::printf("cannot make the store\n");
    return 1;
  }
  std::printf("store: %ju bytes\n", fs::file_size(store));

  const qn::ZipFolderHelper helper;
  const fs::path ours = root / "ours.qnz";
  const fs::path theirs = root / "zip.qnz";
  const fs::path ours_out = root / "ours_out";
  const fs::path unzip_out = root / "unzip_out";
  // Builds the untimed step for one output. The path is captured by value, and remove_all takes a
  // missing path as nothing to do, so the first round needs no special case.
  auto clear = [](const fs::path& path) { return [path] { fs::remove_all(path); }; };

  auto pack = [&] { return helper.PackFolder(folder, ours) == qn::ArchiveStatus::kOk; };
  // zip would update an existing archive, so each run starts without one.
  auto zip = [&] {
    // Runs inside `capture` with a relative name, so the entries are stored as <stamp>/... and not
    // with the path of the temporary folder.
    return qn::RunProgram({"/usr/bin/zip", "-q", "-r", theirs.string(), kStamp}, capture) == 0;
  };
  auto unpack = [&] { return static_cast<bool>(helper.UnpackArchive(ours, ours_out)); };
  auto unzip = [&] {
    // Reads our archive and not the one zip made, so both unpackers work on the same input and the
    // ratio compares only the unpacking.
    return qn::RunProgram({"/usr/bin/unzip", "-q", ours.string(), "-d", unzip_out.string()},
                          root) == 0;
  };
  std::vector<double> pack_ratios;
  std::vector<double> unpack_ratios;
  for (int round = 1; round <= rounds; ++round) {
    // The order matters: both unpack steps read the archive that the pack step of this same round
    // has just written.
    const double pack_s = TimedSeconds("pack (ours)", round, clear(ours), pack);
    const double zip_s = TimedSeconds("zip -q", round, clear(theirs), zip);
    const double unpack_s = TimedSeconds("unpack (ours)", round, clear(ours_out), unpack);
    const double unzip_s = TimedSeconds("unzip -q", round, clear(unzip_out), unzip);
    // Dividing within a round lets a slow spell of the machine weigh on both sides. Below 1 ours
    // is faster: 1.2 s against 1.0 s gives 1.2.
    pack_ratios.push_back(pack_s / zip_s);
    unpack_ratios.push_back(unpack_s / unzip_s);
  }
  // The outputs of the last round are still there, since each is cleared only before its next run;
  // the sizes must be read before the root is removed.
  std::printf("archive: ours %ju bytes, zip %ju bytes\n", fs::file_size(ours),
              fs::file_size(theirs));
  fs::remove_all(root);
  qn::bench::PrintMedian("pack/zip", pack_ratios);
  qn::bench::PrintMedian("unpack/unzip", unpack_ratios);
  return 0;
}
