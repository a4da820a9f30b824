/*
 * Matches gaps in 16-bit sequence numbers with runs of dropped records, whichever arrives first.
 * NoteGap tries a new gap against the waiting runs; NoteDrops stores new runs and then retries the
 * kept gaps. Both go through AdvanceLocked, which tries a chain, then runs inside the gap, then
 * folded records. What is left waits in gaps_ and runs_, and the oldest entries beyond kKept go
 * into counters per number. The Locked helpers rely on their caller holding mutex_.
 */
#include "tracelens/capture/core/gap_ledger.h"

#include <algorithm>

namespace qn {

// The step wraps at 16 bits, so first 65530 and next 4 give 10. The gap is counted before it may
// be folded, because folding a gap leaves the totals as they are. The verdict is a snapshot that
// later drops do not update.
GapLedger::Verdict GapLedger::NoteGap(std::uint16_t first, std::uint16_t next, bool measured) {
  std::lock_guard lock(mutex_);
  Gap gap{first, next, measured, std::uint16_t(next - first)};
  AdvanceLocked(gap);
  CountLocked(gap, +1);
  const Verdict verdict{gap.explained, gap.OnLine(), gap.Unmeasured()};
  if (!gap.Done()) {
    gaps_.push_back(gap);
    if (gaps_.size() > kKept) {
      FoldGapLocked(gaps_.front());
      gaps_.pop_front();
    }
  }
  return verdict;
}

void GapLedger::NoteDrops(std::span<const SeqRun> runs) {
  std::lock_guard lock(mutex_);
  // A piece at a time, so that each is set against the gaps kept before older runs fold.
  for (std::size_t at = 0; at < runs.size(); at += kKept)
    AddRunsLocked(runs.subspan(at, std::min(kKept, runs.size() - at)));
}

void GapLedger::PutRunLocked(const SeqRun& run) {
  const std::uint64_t age = next_age_++;
  runs_by_age_.emplace(age, runs_.emplace(run.first, Pending{run, age}));
}

void GapLedger::EraseRunLocked(RunMap::iterator run) {
  runs_by_age_.erase(run->second.age);
  runs_.erase(run);
}

void GapLedger::AddRunsLocked(std::span<const SeqRun> runs) {
  const std::uint64_t first_new = next_age_;
  for (const SeqRun& run : runs) PutRunLocked(run);
  for (Gap& gap : gaps_) {
    const Gap before = gap;
    if (!AdvanceLocked(gap)) continue;
    CountLocked(before, -1);
    CountLocked(gap, +1);
  }
  std::erase_if(gaps_, [](const Gap& gap) { return gap.Done(); });
  // Collected first, because TakeFoldedGapsLocked puts remainders back with new ages, which would
  // lengthen a walk over runs_by_age_. The range also holds older runs that a gap gave back above,
  // as PutRunLocked renewed their age.
  std::vector<RunMap::iterator> fresh;
  for (auto it = runs_by_age_.lower_bound(first_new); it != runs_by_age_.end(); ++it)
    fresh.push_back(it->second);
  for (const RunMap::iterator run : fresh) TakeFoldedGapsLocked(run);
  while (runs_by_age_.size() > kKept) {
    const RunMap::iterator oldest = runs_by_age_.begin()->second;
    FoldRunLocked(oldest->second.run);
    EraseRunLocked(oldest);
  }
}

// Runs that follow each other from the gap's first number and end at its end explain it,
// however many turns of the number they make: the gap then is as long as they span.
bool GapLedger::TakeChainLocked(Gap& gap) {
  // Runs stay in runs_ until the chain reaches gap.next, so a failed attempt changes nothing.
  std::vector<RunMap::iterator> chain;
  std::uint64_t span = 0, count = 0;
  for (std::uint16_t cursor = gap.first; chain.size() < runs_.size();) {
    auto [i, end] = runs_.equal_range(cursor);
    while (i != end && std::find(chain.begin(), chain.end(), i) != chain.end()) ++i;
    if (i == end) return false;
    const SeqRun& run = i->second.run;
    chain.push_back(i);
    span += run.Span();
    count += run.count;
    // The cursor wraps but span does not: for a gap from 10 to 20, runs of 65536 and 10 numbers,
    // both starting at 10 and met in that order, move the cursor to 10 and then 20, with a span of
    // 65546.
    cursor = static_cast<std::uint16_t>(run.first + run.Span());
    if (cursor != gap.next) continue;
    for (const RunMap::iterator taken : chain) {
      gap.inside.push_back(taken->second.run);
      EraseRunLocked(taken);
    }
    gap.measured = true;
    gap.size = span;
    gap.explained = count;
    return true;
  }
  return false;
}

// A measured gap takes the runs that lie inside it, as far as they fit.
void GapLedger::TakeInsideLocked(Gap& gap) {
  const std::uint64_t numbers = std::min<std::uint64_t>(gap.size, kNumbers);
  const auto last = static_cast<std::uint16_t>(gap.first + numbers - 1);
  const auto take_between = [&](std::uint16_t from, std::uint16_t to) {
    for (auto it = runs_.lower_bound(from); it != runs_.end() && it->first <= to && !gap.Done();) {
      const SeqRun& run = it->second.run;
      const std::uint64_t offset = std::uint16_t(run.first - gap.first);
      const auto next = std::next(it);
      // The first test leaves out a run that passes the gap's end: offset 5 with 8 numbers does
      // not fit a size of 10. The second keeps explained from exceeding size, on which the
      // unsigned subtraction in OnLine depends.
      if (offset + run.Span() <= gap.size && gap.explained + run.count <= gap.size) {
        gap.explained += run.count;
        gap.inside.push_back(run);
        EraseRunLocked(it);
      }
      it = next;
    }
  };
  // A gap of 10 numbers from 65530 ends at 3 and is searched as 65530 to 65535, then 0 to 3. At a
  // full turn the whole number range is walked once.
  if (numbers == kNumbers || last >= gap.first) {
    take_between(numbers == kNumbers ? 0 : gap.first, numbers == kNumbers ? 65535 : last);
  } else {
    take_between(gap.first, 65535);
    take_between(0, last);
  }
}

std::vector<bool> GapLedger::Gap::Covered() const {
  std::vector<bool> covered(static_cast<std::size_t>(std::min<std::uint64_t>(size, kNumbers)));
  for (const SeqRun& run : inside) {
    if (run.span != 0) continue;
    const std::uint64_t offset = std::uint16_t(run.first - first);
    for (std::uint64_t i = offset; i < offset + run.count && i < covered.size(); ++i)
      covered[i] = true;
  }
  return covered;
}

// Records of folded runs explain the numbers the gap misses, one number each.
void GapLedger::TakeFoldedRunsLocked(Gap& gap) {
  if (folded_run_records_ == 0 || !gap.measured || gap.Done() || gap.size > kNumbers) return;
  const std::vector<bool> covered = gap.Covered();
  for (std::size_t offset = 0; offset < covered.size() && !gap.Done(); ++offset) {
    const auto number = static_cast<std::uint16_t>(gap.first + offset);
    if (covered[offset] || folded_runs_[number] == 0) continue;
    --folded_runs_[number];
    --folded_run_records_;
    // Kept as a run of one, so that AdvanceLocked can offer it again and Covered sees its number
    // as taken.
    gap.inside.push_back({number, 1});
    ++gap.explained;
  }
}

// The runs it took so far are offered again each time, so that a chain that completes later
// wins over runs that lay inside the step.
bool GapLedger::AdvanceLocked(Gap& gap) {
  if (gap.Done()) return false;
  const Gap before = gap;
  for (const SeqRun& run : gap.inside) PutRunLocked(run);
  gap.inside.clear();
  gap.measured = gap.stepped;
  gap.size = gap.step;
  gap.explained = 0;
  TakeChainLocked(gap);
  if (gap.measured) TakeInsideLocked(gap);
  TakeFoldedRunsLocked(gap);
  // Only the values that CountLocked depends on are compared; swapping runs for others of equal
  // count needs no recount.
  return gap.explained != before.explained || gap.measured != before.measured ||
         gap.size != before.size;
}

void GapLedger::FoldGapLocked(const Gap& gap) {
  if (!gap.measured || gap.size > kNumbers) return;
  const std::vector<bool> covered = gap.Covered();
  // Runs with holes cover nothing, so more numbers can look free than are missing; marking stops
  // once the missing count is used up.
  std::uint64_t missing = gap.OnLine();
  for (std::size_t offset = 0; offset < covered.size() && missing > 0; ++offset) {
    if (covered[offset]) continue;
    ++folded_gaps_[static_cast<std::uint16_t>(gap.first + offset)];
    ++folded_gap_records_;
    --missing;
  }
}

void GapLedger::FoldRunLocked(const SeqRun& run) {
  if (run.span != 0) return;  // which of its numbers are records is not known
  for (std::uint64_t i = 0; i < run.count; ++i) {
    const auto number = static_cast<std::uint16_t>(run.first + i);
    if (folded_gaps_[number] != 0) {
      --folded_gaps_[number];
      --folded_gap_records_;
      // The total still held this number from when its gap was counted.
      --on_line_;
    } else {
      ++folded_runs_[number];
      ++folded_run_records_;
    }
  }
}

void GapLedger::TakeFoldedGapsLocked(RunMap::iterator run) {
  const SeqRun whole = run->second.run;
  if (folded_gap_records_ == 0 || whole.span != 0) return;
  // Unmatched numbers are joined into runs again: if 12 is matched in a run of 10 to 14, then 10
  // to 11 and 13 to 14 go back.
  std::vector<SeqRun> rest;
  for (std::uint64_t i = 0; i < whole.count; ++i) {
    const auto number = static_cast<std::uint16_t>(whole.first + i);
    if (folded_gaps_[number] == 0) {
      if (!rest.empty() && std::uint16_t(rest.back().first + rest.back().count) == number) {
        ++rest.back().count;
      } else {
        rest.push_back({number, 1});
      }
      continue;
    }
    --folded_gaps_[number];
    --folded_gap_records_;
    --on_line_;
  }
  // Nothing matched, so the run keeps its age and its place in the folding order.
  if (rest.size() == 1 && rest.front() == whole) return;
  EraseRunLocked(run);
  for (const SeqRun& part : rest) PutRunLocked(part);
}

// Subtracting needs the gap exactly as it was last added, or the totals drift and can wrap below
// zero.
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
  runs_by_age_.clear();
  folded_gap_records_ = 0;
  std::fill(folded_gaps_.begin(), folded_gaps_.end(), 0);
  std::fill(folded_runs_.begin(), folded_runs_.end(), 0);
  folded_run_records_ = 0;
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
