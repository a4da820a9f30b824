/*
 * Puts questions, messages and file choices to the user through modal Qt dialogs, or answers them
 * without any window when unattended. Each public call checks that mode first or, for errors,
 * right after writing to standard error. Dialog results are translated into the program's own
 * types, so callers see neither Qt buttons nor Qt strings.
 */
#include "tracelens/ui/user_prompt.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>

namespace qn {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Qt's file dialogs return an empty path on cancel; it becomes nullopt here, so a caller never
// gets an empty string as a choice.
std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

void WriteToStandardError(const std::string& text) {
  // The text is passed as an argument and not as the format, so a percent sign in it, as in "50%
  // done", is printed as it stands.
  std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toStdString().c_str(),
               text.c_str());
}

// Picks the least committing answer the buttons allow: No for kYesNo, Cancel for the two sets that
// have a Cancel button, and Ok where there is nothing else to press.
PromptAnswer ClosedBoxAnswer(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::kOk:
      return PromptAnswer::kOk;
    case PromptButtons::kYesNo:
      return PromptAnswer::kNo;
    default:
      return PromptAnswer::kCancel;
  }
}

}  // namespace

PromptAnswer QtUserPrompt::Ask(const std::string& text, PromptButtons buttons) {
  if (unattended_) {
    WriteToStandardError(text);
    return ClosedBoxAnswer(buttons);
  }
  // Only an explicit Ok or Yes counts as consent; the comparisons turn every other result into the
  // declining answer. With three buttons No and Cancel must stay apart, hence the inner switch.
  switch (buttons) {
    case PromptButtons::kOk:
      QMessageBox::information(parent_, QString(), Q(text));
      return PromptAnswer::kOk;
    case PromptButtons::kOkCancel:
      return QMessageBox::question(parent_, QString(), Q(text),
                                   QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
                 ? PromptAnswer::kOk
                 : PromptAnswer::kCancel;
    case PromptButtons::kYesNo:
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
        default:
          return PromptAnswer::kCancel;
      }
  }
  // Reached only with a value outside the enumerators, as every case above returns.
  return PromptAnswer::kCancel;
}

void QtUserPrompt::Tell(const std::string& text) {
  if (unattended_) return WriteToStandardError(text);
  QMessageBox::information(parent_, QString(), Q(text));
}

void QtUserPrompt::TellError(const std::string& text) {
  // Written before the box opens, because the box blocks until it is dismissed and the text would
  // otherwise reach the terminal only afterwards.
  WriteToStandardError(text);
  if (unattended_) {
    ++unattended_errors_;
    return;
  }
  QMessageBox::warning(parent_, QString(), Q(text));
}

std::optional<std::string> QtUserPrompt::ChooseSaveFile(const std::string& title,
                                                        const std::string& default_name,
                                                        const std::string& filter) {
  // The same result as a cancelled dialog, so callers need no separate path for unattended runs.
  if (unattended_) return std::nullopt;
  return Chosen(QFileDialog::getSaveFileName(parent_, Q(title), Q(default_name), Q(filter)));
}

std::optional<std::string> QtUserPrompt::ChooseOpenFile(const std::string& title,
                                                        const std::string& default_name,
                                                        const std::string& filter) {
  if (unattended_) return std::nullopt;
  return Chosen(QFileDialog::getOpenFileName(parent_, Q(title), Q(default_name), Q(filter)));
}

std::optional<std::string> QtUserPrompt::ChooseFolder(const std::string& title,
                                                      const std::string& start) {
  if (unattended_) return std::nullopt;
  return Chosen(QFileDialog::getExistingDirectory(parent_, Q(title), Q(start)));
}

}  // namespace qn
