/*
 * Looks up message texts by id in a fixed table and lets RecordingNotifier store each request
 * together with the text that belongs to it.
 */
#include "tracelens/capture/core/user_notifier.h"

namespace qn {

namespace {

struct StringEntry {
  std::uint32_t id;
  std::string_view text;
};

// The program's string table; texts are shown exactly as written here.
constexpr StringEntry kStringTable[] = {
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

}  // namespace

std::string_view MessageText(std::uint32_t id) {
  // The ids have gaps, 107 for example, so they cannot serve as an index; an id without an entry
  // falls through to the empty view.
  for (const auto& entry : kStringTable) {
    if (entry.id == id) return entry.text;
  }
  return {};
}

BoxAnswer RecordingNotifier::Show(std::uint32_t id, std::uint32_t type) {
  // An unknown id is recorded too, with an empty text.
  shown_.push_back({id, type, std::string(MessageText(id))});
  return answer_;
}

}  // namespace qn
