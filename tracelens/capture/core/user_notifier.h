// Message boxes whose text comes from the program's string table, behind an interface so
// that core code never touches a window: the Qt shell implements UserNotifier with a
// QMessageBox on the UI thread, tests use RecordingNotifier.
// Box types and answers keep the numeric values of the message-box flags the callers were
// written against (MB_OK = 0, MB_YESNO = 4, IDYES = 6, ...), so a caller's type passes on as is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// Buttons (low 4 bits) and icon (bits 4-7) of a box, combined with |.
enum BoxType : std::uint32_t {
  kBoxOk = 0x00,
  kBoxOkCancel = 0x01,
  kBoxYesNoCancel = 0x03,
  kBoxYesNo = 0x04,
  kBoxIconError = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconWarning = 0x30,
  kBoxIconInformation = 0x40,
};

enum class BoxAnswer : int { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

// Text of a string-table id; "" for an id the table does not hold.
std::string_view MessageText(std::uint32_t id);

class UserNotifier {
 public:
  virtual ~UserNotifier() = default;
  // Shows the text of string-table `id` in a box of `type` (BoxType flags) and returns the
  // button pressed. Called from the UI thread only.
  virtual BoxAnswer Show(std::uint32_t id, std::uint32_t type) = 0;
};

// Keeps every box asked for and answers with a preset button.
class RecordingNotifier final : public UserNotifier {
 public:
  struct Shown {
    std::uint32_t id;
    std::uint32_t type;
    std::string text;
  };

  explicit RecordingNotifier(BoxAnswer answer = BoxAnswer::kOk) : answer_(answer) {}
  BoxAnswer Show(std::uint32_t id, std::uint32_t type) override;
  const std::vector<Shown>& shown() const { return shown_; }

 private:
  BoxAnswer answer_;
  std::vector<Shown> shown_;
};

}  // namespace qn
