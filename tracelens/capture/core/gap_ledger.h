// GapLedger: the sequence gaps of one capture, each set against the drops recorded at its place.
//
// A gap is the run of sequence numbers from `first` up to `next` (excluded) that did not come
// on a stream. A drop known by its place (the trace server's, read from its log after the gap
// was seen, or before) is a run of numbers (SeqRun). The receive queue's drops never make
// gaps: the queue notes them in ReceiveQueuePlaces and the decoder's check walks past them. A gap is explained by the
// runs that lie inside it; the numbers no run explains are missing on the line. A run that
// starts at the gap's first number and ends at its end may be longer than the 16-bit step
// says, by whole turns of the number: the gap then is as long as the run. A step too large
// to measure (the decoder's "restart") is explained only by runs that follow each other from
// its first number to its end, and is otherwise counted as a gap that cannot be measured. A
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
    std::uint64_t size = 0;       // records in it (measured gaps)
    std::uint16_t cursor = first;  // the end of the runs that follow from `first`
    std::uint64_t explained = 0;
    bool Done() const { return measured ? explained == size : cursor == next; }
    std::uint64_t OnLine() const { return measured ? size - explained : 0; }
    // True when `run` lies inside what is not yet explained; then it is taken.
    bool Take(const SeqRun& run);
  };

  void AddRunsLocked(std::span<const SeqRun> runs);
  // Moves the gap's cursor along the runs that start there; true when it moved.
  bool AdvanceLocked(Gap& gap);
  void CountLocked(const Gap& gap, int sign);

  DropPlaces receive_queue_;
  std::mutex mutex_;  // guards the members below
  std::deque<Gap> gaps_;     // not yet wholly explained
  std::deque<SeqRun> runs_;  // not yet matched
  std::uint64_t on_line_ = 0;
  std::uint64_t unmeasured_ = 0;
};

}  // namespace qn
