// AutoTestPrompts: every message, question and file choice of the AutoTest windows. The program
// shows message boxes and file dialogs (MessageBoxAutoTestPrompts); tests answer from a script
// and record the texts.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "tracelens/ui/dialog_prompt.h"

class QWidget;

namespace qn {

// A Yes/No question; true for Yes.
using DialogQuestion = std::function<bool(QWidget* parent, const QString& text)>;
// A file to read (`save` false) or write (`save` true), proposing `default_name`; `filter` as
// Qt writes it ("AutoTest Xml (*.xml)"). nullopt when the user cancels.
using FileChooser = std::function<std::optional<std::string>(
    QWidget* parent, bool save, const QString& default_name, const QString& filter)>;

struct AutoTestPrompts {
  DialogPrompt tell;
  DialogQuestion ask;
  FileChooser choose_file;
};

AutoTestPrompts MessageBoxAutoTestPrompts();

}  // namespace qn
