/*
 * Binds the AutoTest prompts to modal Qt dialogs, so callers get plain values back instead of
 * handling widgets.
 */
#include "tracelens/autotest/autotest_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qn {

AutoTestPrompts MessageBoxAutoTestPrompts() {
  AutoTestPrompts prompts;
  prompts.tell = MessageBoxPrompt();
  prompts.ask = [](QWidget* parent, const QString& text) {
    // Only Yes compares equal, so closing the box without an answer counts as No.
    return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  prompts.choose_file = [](QWidget* parent, bool save, const QString& default_name,
                           const QString& filter) -> std::optional<std::string> {
    const QString path =
        save ? QFileDialog::getSaveFileName(parent, QString(), default_name, filter)
             : QFileDialog::getOpenFileName(parent, QString(), default_name, filter);
    // Qt gives an empty path on Cancel.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
  };
  return prompts;
}

}  // namespace qn
