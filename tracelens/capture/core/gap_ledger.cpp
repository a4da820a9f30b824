#include "tracelens/capture/core/gap_ledger.h"

#include <algorithm>

namespace qn {

GapLedger::Verdict GapLedger::NoteGap(std::uint16_t first, std::uint16_t next, bool measured) {
  std::lock_guard lock(mutex_);
  Gap gap{first, next, measured, std::uint16_t(next - first)};
  AdvanceLocked(gap);
  CountLocked(gap, +1);
  const Verdict verdict{gap.explained, gap.OnLine(), gap.Unmeasured()};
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

// Runs that follow each other from the gap's first number and end at its end explain it whole,
// however many turns of the number they make.
bool GapLedger::TakeChainLocked(Gap& gap) {
  std::vector<std::size_t> chain;
  std::uint64_t total = 0;
  for (std::uint16_t cursor = gap.first; chain.size() < runs_.size();) {
    const auto follows = [&](std::size_t i) {
      return runs_[i].first == cursor && std::find(chain.begin(), chain.end(), i) == chain.end();
    };
    std::size_t i = 0;
    while (i < runs_.size() && !follows(i)) ++i;
    if (i == runs_.size()) return false;
    chain.push_back(i);
    total += runs_[i].count;
    cursor = static_cast<std::uint16_t>(runs_[i].first + runs_[i].count);
    if (cursor != gap.next) continue;
    std::sort(chain.rbegin(), chain.rend());
    for (const std::size_t taken : chain) runs_.erase(runs_.begin() + std::ptrdiff_t(taken));
    gap.size = gap.explained = total;
    gap.whole = true;
    return true;
  }
  return false;
}

// Failing a chain, a measured gap takes the runs that lie inside it, as far as they fit. The
// runs it took so far are offered again each time, so that a chain that completes later wins.
bool GapLedger::AdvanceLocked(Gap& gap) {
  if (gap.Done()) return false;
  const std::uint64_t before = gap.explained;
  runs_.insert(runs_.end(), gap.inside.begin(), gap.inside.end());
  gap.inside.clear();
  gap.explained = 0;
  if (TakeChainLocked(gap)) return true;
  if (!gap.measured) return false;
  for (auto run = runs_.begin(); run != runs_.end() && !gap.Done();) {
    const std::uint64_t offset = std::uint16_t(run->first - gap.first);
    const bool inside = offset + run->count <= gap.size && gap.explained + run->count <= gap.size;
    if (inside) {
      gap.explained += run->count;
      gap.inside.push_back(*run);
    }
    run = inside ? runs_.erase(run) : std::next(run);
  }
  return gap.explained != before;
}

void GapLedger::CountLocked(const Gap& gap, int sign) {
  const std::uint64_t line = gap.OnLine();
  const std::uint64_t unmeasured = gap.Unmeasured() ? 1 : 0;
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
