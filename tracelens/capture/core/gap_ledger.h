// GapLedger: the sequence gaps of one capture, each set against the drops recorded at its place.
//
// A gap is the run of sequence numbers from `first` up to `next` (excluded) that did not come
// on a stream. A drop known by its place (the trace server's, read from its log after the gap
// was seen, or before) is a run of numbers (SeqRun). The receive queue's drops never make
// gaps: the queue notes them in ReceiveQueuePlaces and the decoder's check walks past them. A gap
// is explained by the runs that follow each other from its first number to its end (a chain),
// however many turns of the 16-bit number they make: the gap then is as long as they are. Failing a
// chain, a measured gap takes the runs that lie inside it, and the numbers no run explains are
// missing on the line. A step too large to measure (the decoder's "restart") is explained only by a
// chain, and is otherwise counted as a gap that cannot be measured. A
// run explains one gap at most, so no record is counted twice; a run no gap matches is
// counted only under its own cause, by whoever noted it.
//
// Gaps and runs wait for each other (the server's log is read after the gaps are seen, or
// before them): the most recent kKept of each one by one. An older one is not forgotten but
// folded into a count per sequence number (65536 of them for gaps, as many for runs): the
// numbers an older gap misses and the records an older run dropped meet there, one record
// against one number, so that the books stay exact for any number of drops. A run or gap
// folded that way is matched by its numbers alone, not by its turn of the number; a step too
// large to measure, a gap that is more than one turn and a range with holes are kept as they
// were counted.
// Threads: every call may come from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "tracelens/capture/core/drop_places.h"

namespace qn {

class GapLedger {
 public:
  static constexpr std::size_t kKept = 1024;
  static constexpr std::size_t kNumbers = 65536;

  // What a gap came to when it was noted.
  struct Verdict {
    std::uint64_t explained = 0;  // records of drops at its place
    std::uint64_t on_line = 0;    // records no drop explains (measured gaps)
    bool unmeasured = false;      // too large to measure and not explained
  };

  // A gap from `first` to `next`; `measured` false when the step cannot be measured.
  Verdict NoteGap(std::uint16_t first, std::uint16_t next, bool measured);
  // Drops known by their place.
  void NoteDrops(std::span<const SeqRun> runs);
  // Where the receive queue notes the records it drops, for the decoder to take.
  DropPlaces& ReceiveQueuePlaces() { return receive_queue_; }

  // A new capture: nothing noted.
  void Reset();
  // Records of gaps that no drop explains.
  std::uint64_t MissingOnLine();
  // Gaps too large to measure that no drop explains.
  std::uint64_t Unmeasured();

 private:
  struct Gap {
    std::uint16_t first;
    std::uint16_t next;
    bool stepped;               // the 16-bit step measures it
    std::uint64_t step = 0;     // records in it as the step tells
    bool measured = stepped;    // its size is known: from the step or a chain of runs
    std::uint64_t size = step;  // records in it: the step, or what a chain of runs made
    std::uint64_t explained = 0;
    std::vector<SeqRun> inside;  // the runs it took
    bool Done() const { return measured && explained == size; }
    std::uint64_t OnLine() const { return measured ? size - explained : 0; }
    bool Unmeasured() const { return !measured; }
    // Offsets in the gap of numbers that a run it took covers (a range with holes covers none).
    std::vector<bool> Covered() const;
  };

  // Runs not yet matched, by their first number; the oldest are folded first.
  struct Pending {
    SeqRun run;
    std::uint64_t age;
  };
  using RunMap = std::multimap<std::uint16_t, Pending>;

  void PutRunLocked(const SeqRun& run);
  void EraseRunLocked(RunMap::iterator run);
  void AddRunsLocked(std::span<const SeqRun> runs);
  // Takes the runs that explain the gap; true when any was taken.
  bool AdvanceLocked(Gap& gap);
  bool TakeChainLocked(Gap& gap);
  void TakeInsideLocked(Gap& gap);
  void TakeFoldedRunsLocked(Gap& gap);
  void FoldGapLocked(const Gap& gap);
  // Records of a folded run explain numbers folded gaps miss; the rest wait (folded_runs_).
  void FoldRunLocked(const SeqRun& run);
  // The numbers of a new run that folded gaps miss are explained at once; the rest of it waits.
  void TakeFoldedGapsLocked(RunMap::iterator run);
  void CountLocked(const Gap& gap, int sign);

  DropPlaces receive_queue_;
  std::mutex mutex_;      // guards the members below
  std::deque<Gap> gaps_;  // not yet wholly explained
  RunMap runs_;
  std::map<std::uint64_t, RunMap::iterator> runs_by_age_;
  std::uint64_t next_age_ = 0;
  // Per sequence number: numbers that folded gaps miss, and records of folded runs unmatched.
  std::vector<std::uint32_t> folded_gaps_ = std::vector<std::uint32_t>(kNumbers);
  std::vector<std::uint32_t> folded_runs_ = std::vector<std::uint32_t>(kNumbers);
  std::uint64_t folded_gap_records_ = 0;
  std::uint64_t folded_run_records_ = 0;
  std::uint64_t on_line_ = 0;
  std::uint64_t unmeasured_ = 0;
};

}  // namespace qn
