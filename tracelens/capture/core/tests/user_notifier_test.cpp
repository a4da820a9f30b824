/*
 * Pins the message texts to their ids and checks that a RecordingNotifier stores the box shown and
 * returns its preset answer.
 */
#include "tracelens/capture/core/user_notifier.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(MessageText, HoldsTheStringTableVerbatim) {
  struct Case {
    std::uint32_t id;
    const char* text;
  };
  // Compared verbatim, so a change of case or spacing in the table fails here too.
  constexpr Case kCases[] = {
      {101, "Do you want to quit?"},
      {102, "No item"},
      {103, "exporting over"},
      {104, "create file error"},
      {105, "Do you want to save logs"},
      {106, "load loginfo fail"},
      {108, "end index is greater than start index"},
      {109, "the index is out of range"},
      {110, "exported file is empty"},
      {111, "Condition is illegal"},
      {114, "open file error"},
      {115, "Please Check UE Status."},
      {116, "Send Success"},
      {117, "please select port"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(MessageText(c.id), c.text);
  }
}

TEST(MessageText, UnknownIdGivesEmptyText) {
  // 107 falls in a gap between known ids, 0 below them.
  EXPECT_EQ(MessageText(107), "");
  EXPECT_EQ(MessageText(0), "");
}

TEST(RecordingNotifier, KeepsEachBoxAndAnswersWithThePresetButton) {
  RecordingNotifier notifier(BoxAnswer::kNo);
  EXPECT_EQ(notifier.Show(105, kBoxYesNo | kBoxIconQuestion), BoxAnswer::kNo);
  ASSERT_EQ(notifier.shown().size(), 1u);
  EXPECT_EQ(notifier.shown()[0].id, 105u);
  // The two flags combine to 0x24, the same value as Win32 MB_YESNO | MB_ICONQUESTION.
  EXPECT_EQ(notifier.shown()[0].type, 0x24u);
  // Show was given just the id, so the text was looked up from it.
  EXPECT_EQ(notifier.shown()[0].text, "Do you want to save logs");
}

}  // namespace
}  // namespace qn
