// UserPrompt: every question, message and file choice the viewer shell puts to the person at the
// screen goes through this one interface. The program shows Qt message boxes and file dialogs
// (QtUserPrompt); tests script the answers and record the texts.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace qn {

enum class PromptButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class PromptAnswer { kOk, kCancel, kYes, kNo };

class UserPrompt {
 public:
  virtual ~UserPrompt() = default;
  // A question with the given buttons; closing the box counts as Cancel or No.
  virtual PromptAnswer Ask(const std::string& text, PromptButtons buttons) = 0;
  // An information box.
  virtual void Tell(const std::string& text) = 0;
  // A failure the user must see (a warning box).
  virtual void TellError(const std::string& text) = 0;
  // A file to write, proposing `default_name`; `filter` as Qt writes it ("Xml (*.xml)").
  // nullopt when the user cancels.
  virtual std::optional<std::string> ChooseSaveFile(const std::string& title,
                                                    const std::string& default_name,
                                                    const std::string& filter) = 0;
  // An existing file to read.
  virtual std::optional<std::string> ChooseOpenFile(const std::string& title,
                                                    const std::string& default_name,
                                                    const std::string& filter) = 0;
  // A folder, starting at `start`.
  virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                  const std::string& start) = 0;
};

// Message boxes and file dialogs over `parent` (which may change with SetParent).
// Every failure goes to standard error as "<program>: <text>", also when a box shows it, so
// that a program started from a terminal says why it ended even where nobody sees the box.
// Unattended (a run that ends by itself, with nobody to press OK): texts go to standard error
// instead of boxes, questions get the answer of a closed box, file choices none; the failures
// told are counted.
class QtUserPrompt final : public UserPrompt {
 public:
  explicit QtUserPrompt(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void SetUnattended(bool unattended) { unattended_ = unattended; }
  // Failures told while unattended.
  int UnattendedErrors() const { return unattended_errors_; }

  PromptAnswer Ask(const std::string& text, PromptButtons buttons) override;
  void Tell(const std::string& text) override;
  void TellError(const std::string& text) override;
  std::optional<std::string> ChooseSaveFile(const std::string& title,
                                            const std::string& default_name,
                                            const std::string& filter) override;
  std::optional<std::string> ChooseOpenFile(const std::string& title,
                                            const std::string& default_name,
                                            const std::string& filter) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& start) override;

 private:
  QWidget* parent_;
  bool unattended_ = false;
  int unattended_errors_ = 0;
};

}  // namespace qn
