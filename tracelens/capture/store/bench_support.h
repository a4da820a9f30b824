// What the store benchmarks share: a workload of records made before the clock starts, the
// store fed from its receive queue by a producer thread, and the plain SQLite baseline that
// stores the same records.
//
// Fairness rules both runs keep:
//   (1) Each run is timed from nothing to committed rows: the store from Start (capture
//       folder, file, tables) to the end of Stop (TotalCount written, committed); the
//       baseline from opening the file to its COMMIT.
//   (2) The baseline does what a minimal correct writer of a store file must: it opens the
//       file with the same open flags (no SQLite mutex: one thread uses it) and pragma,
//       creates Tracelens and TotalCount, parses every record with the bounds-checked
//       reader, inserts the same twelve columns through one prepared statement (payload
//       bound without a copy) in one transaction, checks every step and writes TotalCount.
//       It neither decodes nor hands records between threads.
//   (3) Runs alternate (store, baseline, store, ...) and each run's files are deleted before
//       the next, so that neither inherits the other's dirty pages; ratios are taken within
//       each round and summarised by their median and spread (testkit/bench_rounds.h), as
//       the machine is shared.
//   (4) Each run's working thread is started for the run: the baseline's as the store's
//       writer. A thread the scheduler places afresh meets the machine as the other does,
//       where the program's first thread would keep the processor it began on, fast or slow,
//       for every round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_writer.h"
#include "tracelens/capture/store/record_decoder.h"

namespace qn::bench {

// Records back to back, so that every run reads the same bytes and none pays for making them.
class Workload {
 public:
  void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  void Add(std::span<const std::uint8_t> record);
  std::size_t Count() const { return ends_.size(); }
  std::size_t Bytes() const { return bytes_.size(); }
  std::span<const std::uint8_t> RecordAt(std::size_t i) const;

 private:
  qn::Bytes bytes_;
  std::vector<std::size_t> ends_;  // end offset of each record
};

// A private folder under the temporary folder, made the program folder (QN_HOME) so that
// the writer's settings and log stay in it; removed by the destructor.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name);
  ~BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  double seconds = 0;
  std::size_t rows = 0;    // rows stored
  double cpu_seconds = 0;  // processor time of all the process's threads (Interleaved)
  double RowsPerSecond() const { return seconds > 0 ? rows / seconds : 0; }
};

// The store in a capture folder under `root`, fed by one producer thread that pushes every
// record into the receive queue (waiting while it is full, so nothing is dropped); `decoder`
// null stores records undecoded. The folder is removed afterwards.
RunResult RunStore(const Workload& workload, const std::filesystem::path& root,
                   RecordDecoder* decoder);
// The baseline writing `file` (removed afterwards).
RunResult RunBaseline(const Workload& workload, const std::filesystem::path& file);

struct NamedRun {
  std::string name;
  std::function<RunResult()> run;
};

// Runs `runs` in turn, round after round, printing each run's rows/s and processor time;
// returns for each run its result of every round.
std::vector<std::vector<RunResult>> Interleaved(int rounds, const std::vector<NamedRun>& runs);

// The rows/s of each round.
std::vector<double> Rates(const std::vector<RunResult>& rounds);
// The processor seconds of each round.
std::vector<double> CpuSeconds(const std::vector<RunResult>& rounds);
// The fewest rows any round stored (one round's loss is never hidden).
std::size_t FewestRows(const std::vector<RunResult>& rounds);

}  // namespace qn::bench
