#include "tracelens/capture/core/gap_ledger.h"

#include <algorithm>

namespace qn {

GapLedger::Verdict GapLedger::NoteGap(std::uint16_t first, std::uint16_t next, bool measured) {
  std::lock_guard lock(mutex_);
  Gap gap{first, next, measured, std::uint16_t(next - first)};
  AdvanceLocked(gap);
  CountLocked(gap, +1);
  const Verdict verdict{gap.explained, gap.OnLine(), !gap.measured && !gap.Done()};
  if (!gap.Done()) {
    gaps_.push_back(gap);
    if (gaps_.size() > kKept) gaps_.pop_front();
  }
  return verdict;
}

void GapLedger::NoteDrops(std::span<const SeqRun> runs) {
  std::lock_guard lock(mutex_);
  AddRunsLocked(runs);
}

void GapLedger::AddRunsLocked(std::span<const SeqRun> runs) {
  if (runs.empty()) return;
  runs_.insert(runs_.end(), runs.begin(), runs.end());
  while (runs_.size() > kKept) runs_.pop_front();
  for (Gap& gap : gaps_) {
    const Gap before = gap;
    if (!AdvanceLocked(gap)) continue;
    CountLocked(before, -1);
    CountLocked(gap, +1);
  }
  std::erase_if(gaps_, [](const Gap& gap) { return gap.Done(); });
}

bool GapLedger::Gap::Take(const SeqRun& run) {
  const auto end = static_cast<std::uint16_t>(run.first + run.count);
  const bool follows = run.first == cursor;
  if (measured) {
    const std::uint64_t offset = std::uint16_t(run.first - first);
    if (follows && explained == 0 && end == next && run.count > size) {
      size = run.count;  // whole turns of the number hid in the step
    } else if (offset + run.count > size || explained + run.count > size) {
      return false;
    }
  } else if (!follows) {
    return false;
  }
  if (follows) cursor = end;
  explained += run.count;
  return true;
}

// Passes over the runs until one takes none: a run taken may let an earlier one follow it.
bool GapLedger::AdvanceLocked(Gap& gap) {
  bool moved = false;
  for (bool took = true; took && !gap.Done();) {
    took = false;
    for (auto run = runs_.begin(); run != runs_.end() && !gap.Done();) {
      const bool taken = gap.Take(*run);
      run = taken ? runs_.erase(run) : std::next(run);
      took = took || taken;
    }
    moved = moved || took;
  }
  return moved;
}

void GapLedger::CountLocked(const Gap& gap, int sign) {
  const std::uint64_t line = gap.OnLine();
  const std::uint64_t unmeasured = !gap.measured && !gap.Done() ? 1 : 0;
  if (sign > 0) {
    on_line_ += line;
    unmeasured_ += unmeasured;
  } else {
    on_line_ -= line;
    unmeasured_ -= unmeasured;
  }
}

void GapLedger::Reset() {
  std::lock_guard lock(mutex_);
  receive_queue_.Take();
  gaps_.clear();
  runs_.clear();
  on_line_ = 0;
  unmeasured_ = 0;
}

std::uint64_t GapLedger::MissingOnLine() {
  std::lock_guard lock(mutex_);
  return on_line_;
}

std::uint64_t GapLedger::Unmeasured() {
  std::lock_guard lock(mutex_);
  return unmeasured_;
}

}  // namespace qn
