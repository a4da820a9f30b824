/*
 * Asks the user questions and for paths through Qt's ready-made modal dialogs, and turns the
 * results into plain standard types. Each call blocks until the dialog is closed. Text crosses as
 * UTF-8 in both directions, and a cancelled path dialog becomes an empty optional.
 */
#include "tracelens/ui/shell/user_prompt.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qn {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Qt's file dialogs report a cancel as an empty path, which is turned into nullopt so that callers
// need not test for an empty string.
std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace

// Returns only answers that belong to the requested button set, apart from the fallback at the
// end.
PromptAnswer QtUserPrompt::Ask(const std::string& text, PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::kOk:
      // The result is ignored: closing the box in another way also counts as Ok.
      QMessageBox::information(parent_, QString(), Q(text));
      return PromptAnswer::kOk;
    case PromptButtons::kOkCancel:
      return QMessageBox::question(parent_, QString(), Q(text),
                                   QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
                 ? PromptAnswer::kOk
                 : PromptAnswer::kCancel;
    case PromptButtons::kYesNo:
      // Anything but Yes is a No, so this set never yields kCancel.
      return QMessageBox::question(parent_, QString(), Q(text),
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                 ? PromptAnswer::kYes
                 : PromptAnswer::kNo;
    case PromptButtons::kYesNoCancel:
      switch (QMessageBox::question(parent_, QString(), Q(text),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
          return PromptAnswer::kYes;
        case QMessageBox::No:
          return PromptAnswer::kNo;
        // Covers the Cancel button and the Escape key.
        default:
          return PromptAnswer::kCancel;
      }
  }
  // Reached only when buttons holds none of the four values, since each case returns.
  return PromptAnswer::kCancel;
}

void QtUserPrompt::Tell(const std::string& text) {
  QMessageBox::information(parent_, QString(), Q(text));
}

void QtUserPrompt::TellError(const std::string& text) {
  QMessageBox::warning(parent_, QString(), Q(text));
}

std::optional<std::string> QtUserPrompt::ChooseSaveFile(const std::string& title,
                                                        const std::string& default_name,
                                                        const std::string& filter) {
  // Qt itself asks before an existing file is chosen, so a returned path may name a file the user
  // agreed to replace.
  return Chosen(QFileDialog::getSaveFileName(parent_, Q(title), Q(default_name), Q(filter)));
}

std::optional<std::string> QtUserPrompt::ChooseOpenFile(const std::string& title,
                                                        const std::string& default_name,
                                                        const std::string& filter) {
  return Chosen(QFileDialog::getOpenFileName(parent_, Q(title), Q(default_name), Q(filter)));
}

std::optional<std::string> QtUserPrompt::ChooseFolder(const std::string& title,
                                                      const std::string& start) {
  return Chosen(QFileDialog::getExistingDirectory(parent_, Q(title), Q(start)));
}

}  // namespace qn
