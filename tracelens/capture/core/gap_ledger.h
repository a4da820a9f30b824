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
// Gaps and runs wait for each other (the server's log is read after the gaps are seen), the
// most recent kKept of each; a gap that falls out keeps what it was counted as.
// Threads: every call may come from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "tracelens/capture/core/drop_places.h"

namespace qn {

class GapLedger {
 public:
  static constexpr std::size_t kKept = 1024;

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
    bool measured;
    std::uint64_t size = 0;  // records in it: the 16-bit step, or what a chain of runs made
    std::uint64_t explained = 0;
    bool whole = false;          // a chain of runs explained it
    std::vector<SeqRun> inside;  // the runs inside it that it took, failing a chain
    bool Done() const { return whole || (measured && explained == size); }
    std::uint64_t OnLine() const { return measured && !whole ? size - explained : 0; }
    bool Unmeasured() const { return !measured && !whole; }
  };

  void AddRunsLocked(std::span<const SeqRun> runs);
  // Takes the runs that explain the gap; true when any was taken.
  bool AdvanceLocked(Gap& gap);
  bool TakeChainLocked(Gap& gap);
  void CountLocked(const Gap& gap, int sign);

  DropPlaces receive_queue_;
  std::mutex mutex_;         // guards the members below
  std::deque<Gap> gaps_;     // not yet wholly explained
  std::deque<SeqRun> runs_;  // not yet matched
  std::uint64_t on_line_ = 0;
  std::uint64_t unmeasured_ = 0;
};

}  // namespace qn
