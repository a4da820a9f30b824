// Each sequence gap is explained only by drops at its place; the rest is the line's.
#include "tracelens/capture/core/gap_ledger.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

struct Figures {
  std::uint64_t on_line;
  std::uint64_t unmeasured;
  bool operator==(const Figures&) const = default;
};

Figures Of(GapLedger& ledger) { return {ledger.MissingOnLine(), ledger.Unmeasured()}; }

TEST(GapLedger, ADropExplainsOnlyTheGapAtItsPlace) {
  GapLedger ledger;
  // A drop of 20 at 100..119 and a real line gap of 5 at 500..504.
  ledger.NoteDrops(std::vector<SeqRun>{{100, 20}});
  EXPECT_EQ(ledger.NoteGap(100, 120, true).on_line, 0u);
  const GapLedger::Verdict line = ledger.NoteGap(500, 505, true);
  EXPECT_EQ(line.on_line, 5u);
  EXPECT_EQ(line.explained, 0u);
  EXPECT_EQ(Of(ledger), (Figures{5, 0}));
  // Drops on both sides of numbers that never came: the hole between them is the line's.
  ledger.NoteDrops(std::vector<SeqRun>{{2000, 5}, {2010, 5}, {2020, 1}});
  EXPECT_EQ(ledger.NoteGap(2000, 2015, true).on_line, 5u);
  EXPECT_EQ(Of(ledger), (Figures{10, 0}));
}

TEST(GapLedger, ADropReadLaterMovesTheGapFromTheLine) {
  GapLedger ledger;
  ledger.NoteGap(100, 130, true);  // 30 missing: 20 dropped by the server, 10 on the line
  EXPECT_EQ(Of(ledger), (Figures{30, 0}));
  ledger.NoteDrops(std::vector<SeqRun>{{100, 20}});
  EXPECT_EQ(Of(ledger), (Figures{10, 0}));
  ledger.NoteDrops(std::vector<SeqRun>{{100, 20}});  // a run elsewhere explains nothing here
  EXPECT_EQ(Of(ledger), (Figures{10, 0}));
}

TEST(GapLedger, RunsFollowingEachOtherExplainOneGap) {
  GapLedger ledger;
  ledger.NoteDrops(std::vector<SeqRun>{{10, 5}});  // one drop
  ledger.NoteGap(10, 20, true);
  EXPECT_EQ(Of(ledger), (Figures{5, 0}));
  ledger.NoteDrops(std::vector<SeqRun>{{15, 5}});  // the server's, read later
  EXPECT_EQ(Of(ledger), (Figures{0, 0}));
}

// A drop of 32768 or more looks like a step back, one of 65536 or more like a small step:
// a drop at the place still measures it exactly.
TEST(GapLedger, DropsTooLargeForTheNumberAreMeasuredByTheirRuns) {
  GapLedger ledger;
  EXPECT_TRUE(ledger.NoteGap(1000, 1000 + 40000 - 65536, false).unmeasured);
  EXPECT_EQ(Of(ledger), (Figures{0, 1}));
  ledger.NoteDrops(std::vector<SeqRun>{{1000, 40000}});
  EXPECT_EQ(Of(ledger), (Figures{0, 0}));
  // 70000 dropped: the step says 4464.
  ledger.NoteDrops(std::vector<SeqRun>{{5, 70000}});
  const GapLedger::Verdict verdict = ledger.NoteGap(5, std::uint16_t(5 + 70000), true);
  EXPECT_EQ(verdict.explained, 70000u);
  EXPECT_EQ(verdict.on_line, 0u);
  EXPECT_EQ(Of(ledger), (Figures{0, 0}));
}

TEST(GapLedger, RunsOfAStepTooLargeMayComeInAnyOrder) {
  GapLedger ledger;
  ledger.NoteGap(1000, std::uint16_t(1000 + 50000), false);
  ledger.NoteDrops(std::vector<SeqRun>{{21000, 30000}, {1000, 20000}});
  EXPECT_EQ(Of(ledger), (Figures{0, 0}));
}

