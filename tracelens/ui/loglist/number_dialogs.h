// The two dialogs that ask for one whole number within bounds:
// - CGotoLine ("GotoLine"): a line of a log list, its range shown as "Range(low-high)";
// - CInputNum: a number with a title and a unit (the device's maximum log size, the store's
//   split time).
// Both are one NumberDialog with their own texts; OK checks the number and keeps the dialog open
// with a message while it is not a whole number within the bounds.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

#include "tracelens/ui/dialog_prompt.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qn {

// The texts that make a NumberDialog one of the two dialogs.
struct NumberDialogTexts {
  QString caption;
  QString label;  // before the edit
  QString note;   // after the edit: the range or the unit
  QString ok;
  QString cancel;
  QString out_of_range;  // the message for a number outside the bounds
};

// The number `text` holds (blanks at both ends allowed); nullopt when it is not a whole number
// that fits an int.
std::optional<int> ParseWholeNumber(const QString& text);

class NumberDialog : public QDialog {
  Q_OBJECT

 public:
  NumberDialog(const NumberDialogTexts& texts, int lowest, int highest, int initial,
               QWidget* parent, DialogPrompt prompt);

  // The number accepted by OK (the initial number until then).
  int Value() const { return value_; }
  int Lowest() const { return lowest_; }
  int Highest() const { return highest_; }

  QLineEdit* Edit() const { return edit_; }
  QLabel* Label() const { return label_; }
  QLabel* Note() const { return note_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  // Closes with OK only for a whole number within [lowest, highest]; otherwise tells why and
  // stays open.
  void accept() override;

 private:
  int lowest_;
  int highest_;
  int value_;
  QString out_of_range_;
  DialogPrompt prompt_;
  QLineEdit* edit_;
  QLabel* label_;
  QLabel* note_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Go to line: a line in [lowest, highest]; the edit starts at 0.
class CGotoLine : public NumberDialog {
  Q_OBJECT

 public:
  CGotoLine(int lowest, int highest, QWidget* parent = nullptr,
            DialogPrompt prompt = MessageBoxPrompt());
  int GetLine() const { return Value(); }
};

// A number in [lowest, highest] with `title` as caption and label and `unit` after the edit.
class CInputNum : public NumberDialog {
  Q_OBJECT

 public:
  CInputNum(std::uint16_t initial, const QString& title, int highest, int lowest,
            const QString& unit, QWidget* parent = nullptr,
            DialogPrompt prompt = MessageBoxPrompt());
  // After OK: true with the number (cut to 16 bits) in `number`; false when cancelled.
  bool GetNumber(std::uint16_t& number) const;
};

// What an outside caller asks CInputNum for.
struct NumberRequest {
  QString title;  // "UE Log Max Size", "Split File By Time"
  int lowest = 0;
  int highest = 0;
  std::uint16_t initial = 0;
  QString unit;  // "Byte", "Minutes"
};

// Runs CInputNum modally; the number after OK, nullopt when cancelled.
std::optional<int> AskNumber(QWidget* parent, const NumberRequest& request,
                             DialogPrompt prompt = MessageBoxPrompt());
// Runs CGotoLine modally for [lowest, highest]; the line after OK, nullopt when closed.
std::optional<int> AskLine(QWidget* parent, int lowest, int highest,
                           DialogPrompt prompt = MessageBoxPrompt());

}  // namespace qn
