// The find dialog of a log list ("Find Content") and its history combo box.
//
// CFindCondition is modeless and lives as long as its list: the user types up to five words
// separated by "|", chooses the direction and wrap-around, and presses Find (the list goes to the
// next or previous match) or Extract (the list opens a filter tab of the matching rows; the
// button is hidden while the viewer is connected to a trace server). The dialog only collects
// and checks the words; the list does the searching.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <string>
#include <vector>

#include "tracelens/ui/dialog_prompt.h"

class QCheckBox;
class QPushButton;

namespace qn {

inline constexpr int kMaxFindWordCount = 5;

enum class FindWordsCheck { kAccepted, kIllegal, kTooMany };

// Splits `text` at "|" into trimmed, non-empty words. Accepted (1 to 5 words) replaces `words`;
// a refused text leaves `words` as they were.
FindWordsCheck ParseFindWords(const std::string& text, std::vector<std::string>& words);

// An editable combo box that remembers the texts searched, in alphabetical order, each once.
class CHistoryCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit CHistoryCombo(QWidget* parent = nullptr);

  // Adds the edit text, trimmed, unless it is empty or already in the list (the comparison is
  // made on the trimmed text, so " attach" does not add "attach" a second time). With
  // `add_current` false nothing is added.
  void SaveHistory(bool add_current);
  QStringList History() const;
};

class CFindCondition : public QDialog {
  Q_OBJECT

 public:
  explicit CFindCondition(QWidget* parent = nullptr, DialogPrompt prompt = MessageBoxPrompt());

  // The words of the last accepted Find or Extract.
  const std::vector<std::string>& GetWords() const { return words_; }
  // The "Wrap  Around" state stored by the last Find or Close (on at start).
  bool GetWrapAround() const { return wrap_around_; }
  // Hides Extract while the viewer is connected to a trace server, shows it otherwise.
  void UpdateExtractButton(bool connected);

  CHistoryCombo* Combo() const { return combo_; }
  QCheckBox* WrapBox() const { return wrap_box_; }
  QCheckBox* UpBox() const { return up_box_; }
  QPushButton* ExtractButton() const { return extract_; }
  QPushButton* FindButton() const { return find_; }
  QPushButton* CloseButton() const { return close_; }

 signals:
  // Find pressed with accepted words: the list finds the previous match (`up`) or the next one,
  // reading GetWords() and GetWrapAround(). Delivered before the text enters the history.
  void FindRequested(bool up);
  // Extract pressed with accepted words: the list opens a filter tab of GetWords().
  void ExtractRequested();

 protected:
  // Enter hides the dialog without searching (as Escape does).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool TakeWords();
  void OnFind();
  void OnExtract();
  void OnClose();

  DialogPrompt prompt_;
  CHistoryCombo* combo_;
  QCheckBox* wrap_box_;
  QCheckBox* up_box_;
  QPushButton* extract_;
  QPushButton* find_;
  QPushButton* close_;
  std::vector<std::string> words_;
  bool wrap_around_ = true;
};

}  // namespace qn
