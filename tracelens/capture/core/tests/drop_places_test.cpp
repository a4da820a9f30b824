// Where dropped records were: runs of sequence numbers, their text in a log line and back.
#include "tracelens/capture/core/drop_places.h"

#include <gtest/gtest.h>

#include <vector>

#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

// A DiagItem (zeroed header) around a device message with `sqe_num`, class and TimeInfo.
std::vector<std::uint8_t> Item(std::uint16_t sqe_num, std::uint8_t record_class = 1,
                               std::uint32_t time_info = 0) {
  std::vector<std::uint8_t> item(kDiagItemHeaderSize + kDeviceMessageHeaderSize + 4, 0);
  std::uint8_t* message = item.data() + kDiagItemHeaderSize;
  message[6] = std::uint8_t(sqe_num);
  message[7] = std::uint8_t(sqe_num >> 8);
  message[8] = record_class;
  for (int i = 0; i < 4; ++i) message[12 + i] = std::uint8_t(time_info >> (8 * i));
  return item;
}

TEST(DropPlaces, RecordsFormRunsByStreamAndWrapRound) {
  DropPlaces places;
  for (int n = 65530; n < 65536 + 4; ++n) places.NoteDiagItem(Item(std::uint16_t(n)));
  places.NoteDiagItem(Item(7));  // a second stream interleaved
  places.NoteDiagItem(Item(4));
  places.NoteDiagItem(Item(8));
  places.NoteDiagItem(Item(kMarkerSqeNum, 7, kMarkerTimeInfo));  // markers have no place
  places.NoteDiagItem(Item(9, kClassMemoryDump));                // nor memory-dump blocks
  places.NoteDiagItem(std::vector<std::uint8_t>(20, 0));         // nor a record too short
  const std::vector<SeqRun> runs = places.Take();
  EXPECT_EQ(runs, (std::vector<SeqRun>{{65530, 11}, {7, 2}}));
  EXPECT_EQ(SeqRunsText(runs), "sequence numbers 65530-4 (11), 7-8 (2)");
  EXPECT_TRUE(places.Take().empty());  // taken once
}

// A drop of the records 65000..65535, 0..99 (the record before 100 having come), then of 900
// onwards for more than a turn: the second run passes 100, where the first one ends, and
// stays one run.
TEST(DropPlaces, ARunGoingRoundTheNumberDoesNotJoinAnOlderOne) {
  DropPlaces places;
  for (int n = 65000; n < 65536 + 100; ++n) places.NoteDiagItem(Item(std::uint16_t(n)));
  for (int n = 900; n < 900 + 70000; ++n) places.NoteDiagItem(Item(std::uint16_t(n)));
  EXPECT_EQ(places.Take(), (std::vector<SeqRun>{{65000, 636}, {900, 70000}}));
}

// A queue drops 1960 records of a stream in which every 50th frame came spoilt: 40 runs, all
// kept; its line tells them in 16 ranges, the closest runs joined over their holes.
TEST(DropPlaces, EveryRecordKeepsItsPlaceAndTheLineJoinsTheClosestRuns) {
  DropPlaces places;
  for (int n = 1000; n < 3000; ++n)
    if (n % 50 != 0) places.NoteDiagItem(Item(std::uint16_t(n)));
  const std::vector<SeqRun> runs = places.Take();
  ASSERT_EQ(runs.size(), 40u);
  EXPECT_EQ(runs.front(), (SeqRun{1001, 49}));
  EXPECT_EQ(runs.back(), (SeqRun{2951, 49}));
  const std::string text = SeqRunsText(runs);
  EXPECT_EQ(text,
            "sequence numbers 1001-2249 (1225), 2251-2299 (49), 2301-2349 (49), "
            "2351-2399 (49), 2401-2449 (49), 2451-2499 (49), 2501-2549 (49), 2551-2599 (49), "
            "2601-2649 (49), 2651-2699 (49), 2701-2749 (49), 2751-2799 (49), 2801-2849 (49), "
            "2851-2899 (49), 2901-2949 (49), 2951-2999 (49)");
  const std::vector<SeqRun> read = ParseSeqRuns(text);
  ASSERT_EQ(read.size(), DropPlaces::kMaxRuns);
  EXPECT_EQ(read.front(), (SeqRun{1001, 1225, 1249}));
}

TEST(DropPlaces, TextReadsBackOrNotAtAll) {
  struct Case {
    std::string_view text;
    std::vector<SeqRun> runs;
  };
  const Case cases[] = {
      {"sequence numbers 100-1099 (1000), 7-9 (3)", {{100, 1000}, {7, 3}}},
      {"sequence numbers 5-4 (65536)", {{5, 65536}}},
      {"sequence numbers 100-17159 (1000100)", {{100, 1000100}}},
      {"sequence numbers 100-1099 (999)", {{100, 999, 1000}}},  // a range with a hole
      {"sequence numbers 65530-9 (3)", {{65530, 3, 16}}},
      {"sequence numbers 100-1099", {}},
      {"sequence numbers 1-1 (0)", {}},
      {"sequence numbers 70000-70000 (1)", {}},
      {"sequence numbers 1-1 (1), ", {}},
      {"numbers 1-1 (1)", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSeqRuns(c.text), c.runs) << c.text;
  const std::vector<SeqRun> runs{{65535, 3}, {0, 70000}, {7, 5, 9}};
  EXPECT_EQ(ParseSeqRuns(SeqRunsText(runs)), runs);
}

TEST(FrameDropPlace, AFrameIsPlacedAfterTheLastGoodNumberedMessage) {
  FrameDropPlace place;
  EXPECT_EQ(place.Dropped(), "; frame 1 dropped before any sequence number");
  const std::vector<std::uint8_t> good = Item(4998);
  place.Good(std::span(good).subspan(kDiagItemHeaderSize));
  EXPECT_EQ(place.Dropped(), "; frame 1 dropped after sequence number 4998");
  EXPECT_EQ(place.Dropped(), "; frame 2 dropped after sequence number 4998");
  const std::vector<std::uint8_t> marker = Item(kMarkerSqeNum, 7, kMarkerTimeInfo);
  place.Good(std::span(marker).subspan(kDiagItemHeaderSize));  // a marker moves nothing
  EXPECT_EQ(place.Dropped(), "; frame 3 dropped after sequence number 4998");
}

}  // namespace
}  // namespace qn