// A full session queue drops half of a million, refuses the next record, then drops the other
// half: three runs that follow each other over many turns of the number, and a step of 16962.
TEST(GapLedger, AChainOfRunsOverManyTurnsExplainsTheGapWhole) {
  GapLedger ledger;
  const auto first = std::uint16_t(714);
  const auto next = std::uint16_t(714 + 1000001);
  ledger.NoteGap(first, next, true);
  EXPECT_EQ(Of(ledger), (Figures{16961, 0}));
  ledger.NoteDrops(std::vector<SeqRun>{{first, 500000}, {std::uint16_t(714 + 1000000), 1}});
  // The middle run is still to come: only the refused record lies inside the step.
  EXPECT_EQ(Of(ledger), (Figures{16960, 0}));
  ledger.NoteDrops(std::vector<SeqRun>{{std::uint16_t(714 + 500000), 500000}});
  EXPECT_EQ(Of(ledger), (Figures{0, 0}));
}

TEST(GapLedger, AStepTooLargeThatNoDropExplainsStaysUnmeasured) {
  GapLedger ledger;
  ledger.NoteGap(1000, 3, false);
  ledger.NoteDrops(std::vector<SeqRun>{{1000, 10}});  // explains part of it only
  EXPECT_EQ(Of(ledger), (Figures{0, 1}));
  ledger.Reset();
  EXPECT_EQ(Of(ledger), (Figures{0, 0}));
}

// Twelve thousand one-record gaps, one in 50 numbers over nine turns of the number, and the
// server's runs for all but each seventh of them, read before the gaps are seen or after all
// of them: every record is counted once, the ones no run explains on the line.
TEST(GapLedger, ManyMoreGapsAndRunsThanItKeepsStayExact) {
  constexpr int kGaps = 12000;
  const auto number = [](int k) { return std::uint16_t(50 * (k + 1)); };
  std::vector<SeqRun> runs;
  std::uint64_t unexplained = 0;
  for (int k = 0; k < kGaps; ++k) {
    if (k % 7 == 3) {
      ++unexplained;
    } else {
      runs.push_back({number(k), 1});
    }
  }
  for (const bool runs_first : {true, false}) {
    SCOPED_TRACE(runs_first ? "runs first" : "gaps first");
    GapLedger ledger;
    if (runs_first) ledger.NoteDrops(runs);
    for (int k = 0; k < kGaps; ++k) ledger.NoteGap(number(k), std::uint16_t(number(k) + 1), true);
    if (!runs_first) ledger.NoteDrops(runs);
    EXPECT_EQ(Of(ledger), (Figures{unexplained, 0}));
  }
}

// A queue's drop told as a range with holes and the spoilt frames in its holes explain the gap
// the drop left, also when that is too large for the 16-bit step to measure; a hole no run
// fills is the line's.
TEST(GapLedger, ARangeWithHolesExplainsItsRecordsOnly) {
  struct Case {
    const char* name;
    std::uint64_t span;    // of the range from 100 on, and of the gap
    std::uint64_t holes;   // numbers in it the queue did not drop
    std::uint64_t spoilt;  // of those, filled by a spoilt frame's run
    Figures figures;
  };
  const Case cases[] = {
      {"a hole on the line", 1000, 20, 19, {1, 0}},
      {"a step too large to measure", 40000, 10, 10, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GapLedger ledger;
    std::vector<SeqRun> runs{{100, c.span - c.holes, c.span}};
    for (std::uint64_t k = 0; k < c.spoilt; ++k) runs.push_back({std::uint16_t(150 + 50 * k), 1});
    ledger.NoteDrops(runs);
    ledger.NoteGap(100, std::uint16_t(100 + c.span), c.span < 32768);
    EXPECT_EQ(Of(ledger), c.figures);
  }
}

}  // namespace
}  // namespace qn
